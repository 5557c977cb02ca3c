// The orders of the subdivision's elements: of vertices and segments by position, and of the segments
// around a vertex, which is the arrangement's own order of its half-edges.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/detail/AroundVertex.h>
#include <geometry/spunprofile/detail/Curves.h>
#include <platform/system/Debug.h>

namespace Velk {

namespace {

detail::Leaving leavingOf(PlanarSubdivision::Segment const& s,
                          PlanarSubdivision::R<PlanarSubdivision::Vertex> const& v) {
    bool const fromStart = s.start == v;
    Vector2D const& other = fromStart ? s.end->p : s.start->p;
    detail::Leaving l{detail::leavingDirection(v->p, other, s.center, s.arc, fromStart), 0.0, s.arc};
    if (s.arc) l.curvature = (fromStart ? 1.0 : -1.0) / (v->p - s.center).getModulus();
    return l;
}

}  // namespace

bool PlanarSubdivision::LeftOfVertex::operator()(R<Vertex> const& v1, R<Vertex> const& v2) const {
    return leftOf(v1->p, v2->p);
}

bool PlanarSubdivision::LeftOfSegment::operator()(R<Segment> const& s1, R<Segment> const& s2) const {
    if (s1->start->p != s2->start->p) return leftOf(s1->start->p, s2->start->p);
    if (s1->end->p != s2->end->p) return leftOf(s1->end->p, s2->end->p);
    if (!s1->arc || !s2->arc) return !s1->arc && s2->arc;
    VELK_CHECK_TEXT(s1->arc && s2->arc && s1->start->p == s2->start->p && s1->end->p == s2->end->p,
                    "s1->arc && s2->arc && s1->start->p == s2->start->p && s1->end->p == s2->end->p");
    return leftOf(s1->center, s2->center);
}

bool PlanarSubdivision::AroundVertex::operator()(R<Segment> const& s1, R<Segment> const& s2) const {
    if (s1 == s2) return false;
    VELK_CHECK_TEXT(s1->start == vertex || s1->end == vertex, "vertex == s1->start || vertex == s1->end");
    VELK_CHECK_TEXT(s2->start == vertex || s2->end == vertex, "vertex == s2->start || vertex == s2->end");
    int const order = detail::compareLeaving(leavingOf(*s1, vertex), leavingOf(*s2, vertex), minDist);
    return order != 0 ? order < 0 : LeftOfSegment()(s1, s2);
}

}  // namespace Velk
