#pragma once
// A 2D vector of 64-bit floats.

#include <platform/math/Math.h>

#include <cmath>
#include <limits>

namespace Velk {

class Vector2D {
public:
    constexpr Vector2D() noexcept = default;
    constexpr Vector2D(double x_, double y_) noexcept : x(x_), y(y_) {}

    constexpr double getX() const noexcept { return x; }
    constexpr double getY() const noexcept { return y; }
    constexpr void setX(double value) noexcept { x = value; }
    constexpr void setY(double value) noexcept { y = value; }

    constexpr Vector2D operator+(Vector2D const& o) const noexcept { return {x + o.x, y + o.y}; }
    constexpr Vector2D operator-(Vector2D const& o) const noexcept { return {x - o.x, y - o.y}; }
    constexpr Vector2D operator-() const noexcept { return {-x, -y}; }
    constexpr Vector2D operator*(double s) const noexcept { return {x * s, y * s}; }
    constexpr Vector2D operator/(double s) const noexcept { return {x / s, y / s}; }
    constexpr Vector2D& operator+=(Vector2D const& o) noexcept { return *this = *this + o; }
    constexpr Vector2D& operator-=(Vector2D const& o) noexcept { return *this = *this - o; }
    constexpr Vector2D& operator*=(double s) noexcept { return *this = *this * s; }
    constexpr bool operator==(Vector2D const& o) const noexcept { return x == o.x && y == o.y; }
    constexpr bool operator!=(Vector2D const& o) const noexcept { return !(*this == o); }

    static constexpr double dot(Vector2D const& a, Vector2D const& b) noexcept { return a.x * b.x + a.y * b.y; }
    /// The z of the 3D cross product: positive when `b` lies counterclockwise of `a`.
    static constexpr double cross(Vector2D const& a, Vector2D const& b) noexcept { return a.x * b.y - a.y * b.x; }
    /// Componentwise; where a component of `a` is not a number, that of `b`.
    static constexpr Vector2D getMinimum(Vector2D const& a, Vector2D const& b) noexcept {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    static constexpr Vector2D getMaximum(Vector2D const& a, Vector2D const& b) noexcept {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    }

    constexpr double getSquareModulus() const noexcept { return x * x + y * y; }
    double getModulus() const noexcept { return std::sqrt(getSquareModulus()); }
    /// Zero for the zero vector, a unit vector for any other however short.
    Vector2D getNormalized() const noexcept {
        double const m = getModulus();
        if (m >= std::numeric_limits<double>::min() && m <= std::numeric_limits<double>::max()) return *this / m;
        // Too short or too long to square: scale to the largest component first.
        double const s = std::fmax(std::fabs(x), std::fabs(y));
        if (s == 0 || !std::isfinite(s)) return s == 0 ? Vector2D() : *this;
        Vector2D const v = *this / s;
        return v / v.getModulus();
    }
    /// The vector turned a quarter counterclockwise.
    constexpr Vector2D getPerpendicular() const noexcept { return {-y, x}; }
    constexpr bool isNull() const noexcept { return x == 0 && y == 0; }
    bool isProper() const noexcept { return Math::isProper(x) || Math::isProper(y); }
    /// Every component below the tolerance.
    bool isImproper() const noexcept { return !isProper(); }
    bool isFinite() const noexcept { return std::isfinite(x) && std::isfinite(y); }

private:
    double x = 0;
    double y = 0;
};

constexpr Vector2D operator*(double s, Vector2D const& v) noexcept { return v * s; }

}  // namespace Velk
