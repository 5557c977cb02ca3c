#pragma once
// An axis-aligned box in 64-bit floats. Empty by default: its minimum lies above its maximum.

#include <platform/math/Vector3D.h>

#include <limits>

namespace Velk {

class BoundingBox3D {
public:
    BoundingBox3D() noexcept = default;
    BoundingBox3D(Vector3D const& minimum_, Vector3D const& maximum_) noexcept : minimum(minimum_), maximum(maximum_) {}

    Vector3D const& getMinimum() const noexcept { return minimum; }
    Vector3D const& getMaximum() const noexcept { return maximum; }
    void setMinimum(Vector3D const& value) noexcept { minimum = value; }
    void setMaximum(Vector3D const& value) noexcept { maximum = value; }

    /// True when some axis has its minimum above its maximum (or a NaN bound).
    bool isEmpty() const noexcept {
        return !(minimum.getX() <= maximum.getX() && minimum.getY() <= maximum.getY() &&
                 minimum.getZ() <= maximum.getZ());
    }
    bool isValid() const noexcept { return !isEmpty(); }

    /// Grows the box to take in `p`.
    void add(Vector3D const& p) noexcept {
        minimum = Vector3D(p.getX() < minimum.getX() ? p.getX() : minimum.getX(),
                           p.getY() < minimum.getY() ? p.getY() : minimum.getY(),
                           p.getZ() < minimum.getZ() ? p.getZ() : minimum.getZ());
        maximum = Vector3D(p.getX() > maximum.getX() ? p.getX() : maximum.getX(),
                           p.getY() > maximum.getY() ? p.getY() : maximum.getY(),
                           p.getZ() > maximum.getZ() ? p.getZ() : maximum.getZ());
    }
    /// Grows the box to take in `other`; an empty box adds nothing.
    void add(BoundingBox3D const& other) noexcept {
        if (other.isEmpty()) return;
        add(other.minimum);
        add(other.maximum);
    }
    /// Moves every face outward by `margin`.
    void grow(double margin) noexcept {
        Vector3D const m(margin, margin, margin);
        minimum -= m;
        maximum += m;
    }

    /// Extent along each axis; zero for an empty box.
    Vector3D getDimension() const noexcept { return isEmpty() ? Vector3D() : maximum - minimum; }
    Vector3D getCenter() const noexcept { return (minimum + maximum) * 0.5; }
    /// Corner `i`: bit 1 chooses high x, 2 high y, 4 high z.
    Vector3D getCorner(int i) const noexcept {
        return {(i & 1) ? maximum.getX() : minimum.getX(), (i & 2) ? maximum.getY() : minimum.getY(),
                (i & 4) ? maximum.getZ() : minimum.getZ()};
    }
    /// Octant `i` of the box, numbered as the corners.
    BoundingBox3D getOctant(int i) const noexcept {
        Vector3D const c = getCenter();
        Vector3D const corner = getCorner(i);
        return {Vector3D::getMinimum(c, corner), Vector3D::getMaximum(c, corner)};
    }
    /// Closed containment.
    bool contains(Vector3D const& p) const noexcept {
        return p.getX() >= minimum.getX() && p.getX() <= maximum.getX() && p.getY() >= minimum.getY() &&
               p.getY() <= maximum.getY() && p.getZ() >= minimum.getZ() && p.getZ() <= maximum.getZ();
    }
    /// Closed overlap; an empty box meets nothing.
    bool isIntersecting(BoundingBox3D const& o) const noexcept {
        return !isEmpty() && !o.isEmpty() && minimum.getX() <= o.maximum.getX() && o.minimum.getX() <= maximum.getX() &&
               minimum.getY() <= o.maximum.getY() && o.minimum.getY() <= maximum.getY() &&
               minimum.getZ() <= o.maximum.getZ() && o.minimum.getZ() <= maximum.getZ();
    }
    bool operator==(BoundingBox3D const& o) const noexcept { return minimum == o.minimum && maximum == o.maximum; }

private:
    static constexpr double INF = std::numeric_limits<double>::infinity();
    Vector3D minimum{INF, INF, INF};
    Vector3D maximum{-INF, -INF, -INF};
};

}  // namespace Velk
