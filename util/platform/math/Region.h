#pragma once
// An axis-aligned rectangle from `begin` (lower corner) to `end` (upper corner).

#include <platform/math/Math.h>
#include <platform/math/Vector2D.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velk {

class Region {
public:
    /// Empty: begin above end.
    Region() noexcept = default;
    Region(Vector2D const& begin_, Vector2D const& end_) noexcept : begin(begin_), end(end_) {}

    Vector2D const& getBegin() const noexcept { return begin; }
    Vector2D const& getEnd() const noexcept { return end; }
    bool isEmpty() const noexcept { return !(begin.getX() <= end.getX() && begin.getY() <= end.getY()); }
    Vector2D getDimension() const noexcept { return isEmpty() ? Vector2D() : end - begin; }
    /// Not empty, and as wide as high within Math::getEpsilon(), or within the rounding of its
    /// coordinates where they are too large for that.
    bool isSquare() const noexcept {
        if (isEmpty()) return false;
        Vector2D const d = getDimension();
        double const largest =
            std::max({std::fabs(begin.getX()), std::fabs(begin.getY()), std::fabs(end.getX()), std::fabs(end.getY())});
        double const rounding = 4 * (std::nextafter(largest, INF) - largest);
        return std::fabs(d.getX() - d.getY()) < std::max(Math::getEpsilon(), rounding);
    }
    void add(Vector2D const& p) noexcept {
        begin = Vector2D(p.getX() < begin.getX() ? p.getX() : begin.getX(),
                         p.getY() < begin.getY() ? p.getY() : begin.getY());
        end = Vector2D(p.getX() > end.getX() ? p.getX() : end.getX(), p.getY() > end.getY() ? p.getY() : end.getY());
    }
    /// Closed containment.
    bool contains(Vector2D const& p) const noexcept {
        return p.getX() >= begin.getX() && p.getX() <= end.getX() && p.getY() >= begin.getY() && p.getY() <= end.getY();
    }
    /// Closed overlap.
    bool isIntersecting(Region const& o) const noexcept {
        return begin.getX() <= o.end.getX() && o.begin.getX() <= end.getX() && begin.getY() <= o.end.getY() &&
               o.begin.getY() <= end.getY();
    }

private:
    static constexpr double INF = std::numeric_limits<double>::infinity();
    Vector2D begin{INF, INF};
    Vector2D end{-INF, -INF};
};

}  // namespace Velk
