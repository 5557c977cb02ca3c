#pragma once
// What a planar subdivision holds between calls: the settled curves (already cut at every vertex and,
// with removeInnerSegments, only those that bound the unbounded face), the curves added since, the
// axis closures made so far, and a grid of what is known to be enclosed.

#include <geometry/spunprofile/detail/Arrangement.h>
#include <geometry/spunprofile/detail/CurveSet.h>
#include <geometry/spunprofile/detail/Enclosure.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace Velk::detail {

struct SubdivisionState {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double tolerance = 0;
    bool removeInnerSegments = true;

    std::vector<Curve> settled;
    std::vector<Curve> pending;
    std::set<std::pair<double, double>> closures;
    /// Every arc inserted, by its ends and centre: straight curves snap to them.
    std::vector<Curve> arcs;
    /// Curves inserted before, exactly as given: a repeat adds nothing.
    CurveSet inserted;
    Enclosure enclosure;

    /// The arrangement of `settled` with its outlines, built on demand.
    bool outlinesReady = false;
    Arrangement outlines{1e-6};
    std::vector<int> outerCycles;

    bool contains(Vector2D const& p) const noexcept {
        return minX <= p.getX() && p.getX() < maxX && minY <= p.getY() && p.getY() < maxY;
    }
};

}  // namespace Velk::detail
