// The orders of the subdivision's elements: boxes, vertices and segments by position, and the segments
// around a vertex, which is the arrangement's own order of its half-edges.
//
// Around a vertex the segments go counterclockwise by the direction in which they leave it. Where two
// curves leave along one tangent their directions tell them apart only as far as the vertex lies on
// them: a vertex may lie up to the snapping distance off an arc, which turns the arc's direction there
// by as much as that distance over its radius. Within that the curvature must decide: arcs that turn
// right first, the tighter first, then straight segments, then arcs that turn left.
//
// A vertex keeps its segments in an ordered set, which needs a strict weak order: a window of
// tolerance compared pair by pair is none, since curves tangent to a third need not be tangent to each
// other, and an inconsistent set loses segments in its lookups. So each segment leaving a vertex gets
// one key of its own, the angle at which it meets a small circle about the vertex, a snapping distance
// out: its direction's angle turned by the snapping distance times its curvature (at least 1e-9 for an
// arc). Between curves that turn opposite ways, or a curve and a straight segment, the curvature
// decides exactly within the window in which they count as tangent; curves that turn the same way are
// told apart by their curvature only when their radii differ enough. Every key is read from the
// positive x axis into [0, 2 pi), after the turn: the set is a ring cut open there, and walks go round
// it with wrapping, so a key that the turn or a tilt of a hair carries across the axis must wrap like
// any other. Keys cut open differently on either side of the axis would put a curve that leaves just
// above another on the far side of the ring, and the walks would take the wrong face.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <platform/system/Debug.h>

#include <cmath>

namespace Velk {

namespace {

using PS = PlanarSubdivision;

constexpr double TWO_PI = 2 * Math::PI;
/// The least turn that counts between an arc and a tangent curve: an arc's end from cos and sin lies a
/// hair off its axis.
constexpr double LEAST_TURN = 1e-9;

/// How a segment leaves a vertex.
struct Departure {
    Vector2D direction;
    /// 1 / radius, positive for an arc that turns left, negative for one that turns right, 0 for a
    /// straight segment.
    double curvature = 0;
    /// The angle of the direction turned by the curvature, from the positive x axis.
    double key = 0;
};

/// The distance out from the vertex at which the keys compare the curves: the snapping distance as it
/// was when the library loaded, so that the order of a stored set never changes.
double keyDistance() noexcept {
    static double const distance = std::sqrt(PS::minDistSq);
    return distance;
}

Departure departureOf(PS::Segment const& s, PS::R<PS::Vertex> const& v) {
    bool const fromStart = s.start == v;
    Departure d;
    d.direction = fromStart ? s.getStartDirection() : s.getEndDirection();
    double const angle = std::atan2(d.direction.getY(), d.direction.getX());
    d.key = angle < 0 ? angle + TWO_PI : angle;
    double const radius = d.direction.getModulus();
    if (!s.arc || radius == 0) return d;
    // An arc leaves its start counterclockwise and its end clockwise.
    d.curvature = (fromStart ? 1.0 : -1.0) / radius;
    double const turn = std::fmax(keyDistance() * std::fabs(d.curvature), LEAST_TURN);
    d.key += fromStart ? turn : -turn;
    if (d.key >= TWO_PI) d.key -= TWO_PI;
    if (d.key < 0) d.key += TWO_PI;
    return d;
}

/// Counterclockwise from the positive x axis, exactly: by half-plane ([0, pi) first), then within one
/// by the cross product.
bool anglesBefore(Vector2D const& d1, Vector2D const& d2) noexcept {
    auto lower = [](Vector2D const& d) { return !(d.getY() > 0 || (d.getY() == 0 && d.getX() > 0)); };
    if (lower(d1) != lower(d2)) return lower(d2);
    return Vector2D::cross(d1, d2) > 0;
}

}  // namespace

bool PlanarSubdivision::LeftOfBox::operator()(R<Box> const& b1, R<Box> const& b2) const {
    double const w1 = b1->maxX - b1->minX, w2 = b2->maxX - b2->minX;
    if (w1 != w2) return w1 < w2;
    if (b1->minX != b2->minX) return b1->minX < b2->minX;
    return b1->minY < b2->minY;
}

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
    VELK_CHECK(s1->consideredVertex || s2->consideredVertex);
    VELK_CHECK(!s1->consideredVertex || !s2->consideredVertex);
    R<Vertex> v = s1->consideredVertex;
    if (v) {
        VELK_CHECK(s1->consideredVertex == s1->start || s1->consideredVertex == s1->end);
        VELK_CHECK(s1->consideredVertex == s2->start || s1->consideredVertex == s2->end);
    } else {
        v = s2->consideredVertex;
        VELK_CHECK(s2->consideredVertex.isValid());
        VELK_CHECK(s2->consideredVertex == s2->start || s2->consideredVertex == s2->end);
        VELK_CHECK(s2->consideredVertex == s1->start || s2->consideredVertex == s1->end);
    }
    Departure const d1 = departureOf(*s1, v), d2 = departureOf(*s2, v);
    if (d1.key != d2.key) return d1.key < d2.key;
    if (d1.curvature != d2.curvature) return d1.curvature < d2.curvature;
    if (anglesBefore(d1.direction, d2.direction)) return true;
    if (anglesBefore(d2.direction, d1.direction)) return false;
    return LeftOfSegment()(s1, s2);
}

}  // namespace Velk
