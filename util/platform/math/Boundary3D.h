/*
 * Keeps its points in a public vector in the order they were added; repeated points stay, and
 * nothing here joins the last to the first.
 */
#pragma once
// A 3D outline: its points in order.

#include <platform/math/Vector3D.h>

#include <utility>
#include <vector>

namespace Velk {

class Boundary3D {
public:
    Boundary3D() = default;
    explicit Boundary3D(std::vector<Vector3D> points_) : points(std::move(points_)) {}

    void add(Vector3D const& point) { points.push_back(point); }
    bool hasPoints() const noexcept { return !points.empty(); }
    void clear() noexcept { points.clear(); }

    std::vector<Vector3D> points;
};

}  // namespace Velk
