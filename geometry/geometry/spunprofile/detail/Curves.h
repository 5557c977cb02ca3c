#pragma once
// The pieces of the planar subdivision: straight segments and counterclockwise circular arcs of at
// most a half turn, with the few measures the arrangement needs of them. An arc runs from `a` to `b`
// about `c`; its position along itself is the angle swept from `a`.

#include <platform/math/Vector2D.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Velk::detail {

constexpr double TWO_PI = 6.283185307179586;

struct Curve {
    Vector2D a;
    Vector2D b;
    Vector2D c;
    bool arc = false;
    void const* base = nullptr;
    int baseIndex = 0;
    bool orientation = true;
};

inline Curve makeCurve(Vector2D const& a, Vector2D const& b, Vector2D const& c = Vector2D(), bool arc = false) {
    return Curve{a, b, c, arc, nullptr, 0, true};
}

struct Box2 {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    bool contains(Box2 const& o) const noexcept {
        return minX <= o.minX && o.maxX <= maxX && minY <= o.minY && o.maxY <= maxY;
    }
    bool contains(Vector2D const& p) const noexcept {
        return minX <= p.getX() && p.getX() <= maxX && minY <= p.getY() && p.getY() <= maxY;
    }
    void add(Vector2D const& p) noexcept {
        minX = std::min(minX, p.getX());
        maxX = std::max(maxX, p.getX());
        minY = std::min(minY, p.getY());
        maxY = std::max(maxY, p.getY());
    }
    static Box2 of(Vector2D const& p) noexcept { return {p.getX(), p.getY(), p.getX(), p.getY()}; }
};

inline double angleOf(Vector2D const& v) noexcept {
    double const angle = std::atan2(v.getY(), v.getX());
    return angle < 0 ? angle + TWO_PI : angle;
}

/// The counterclockwise angle from `a` to `b` about `c`, in [0, 2 pi).
inline double sweepOf(Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept {
    double sweep = angleOf(b - c) - angleOf(a - c);
    if (sweep < 0) sweep += TWO_PI;
    return sweep;
}

inline double radiusOf(Curve const& k) noexcept { return (k.a - k.c).getModulus(); }

/// Position of `p` along the curve: the share of a segment, the angle swept along an arc. A point just
/// before the start of an arc counts as a small negative angle.
inline double parameterOf(Curve const& k, Vector2D const& p) noexcept {
    if (!k.arc) {
        Vector2D const d = k.b - k.a;
        double const lengthSq = d.getSquareModulus();
        return lengthSq > 0 ? Vector2D::dot(p - k.a, d) / lengthSq : 0.0;
    }
    double const sweep = sweepOf(k.a, k.b, k.c);
    double t = sweepOf(k.a, p, k.c);
    if (t > sweep + 0.5 * (TWO_PI - sweep)) t -= TWO_PI;
    return t;
}

inline bool arcHoldsAngle(Curve const& k, Vector2D const& p, double slack) noexcept {
    double const t = parameterOf(k, p);
    return t >= -slack && t <= sweepOf(k.a, k.b, k.c) + slack;
}

inline double distancePointSegment(Vector2D const& p, Vector2D const& a, Vector2D const& b) noexcept {
    Vector2D const d = b - a;
    double const lengthSq = d.getSquareModulus();
    if (lengthSq <= 0) return (p - a).getModulus();
    double const t = std::clamp(Vector2D::dot(p - a, d) / lengthSq, 0.0, 1.0);
    return (a + d * t - p).getModulus();
}

inline double distancePointCurve(Curve const& k, Vector2D const& p) noexcept {
    if (!k.arc) return distancePointSegment(p, k.a, k.b);
    if (arcHoldsAngle(k, p, 0)) return std::fabs((p - k.c).getModulus() - radiusOf(k));
    return std::min((p - k.a).getModulus(), (p - k.b).getModulus());
}

inline Box2 boxOf(Curve const& k) noexcept {
    Box2 box = Box2::of(k.a);
    box.add(k.b);
    if (!k.arc) return box;
    double const r = radiusOf(k);
    double const start = angleOf(k.a - k.c), sweep = sweepOf(k.a, k.b, k.c);
    for (int quarter = 0; quarter < 8; ++quarter) {
        double const angle = quarter * (TWO_PI / 4);
        if (angle >= start && angle <= start + sweep) {
            box.add(k.c + Vector2D(std::cos(angle), std::sin(angle)) * r);
        }
    }
    return box;
}

/// The centre of the counterclockwise arc of radius sqrt(radiusSq) from a to b that sweeps at most a
/// half turn: on the left of the chord from a to b, on the chord itself where the radius is too short.
inline Vector2D centerLeftOfChord(double radiusSq, Vector2D const& a, Vector2D const& b) noexcept {
    Vector2D const d = b - a;
    double const h = std::sqrt(std::max(radiusSq - d.getSquareModulus() / 4, 0.0));
    return (a + b) * 0.5 + Vector2D(-d.getY(), d.getX()).getNormalized() * h;
}

/// `c`, or where the ends of an arc of at most a half turn about `c` lie at different distances from
/// it (as rounded ends do), the centre that both lie at their mean distance from. Radii that agree to
/// 1e-10 are left alone: that is well within what the intersections of arcs take for one radius.
inline Vector2D equidistantCenter(Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept {
    double const ra = (a - c).getModulus(), rb = (b - c).getModulus();
    if (std::fabs(ra - rb) < 1e-10 || a == b) return c;
    double const r = (ra + rb) / 2;
    return centerLeftOfChord(r * r, a, b);
}

/// The direction in which the curve leaves its start (`fromStart`) or its end, not normalised.
inline Vector2D leavingDirection(Vector2D const& from, Vector2D const& to, Vector2D const& c, bool arc,
                                 bool fromStart) noexcept {
    if (!arc) return to - from;
    Vector2D const spoke = from - c;
    return fromStart ? spoke.getPerpendicular() : -spoke.getPerpendicular();
}

/// The twice signed area between a piece from `p` to `q` and the point `o`; arcs add their segment.
inline double twiceAreaOf(Vector2D const& p, Vector2D const& q, Vector2D const& c, bool arc, bool ccw,
                          Vector2D const& o) noexcept {
    double area = Vector2D::cross(p - o, q - o);
    if (!arc) return area;
    Vector2D const start = ccw ? p : q, end = ccw ? q : p;
    double const sweep = sweepOf(start, end, c);
    double const segment = (start - c).getSquareModulus() * (sweep - std::sin(sweep));
    return ccw ? area + segment : area - segment;
}

/// Whether the straight segment from p to q reaches the closed rectangle from lo to hi: what is left of
/// it after clipping to each slab in turn.
inline bool segmentMeetsRectangle(Vector2D const& p, Vector2D const& q, Vector2D const& lo,
                                  Vector2D const& hi) noexcept {
    double t0 = 0, t1 = 1;
    auto clip = [&](double from, double delta, double low, double high) {
        if (delta == 0) return low <= from && from <= high;
        double u = (low - from) / delta, v = (high - from) / delta;
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        return t0 <= t1;
    };
    return clip(p.getX(), q.getX() - p.getX(), lo.getX(), hi.getX()) &&
           clip(p.getY(), q.getY() - p.getY(), lo.getY(), hi.getY());
}

}  // namespace Velk::detail
