#pragma once
// A line in the plane through two points.

#include <platform/math/Vector2D.h>

#include <cmath>

namespace Velk {

class Line2D {
public:
    Line2D(Vector2D const& start_, Vector2D const& end_) noexcept : start(start_), end(end_) {}

    Vector2D const& getStart() const noexcept { return start; }
    Vector2D const& getEnd() const noexcept { return end; }
    /// Distance of `p` from the whole line; from `start` when the two points coincide.
    double getDistance(Vector2D const& p) const noexcept {
        Vector2D const d = end - start;
        double const length = d.getModulus();
        if (length == 0) return (p - start).getModulus();
        return std::fabs(Vector2D::cross(d, p - start)) / length;
    }

private:
    Vector2D start, end;
};

}  // namespace Velk
