#pragma once
// What a planar subdivision holds between calls: the settled curves (already cut at every vertex and,
// with removeInnerSegments, only those that bound the unbounded face), the curves added since, the
// axis closures made so far, and a grid of what is known to be enclosed.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/detail/Arrangement.h>
#include <geometry/spunprofile/detail/CurveSet.h>
#include <geometry/spunprofile/detail/Enclosure.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Velk::detail {

/// The elements handed out to callers, every one ever made: they stay valid as long as the
/// subdivision, however often it settles anew. A copy of a subdivision hands out its own.
struct HandedOut {
    std::vector<std::unique_ptr<PlanarSubdivision::Vertex>> vertices;
    std::vector<std::unique_ptr<PlanarSubdivision::Segment>> segments;
    std::vector<std::unique_ptr<PlanarSubdivision::Face>> faces;
    /// The elements of the arrangement as it stood at `changes`, by the arrangement's numbers.
    std::uint64_t changes = ~std::uint64_t(0);
    std::vector<PlanarSubdivision::R<PlanarSubdivision::Segment>> segmentOfEdge;

    HandedOut() = default;
    HandedOut(HandedOut const&) noexcept {}
    HandedOut& operator=(HandedOut const&) = delete;
};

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

    /// Counts every change of `settled`.
    std::uint64_t changes = 0;
    HandedOut handedOut;

    /// The arrangement of `settled` with its outlines, built on demand.
    bool outlinesReady = false;
    Arrangement outlines{1e-6};
    std::vector<int> outerCycles;

    bool contains(Vector2D const& p) const noexcept {
        return minX <= p.getX() && p.getX() < maxX && minY <= p.getY() && p.getY() < maxY;
    }
};

}  // namespace Velk::detail
