#pragma once
// Closed 2D polygons given as a list of corners; the last corner joins the first.

#include <platform/math/Vector2D.h>

#include <vector>

namespace Velk {

class Polygon {
public:
    /// Twice the enclosed area by the shoelace formula, positive when the corners run
    /// counterclockwise. A closing corner that repeats the first adds nothing.
    static double getDoubleSignedArea(std::vector<Vector2D> const& corners) noexcept {
        double sum = 0;
        std::size_t const n = corners.size();
        for (std::size_t i = 0, j = n == 0 ? 0 : n - 1; i < n; j = i++)
            sum += Vector2D::cross(corners[j], corners[i]);
        return sum;
    }
    static double getSignedArea(std::vector<Vector2D> const& corners) noexcept {
        return 0.5 * getDoubleSignedArea(corners);
    }
    /// True when the enclosed area is positive. Agrees with `Triangle2D::getSignedArea`: the
    /// corners of a counterclockwise ring have non-negative corner areas where they are convex.
    static bool isCCW(std::vector<Vector2D> const& corners) noexcept { return getDoubleSignedArea(corners) > 0; }
};

}  // namespace Velk
