#pragma once
// A box grown by the three corners of a facet at once. The corners are compared among themselves
// first, so that each bound of the box takes one step per facet instead of three: the steps on a
// bound depend on one another, and a reader that takes them corner by corner waits on them.
//
// Of equal values the first stays, as `BoundingBox3D::add` keeps it, so a box grown here holds
// the same bits (a -0 or a +0 included) as one grown corner by corner in the same order. That
// holds for corners that are numbers: a NaN in the first corner hides the other two, where
// `BoundingBox3D::add` passes over the NaN alone. The readers test their positions where they read
// them, or drop a batch that holds a NaN with its box, before a box grown here is seen.

#include <platform/math/BoundingBox3D.h>

namespace Velk::detail {

inline Vector3D getFirstMinimum(Vector3D const& p, Vector3D const& q) noexcept {
    return {q.getX() < p.getX() ? q.getX() : p.getX(), q.getY() < p.getY() ? q.getY() : p.getY(),
            q.getZ() < p.getZ() ? q.getZ() : p.getZ()};
}
inline Vector3D getFirstMaximum(Vector3D const& p, Vector3D const& q) noexcept {
    return {q.getX() > p.getX() ? q.getX() : p.getX(), q.getY() > p.getY() ? q.getY() : p.getY(),
            q.getZ() > p.getZ() ? q.getZ() : p.getZ()};
}

/// The bounds of a box, grown as `BoundingBox3D::add` grows them, held apart from the box so that
/// they can stay in registers over a batch; `store` writes them back.
class CornerBox {
public:
    explicit CornerBox(BoundingBox3D const& box) noexcept : minimum(box.getMinimum()), maximum(box.getMaximum()) {}

    void add(Vector3D const& a, Vector3D const& b, Vector3D const& c) noexcept {
        minimum = getFirstMinimum(minimum, getFirstMinimum(getFirstMinimum(a, b), c));
        maximum = getFirstMaximum(maximum, getFirstMaximum(getFirstMaximum(a, b), c));
    }
    void store(BoundingBox3D& box) const noexcept {
        box.setMinimum(minimum);
        box.setMaximum(maximum);
    }

private:
    Vector3D minimum;
    Vector3D maximum;
};

/// `box.add(a)`, `box.add(b)`, `box.add(c)`, with two steps on each bound.
inline void addCorners(BoundingBox3D& box, Vector3D const& a, Vector3D const& b, Vector3D const& c) noexcept {
    // The smallest corner cannot lower the largest below it, nor the largest lift the smallest.
    box.add(getFirstMinimum(getFirstMinimum(a, b), c));
    box.add(getFirstMaximum(getFirstMaximum(a, b), c));
}

}  // namespace Velk::detail
