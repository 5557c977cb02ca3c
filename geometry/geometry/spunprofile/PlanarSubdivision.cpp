// The planar subdivision: insertion, settling, mirroring and thinning.
//
// Curves are gathered and settled in rounds. A round builds the arrangement of what survived the last
// round and what came since, closes every component that touches the axis at several places along the
// axis from its least to its greatest such x (which may join further components, so it repeats until
// nothing new is closed), and, with removeInnerSegments, keeps only the outer boundaries of the
// top-level components. A round starts when the new curves outnumber the survivors, so every curve is
// settled a bounded number of times on average; queries settle what is pending first.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/detail/Faces.h>
#include <geometry/spunprofile/detail/SubdivisionState.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <cmath>

namespace Velk {

double PlanarSubdivision::minDist = 1.0000000000000002e-06;
double const PlanarSubdivision::minDistSq = PlanarSubdivision::minDist * PlanarSubdivision::minDist;
std::pair<const void*, int> const PlanarSubdivision::emptyBases{nullptr, 0};

namespace {

constexpr std::size_t LEAST_ROUND = 4096;
constexpr std::size_t MOST_REMEMBERED = std::size_t(1) << 17;

void settleRound(detail::SubdivisionState& s) {
    using namespace detail;
    std::vector<Curve> curves = std::move(s.settled);
    curves.insert(curves.end(), s.pending.begin(), s.pending.end());
    s.pending.clear();
    Arrangement arrangement(PlanarSubdivision::minDist);
    for (;;) {
        arrangement.build(curves);
        bool closed = false;
        for (auto const& range : getAxisRanges(arrangement)) {
            if (!s.closures.insert(range).second) continue;
            curves.push_back(Curve{{range.first, 0}, {range.second, 0}, {}, false, nullptr, 0, true});
            closed = true;
        }
        if (!closed) break;
    }
    std::vector<int> const outer = getOuterCycles(arrangement);
    std::vector<bool> const topLevel = getTopLevel(arrangement, outer);
    s.settled = getSurvivors(arrangement, outer, topLevel, s.removeInnerSegments);
    s.outlinesReady = false;
    if (!s.removeInnerSegments) return;
    joinContinuations(s.settled, 0.01 * PlanarSubdivision::minDistSq);
    std::vector<int> cycles;
    for (std::size_t k = 0; k < outer.size(); ++k)
        if (outer[k] >= 0 && topLevel[k]) cycles.push_back(outer[k]);
    s.enclosure.build(arrangement, cycles);
}

}  // namespace

PlanarSubdivision::InputCurve::InputCurve(Vector2D const& a_, Vector2D const& b_, Vector2D const& center_,
                                          bool adjust) noexcept
    : a(a_), b(b_), center(center_), arc(true) {
    if (adjust && !hasConsistentRadii() && a != b) {
        double const r = ((b - center).getModulus() + (a - center).getModulus()) / 2;
        center = getAdjustedCenter(r * r, a, b);
    }
}

bool PlanarSubdivision::InputCurve::hasConsistentRadii() const noexcept {
    return std::fabs((a - center).getModulus() - (b - center).getModulus()) < 1.4901161193847656e-08;
}

double PlanarSubdivision::InputCurve::getSweep() const noexcept {
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    return arc ? detail::sweepOf(a, b, center) : 0.0;
}

PlanarSubdivision::PlanarSubdivision(Region const& region, double tolerance, bool removeInnerSegments)
    : state(std::make_unique<detail::SubdivisionState>()) {
    Vector2D const size = region.getDimension();
    VELK_CHECK_TEXT(std::fabs(size.getX() - size.getY()) < Math::getEpsilon(), "region.isSquare()");
    state->minX = region.getBegin().getX();
    state->minY = region.getBegin().getY();
    state->maxX = region.getEnd().getX();
    state->maxY = region.getEnd().getY();
    state->tolerance = tolerance;
    state->removeInnerSegments = removeInnerSegments;
}

PlanarSubdivision::PlanarSubdivision(PlanarSubdivision const& other)
    : ReferenceCountable(other), state(std::make_unique<detail::SubdivisionState>(*other.state)) {}

PlanarSubdivision::~PlanarSubdivision() = default;

namespace {

double distancePointArc(detail::Curve const& arc, Vector2D const& p) { return detail::distancePointCurve(arc, p); }

/// Moves an end of a straight curve onto the first arc it lies within `tolerance` of: onto an end of
/// the arc that lies along the curve, else onto the circle.
void snapToArc(std::vector<detail::Curve> const& arcs, double tolerance, Vector2D& a, Vector2D& b) {
    for (detail::Curve const& s : arcs) {
        double const dA = distancePointArc(s, a), dB = distancePointArc(s, b);
        bool const atA = dB >= dA && dA < tolerance;
        if (!atA && !(dB < tolerance)) continue;
        Vector2D& end = atA ? a : b;
        if (PlanarSubdivision::distPointSegment(s.a, a, b) < tolerance) {
            end = s.a;
        } else if (PlanarSubdivision::distPointSegment(s.b, a, b) < tolerance) {
            end = s.b;
        } else {
            end = s.c + (end - s.c).getNormalized() * detail::radiusOf(s);
        }
        return;
    }
}

/// Whether an arc covers the straight segment pq within `tolerance`: both ends in its sector, and the
/// ends and the point of pq nearest the centre within the tolerance of it.
bool someArcContainsSegment(std::vector<detail::Curve> const& arcs, double tolerance, Vector2D const& p,
                            Vector2D const& q) {
    for (detail::Curve const& s : arcs) {
        auto inSector = [&](Vector2D const& x) {
            return Vector2D::cross(s.a - s.c, x - s.c) >= -1e-12 && Vector2D::cross(s.b - s.c, x - s.c) <= 1e-12;
        };
        if (!inSector(p) || !inSector(q)) continue;
        double d = std::max(distancePointArc(s, p), distancePointArc(s, q));
        Vector2D const pq = q - p;
        double const t = Vector2D::dot(s.c - p, pq) / pq.getSquareModulus();
        if (t > 0 && t < 1) d = std::max(d, distancePointArc(s, p + pq * t));
        if (tolerance > d) return true;
    }
    return false;
}

}  // namespace

void PlanarSubdivision::addSegment(InputCurve& curve, std::pair<const void*, int> const& bases, bool orientation) {
    VELK_CHECK(!bases.first || !state->removeInnerSegments);
    if (!curve.arc) {
        // With only outlines kept, a straight curve along an arc is that arc.
        if (state->removeInnerSegments && !state->arcs.empty()) {
            snapToArc(state->arcs, state->tolerance, curve.a, curve.b);
            if (someArcContainsSegment(state->arcs, state->tolerance, curve.a, curve.b)) return;
        }
        addCurve(curve.a, curve.b, Vector2D(), false, bases, orientation);
        return;
    }
    double const sweep = curve.getSweep();
    VELK_CHECK(0 <= sweep && sweep <= Math::PI + Math::getEpsilon());
    if (sweep <= Math::PI) {
        addCurve(curve.a, curve.b, curve.center, true, bases, orientation);
        return;
    }
    // More than a half turn: two halves, each of which the arrangement can cut and order.
    double const r = (curve.a - curve.center).getModulus();
    double const middle = detail::angleOf(curve.a - curve.center) + sweep / 2;
    Vector2D const m = curve.center + Vector2D(std::cos(middle), std::sin(middle)) * r;
    addCurve(curve.a, m, curve.center, true, bases, orientation);
    addCurve(m, curve.b, curve.center, true, bases, orientation);
}

void PlanarSubdivision::addSegment(Vector2D const& a, Vector2D const& b, Vector2D const& center,
                                   std::pair<const void*, int> const& bases, bool orientation) {
    InputCurve curve(a, b, center, false);
    addSegment(curve, bases, orientation);
}

void PlanarSubdivision::addSegment(Vector2D const& a, Vector2D const& b, std::pair<const void*, int> const& bases,
                                   bool orientation) {
    InputCurve curve(a, b);
    addSegment(curve, bases, orientation);
}

void PlanarSubdivision::addCurve(Vector2D const& a, Vector2D const& b, Vector2D const& c, bool arc,
                                 std::pair<const void*, int> const& bases, bool orientation) {
    detail::SubdivisionState& s = *state;
    if (!a.isFinite() || !b.isFinite() || !c.isFinite()) return;
    if (!s.contains(a) || !s.contains(b)) return;
    if ((a - b).getSquareModulus() < minDistSq) return;
    detail::Curve const curve{a, b, c, arc, bases.first, bases.second, orientation};
    if (s.removeInnerSegments && s.enclosure.holds(detail::boxOf(curve))) return;
    if (!s.inserted.insert(curve, MOST_REMEMBERED)) return;
    if (arc && s.removeInnerSegments) s.arcs.push_back(curve);
    s.pending.push_back(curve);
    if (s.pending.size() >= std::max(LEAST_ROUND, s.settled.size())) settleRound(s);
}

bool PlanarSubdivision::isEnclosed(Vector2D const& low, Vector2D const& high) const noexcept {
    return state->removeInnerSegments && state->enclosure.holds({low.getX(), low.getY(), high.getX(), high.getY()});
}

void PlanarSubdivision::settle() const {
    if (!state->pending.empty()) settleRound(*state);
}

void PlanarSubdivision::addMirroredArc(Vector2D const& a, Vector2D const& b, Vector2D const& c) {
    addSegment(mirrorPoint(b), mirrorPoint(a), mirrorPoint(c), emptyBases, true);
}

void PlanarSubdivision::addMirroredSegments() {
    settle();
    std::vector<detail::Curve> const curves = state->settled;
    for (detail::Curve const& k : curves) {
        if (k.arc) {
            addCurve(mirrorPoint(k.b), mirrorPoint(k.a), mirrorPoint(k.c), true, emptyBases, true);
        } else {
            addCurve(mirrorPoint(k.a), mirrorPoint(k.b), Vector2D(), false, emptyBases, true);
        }
    }
    settle();
}

void PlanarSubdivision::thinComponents(double dist) {
    if (!state->removeInnerSegments) return;
    settle();
    detail::joinContinuations(state->settled, dist * dist);
    state->outlinesReady = false;
}

bool PlanarSubdivision::leftOf(Vector2D const& a, Vector2D const& b) noexcept {
    return b.getX() > a.getX() || (b.getX() == a.getX() && b.getY() > a.getY());
}

bool PlanarSubdivision::leftTurn(Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept {
    return Vector2D::cross(b - a, c - b) >= 0;
}

bool PlanarSubdivision::segmentContainsPoint(Vector2D const& a, Vector2D const& b, Vector2D const& p, double tolSq,
                                             bool checkLine) noexcept {
    if ((a - p).getSquareModulus() <= tolSq || (b - p).getSquareModulus() <= tolSq) return true;
    if (checkLine) {
        Vector2D const d = b - a;
        double const lengthSq = d.getSquareModulus();
        Vector2D const foot = lengthSq > 0 ? a + d * (Vector2D::dot(p - a, d) / lengthSq) : a;
        if ((foot - p).getSquareModulus() >= tolSq) return false;
    }
    return Vector2D::dot(p - b, a - p) >= 0;
}

double PlanarSubdivision::distPointSegment(Vector2D const& p, Vector2D const& a, Vector2D const& b) noexcept {
    Vector2D const d = b - a;
    double const lengthSq = d.getSquareModulus();
    if (lengthSq == 0) return (a - p).getModulus();
    Vector2D const f = a + d * (Vector2D::dot(p - a, d) / lengthSq);
    bool const outside =
        (a - f).getSquareModulus() > 0 && (b - f).getSquareModulus() > 0 && Vector2D::dot(f - b, a - f) < 0;
    return outside ? std::min((a - p).getModulus(), (b - p).getModulus()) : (f - p).getModulus();
}

double PlanarSubdivision::distSegmentSegment(Vector2D const& p, Vector2D const& q, Vector2D const& a,
                                             Vector2D const& b) noexcept {
    return std::max(distPointSegment(p, a, b), distPointSegment(q, a, b));
}

std::pair<bool, std::pair<Vector2D, double>> PlanarSubdivision::intersectLineLine(Vector2D const& a, Vector2D const& b,
                                                                                  Vector2D const& c,
                                                                                  Vector2D const& d) noexcept {
    double const den = (d.getY() - c.getY()) * (b.getX() - a.getX()) - (d.getX() - c.getX()) * (b.getY() - a.getY());
    if (den == 0) return {false, {Vector2D(), 0.0}};
    double const t =
        ((c.getX() - a.getX()) * (d.getY() - c.getY()) - (c.getY() - a.getY()) * (d.getX() - c.getX())) / den;
    if (a == c || a == d) return {true, {a, 0.0}};
    if (b == c || b == d) return {true, {b, 1.0}};
    return {true, {a + (b - a) * t, t}};
}

void PlanarSubdivision::Intersections::add(Vector2D const& p) noexcept {
    VELK_CHECK(numberOfIntersections < SIZE);
    if (numberOfIntersections < SIZE) points[numberOfIntersections++] = p;
}

PlanarSubdivision::Intersections PlanarSubdivision::intersectSegmentArcSimple(Vector2D const& p1, Vector2D const& p2,
                                                                              Vector2D const& a, Vector2D const& b,
                                                                              Vector2D const& c) noexcept {
    Intersections result;
    double const r = (a - c).getModulus();
    detail::Curve const arc = detail::makeCurve(a, b, c, true);
    if (!(p1 - p2).isProper()) {
        if (std::fabs(r) < 1e-9) {
            if (!(p1 - c).isProper()) result.add(c);
        } else if (std::fabs((p1 - c).getModulus() - r) <= 1e-9 && detail::arcHoldsAngle(arc, p1, 0)) {
            result.add(p1);
        }
        return result;
    }
    if (std::fabs(r) < 1e-9) {
        if (segmentContainsPoint(p1, p2, c, 1e-18, true)) result.add(c);
        return result;
    }
    bool const forward = Vector2D::dot(p2 - a, b - a) > Vector2D::dot(p1 - a, b - a);
    Vector2D const P = forward ? p1 : p2, Q = forward ? p2 : p1;
    Vector2D const u = (Q - P).getNormalized();
    Vector2D const m = P + u * Vector2D::dot(c - P, u);
    double const gapSq = (m - c).getSquareModulus();
    if (gapSq > r * r) return result;
    double const h = std::sqrt(r * r - gapSq);
    for (Vector2D const& x : {m + u * h, m - u * h}) {
        if (segmentContainsPoint(P, Q, x, 0, false) && detail::arcHoldsAngle(arc, x, 0)) result.add(x);
    }
    return result;
}

namespace {

/// p on the arc (a, b, c): at an end within tolSq, else within sqrt(tolSq) of the circle when asked, and
/// on the side of the chord where the arc lies.
bool arcContainsPoint(Vector2D const& a, Vector2D const& b, Vector2D const& c, Vector2D const& p, double tolSq,
                      bool radiusCheck) {
    if ((a - p).getSquareModulus() <= tolSq || (b - p).getSquareModulus() <= tolSq) return true;
    if (radiusCheck) {
        double const r = (a - c).getModulus(), t = std::sqrt(tolSq), d = (p - c).getSquareModulus();
        if (d > (r + t) * (r + t) || (r - t) * (r - t) > d) return false;
    }
    return Vector2D::cross(a - b, p - a) >= 0;
}

double distPointArc(Vector2D const& p, Vector2D const& a, Vector2D const& b, Vector2D const& c) {
    double const r = (a - c).getModulus();
    if ((p - c).getSquareModulus() < PlanarSubdivision::minDistSq) return r;
    Vector2D const n = c + (p - c).getNormalized() * r;
    if (arcContainsPoint(a, b, c, n, 0, false)) return (n - p).getModulus();
    return std::min((a - p).getModulus(), (b - p).getModulus());
}

}  // namespace

double PlanarSubdivision::distSegmentArc(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                         Vector2D const& c) noexcept {
    double d = std::max(distPointArc(p, a, b, c), distPointArc(q, a, b, c));
    Vector2D const pq = q - p;
    double const lengthSq = pq.getSquareModulus();
    if (lengthSq > 0) {
        Vector2D const f = p + pq * (Vector2D::dot(c - p, pq) / lengthSq);
        bool const outside =
            (p - f).getSquareModulus() > 0 && (q - f).getSquareModulus() > 0 && Vector2D::dot(f - q, p - f) < 0;
        if (!outside) d = std::max(d, distPointArc(f, a, b, c));
    }
    return d;
}

bool PlanarSubdivision::intersectSegmentLine(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                             Vector2D& x, double tolSq) noexcept {
    auto const crossing = intersectLineLine(p, q, a, b);
    x = crossing.second.first;
    return crossing.first && segmentContainsPoint(p, q, x, tolSq, false);
}

PlanarSubdivision::Intersections PlanarSubdivision::intersectArcArcSimple(Vector2D const& a1, Vector2D const& b1,
                                                                          Vector2D const& c1, Vector2D const& a2,
                                                                          Vector2D const& b2,
                                                                          Vector2D const& c2) noexcept {
    Intersections result;
    double const r1 = (a1 - c1).getModulus(), r2 = (a2 - c2).getModulus();
    if (std::fabs(r1) < 1e-9) {
        bool const onOther =
            std::fabs(r2) < 1e-9 ? !(c1 - c2).isProper() : arcContainsPoint(a2, b2, c2, c1, 1e-18, true);
        if (onOther) result.add(c1);
        return result;
    }
    if (std::fabs(r2) < 1e-9) {
        if (arcContainsPoint(a1, b1, c1, c2, 1e-18, true)) result.add(c2);
        return result;
    }
    Vector2D const d = c1 - c2;
    double const D = d.getModulus();
    if (d.getSquareModulus() > (r1 + r2) * (r1 + r2) || !d.isProper() || r2 > D + r1 || r1 > D + r2) return result;
    Vector2D const n = d / D;
    double const t = (D * D + r2 * r2 - r1 * r1) / (2 * D);
    double const h = std::sqrt(std::max(r2 * r2 - t * t, 0.0));
    Vector2D const m = c2 + n * t;
    for (Vector2D const& x : {Vector2D(m.getX() + n.getY() * h, m.getY() - n.getX() * h),
                              Vector2D(m.getX() - n.getY() * h, m.getY() + n.getX() * h)}) {
        if (arcContainsPoint(a1, b1, c1, x, 0, false) && arcContainsPoint(a2, b2, c2, x, 0, false)) result.add(x);
    }
    return result;
}

Vector2D PlanarSubdivision::getAdjustedCenter(double radiusSq, Vector2D const& a, Vector2D const& b) noexcept {
    double const abDistSq = (a - b).getSquareModulus();
    VELK_CHECK(radiusSq >= 0);
    VELK_CHECK(abDistSq > 0);
    double const h = std::sqrt(std::max(radiusSq - abDistSq / 4, 0.0));
    Vector2D const d = b - a;
    return (a + b) * 0.5 + Vector2D(-d.getY(), d.getX()).getNormalized() * h;
}

}  // namespace Velk
