#pragma once
// 3D vectors of 64-bit floats (`Vector3D`) and 32-bit floats (`Vector3Df`), all arithmetic inline.

#include <platform/math/Math.h>

#include <cmath>
#include <limits>

namespace Velk {

template <class T>
class BasicVector3 {
public:
    constexpr BasicVector3() noexcept = default;
    constexpr BasicVector3(T x_, T y_, T z_) noexcept : x(x_), y(y_), z(z_) {}

    constexpr T getX() const noexcept { return x; }
    constexpr T getY() const noexcept { return y; }
    constexpr T getZ() const noexcept { return z; }
    constexpr void setX(T value) noexcept { x = value; }
    constexpr void setY(T value) noexcept { y = value; }
    constexpr void setZ(T value) noexcept { z = value; }
    constexpr T operator[](int i) const noexcept { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr BasicVector3 operator+(BasicVector3 const& o) const noexcept { return {x + o.x, y + o.y, z + o.z}; }
    constexpr BasicVector3 operator-(BasicVector3 const& o) const noexcept { return {x - o.x, y - o.y, z - o.z}; }
    constexpr BasicVector3 operator-() const noexcept { return {-x, -y, -z}; }
    constexpr BasicVector3 operator*(T s) const noexcept { return {x * s, y * s, z * s}; }
    constexpr BasicVector3 operator/(T s) const noexcept { return {x / s, y / s, z / s}; }
    constexpr BasicVector3& operator+=(BasicVector3 const& o) noexcept { return *this = *this + o; }
    constexpr BasicVector3& operator-=(BasicVector3 const& o) noexcept { return *this = *this - o; }
    constexpr BasicVector3& operator*=(T s) noexcept { return *this = *this * s; }
    constexpr BasicVector3& operator/=(T s) noexcept { return *this = *this / s; }
    constexpr bool operator==(BasicVector3 const& o) const noexcept { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(BasicVector3 const& o) const noexcept { return !(*this == o); }

    static constexpr T dot(BasicVector3 const& a, BasicVector3 const& b) noexcept {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    static constexpr BasicVector3 cross(BasicVector3 const& a, BasicVector3 const& b) noexcept {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Componentwise; where a component of `a` is not a number, that of `b`.
    static constexpr BasicVector3 getMinimum(BasicVector3 const& a, BasicVector3 const& b) noexcept {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr BasicVector3 getMaximum(BasicVector3 const& a, BasicVector3 const& b) noexcept {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    /// (0, 0, 1), the direction of heights.
    static constexpr BasicVector3 getForward() noexcept { return {0, 0, 1}; }
    /// A point beyond every finite point: infinity in each component.
    static constexpr BasicVector3 getInfinity() noexcept {
        T const inf = std::numeric_limits<T>::infinity();
        return {inf, inf, inf};
    }

    constexpr T dot(BasicVector3 const& o) const noexcept { return dot(*this, o); }
    constexpr T getSquareModulus() const noexcept { return x * x + y * y + z * z; }
    T getModulus() const noexcept { return std::sqrt(getSquareModulus()); }
    /// Zero for the zero vector, a unit vector for any other however short or long.
    BasicVector3 getNormalized() const noexcept {
        T const m = getModulus();
        if (m >= std::numeric_limits<T>::min() && m <= std::numeric_limits<T>::max()) return *this / m;
        // Too short or too long to square: scale to the largest component first.
        T const s = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
        if (s == 0 || !std::isfinite(s)) return s == 0 ? BasicVector3() : *this;
        BasicVector3 const v = *this / s;
        return v / v.getModulus();
    }
    void normalize() noexcept { *this = getNormalized(); }
    /// Exactly zero.
    constexpr bool isNull() const noexcept { return x == 0 && y == 0 && z == 0; }
    /// Some component reaches the tolerance.
    bool isProper() const noexcept { return Math::isProper(x) || Math::isProper(y) || Math::isProper(z); }
    bool isFinite() const noexcept { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

private:
    T x = 0;
    T y = 0;
    T z = 0;
};

using Vector3D = BasicVector3<double>;
using Vector3Df = BasicVector3<float>;

template <class T>
constexpr BasicVector3<T> operator*(T s, BasicVector3<T> const& v) noexcept {
    return v * s;
}

inline Vector3D toDouble(Vector3Df const& v) noexcept { return {v.getX(), v.getY(), v.getZ()}; }
/// Rounded to floats, a rounding that no optimiser may drop when the result is widened again.
inline Vector3Df toFloat(Vector3D const& v) noexcept {
    return {Math::toFloat(v.getX()), Math::toFloat(v.getY()), Math::toFloat(v.getZ())};
}

}  // namespace Velk
