#pragma once
// A linear map of 3D vectors in 64-bit floats, row major, applied to column vectors. Identity by
// default.

#include <platform/math/Matrix4x4.h>
#include <platform/math/Vector3D.h>

namespace Velk {

class Matrix3x3 {
public:
    constexpr Matrix3x3() noexcept {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[r][c] = r == c ? 1.0 : 0.0;
        }
    }
    /// The upper-left 3 x 3 part of `transform`: its rotation (with any scale or shear).
    static constexpr Matrix3x3 getRotation(Matrix4x4 const& transform) noexcept {
        Matrix3x3 r;
        for (int row = 0; row < 3; ++row) {
            for (int c = 0; c < 3; ++c)
                r.m[row][c] = transform(row, c);
        }
        return r;
    }

    constexpr double operator()(int row, int column) const noexcept { return m[row][column]; }
    constexpr double& operator()(int row, int column) noexcept { return m[row][column]; }

    constexpr Vector3D transform(Vector3D const& v) const noexcept {
        return {m[0][0] * v.getX() + m[0][1] * v.getY() + m[0][2] * v.getZ(),
                m[1][0] * v.getX() + m[1][1] * v.getY() + m[1][2] * v.getZ(),
                m[2][0] * v.getX() + m[2][1] * v.getY() + m[2][2] * v.getZ()};
    }
    constexpr Vector3D operator*(Vector3D const& v) const noexcept { return transform(v); }

private:
    double m[3][3]{};
};

}  // namespace Velk
