/*
 * Holds a 4 x 4 matrix and applies it to points and directions. Because vectors are columns,
 * translation sits in the last column, and `A * B` applies B first, then A. The factories start
 * from the identity that the default constructor writes and overwrite just the cells they need.
 */
#pragma once
// Affine and projective transforms in 64-bit (`Matrix4x4`) and 32-bit (`Matrix4x4f`) floats, row major,
// applied to column vectors. Identity by default.

#include <platform/math/Vector3D.h>

namespace Velk {

template <class T>
class BasicMatrix4x4 {
public:
    constexpr BasicMatrix4x4() noexcept {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                m[r][c] = r == c ? T(1) : T(0);
        }
    }
    /// A narrowing or widening copy of another precision.
    template <class U>
    explicit constexpr BasicMatrix4x4(BasicMatrix4x4<U> const& o) noexcept {
        // Reads through `o(r, c)` because another instantiation's `m` is private. Going to float
        // rounds, so 0.1 does not survive a round trip.
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                m[r][c] = static_cast<T>(o(r, c));
        }
    }

    // Neither index is checked; both must lie in 0 to 3.
    constexpr T operator()(int row, int column) const noexcept { return m[row][column]; }
    constexpr T& operator()(int row, int column) noexcept { return m[row][column]; }
    constexpr T get(int row, int column) const noexcept { return m[row][column]; }
    constexpr void set(int row, int column, T value) noexcept { m[row][column] = value; }

    /// The point transformed by the first three rows (no division by w).
    constexpr BasicVector3<T> transformPoint(BasicVector3<T> const& p) const noexcept {
        // Column 3 is added as if w were 1: a translation of (5, 0, 0) takes (1, 2, 3) to (6, 2,
        // 3).
        return {m[0][0] * p.getX() + m[0][1] * p.getY() + m[0][2] * p.getZ() + m[0][3],
                m[1][0] * p.getX() + m[1][1] * p.getY() + m[1][2] * p.getZ() + m[1][3],
                m[2][0] * p.getX() + m[2][1] * p.getY() + m[2][2] * p.getZ() + m[2][3]};
    }
    /// The direction transformed by the upper 3 x 3 block.
    constexpr BasicVector3<T> transformDirection(BasicVector3<T> const& d) const noexcept {
        // Column 3 is left out, so translation does not affect a direction. The length changes
        // with any scale.
        return {m[0][0] * d.getX() + m[0][1] * d.getY() + m[0][2] * d.getZ(),
                m[1][0] * d.getX() + m[1][1] * d.getY() + m[1][2] * d.getZ(),
                m[2][0] * d.getX() + m[2][1] * d.getY() + m[2][2] * d.getZ()};
    }

    constexpr BasicMatrix4x4 operator*(BasicMatrix4x4 const& o) const noexcept {
        // The product builds up in its own matrix, so `a = a * a` still reads unchanged operands.
        BasicMatrix4x4 p;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                T sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += m[r][k] * o.m[k][c];
                p.m[r][c] = sum;
            }
        }
        return p;
    }
    constexpr bool operator==(BasicMatrix4x4 const& o) const noexcept {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // Exact comparison without tolerance: a rounding difference in one cell makes
                // matrices unequal, and a NaN cell makes a matrix unequal to itself.
                if (m[r][c] != o.m[r][c]) return false;
            }
        }
        return true;
    }
    constexpr bool isIdentity() const noexcept { return *this == BasicMatrix4x4(); }

    static constexpr BasicMatrix4x4 getTranslation(BasicVector3<T> const& t) noexcept {
        BasicMatrix4x4 r;
        r.m[0][3] = t.getX();
        r.m[1][3] = t.getY();
        r.m[2][3] = t.getZ();
        return r;
    }
    static constexpr BasicMatrix4x4 getScale(T sx, T sy, T sz) noexcept {
        BasicMatrix4x4 r;
        r.m[0][0] = sx;
        r.m[1][1] = sy;
        r.m[2][2] = sz;
        return r;
    }

private:
    T m[4][4]{};
};

using Matrix4x4 = BasicMatrix4x4<double>;
using Matrix4x4f = BasicMatrix4x4<float>;

}  // namespace Velk
