// The geometry under every topological decision of the subdivision: side and containment tests, the
// directed distances that tell whether one piece of curve runs along another, and the intersections
// of segments and arcs.
//
// Arcs run counterclockwise and sweep at most a half turn, so a point of the circle lies on the arc
// exactly when it lies on the closed right side of the chord from start to end. Meetings are snapped:
// a meeting within `minDist` of an end of the fixed curve becomes that end, so that a crossing near a
// vertex lands on it rather than beside it. A directed distance from one piece to another is the
// largest distance of the first piece's telling points (its ends, and the points where its distance
// to the other curve can peak) from the other piece; below `minDist` the first runs along the second.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <cmath>

namespace Velk {

namespace {

using PS = PlanarSubdivision;

bool near(Vector2D const& u, Vector2D const& v) noexcept { return (u - v).getSquareModulus() < PS::minDistSq; }

/// The foot of y on the line pq, and its parameter there; p itself when pq has no length.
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

/// The angle of v counterclockwise from the positive x axis, in [0, 2 pi).
double angleOf(Vector2D const& v) noexcept {
    double const angle = std::atan2(v.getY(), v.getX());
    return angle < 0 ? angle + 2 * Math::PI : angle;
}

/// arcContainsPoint without its radius checks, for points that may lie off the arc's circle by up to
/// the tolerance of two circles taken for one.
bool onArcNear(Vector2D const& a, Vector2D const& b, Vector2D const& p, double tolSq) noexcept {
    if ((a - p).getSquareModulus() <= tolSq || (b - p).getSquareModulus() <= tolSq) return true;
    return Vector2D::cross(a - b, p - a) >= 0;
}

/// The point of the circle about c of radius r in the direction of v.
Vector2D onCircle(Vector2D const& c, double r, Vector2D const& v) noexcept { return c + v.getNormalized() * r; }

}  // namespace

bool PlanarSubdivision::leftOf(Vector2D const& a, Vector2D const& b) noexcept {
    return b.getX() > a.getX() || (b.getX() == a.getX() && b.getY() > a.getY());
}

bool PlanarSubdivision::leftTurn(Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept {
    return Vector2D::cross(b - a, c - b) >= 0;
}

bool PlanarSubdivision::segmentContainsPoint(Vector2D const& a, Vector2D const& b, Vector2D const& p, double tolSq,
                                             bool checkLine) noexcept {
    if ((a - p).getSquareModulus() <= tolSq || (b - p).getSquareModulus() <= tolSq) return true;
    if (checkLine && (footOn(a, b, p) - p).getSquareModulus() >= tolSq) return false;
    return Vector2D::dot(p - b, a - p) >= 0;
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
    if ((a - b).getSquareModulus() <= 1e-18) return ((a + b) * 0.5 - p).getSquareModulus() < 1e-18;
    return (footOn(a, b, p) - p).getSquareModulus() < tolSq;
}

bool PlanarSubdivision::halflineContainsPoint(Vector2D const& o, Vector2D const& q, Vector2D const& p, double tolSq,
                                              bool checkLine) noexcept {
    if ((o - p).getSquareModulus() < tolSq) return true;
    if (Vector2D::dot(q - o, p - o) < 0) return false;
    return !checkLine || lineContainsPoint(o, q, p, tolSq);
}

bool PlanarSubdivision::lineContainsSegment(Vector2D const& a, Vector2D const& b, Vector2D const& p,
                                            Vector2D const& q) noexcept {
    return lineContainsPoint(a, b, p, minDistSq) && lineContainsPoint(a, b, q, minDistSq);
}

bool PlanarSubdivision::segmentContainsSegment(Vector2D const& a, Vector2D const& b, Vector2D const& p,
                                               Vector2D const& q) noexcept {
    return std::max(distPointSegment(p, a, b), distPointSegment(q, a, b)) < minDist;
}

bool PlanarSubdivision::someArcContainsSegment(Vector2D const& p, Vector2D const& q) const {
    for (R<Segment> const& s : arcs) {
        if (!s->arc) {
            VELK_CHECK_TEXT(false, "!\"Segment treated as arc!\"");
            continue;
        }
        Vector2D const& c = s->center;
        Vector2D const& start = s->start->p;
        Vector2D const& end = s->end->p;
        // Within the arc's sector: counterclockwise of the ray through its start, clockwise of the ray
        // through its end; a point on either ray's line passes that side.
        auto inSector = [&](Vector2D const& x) {
            return (lineContainsPoint(c, start, x, minDistSq) || Vector2D::cross(start - c, x - start) >= 0) &&
                   (lineContainsPoint(c, end, x, minDistSq) || Vector2D::cross(end - c, x - c) <= 0);
        };
        if (!inSector(p) || !inSector(q)) continue;
        double d = std::max(distPointArc(q, start, end, c), distPointArc(p, start, end, c));
        Vector2D const f = footOn(p, q, c);
        if (!outside(p, q, f)) d = std::max(d, distPointArc(f, start, end, c));
        if (tolerance > d) return true;
    }
    return false;
}

double PlanarSubdivision::distPointSegment(Vector2D const& p, Vector2D const& a, Vector2D const& b) noexcept {
    if (a == b) return (a - p).getModulus();
    Vector2D const f = footOn(a, b, p);
    return outside(a, b, f) ? std::min((a - p).getModulus(), (b - p).getModulus()) : (f - p).getModulus();
}

double PlanarSubdivision::distPointHalfline(Vector2D const& p, Vector2D const& o, Vector2D const& q) noexcept {
    Vector2D const f = footOn(o, q, p);
    return Vector2D::dot(f - o, q - o) >= 0 ? (f - p).getModulus() : (o - p).getModulus();
}

double PlanarSubdivision::distPointArc(Vector2D const& p, Vector2D const& a, Vector2D const& b,
                                       Vector2D const& c) noexcept {
    double const r = (a - c).getModulus();
    if ((p - c).getSquareModulus() < minDistSq) return r;
    Vector2D const n = onCircle(c, r, p - c);
    if (arcContainsPoint(a, b, c, n, 0, false)) return (n - p).getModulus();
    return std::min((a - p).getModulus(), (b - p).getModulus());
}

double PlanarSubdivision::distSegmentSegment(Vector2D const& p, Vector2D const& q, Vector2D const& a,
                                             Vector2D const& b) noexcept {
    return std::max(distPointSegment(p, a, b), distPointSegment(q, a, b));
}

double PlanarSubdivision::distSegmentArc(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                         Vector2D const& c) noexcept {
    double d = std::max(distPointArc(p, a, b, c), distPointArc(q, a, b, c));
    Vector2D const f = footOn(p, q, c);
    if (!outside(p, q, f)) d = std::max(d, distPointArc(f, a, b, c));
    return d;
}

double PlanarSubdivision::distArcSegment(Vector2D const& a, Vector2D const& b, Vector2D const& c, Vector2D const& p,
                                         Vector2D const& q) noexcept {
    double const r = (a - c).getModulus();
    double d = std::max(distPointSegment(a, p, q), distPointSegment(b, p, q));
    auto candidate = [&](Vector2D const& x) {
        if (arcContainsPoint(a, b, c, x, 0, false)) d = std::max(d, distPointSegment(x, p, q));
    };
    Vector2D const f = footOn(p, q, c);
    if ((f - c).isImproper()) {
        // The line runs through the centre: the circle's points farthest from it lie across it.
        Vector2D const across(q.getY() - p.getY(), p.getX() - q.getX());
        candidate(onCircle(c, r, across));
        candidate(onCircle(c, r, -across));
    } else {
        candidate(onCircle(c, r, c - f));
    }
    return d;
}

double PlanarSubdivision::distArcArc(Vector2D const& a1, Vector2D const& b1, Vector2D const& c1, Vector2D const& a2,
                                     Vector2D const& b2, Vector2D const& c2) noexcept {
    double const r1 = (a1 - c1).getModulus(), r2 = (a2 - c2).getModulus();
    double const ends = std::max(distPointArc(a1, a2, b2, c2), distPointArc(b1, a2, b2, c2));
    if ((c1 - c2).isImproper()) {
        // Concentric: a point of either arc opposite an end of the other puts them a diameter apart.
        bool const across = arcContainsPoint(a1, b1, c1, onCircle(c1, r1, c2 - a2), 0, false) ||
                            arcContainsPoint(a1, b1, c1, onCircle(c1, r1, c2 - b2), 0, false) ||
                            arcContainsPoint(a2, b2, c2, onCircle(c2, r2, c1 - a1), 0, false) ||
                            arcContainsPoint(a2, b2, c2, onCircle(c2, r2, c1 - b1), 0, false);
        return across ? r1 + r2 : ends;
    }
    // Elsewhere the distance to the other circle peaks where arc 1 crosses the line of the centres.
    Vector2D const u = (c2 - c1).getNormalized();
    double d = ends;
    for (Vector2D const& x : {c1 + u * r1, c1 - u * r1}) {
        if (arcContainsPoint(a1, b1, c1, x, 0, false)) d = std::max(d, distPointArc(x, a2, b2, c2));
    }
    return d;
}

std::pair<bool, std::pair<Vector2D, double>> PlanarSubdivision::intersectLineLine(Vector2D const& a, Vector2D const& b,
                                                                                  Vector2D const& c,
                                                                                  Vector2D const& d) noexcept {
    double const den = (d.getY() - c.getY()) * (b.getX() - a.getX()) - (d.getX() - c.getX()) * (b.getY() - a.getY());
    if (den == 0) return {false, {Vector2D(), 0.0}};
    double t = ((c.getX() - a.getX()) * (d.getY() - c.getY()) - (c.getY() - a.getY()) * (d.getX() - c.getX())) / den;
    // Lines that share an end meet there exactly.
    if (a == c || a == d) {
        VELK_CHECK(Math::isImproper(t));
        return {true, {a, 0.0}};
    }
    if (b == c || b == d) {
        // With d - a in place of c - a (the same on the line cd), a shared d makes the numerator den itself,
        // bit for bit; c - a brings rounding that the tiny den of nearly parallel lines blows past 1e-9.
        if (b == d)
            t = ((d.getX() - a.getX()) * (d.getY() - c.getY()) - (d.getY() - a.getY()) * (d.getX() - c.getX())) / den;
        VELK_CHECK(Math::isImproper(t - 1.0));
        return {true, {b, 1.0}};
    }
    return {true, {a + (b - a) * t, t}};
}

bool PlanarSubdivision::intersectSegmentLine(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                             Vector2D& x, double tolSq) noexcept {
    auto const crossing = intersectLineLine(p, q, a, b);
    x = crossing.second.first;
    return crossing.first && segmentContainsPoint(p, q, x, tolSq, false);
}

bool PlanarSubdivision::intersectSegmentSegmentSimple(Vector2D const& p, Vector2D const& q, Vector2D const& a,
                                                      Vector2D const& b, Vector2D& x, double tolSq) noexcept {
    auto const crossing = intersectLineLine(p, q, a, b);
    x = crossing.second.first;
    if (!crossing.first) return false;
    bool const offEnds = (x - p).getSquareModulus() > tolSq && (x - q).getSquareModulus() > tolSq;
    if (offEnds && Vector2D::dot(x - q, p - x) < 0) return false;
    return segmentContainsPoint(a, b, x, tolSq, false);
}

bool PlanarSubdivision::intersectSegmentSegmentSimple(Vector2D const& p, Vector2D const& q, Vector2D const& a,
                                                      Vector2D const& b, double tolSq) noexcept {
    Vector2D x;
    return intersectSegmentSegmentSimple(p, q, a, b, x, tolSq);
}

namespace {

/// Where an existing segment pq and an input segment ab, traced from a, meet: the existing one
/// oriented along the input (s to e), and which ends lie on the other.
struct SegmentMeeting {
    Vector2D p, q, a, b, s, e;
    bool sIn, eIn, aIn, bIn;

    SegmentMeeting(Vector2D const& p_, Vector2D const& q_, Vector2D const& a_, Vector2D const& b_) noexcept
        : p(p_), q(q_), a(a_), b(b_) {
        bool const along = Vector2D::dot(q - p, b - a) > 0;
        s = along ? p : q;
        e = along ? q : p;
        auto on = [](Vector2D const& u, Vector2D const& v, Vector2D const& y) {
            return PS::segmentContainsPoint(u, v, y, PS::minDistSq, true);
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
    /// The end of pq that b lies at, else b's foot.
    Vector2D endNearB() const noexcept { return near(b, e) ? e : near(b, s) ? s : footOfB(); }

    /// The meeting of two nearly parallel segments; false to go on to the general case.
    bool alongside(Vector2D& x, bool& overlap) const noexcept {
        overlap = aIn && Vector2D::dot(e - a, b - a) > 1e-9;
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

    /// The crossing point of the lines when it lies on both segments (for a parallel input shorter than
    /// `minDist`, its middle's foot); else false.
    bool crossing(Vector2D& X, bool& overlap) const noexcept {
        auto const lines = PS::intersectLineLine(p, q, a, b);
        if (lines.first) {
            X = lines.second.first;
        } else {
            Vector2D const m = (a + b) * 0.5;
            if (!((a - b).getSquareModulus() < PS::minDistSq && PS::segmentContainsPoint(p, q, m, PS::minDistSq, true)))
                return false;
            X = footOn(p, q, m);
        }
        if (outside(p, q, X) || !PS::segmentContainsPoint(a, b, X, PS::minDistSq, true)) return false;
        if (aIn) overlap = true;
        return true;
    }

    /// Without a proper crossing: an end of one on the other, or false. `done` tells that x needs no
    /// further snapping.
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

    /// X moved onto an end nearby; with skipStart only onto an end that is not behind a. A rule whose
    /// skipStart condition fails gives way to the next.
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

/// Where a straight segment pq and an arc (a, b, c) meet. With `alongArc` the arc is traced from a and
/// pq is fixed; otherwise pq is traced from p and the arc is fixed. The candidates are the two points
/// where pq's line meets the circle, the one nearer the traced curve's start first.
struct PlanarSubdivision::SegmentArcMeeting {
    Vector2D p, q, a, b, c, s, e, first, second;
    double r;
    bool alongArc;

    SegmentArcMeeting(Vector2D const& p_, Vector2D const& q_, Vector2D const& a_, Vector2D const& b_,
                      Vector2D const& c_, bool alongArc_) noexcept
        : p(p_), q(q_), a(a_), b(b_), c(c_), r((a - c).getModulus()), alongArc(alongArc_) {
        bool const along = Vector2D::dot(q - p, b - a) > 0;
        s = along ? p : q;
        e = along ? q : p;
    }

    /// False when the line passes the circle farther than `minDist`.
    bool findCandidates() noexcept {
        Vector2D const u = (e - s).getNormalized();
        Vector2D const m = s + u * Vector2D::dot(c - s, u);
        double const gapSq = (m - c).getSquareModulus();
        if (gapSq > (r + PS::minDist) * (r + PS::minDist)) return false;
        double const h = std::sqrt(std::max(r * r - gapSq, 0.0));
        Vector2D X1 = m + u * h, X2 = m - u * h;
        if (!alongArc && h == 0) X1 = X2 = onCircle(c, r, X1 - c);
        Vector2D const& from = start();
        bool const oneFirst = (from - X2).getSquareModulus() > (from - X1).getSquareModulus();
        first = snap(oneFirst ? X1 : X2);
        second = snap(oneFirst ? X2 : X1);
        return true;
    }

    Vector2D const& start() const noexcept { return alongArc ? a : p; }

    /// Onto an end of the fixed curve nearby.
    Vector2D snap(Vector2D const& X) const noexcept {
        if (alongArc) return near(X, e) ? e : near(X, s) ? s : X;
        return near(X, b) ? b : near(X, a) ? a : X;
    }

    bool ok(Vector2D const& X) const noexcept {
        double const tolS = alongArc ? 0 : PS::minDistSq, tolA = alongArc ? PS::minDistSq : 0;
        return PS::segmentContainsPoint(s, e, X, tolS, false) && PS::arcContainsPoint(a, b, c, X, tolA, false);
    }

    /// They only touch or graze: the traced curve's end that lies on the fixed one, put onto it.
    bool grazing(Vector2D& x) const noexcept {
        if (alongArc) {
            bool const atA = PS::segmentContainsPoint(p, q, a, PS::minDistSq, true);
            if (!atA && !PS::segmentContainsPoint(p, q, b, PS::minDistSq, true)) return false;
            x = footOn(p, q, atA ? a : b);
            x = near(x, s) ? s : near(x, e) ? e : x;
            return PS::segmentContainsPoint(p, q, x, 0, false) &&
                   PS::arcContainsPoint(a, b, c, x, 4 * PS::minDistSq, true);
        }
        bool const atP = PS::arcContainsPoint(a, b, c, p, PS::minDistSq, true);
        if (!atP && !PS::arcContainsPoint(a, b, c, q, PS::minDistSq, true)) return false;
        x = onCircle(c, r, (atP ? p : q) - c);
        x = near(x, a) ? a : near(x, b) ? b : x;
        return PS::arcContainsPoint(a, b, c, x, 0, false) && PS::segmentContainsPoint(s, e, x, 4 * PS::minDistSq, true);
    }
};

bool PlanarSubdivision::intersectSegmentArc(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                            Vector2D const& c, bool alongArc, bool skipStart, Vector2D& x) noexcept {
    SegmentArcMeeting m(p, q, a, b, c, alongArc);
    VELK_CHECK_TEXT(std::abs(m.r - (b - c).getModulus()) < Math::getEpsilon(),
                    "abs(r - (q2 - c).getModulus()) < Math::getEpsilon()");
    if (!m.findCandidates()) return false;
    if (m.ok(m.first)) {
        bool const skip = skipStart && (m.first - m.start()).getSquareModulus() < minDistSq && m.ok(m.second);
        x = skip ? m.second : m.first;
        return true;
    }
    if (m.ok(m.second)) {
        x = m.second;
        return true;
    }
    return m.grazing(x);
}

bool PlanarSubdivision::intersectSegmentArc(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                            Vector2D const& c) noexcept {
    Vector2D x;
    return intersectSegmentArc(p, q, a, b, c, true, false, x);
}

/// Where an existing arc 1 and an input arc 2, traced from a2, meet.
struct PlanarSubdivision::ArcMeeting {
    Vector2D a1, b1, c1, a2, b2, c2;
    double r1 = 0;
    double r2 = 0;
    bool skipStart = false;

    bool onArc1(Vector2D const& x, double tolSq) const noexcept {
        return PS::arcContainsPoint(a1, b1, c1, x, tolSq, false);
    }
    bool onArc2(Vector2D const& x, double tolSq) const noexcept {
        return PS::arcContainsPoint(a2, b2, c2, x, tolSq, false);
    }
    double fromA2(Vector2D const& x) const noexcept { return (a2 - x).getSquareModulus(); }

    /// Both ends of arc 1 lie on arc 2: the one nearer a2, but with skipStart not the one at a2.
    Vector2D nearerEnd() const noexcept {
        if (fromA2(b1) <= fromA2(a1)) return skipStart && fromA2(b1) <= PS::minDistSq ? a1 : b1;
        return skipStart && fromA2(a1) <= PS::minDistSq ? b1 : a1;
    }
    /// Arc 1's end at b2, or b2 put onto arc 1; false when b2 does not lie on arc 1.
    bool atEndOfInput(bool b2In, Vector2D& x) const noexcept {
        if (!b2In) return false;
        x = near(a1, b2) ? a1 : near(b1, b2) ? b1 : onCircle(c1, r1, b2 - c1);
        return true;
    }

    /// One circle within `minDist`: the arcs overlap or meet at their ends. The circles are taken for
    /// one, so points of one are tested against the other without the radius checks.
    bool onOneCircle(Vector2D& x, bool& overlap) const noexcept {
        bool const A1 = onArcNear(a2, b2, a1, PS::minDistSq), B1 = onArcNear(a2, b2, b1, PS::minDistSq);
        bool const A2 = onArcNear(a1, b1, a2, PS::minDistSq), B2 = onArcNear(a1, b1, b2, PS::minDistSq);
        overlap = A2 && Vector2D::dot(b1 - a2, b2 - a2) > 1e-9;
        if (A2 && !skipStart) {
            if (fromA2(b1) <= fromA2(a1) && near(b1, a2)) {
                x = b1;
            } else if (fromA2(a1) < fromA2(b1) && near(a1, a2)) {
                x = a1;
            } else {
                x = onCircle(c1, r1, a2 - c1);
            }
            return true;
        }
        if (!A1) {
            if (B1 && (!skipStart || fromA2(b1) > PS::minDistSq)) {
                x = b1;
                return true;
            }
            return atEndOfInput(B2, x);
        }
        if (!B1) {
            if (!skipStart || fromA2(a1) > PS::minDistSq) {
                x = a1;
                return true;
            }
            return atEndOfInput(B2, x);
        }
        x = nearerEnd();
        return true;
    }

    Vector2D snap(Vector2D const& X) const noexcept { return near(X, b1) ? b1 : near(X, a1) ? a1 : X; }

    /// Without a usable crossing: an end of arc 1 that lies on arc 2.
    bool endOnInput(Vector2D& x) const noexcept {
        bool const E1 = PS::arcContainsPoint(a2, b2, c2, a1, PS::minDistSq, true);
        bool const E2 = PS::arcContainsPoint(a2, b2, c2, b1, PS::minDistSq, true);
        if (E1 && E2) {
            x = nearerEnd();
            return true;
        }
        if (E2) {
            x = b1;
            return !(skipStart && fromA2(b1) <= PS::minDistSq);
        }
        if (E1) {
            x = a1;
            return !(skipStart && fromA2(a1) <= PS::minDistSq);
        }
        return false;
    }

    /// Touching circles: the touching point, else an end of arc 1 on arc 2, else an end of the input on
    /// arc 1. Circles that touch within `minDist` run within it of each other for a stretch about the
    /// touching point, so an input that starts or ends on arc 1 in that stretch meets it there even
    /// where the touching point lies on neither arc.
    bool touching(Vector2D X, Vector2D& x) const noexcept {
        X = snap(X);
        if (onArc1(X, 0) && onArc2(X, PS::minDistSq)) {
            x = X;
            return true;
        }
        return endOnInput(x) || inputEndOnArc(x);
    }

    /// Without a usable crossing: an end of the input that lies on arc 1, put onto it.
    bool inputEndOnArc(Vector2D& x) const noexcept {
        bool const atA2 = PS::arcContainsPoint(a1, b1, c1, a2, PS::minDistSq, true);
        if (!atA2 && !PS::arcContainsPoint(a1, b1, c1, b2, PS::minDistSq, true)) return false;
        x = onCircle(c1, r1, (atA2 ? a2 : b2) - c1);
        x = near(x, a1) ? a1 : near(x, b1) ? b1 : x;
        return onArc1(x, 0) && PS::arcContainsPoint(a2, b2, c2, x, 4 * PS::minDistSq, true);
    }

    /// Crossing circles: of the two crossings, the one nearer a2 that lies on both arcs.
    bool crossing(double D, Vector2D const& n, Vector2D& x) const noexcept {
        double const t = (D * D + r2 * r2 - r1 * r1) / (2 * D);
        double const hSq = r2 * r2 - t * t;
        if (!(hSq >= 0)) return inputEndOnArc(x);
        double const h = std::sqrt(hSq);
        Vector2D const m = c2 + n * t;
        Vector2D const X1(m.getX() + n.getY() * h, m.getY() - n.getX() * h);
        Vector2D const X2(m.getX() - n.getY() * h, m.getY() + n.getX() * h);
        bool const twoFirst = fromA2(X2) <= fromA2(X1);
        Vector2D const first = snap(twoFirst ? X2 : X1), second = snap(twoFirst ? X1 : X2);
        auto ok = [&](Vector2D const& X) { return onArc1(X, 0) && onArc2(X, PS::minDistSq); };
        if (ok(first)) {
            x = ok(second) && skipStart && fromA2(first) < PS::minDistSq ? second : first;
            return true;
        }
        if (ok(second)) {
            x = second;
            return true;
        }
        return inputEndOnArc(x);
    }

    /// Two different circles.
    bool onTwoCircles(double distSq, Vector2D& x) const noexcept {
        double const D = std::sqrt(distSq);
        if (D + r1 < r2 - PS::minDist || D + r2 < r1 - PS::minDist) return false;
        Vector2D const n = (c1 - c2).getNormalized();
        bool touch = false;
        Vector2D X;
        if (std::fabs(D - (r1 + r2)) < PS::minDist) {
            X = c2 + n * r2;
            touch = true;
        }
        if (std::fabs(D + r2 - r1) < PS::minDist) {
            X = c2 - n * r2;
            touch = true;
        }
        if (std::fabs(D + r1 - r2) < PS::minDist) {
            X = c2 + n * r2;
            touch = true;
        }
        return touch ? touching(X, x) : crossing(D, n, x);
    }
};

bool PlanarSubdivision::intersectArcArc(Vector2D const& a1, Vector2D const& b1, Vector2D const& c1, Vector2D const& a2,
                                        Vector2D const& b2, Vector2D const& c2, bool skipStart, Vector2D& x,
                                        bool& overlap) noexcept {
    ArcMeeting const m{a1, b1, c1, a2, b2, c2, (a1 - c1).getModulus(), (a2 - c2).getModulus(), skipStart};
    double const distSq = (c1 - c2).getSquareModulus();
    double const reach = m.r1 + m.r2 + minDist;
    if (distSq > reach * reach) return false;
    if (std::fabs(m.r2 - m.r1) < minDist && distSq < minDistSq) return m.onOneCircle(x, overlap);
    return m.onTwoCircles(distSq, x);
}

PlanarSubdivision::Intersections PlanarSubdivision::intersectSegmentArcSimple(Vector2D const& p1, Vector2D const& p2,
                                                                              Vector2D const& a, Vector2D const& b,
                                                                              Vector2D const& c) noexcept {
    Intersections result;
    double const r = (a - c).getModulus();
    VELK_CHECK_TEXT(Math::isImproper(r - (b - c).getModulus()), "Math::isImproper(r - (q2 - c).getModulus())");
    if ((p1 - p2).isImproper()) {
        if (std::fabs(r) < 1e-9) {
            if ((p1 - c).isImproper()) result.add(c);
        } else if (arcContainsPoint(a, b, c, p1, 1e-18, true)) {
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
        if (segmentContainsPoint(P, Q, x, 0, false) && arcContainsPoint(a, b, c, x, 0, false)) result.add(x);
    }
    return result;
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
            std::fabs(r2) < 1e-9 ? (c1 - c2).isImproper() : arcContainsPoint(a2, b2, c2, c1, 1e-18, true);
        if (onOther) result.add(c1);
        return result;
    }
    if (std::fabs(r2) < 1e-9) {
        if (arcContainsPoint(a1, b1, c1, c2, 1e-18, true)) result.add(c2);
        return result;
    }
    Vector2D const d = c1 - c2;
    double const D = d.getModulus();
    if (d.getSquareModulus() > (r1 + r2) * (r1 + r2) || d.isImproper() || r2 > D + r1 || r1 > D + r2) return result;
    Vector2D const n = d.getNormalized();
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
    // On the left of the chord: the arc from a counterclockwise to b then sweeps at most a half turn.
    Vector2D const d = b - a;
    double const h = std::sqrt(std::max(radiusSq - abDistSq / 4, 0.0));
    return (a + b) * 0.5 + d.getPerpendicular().getNormalized() * h;
}

Vector2D PlanarSubdivision::getAdjustedCenter(Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept {
    double const r = ((b - c).getModulus() + (a - c).getModulus()) / 2;
    return getAdjustedCenter(r * r, a, b);
}

double PlanarSubdivision::getAngleBetween(Vector2D const& p, Vector2D const& c, Vector2D const& q,
                                          bool clockwise) noexcept {
    double const alpha = angleOf(p - c), beta = angleOf(q - c);
    double const angle = clockwise ? alpha - beta : beta - alpha;
    return angle < 0 ? angle + 2 * Math::PI : angle;
}

Vector2D PlanarSubdivision::getNormalizedStrict(Vector2D const& v) noexcept {
    double const length = v.getModulus();
    return length == 0 ? Vector2D() : v / length;
}

}  // namespace Velk
