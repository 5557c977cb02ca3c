// The read side of the planar subdivision: outlines, point location and probes.
//
// A component's outline is the boundary of the unbounded face around it, walked once; so loops that
// touch at a vertex and edges that dangle all belong to it, each dangling edge travelled both ways.
// Point location and the probes walk a curve from its start through the leaves of the box tree it
// passes, as insertion does, and stop at the first segment met: a query costs what lies along its way.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/detail/Curves.h>
#include <geometry/spunprofile/detail/CycleWalk.h>
#include <platform/math/Math.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

namespace Velk {

namespace {

using PS = PlanarSubdivision;

/// The entity that travels segment s from v to vn.
Boundary2D::Entity entityOf(PS::R<PS::Segment> const& s, PS::R<PS::Vertex> const& v, PS::R<PS::Vertex> const& vn) {
    // An arc travelled against its own counterclockwise sense is a clockwise entity.
    if (s->arc) return Boundary2D::Entity::getArc(v->p, vn->p, s->center, v == s->end);
    return Boundary2D::Entity::getLine(v->p, vn->p);
}

/// The length of the region's diagonal, longer than any probe within it.
double diagonalOf(PS::Box const& root) { return std::hypot(root.maxX - root.minX, root.maxY - root.minY); }

/// How far from a rectangle, in units of minDist, a segment counts as near it: beyond the snapping of
/// a vertex onto a segment or of a segment onto a vertex.
constexpr double ENCLOSURE_MARGIN = 16;
/// The most leaves an enclosure test looks at; a larger rectangle is not worth telling.
constexpr std::size_t ENCLOSURE_LEAVES = 64;

/// Whether the closed cell of `box` reaches the rectangle from lo to hi.
bool cellMeets(PS::Box const& box, Vector2D const& lo, Vector2D const& hi) {
    return box.minX <= hi.getX() && lo.getX() <= box.maxX && box.minY <= hi.getY() && lo.getY() <= box.maxY;
}

/// Whether segment s may reach the closed rectangle from lo to hi: an arc is taken as its circle's box.
bool segmentMayMeet(PS::Segment const& s, Vector2D const& lo, Vector2D const& hi) {
    if (!s.arc) return detail::segmentMeetsRectangle(s.start->p, s.end->p, lo, hi);
    double const r = (s.start->p - s.center).getModulus();
    Vector2D const low = s.center - Vector2D(r, r), high = s.center + Vector2D(r, r);
    return low.getX() <= hi.getX() && lo.getX() <= high.getX() && low.getY() <= hi.getY() && lo.getY() <= high.getY();
}

/// The leaves that reach a rectangle, when there are few and no segment in them comes near it.
struct ClearLeaves {
    /// False where a segment may reach the rectangle from lo to hi, or it reaches too many leaves.
    bool gather(PS::Box const& root, Vector2D const& lo, Vector2D const& hi) {
        // The depth of the tree is bounded by the narrowest box, so the stack never holds more than a
        // few boxes per level.
        std::array<PS::Box const*, 256> stack{};
        std::size_t depth = 0;
        stack[depth++] = &root;
        while (depth > 0) {
            PS::Box const& box = *stack[--depth];
            if (!cellMeets(box, lo, hi)) continue;
            if (box.children.empty()) {
                if (!take(box, lo, hi)) return false;
                continue;
            }
            for (auto const& column : box.children) {
                for (PS::R<PS::Box> const& child : column) {
                    if (depth == stack.size()) return false;
                    stack[depth++] = child.getPointer();
                }
            }
        }
        return true;
    }
    bool take(PS::Box const& leaf, Vector2D const& lo, Vector2D const& hi) {
        if (count == at.size()) return false;
        at[count++] = &leaf;
        for (PS::R<PS::Segment> const& s : leaf.segments) {
            if (segmentMayMeet(*s, lo, hi)) {
                near = s;
                return false;
            }
        }
        return true;
    }
    std::array<PS::Box const*, ENCLOSURE_LEAVES> at{};
    std::size_t count = 0;
    /// The segment found near the rectangle, if any.
    PS::R<PS::Segment> near;
};

}  // namespace

std::list<std::shared_ptr<Boundary2D>> PlanarSubdivision::getProfiles() const {
    std::list<std::shared_ptr<Boundary2D>> result;
    for (R<Segment> const& cs : outerFace->containedComponents) {
        std::shared_ptr<Boundary2D> profile(getProfileFromComponent(cs, cs->start));
        VELK_CHECK(profile && profile->hasEntities());
        if (profile && profile->hasEntities()) result.push_back(std::move(profile));
    }
    return result;
}

Boundary2D* PlanarSubdivision::getProfileFromComponent(R<Segment> s, R<Vertex> v) const {
    VELK_CHECK((s->start == v) || (s->end == v));
    // Follow the unbounded face, and where it lies on neither side of s, the face on its right.
    CycleWalk walk(*this, s, v, CycleWalk::faceLeftOf(s, v) != outerFace);
    auto profile = std::make_unique<Boundary2D>(0.0);
    for (;;) {
        R<Segment> const oldS = walk.s;
        R<Vertex> const oldV = walk.v;
        R<Vertex> const reached = walk.reached();
        bool const more = walk.advance();
        // A walk that breaks off leaves the outline as far as it came, unoriented.
        if (walk.broken) return profile.release();
        {
            R<Segment> const& next = walk.s;
            R<Vertex> const& vn = walk.v;
            VELK_CHECK_TEXT((next->start == vn) || (next->end == vn), "(s->start == v) || (s->end == v)");
            VELK_CHECK_TEXT(
                ((oldS->start == vn) && (oldS->end == oldV)) || ((oldS->end == vn) && (oldS->start == oldV)),
                "((oldS->start == v) && (oldS->end == oldV)) || ((oldS->end == v) && (oldS->start == "
                "oldV))");
        }
        profile->add(entityOf(oldS, oldV, reached));
        if (!more) break;
    }
    if (profile->getSignedArea() < 0) profile->reverse();
    return profile.release();
}

PlanarSubdivision::R<PlanarSubdivision::Segment> PlanarSubdivision::findFirstMeeting(InputCurve const& ic,
                                                                                     const void* const& base,
                                                                                     Vector2D& x,
                                                                                     bool& following) const {
    R<Box> const box = locateBox(ic.getA(), R<Box>());
    // No leaf holds the start: the query ends here, as any use of a missing element does.
    if (!box) (void)*box;
    R<Box> xBox;
    R<Segment> met;
    BoxSet boxes;
    following = false;
    findFirstIntersectingSegment(ic, R<Vertex>(), box, x, xBox, met, boxes, following, base);
    return met;
}

bool PlanarSubdivision::inExteriorFace(Vector2D const& p) const {
    InputCurve const ray(p, Vector2D(p.getX() + diagonalOf(*root), p.getY()));
    Vector2D x;
    bool following = false;
    R<Segment> const met = findFirstMeeting(ray, nullptr, x, following);
    if (!met) return true;
    // A point on a curve lies in no face. The ray runs along the curve from there, or meets it at once.
    if (following || (x - p).getSquareModulus() < minDistSq) return false;
    return decideFaceAtCross(ray, x, met, true) == outerFace;
}

bool PlanarSubdivision::findFirstIntersectionWithLineSegment(Vector2D const& p, Vector2D const& q, Vector2D& x,
                                                             const void* const& base) const {
    VELK_CHECK((q - p).isProper());
    bool following = false;
    return findFirstMeeting(InputCurve(p, q), base, x, following).isValid();
}

bool PlanarSubdivision::findFirstIntersectionWithHalfLine(Vector2D const& p, Vector2D const& dir, Vector2D& x,
                                                          const void* const& base) const {
    VELK_CHECK_TEXT(Math::isImproper(std::fabs(dir.getModulus() - 1)), "Math::isImproper(abs(dir.getModulus() - 1))");
    return findFirstIntersectionWithLineSegment(p, p + dir * diagonalOf(*root), x, base);
}

bool PlanarSubdivision::findFirstIntersectionWithArc(Vector2D const& p, Vector2D const& q, Vector2D const& center,
                                                     Vector2D& x, const void* const& base) const {
    VELK_CHECK((q - p).isProper());
    bool following = false;
    return findFirstMeeting(InputCurve(p, q, center, false), base, x, following).isValid();
}

// No segment near the rectangle means that it lies in one face together with every leaf it reaches
// that holds no segment; whether that face is bounded, a leaf found so before tells at once, else a
// ray from the rectangle's middle.
bool PlanarSubdivision::isEnclosed(Vector2D const& low, Vector2D const& high) const {
    if (!removeInnerSegments || outerFace->containedComponents.empty()) return false;
    Vector2D const margin(ENCLOSURE_MARGIN * minDist, ENCLOSURE_MARGIN * minDist);
    Vector2D const lo = low - margin, hi = high + margin;
    if (!(lo.getX() <= hi.getX() && lo.getY() <= hi.getY()) || !root->containsPoint(lo) || !root->containsPoint(hi))
        return false;
    // Triangles come side by side, so the segment that was near the last rectangle is most often near
    // this one too; one no longer linked has let go of its boxes.
    if (R<Segment> const& last = enclosedLeaves.lastNear; last && !last->boxes.empty() && segmentMayMeet(*last, lo, hi))
        return false;
    ClearLeaves leaves;
    if (!leaves.gather(*root, lo, hi)) {
        if (leaves.near) enclosedLeaves.lastNear = leaves.near;
        return false;
    }
    bool known = false;
    for (std::size_t k = 0; k < leaves.count && !known; ++k)
        known = leaves.at[k]->segments.empty() && enclosedLeaves.leaves.contains(leaves.at[k]);
    if (!known) {
        Vector2D const middle = (low + high) * 0.5;
        InputCurve const ray(middle, Vector2D(middle.getX() + diagonalOf(*root), middle.getY()));
        Vector2D x;
        bool following = false;
        R<Segment> const met = findFirstMeeting(ray, nullptr, x, following);
        if (!met || following) return false;
        R<Face> const face = decideFaceAtCross(ray, x, met, true);
        if (!face || face == outerFace) return false;
    }
    for (std::size_t k = 0; k < leaves.count; ++k)
        if (leaves.at[k]->segments.empty()) enclosedLeaves.leaves.insert(leaves.at[k]);
    return true;
}

std::list<std::shared_ptr<Boundary2D>> PlanarSubdivision::findIntersection(
    std::list<std::shared_ptr<Boundary2D>> const&, std::list<std::shared_ptr<Boundary2D>> const&) {
    return {};
}

PlanarSubdivision::Counts PlanarSubdivision::getCounts() const {
    // Counted from the links themselves: vertices that hold segments, each segment once at its start,
    // the faces on their sides, and the pieces that are connected through them.
    Counts counts;
    std::unordered_set<Face const*> seenFaces{outerFace.getPointer()};
    std::unordered_set<Vertex const*> reached;
    std::vector<Vertex const*> stack;
    for (Owned<Vertex> const& owned : ownedVertices) {
        Vertex const* const v = owned.get();
        if (v->segments.empty()) continue;
        ++counts.vertices;
        for (R<Segment> const& s : v->segments) {
            if (s->start.getPointer() != v) continue;
            ++counts.edges;
            for (Face const* f : {s->leftFace.getPointer(), s->rightFace.getPointer()})
                if (f) seenFaces.insert(f);
        }
        if (!reached.insert(v).second) continue;
        ++counts.components;
        stack.push_back(v);
        while (!stack.empty()) {
            Vertex const* const u = stack.back();
            stack.pop_back();
            for (R<Segment> const& s : u->segments)
                for (Vertex const* w : {s->start.getPointer(), s->end.getPointer()})
                    if (reached.insert(w).second) stack.push_back(w);
        }
    }
    counts.faces = static_cast<int>(seenFaces.size());
    return counts;
}

}  // namespace Velk
