#pragma once
// What a planar subdivision holds between calls: the settled curves (already cut at every vertex and,
// with removeInnerSegments, only those that bound the unbounded face), the curves added since, the
// axis closures made so far, and a grid of what is known to be enclosed.

#include <geometry/spunprofile/detail/Arrangement.h>
#include <geometry/spunprofile/detail/Enclosure.h>

#include <cstdint>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Velk::detail {

struct CurveKey {
    double ax, ay, bx, by, cx, cy;
    bool arc;
    bool operator==(CurveKey const& o) const noexcept {
        return ax == o.ax && ay == o.ay && bx == o.bx && by == o.by && cx == o.cx && cy == o.cy && arc == o.arc;
    }
};

struct CurveKeyHash {
    std::size_t operator()(CurveKey const& k) const noexcept {
        std::hash<double> h;
        std::size_t s = h(k.ax);
        for (double v : {k.ay, k.bx, k.by, k.cx, k.cy})
            s = s * 1000003u ^ h(v);
        return s ^ static_cast<std::size_t>(k.arc);
    }
};

struct SubdivisionState {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double tolerance = 0;
    bool removeInnerSegments = true;

    std::vector<Curve> settled;
    std::vector<Curve> pending;
    std::set<std::pair<double, double>> closures;
    /// Curves inserted before, exactly as given: a repeat adds nothing.
    std::unordered_set<CurveKey, CurveKeyHash> inserted;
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
