#pragma once
// The store under the NURBS curve holders: a curve's knots and its control points in packed rational
// form, `N` doubles a point, each coordinate multiplied by the weight and the weight last. It keeps
// what it is given and evaluates nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velk {

template <unsigned N>
class PackedRationalCurve {
public:
    /// Doubles per control point.
    static constexpr unsigned POINT_SIZE = N;

    std::uint32_t getNumberOfControlPoints() const noexcept {
        return static_cast<std::uint32_t>(points.size() / POINT_SIZE);
    }
    std::uint32_t getNumberOfKnots() const noexcept { return static_cast<std::uint32_t>(knots.size()); }
    /// `POINT_SIZE` doubles for each control point, in order.
    std::vector<double> const& getPackedRationalControlPoints() const noexcept { return points; }
    /// Takes `count` points of `POINT_SIZE` doubles each from `packed`.
    void setPackedRationalControlPoints(double const* packed, std::uint32_t count) {
        points.assign(packed, packed + std::size_t(count) * POINT_SIZE);
    }
    std::vector<double> const& getKnots() const noexcept { return knots; }
    /// Takes `count` knots from `values`.
    void setKnots(double const* values, std::uint32_t count) { knots.assign(values, values + count); }

    friend bool operator==(PackedRationalCurve const&, PackedRationalCurve const&) = default;

private:
    std::vector<double> points;
    std::vector<double> knots;
};

}  // namespace Velk
