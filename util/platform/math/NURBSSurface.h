#pragma once
// A NURBS surface, held as its knots in two parameter directions and a grid of control points in
// packed rational form: four doubles a point, (x w, y w, z w, w), the second direction running
// fastest. The holder stores what it is given and evaluates nothing.

#include <platform/Export.h>

#include <cstdint>
#include <vector>

namespace Velk {

class VELK_UTILS_EXPORT NURBSSurface {
public:
    static constexpr unsigned POINT_SIZE = 4;

    /// Control points in the first parameter direction.
    std::uint32_t getNumberOfControlPointsU() const noexcept { return countU; }
    /// Control points in the second parameter direction.
    std::uint32_t getNumberOfControlPointsV() const noexcept { return countV; }
    std::uint64_t getNumberOfControlPoints() const noexcept { return std::uint64_t(countU) * countV; }
    /// Four doubles for each of the countU x countV control points.
    std::vector<double> const& getPackedRationalControlPoints() const noexcept { return points; }
    /// Takes countU x countV points of four doubles each from `packed`.
    void setPackedRationalControlPoints(double const* packed, std::uint32_t countU_, std::uint32_t countV_) {
        points.assign(packed, packed + std::size_t(countU_) * countV_ * POINT_SIZE);
        countU = countU_;
        countV = countV_;
    }
    std::vector<double> const& getUKnots() const noexcept { return uKnots; }
    std::vector<double> const& getVKnots() const noexcept { return vKnots; }
    void setUKnots(double const* values, std::uint32_t count) { uKnots.assign(values, values + count); }
    void setVKnots(double const* values, std::uint32_t count) { vKnots.assign(values, values + count); }

    friend bool operator==(NURBSSurface const&, NURBSSurface const&) = default;

private:
    std::uint32_t countU = 0;
    std::uint32_t countV = 0;
    std::vector<double> points;
    std::vector<double> uKnots;
    std::vector<double> vKnots;
};

}  // namespace Velk
