#pragma once
// A point on a 2D curve with the curve's tangent there.

#include <platform/math/Vector2D.h>

namespace Velk {

class PointTangent2D {
public:
    constexpr PointTangent2D() noexcept = default;
    constexpr PointTangent2D(Vector2D const& point_, Vector2D const& tangent_) noexcept
        : point(point_), tangent(tangent_) {}

    constexpr Vector2D const& getPoint() const noexcept { return point; }
    /// Not necessarily of unit length.
    constexpr Vector2D const& getTangent() const noexcept { return tangent; }

private:
    Vector2D point;
    Vector2D tangent;
};

}  // namespace Velk
