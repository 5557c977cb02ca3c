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
    ++s.changes;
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
    if (adjust && !hasConsistentRadii() && a != b) center = PlanarSubdivision::getAdjustedCenter(a, b, center);
}

Vector2D const& PlanarSubdivision::InputCurve::getCenter() const noexcept {
    static Vector2D const zero;
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    return arc ? center : zero;
}

bool PlanarSubdivision::InputCurve::hasConsistentRadii() const noexcept {
    return std::fabs((a - center).getModulus() - (b - center).getModulus()) < 1.4901161193847656e-08;
}

void PlanarSubdivision::InputCurve::adjustCenter() noexcept {
    if (hasConsistentRadii()) return;
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    if (arc) center = PlanarSubdivision::getAdjustedCenter(a, b, center);
}

double PlanarSubdivision::InputCurve::getSweep() const noexcept {
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    return arc ? detail::sweepOf(a, b, center) : 0.0;
}

bool PlanarSubdivision::InputCurve::containsPoint(Vector2D const& x, double tolSq) const noexcept {
    return arc ? arcContainsPoint(a, b, center, x, tolSq, true) : segmentContainsPoint(a, b, x, tolSq, true);
}

void PlanarSubdivision::InputCurve::setStart(Vector2D const& a_, bool canBeFarAway) noexcept {
    VELK_CHECK_TEXT(canBeFarAway || containsPoint(a_, 4 * minDistSq),
                    "canBeFarAway || containsPoint(_a, 4 * minDistSq)");
    a = a_;
}

void PlanarSubdivision::InputCurve::setEnd(Vector2D const& b_, bool canBeFarAway) noexcept {
    VELK_CHECK_TEXT(canBeFarAway || containsPoint(b_, 4 * minDistSq),
                    "canBeFarAway || containsPoint(_b, 4 * minDistSq)");
    b = b_;
}

Vector2D PlanarSubdivision::InputCurve::getDirectionAt(Vector2D const& p, bool forward) const noexcept {
    if (arc) {
        Vector2D const spoke = p - center;
        return forward ? spoke.getPerpendicular() : -spoke.getPerpendicular();
    }
    if (forward) return p == b ? b - a : b - p;
    return p == a ? a - b : a - p;
}

PlanarSubdivision::Segment::Segment(R<Vertex> start_, R<Vertex> end_) : start(start_), end(end_) {
    VELK_CHECK(start->p != end->p);
}

PlanarSubdivision::Segment::Segment(R<Vertex> start_, R<Vertex> end_, Vector2D const& center_)
    : center(center_), start(start_), end(end_), arc(true) {
    VELK_CHECK(start->p != end->p);
    VELK_CHECK(Math::isImproper((start->p - center).getModulus() - (end->p - center).getModulus()));
}

Vector2D PlanarSubdivision::Segment::getCenter() const {
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    return arc ? center : Vector2D();
}

double PlanarSubdivision::Segment::getRadius() const {
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    return arc ? (start->p - center).getModulus() : 0.0;
}

double PlanarSubdivision::Segment::getRadiusSq() const {
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    return arc ? (start->p - center).getSquareModulus() : 0.0;
}

bool PlanarSubdivision::Segment::containsPoint(Vector2D const& p, double tolSq) const {
    return arc ? arcContainsPoint(start->p, end->p, center, p, tolSq, true)
               : segmentContainsPoint(start->p, end->p, p, tolSq, true);
}

Vector2D PlanarSubdivision::Segment::getStartDirection() const {
    Vector2D const& p = start->p;
    VELK_CHECK_TEXT(containsPoint(p), "containsPoint(p)");
    return arc ? (p - center).getPerpendicular() : end->p - p;
}

Vector2D PlanarSubdivision::Segment::getEndDirection() const {
    Vector2D const& p = end->p;
    VELK_CHECK_TEXT(containsPoint(p), "containsPoint(p)");
    return arc ? -(p - center).getPerpendicular() : start->p - p;
}

Vector2D PlanarSubdivision::Segment::getDirectionAt(Vector2D const& p, bool forward) const {
    VELK_CHECK_TEXT(containsPoint(p), "containsPoint(p)");
    if (arc) return forward ? (p - center).getPerpendicular() : -(p - center).getPerpendicular();
    return forward ? end->p - start->p : start->p - end->p;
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

// The copy has its own arrangement rather than sharing elements with its source: shared elements
// would leave each subdivision's lists missing what the other adds, and the survivor's handles
// dangling once one of them is destroyed.
PlanarSubdivision::PlanarSubdivision(PlanarSubdivision const& other)
    : ReferenceCountable(other), state(std::make_unique<detail::SubdivisionState>(*other.state)) {}

PlanarSubdivision::~PlanarSubdivision() = default;

namespace {

double distancePointArc(detail::Curve const& arc, Vector2D const& p) { return detail::distancePointCurve(arc, p); }

/// Moves an end of a straight curve onto the first arc it lies within `tolerance` of: onto the end of
/// the arc nearest to it of those that lie along the curve, else onto the circle. A chord has both
/// ends of its arc along it, and each of its ends goes to its own.
void snapToArc(std::vector<detail::Curve> const& arcs, double tolerance, Vector2D& a, Vector2D& b) {
    for (detail::Curve const& s : arcs) {
        double const dA = distancePointArc(s, a), dB = distancePointArc(s, b);
        bool const atA = dB >= dA && dA < tolerance;
        if (!atA && !(dB < tolerance)) continue;
        VELK_CHECK_TEXT(atA || dB < dA, "distB < distA");
        Vector2D& end = atA ? a : b;
        Vector2D const* nearest = nullptr;
        for (Vector2D const* e : {&s.a, &s.b}) {
            if (PlanarSubdivision::distPointSegment(*e, a, b) < tolerance &&
                (!nearest || (*e - end).getSquareModulus() < (*nearest - end).getSquareModulus()))
                nearest = e;
        }
        end = nearest ? *nearest : s.c + (end - s.c).getNormalized() * detail::radiusOf(s);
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
    VELK_CHECK_TEXT(!bases.first || !state->removeInnerSegments, "!bases.first || !removeInnerSegments");
    VELK_CHECK_TEXT(state->contains(curve.getA()) && state->contains(curve.getB()),
                    "root->containsPoint(orgIC.getA()) && root->containsPoint(orgIC.getB())");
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
    VELK_CHECK_TEXT(0 <= sweep && sweep <= Math::PI + Math::getEpsilon(),
                    "!orgIC.arc || (0 <= orgIC.getSweep() && orgIC.getSweep() <= Math::getPi() + Math::getEpsilon())");
    // Ends that lie at different distances from the centre, as rounded ends do, get a centre of their
    // own for each piece.
    auto piece = [&](Vector2D const& a, Vector2D const& b) {
        addCurve(a, b, detail::equidistantCenter(a, b, curve.center), true, bases, orientation);
    };
    if (sweep <= Math::PI) {
        piece(curve.a, curve.b);
        return;
    }
    // More than a half turn: two halves, each of which the arrangement can cut and order.
    double const r = ((curve.a - curve.center).getModulus() + (curve.b - curve.center).getModulus()) / 2;
    double const middle = detail::angleOf(curve.a - curve.center) + sweep / 2;
    Vector2D const m = curve.center + Vector2D(std::cos(middle), std::sin(middle)) * r;
    piece(curve.a, m);
    piece(m, curve.b);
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
    ++state->changes;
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
    if (a == c || a == d) {
        VELK_CHECK(Math::isImproper(t));
        return {true, {a, 0.0}};
    }
    if (b == c || b == d) {
        VELK_CHECK(Math::isImproper(t - 1.0));
        return {true, {b, 1.0}};
    }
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
    VELK_CHECK_TEXT(Math::isImproper(r - (b - c).getModulus()), "Math::isImproper(r - (q2 - c).getModulus())");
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
    double const diff = r * r - gapSq;
    VELK_CHECK(diff >= 0);
    double const h = std::sqrt(diff);
    Vector2D const x1 = m + u * h, x2 = m - u * h;
    VELK_CHECK_TEXT(std::abs(r - (x1 - c).getModulus()) < 1e-6, "abs(r - (x1 - c).getModulus()) < 1e-6");
    VELK_CHECK_TEXT(std::abs(r - (x2 - c).getModulus()) < 1e-6, "abs(r - (x2 - c).getModulus()) < 1e-6");
    VELK_CHECK_TEXT(lineContainsPoint(p1, p2, x1, minDistSq), "lineContainsPoint(p1, p2, x1)");
    VELK_CHECK_TEXT(lineContainsPoint(p1, p2, x2, minDistSq), "lineContainsPoint(p1, p2, x2)");
    for (Vector2D const& x : {x1, x2}) {
        if (segmentContainsPoint(P, Q, x, 0, false) && detail::arcHoldsAngle(arc, x, 0)) result.add(x);
    }
    return result;
}

bool PlanarSubdivision::arcContainsPoint(Vector2D const& a, Vector2D const& b, Vector2D const& c, Vector2D const& p,
                                         double tolSq, bool radiusCheck) noexcept {
    VELK_CHECK_TEXT(std::abs((a - c).getModulus() - (b - c).getModulus()) < 1e-6,
                    "abs((a - c).getModulus() - (b - c).getModulus()) < 1e-6");
    if ((a - p).getSquareModulus() <= tolSq || (b - p).getSquareModulus() <= tolSq) return true;
    if (radiusCheck) {
        double const r = (a - c).getModulus(), t = std::sqrt(tolSq), d = (p - c).getSquareModulus();
        if (d > (r + t) * (r + t) || (r - t) * (r - t) > d) return false;
    }
    VELK_CHECK_TEXT(radiusCheck || std::abs((a - c).getModulus() - (p - c).getModulus()) < minDist,
                    "radiusCheck || abs((a - c).getModulus() - (p - c).getModulus()) < minDist");
    return Vector2D::cross(a - b, p - a) >= 0;
}

bool PlanarSubdivision::lineContainsPoint(Vector2D const& a, Vector2D const& b, Vector2D const& p,
                                          double tolSq) noexcept {
    Vector2D const d = b - a;
    double const lengthSq = d.getSquareModulus();
    if (lengthSq <= 1e-18) return ((a + b) * 0.5 - p).getSquareModulus() < 1e-18;
    return (a + d * (Vector2D::dot(p - a, d) / lengthSq) - p).getSquareModulus() < tolSq;
}

double PlanarSubdivision::distPointArc(Vector2D const& p, Vector2D const& a, Vector2D const& b,
                                       Vector2D const& c) noexcept {
    double const r = (a - c).getModulus();
    if ((p - c).getSquareModulus() < minDistSq) return r;
    Vector2D const n = c + (p - c).getNormalized() * r;
    if (arcContainsPoint(a, b, c, n, 0, false)) return (n - p).getModulus();
    return std::min((a - p).getModulus(), (b - p).getModulus());
}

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
    VELK_CHECK_TEXT(Math::isImproper(r1 - (b1 - c1).getModulus()), "Math::isImproper(pr - (p2 - pc).getModulus())");
    VELK_CHECK_TEXT(Math::isImproper(r2 - (b2 - c2).getModulus()), "Math::isImproper(qr - (q2 - qc).getModulus())");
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
    VELK_CHECK_TEXT(r2 * r2 - t * t > -Math::getEpsilon(), "qrSq - Math::sqr(qcmLen) > -Math::getEpsilon()");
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
    VELK_CHECK(abDistSq * 0.25 <= radiusSq + minDistSq);
    return detail::centerLeftOfChord(radiusSq, a, b);
}

Vector2D PlanarSubdivision::getAdjustedCenter(Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept {
    double const r = ((b - c).getModulus() + (a - c).getModulus()) / 2;
    return getAdjustedCenter(r * r, a, b);
}

namespace {

bool near(Vector2D const& u, Vector2D const& v) noexcept {
    return (u - v).getSquareModulus() < PlanarSubdivision::minDistSq;
}

/// The foot of y on the line pq, and its parameter there.
Vector2D footOn(Vector2D const& p, Vector2D const& q, Vector2D const& y, double* parameter = nullptr) noexcept {
    Vector2D const d = q - p;
    double const lengthSq = d.getSquareModulus();
    double const t = lengthSq > 0 ? Vector2D::dot(y - p, d) / lengthSq : 0.0;
    if (parameter) *parameter = t;
    return p + d * t;
}

/// f strictly beyond one end of pq; a foot exactly at an end is inside.
bool outside(Vector2D const& p, Vector2D const& q, Vector2D const& f) noexcept {
    return (p - f).getSquareModulus() > 0 && (q - f).getSquareModulus() > 0 && Vector2D::dot(f - q, p - f) < 0;
}

/// Where an existing segment and an input segment meet: the existing one oriented along the input, and
/// which ends lie on the other.
struct SegmentMeeting {
    Vector2D p, q, a, b, s, e;
    bool sIn, eIn, aIn, bIn;

    SegmentMeeting(Vector2D const& p_, Vector2D const& q_, Vector2D const& a_, Vector2D const& b_) noexcept
        : p(p_), q(q_), a(a_), b(b_) {
        bool const along = Vector2D::dot(q - p, b - a) > 0;
        s = along ? p : q;
        e = along ? q : p;
        auto on = [](Vector2D const& u, Vector2D const& v, Vector2D const& y) {
            return PlanarSubdivision::segmentContainsPoint(u, v, y, PlanarSubdivision::minDistSq, true);
        };
        sIn = on(a, b, s);
        eIn = on(a, b, e);
        aIn = on(s, e, a);
        bIn = on(s, e, b);
    }

    /// b's foot on pq, at an end of pq when near one.
    Vector2D footOfB() const noexcept {
        Vector2D const f = footOn(p, q, b);
        return near(f, e) ? e : near(f, s) ? s : f;
    }
    /// b's own end of pq when b lies at one, else b's foot.
    Vector2D endNearB() const noexcept { return near(b, e) ? e : near(b, s) ? s : footOfB(); }

    /// The meeting when the two run nearly parallel; false to go on to the general case.
    bool alongside(Vector2D& x, bool& overlap) const noexcept {
        Vector2D const w = b - a;
        overlap = aIn && Vector2D::dot(e - a, w) > 1e-9;
        if (sIn && bIn) {
            x = !near(a, s) ? s : endNearB();
            return true;
        }
        if (sIn && eIn) {
            x = near(s, a) ? e : s;
            return true;
        }
        if (!aIn || (!eIn && !bIn)) {
            overlap = false;
            return false;
        }
        x = eIn ? e : endNearB();
        return true;
    }

    /// The crossing point of the lines when it lies on both segments; else false.
    bool crossing(Vector2D& X, bool& overlap) const noexcept {
        auto const lines = PlanarSubdivision::intersectLineLine(p, q, a, b);
        if (lines.first) {
            X = lines.second.first;
        } else {
            Vector2D const m = (a + b) * 0.5;
            if (!((a - b).getSquareModulus() < PlanarSubdivision::minDistSq &&
                  PlanarSubdivision::segmentContainsPoint(p, q, m, PlanarSubdivision::minDistSq, true)))
                return false;
            X = footOn(p, q, m);
        }
        if (outside(p, q, X) || !PlanarSubdivision::segmentContainsPoint(a, b, X, PlanarSubdivision::minDistSq, true))
            return false;
        if (aIn) overlap = true;
        return true;
    }

    /// Without a proper crossing: an end of one on the other. False when there is none.
    bool touching(Vector2D& X, bool& overlap, bool& done) const noexcept {
        done = sIn || eIn;
        if (done) {
            X = sIn ? s : e;
            return true;
        }
        if (!aIn && !bIn) return false;
        double t = 0;
        X = footOn(p, q, aIn ? a : b, &t);
        overlap = overlap || aIn;
        if (near(X, p)) X = p;
        if (near(X, q)) X = q;
        if (t < 0) X = p;
        if (t > 1) X = q;
        return true;
    }

    /// X moved onto an end nearby; with skipStart only onto an end that is not behind a.
    Vector2D snapped(Vector2D const& X, bool skipStart) const noexcept {
        double const abSq = (b - a).getSquareModulus();
        if ((X - p).getSquareModulus() < (X - q).getSquareModulus() && near(X, p) &&
            (!skipStart || abSq >= (p - b).getSquareModulus()))
            return p;
        if (near(X, q) && (!skipStart || abSq > (q - b).getSquareModulus())) return q;
        if (sIn && abSq > (s - b).getSquareModulus()) return s;
        if (eIn && abSq > (e - b).getSquareModulus()) return e;
        return X;
    }
};

}  // namespace

bool PlanarSubdivision::intersectSegmentSegment(Vector2D const& p, Vector2D const& q, Vector2D const& a,
                                                Vector2D const& b, Vector2D& x, bool& overlap,
                                                bool skipStart) noexcept {
    overlap = false;
    SegmentMeeting const m(p, q, a, b);
    Vector2D const w = b - a, se = m.e - m.s;
    if (Vector2D::dot(w, se) / (w.getModulus() * se.getModulus()) > 0.9 && m.alongside(x, overlap)) return true;
    Vector2D X;
    if (!m.crossing(X, overlap)) {
        bool done = false;
        if (!m.touching(X, overlap, done)) return false;
        if (done) {
            x = X;
            return true;
        }
    }
    x = m.snapped(X, skipStart);
    return true;
}

bool PlanarSubdivision::intersectSegmentSegment(Vector2D const& p, Vector2D const& q, Vector2D const& a,
                                                Vector2D const& b) noexcept {
    Vector2D x;
    bool overlap = false;
    return intersectSegmentSegment(p, q, a, b, x, overlap, false);
}

// The candidates, their snapping and the grazing fallback read as one rule in this order; apart they
// would hide which case decides.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool PlanarSubdivision::intersectSegmentArc(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                            Vector2D const& c, bool alongArc, bool skipStart, Vector2D& x) noexcept {
    bool const along = Vector2D::dot(q - p, b - a) > 0;
    Vector2D const S = along ? p : q, E = along ? q : p;
    Vector2D const u = (E - S).getNormalized();
    Vector2D const m = S + u * Vector2D::dot(c - S, u);
    double const r = (a - c).getModulus();
    VELK_CHECK_TEXT(std::abs(r - (b - c).getModulus()) < Math::getEpsilon(),
                    "abs(r - (q2 - c).getModulus()) < Math::getEpsilon()");
    double const gapSq = (m - c).getSquareModulus();
    if (gapSq > (r + minDist) * (r + minDist)) return false;
    double const h = std::sqrt(std::max(r * r - gapSq, 0.0));
    Vector2D X1 = m + u * h, X2 = m - u * h;
    if (!alongArc && h == 0) X1 = X2 = c + (X1 - c).getNormalized() * r;
    Vector2D const R = alongArc ? a : p;
    bool const oneFirst = (R - X2).getSquareModulus() > (R - X1).getSquareModulus();
    auto snap = [&](Vector2D const& X) {
        if (alongArc) return near(X, E) ? E : near(X, S) ? S : X;
        return near(X, b) ? b : near(X, a) ? a : X;
    };
    Vector2D const first = snap(oneFirst ? X1 : X2), second = snap(oneFirst ? X2 : X1);
    double const tolS = alongArc ? 0 : minDistSq, tolA = alongArc ? minDistSq : 0;
    auto ok = [&](Vector2D const& X) {
        return segmentContainsPoint(S, E, X, tolS, false) && arcContainsPoint(a, b, c, X, tolA, false);
    };
    if (ok(first)) {
        x = ok(second) && skipStart && (first - R).getSquareModulus() < minDistSq ? second : first;
        return true;
    }
    if (ok(second)) {
        x = second;
        return true;
    }
    // They only touch or graze: the traced curve's end that lies on the fixed one, put onto it.
    if (alongArc) {
        bool const atA = segmentContainsPoint(p, q, a, minDistSq, true);
        if (!atA && !segmentContainsPoint(p, q, b, minDistSq, true)) return false;
        x = footOn(p, q, atA ? a : b);
        x = near(x, S) ? S : near(x, E) ? E : x;
        return segmentContainsPoint(p, q, x, 0, false) && arcContainsPoint(a, b, c, x, 4 * minDistSq, true);
    }
    bool const atP = arcContainsPoint(a, b, c, p, minDistSq, true);
    if (!atP && !arcContainsPoint(a, b, c, q, minDistSq, true)) return false;
    x = c + ((atP ? p : q) - c).getNormalized() * r;
    x = near(x, a) ? a : near(x, b) ? b : x;
    return arcContainsPoint(a, b, c, x, 0, false) && segmentContainsPoint(S, E, x, 4 * minDistSq, true);
}

bool PlanarSubdivision::intersectSegmentArc(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                            Vector2D const& c) noexcept {
    Vector2D x;
    return intersectSegmentArc(p, q, a, b, c, true, false, x);
}

}  // namespace Velk
