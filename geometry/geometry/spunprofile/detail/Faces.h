#pragma once
// Faces and components of an arrangement: which cycle bounds each component from outside, which
// components lie inside others, where a component must be closed along the axis, and what survives.

#include <geometry/spunprofile/detail/Arrangement.h>

#include <utility>
#include <vector>

namespace Velk::detail {

/// The half-edges of one cycle, in travel order.
std::vector<int> getCycle(Arrangement const& arrangement, int cycle);

/// Per component the cycle that bounds it from outside (the one of least signed area), or -1 for a
/// component without edges.
std::vector<int> getOuterCycles(Arrangement const& arrangement);

/// The box of a cycle, and of each component's outer cycle (an empty one for a component without).
Box2 getCycleBox(Arrangement const& arrangement, int cycle);
std::vector<Box2> getOuterBoxes(Arrangement const& arrangement, std::vector<int> const& outer);

/// The winding number of the cycle about p (counterclockwise positive).
int getWinding(Arrangement const& arrangement, int cycle, Vector2D const& p);

/// Per component whether it lies in the unbounded face, not inside another component.
std::vector<bool> getTopLevel(Arrangement const& arrangement, std::vector<int> const& outer);

/// The axis ranges [least x, greatest x] of the components that touch the axis at more than one x.
std::vector<std::pair<double, double>> getAxisRanges(Arrangement const& arrangement);

/// The edges as curves: all of them, or only those on the outer cycles of top-level components.
std::vector<Curve> getSurvivors(Arrangement const& arrangement, std::vector<int> const& outer,
                                std::vector<bool> const& topLevel, bool onlyOutlines);

/// Joins two curves at each vertex that only they share, where they continue one line (the vertex
/// within sqrt(tolSq) of the line through their far ends, turning by less than about 25 degrees) or
/// one circle (centres and radii within sqrt(tolSq), together at most a half turn).
void joinContinuations(std::vector<Curve>& curves, double tolSq);

}  // namespace Velk::detail
