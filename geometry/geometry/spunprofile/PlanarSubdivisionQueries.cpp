// The read side of the planar subdivision: outlines, point location and probes. Each settles what is
// pending, then reads an arrangement of the settled curves, built once per change.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/detail/Faces.h>
#include <geometry/spunprofile/detail/SubdivisionState.h>

#include <platform/system/Debug.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velk {

namespace {

detail::Arrangement const& outlinesOf(detail::SubdivisionState& s) {
    if (!s.outlinesReady) {
        s.outlines = detail::Arrangement(PlanarSubdivision::minDist);
        s.outlines.build(s.settled);
        std::vector<int> const outer = detail::getOuterCycles(s.outlines);
        std::vector<bool> const topLevel = detail::getTopLevel(s.outlines, outer);
        s.outerCycles.clear();
        for (std::size_t k = 0; k < outer.size(); ++k)
            if (outer[k] >= 0 && topLevel[k]) s.outerCycles.push_back(outer[k]);
        s.outlinesReady = true;
    }
    return s.outlines;
}

/// The cycle walked from the half-edge that leaves its lexicographically least vertex.
std::vector<int> walkFromLeast(detail::Arrangement const& arrangement, int cycle) {
    std::vector<int> walk = detail::getCycle(arrangement, cycle);
    auto least = std::min_element(walk.begin(), walk.end(), [&](int l, int r) {
        return PlanarSubdivision::leftOf(arrangement.getStart(l), arrangement.getStart(r));
    });
    std::rotate(walk.begin(), least, walk.end());
    return walk;
}

Boundary2D* profileOf(detail::Arrangement const& arrangement, int cycle) {
    auto* profile = new Boundary2D(0.0);
    for (int h : walkFromLeast(arrangement, cycle)) {
        Vector2D const& s = arrangement.getStart(h);
        Vector2D const& e = arrangement.getEnd(h);
        if (arrangement.isArc(h)) {
            profile->add(
                Boundary2D::Entity::getArc(s, e, arrangement.edges[h >> 1].c, !arrangement.isCounterclockwise(h)));
        } else {
            profile->add(Boundary2D::Entity::getLine(s, e));
        }
    }
    if (profile->getSignedArea() < 0) profile->reverse();
    return profile;
}

/// The curve of the probe and whether `k` meets it: the probe's parameter of the first meeting.
bool firstMeeting(detail::Curve const& probe, detail::Curve const& k, double snap, double& best, Vector2D& x) {
    detail::Arrangement meeting(snap);
    meeting.build({probe, k});
    bool found = false;
    for (auto& p : meeting.vertices) {
        if (detail::distancePointCurve(k, p) > snap || detail::distancePointCurve(probe, p) > snap) continue;
        double const t = detail::parameterOf(probe, p);
        if (t < best) {
            best = t;
            x = p;
            found = true;
        }
    }
    return found;
}

/// Ends a query from a point outside the region, or on its upper or right edge: no cell holds it.
void locate(detail::SubdivisionState const& s, Vector2D const& p) {
    if (!s.contains(p)) (void)*SafePointer<detail::SubdivisionState const>();
}

}  // namespace

std::list<std::shared_ptr<Boundary2D>> PlanarSubdivision::getProfiles() const {
    settle();
    detail::Arrangement const& arrangement = outlinesOf(*state);
    std::vector<int> cycles = state->outerCycles;
    auto leastOf = [&](int cycle) { return arrangement.getStart(walkFromLeast(arrangement, cycle)[0]); };
    std::stable_sort(cycles.begin(), cycles.end(), [&](int l, int r) { return leftOf(leastOf(l), leastOf(r)); });
    std::list<std::shared_ptr<Boundary2D>> result;
    for (int cycle : cycles) {
        std::shared_ptr<Boundary2D> profile(profileOf(arrangement, cycle));
        VELK_CHECK(profile && profile->hasEntities());
        if (profile->hasEntities()) result.push_back(std::move(profile));
    }
    return result;
}

bool PlanarSubdivision::inExteriorFace(Vector2D const& p) const {
    locate(*state, p);
    settle();
    detail::Arrangement const& arrangement = outlinesOf(*state);
    for (detail::Curve const& k : state->settled)
        if (detail::distancePointCurve(k, p) < minDist) return false;
    for (int cycle : state->outerCycles)
        if (detail::getWinding(arrangement, cycle, p) != 0) return false;
    return true;
}

bool PlanarSubdivision::findFirstIntersectionWithLineSegment(Vector2D const& p, Vector2D const& q, Vector2D& x,
                                                             const void* const& base) const {
    VELK_CHECK((q - p).isProper());
    locate(*state, p);
    settle();
    detail::Curve const probe = detail::makeCurve(p, q);
    double best = std::numeric_limits<double>::infinity();
    bool found = false;
    for (detail::Curve const& k : state->settled)
        if (!base || k.base == base) found = firstMeeting(probe, k, minDist, best, x) || found;
    return found;
}

bool PlanarSubdivision::findFirstIntersectionWithHalfLine(Vector2D const& p, Vector2D const& dir, Vector2D& x,
                                                          const void* const& base) const {
    VELK_CHECK_TEXT(Math::isImproper(std::fabs(dir.getModulus() - 1)), "Math::isImproper(abs(dir.getModulus() - 1))");
    double const D = std::hypot(state->maxX - state->minX, state->maxY - state->minY);
    return findFirstIntersectionWithLineSegment(p, p + dir * D, x, base);
}

bool PlanarSubdivision::findFirstIntersectionWithArc(Vector2D const& p, Vector2D const& q, Vector2D const& center,
                                                     Vector2D& x, const void* const& base) const {
    VELK_CHECK((q - p).isProper());
    locate(*state, p);
    settle();
    detail::Curve const probe = detail::makeCurve(p, q, center, true);
    double best = std::numeric_limits<double>::infinity();
    bool found = false;
    for (detail::Curve const& k : state->settled)
        if (!base || k.base == base) found = firstMeeting(probe, k, minDist, best, x) || found;
    return found;
}

std::list<std::shared_ptr<Boundary2D>> PlanarSubdivision::findIntersection(
    std::list<std::shared_ptr<Boundary2D>> const&, std::list<std::shared_ptr<Boundary2D>> const&) {
    return {};
}

PlanarSubdivision::Counts PlanarSubdivision::getCounts() const {
    settle();
    detail::Arrangement const& arrangement = outlinesOf(*state);
    Counts t;
    for (auto const& list : arrangement.around)
        t.vertices += list.empty() ? 0 : 1;
    t.edges = static_cast<int>(arrangement.edges.size());
    for (int k : detail::getOuterCycles(arrangement))
        t.components += k >= 0 ? 1 : 0;
    t.faces = static_cast<int>(arrangement.cycleArea.size()) - t.components + 1;
    return t;
}

}  // namespace Velk
