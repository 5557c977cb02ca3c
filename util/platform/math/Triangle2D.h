#pragma once
// A triangle in the plane, in 64-bit floats.

#include <platform/math/Vector2D.h>

#include <algorithm>

namespace Velk {

class Triangle2D {
public:
    Triangle2D(Vector2D const& a_, Vector2D const& b_, Vector2D const& c_) noexcept : a(a_), b(b_), c(c_) {}

    Vector2D const& getA() const noexcept { return a; }
    Vector2D const& getB() const noexcept { return b; }
    Vector2D const& getC() const noexcept { return c; }

    /// Positive when a, b, c run counterclockwise.
    double getSignedArea() const noexcept { return 0.5 * Vector2D::cross(b - a, c - a); }

    /// Closed overlap with the box from `begin` to `end`, also right for a triangle collapsed to a
    /// segment or a point: the box axes and the three edge normals separate or nothing does.
    bool isOverlappingAABB(Vector2D const& begin, Vector2D const& end) const noexcept {
        if (std::max({a.getX(), b.getX(), c.getX()}) < begin.getX() ||
            std::min({a.getX(), b.getX(), c.getX()}) > end.getX() ||
            std::max({a.getY(), b.getY(), c.getY()}) < begin.getY() ||
            std::min({a.getY(), b.getY(), c.getY()}) > end.getY()) {
            return false;
        }
        return !separates(a, b, begin, end) && !separates(b, c, begin, end) && !separates(c, a, begin, end);
    }

    /// Inside or on an edge, but not equal to a corner. A triangle collapsed to a segment holds the
    /// points of that segment only, not of the whole line through it.
    bool isWithin(Vector2D const& p) const noexcept {
        if (p == a || p == b || p == c) return false;
        if (p.getX() < std::min({a.getX(), b.getX(), c.getX()}) ||
            p.getX() > std::max({a.getX(), b.getX(), c.getX()}) ||
            p.getY() < std::min({a.getY(), b.getY(), c.getY()}) ||
            p.getY() > std::max({a.getY(), b.getY(), c.getY()})) {
            return false;
        }
        double const d1 = Vector2D::cross(b - a, p - a);
        double const d2 = Vector2D::cross(c - b, p - b);
        double const d3 = Vector2D::cross(a - c, p - c);
        bool const hasNegative = d1 < 0 || d2 < 0 || d3 < 0;
        bool const hasPositive = d1 > 0 || d2 > 0 || d3 > 0;
        return !(hasNegative && hasPositive);
    }

private:
    /// Whether the normal of edge (s, e) separates the triangle from the box.
    bool separates(Vector2D const& s, Vector2D const& e, Vector2D const& begin, Vector2D const& end) const noexcept {
        Vector2D const n = (e - s).getPerpendicular();
        if (n.isNull()) return false;
        double const t0 = Vector2D::dot(n, a), t1 = Vector2D::dot(n, b), t2 = Vector2D::dot(n, c);
        double const triangleLow = std::min({t0, t1, t2}), triangleHigh = std::max({t0, t1, t2});
        double const q0 = Vector2D::dot(n, begin), q1 = Vector2D::dot(n, Vector2D(end.getX(), begin.getY()));
        double const q2 = Vector2D::dot(n, end), q3 = Vector2D::dot(n, Vector2D(begin.getX(), end.getY()));
        double const boxLow = std::min({q0, q1, q2, q3}), boxHigh = std::max({q0, q1, q2, q3});
        return triangleHigh < boxLow || triangleLow > boxHigh;
    }

    Vector2D a, b, c;
};

}  // namespace Velk
