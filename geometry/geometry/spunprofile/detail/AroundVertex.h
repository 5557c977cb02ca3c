#pragma once
// The counterclockwise order of the pieces that leave a vertex, shared by the arrangement, which sorts
// its half-edges by it, and by PlanarSubdivision::AroundVertex, which states it for handed-out
// segments.

#include <platform/math/Vector2D.h>

#include <algorithm>
#include <cmath>

namespace Velk::detail {

/// How a piece leaves a vertex: the direction (not normalised), and the curvature, positive for an
/// arc that turns left, negative for one that turns right, 0 for a straight piece.
struct Leaving {
    Vector2D direction;
    double curvature = 0;
    bool arc = false;
};

/// Whether two pieces leaving one vertex along the unit directions `n1` and `n2`, with curvatures `k1`
/// and `k2`, count as tangent. A vertex may lie up to the snapping distance off an arc, which turns the
/// arc's direction there by as much as that distance over its radius, and an arc's end from cos and sin
/// lies a hair off its axis: within that, two curves count as tangent.
inline bool areTangent(Vector2D const& n1, double k1, Vector2D const& n2, double k2, double snap) noexcept {
    double const noise = std::max(1e-9, snap * (std::fabs(k1) + std::fabs(k2)));
    return Vector2D::dot(n1, n2) > 0 && std::fabs(Vector2D::cross(n1, n2)) < noise;
}

/// -1 when `l1` comes first, 1 when `l2` does, 0 when neither. Counterclockwise from the positive x
/// axis; within a half-plane by the cross product, and at a common tangent (areTangent) by curvature:
/// right turns first, the tighter first, then left turns. That window of tolerance keeps the order from
/// being a strict weak order. The arrangement sorts the pieces around a vertex with arcs from the
/// widest gap between them instead of from the axis, so that a tangent pair on either side of the
/// axis stays together, and then reads them from the axis; only across such a pair do the two differ.
inline int compareLeaving(Leaving const& l1, Leaving const& l2, double snap) noexcept {
    Vector2D const& d1 = l1.direction;
    Vector2D const& d2 = l2.direction;
    if (l1.arc || l2.arc) {
        Vector2D const n1 = d1.getNormalized(), n2 = d2.getNormalized();
        double const k1 = l1.curvature, k2 = l2.curvature;
        if (areTangent(n1, k1, n2, k2, snap)) return k1 < k2 ? -1 : k2 < k1 ? 1 : 0;
    }
    auto half = [](Vector2D const& d) { return d.getY() > 0 || (d.getY() == 0 && d.getX() > 0) ? 0 : 1; };
    int const g1 = half(d1), g2 = half(d2);
    if (g1 != g2) return g1 < g2 ? -1 : 1;
    double const turn = Vector2D::cross(d1, d2);
    return turn > 0 ? -1 : turn < 0 ? 1 : 0;
}

}  // namespace Velk::detail
