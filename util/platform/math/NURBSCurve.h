#pragma once
// A NURBS curve in space, held as its knots and its control points in packed rational form: four
// doubles a point, (x w, y w, z w, w). The holder stores what it is given and evaluates nothing.

#include <platform/Export.h>

#include <cstdint>
#include <vector>

namespace Velk {

class VELK_UTILS_EXPORT NURBSCurve {
public:
    static constexpr unsigned POINT_SIZE = 4;

    std::uint32_t getNumberOfControlPoints() const noexcept {
        return static_cast<std::uint32_t>(points.size() / POINT_SIZE);
    }
    std::uint32_t getNumberOfKnots() const noexcept { return static_cast<std::uint32_t>(knots.size()); }
    /// Four doubles for each control point, in order.
    std::vector<double> const& getPackedRationalControlPoints() const noexcept { return points; }
    /// Takes `count` points of four doubles each from `packed`.
    void setPackedRationalControlPoints(double const* packed, std::uint32_t count) {
        points.assign(packed, packed + std::size_t(count) * POINT_SIZE);
    }
    std::vector<double> const& getKnots() const noexcept { return knots; }
    void setKnots(double const* values, std::uint32_t count) { knots.assign(values, values + count); }

    friend bool operator==(NURBSCurve const&, NURBSCurve const&) = default;

private:
    std::vector<double> points;
    std::vector<double> knots;
};

}  // namespace Velk
