#pragma once
// A NURBS surface with the parameter intervals it is used over, the curves that trim it and the
// loops those curves form. The holder stores what it is given, as given; what its flag and loops
// mean is the producer's.

#include <platform/Export.h>
#include <platform/math/NURBSCurve2D.h>
#include <platform/math/NURBSSurface.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Velk {

class VELK_UTILS_EXPORT TrimmedNURBSSurface : public NURBSSurface {
public:
    /// Two ends of a parameter interval, in the order stored.
    using Interval = std::pair<double, double>;
    /// The indices of a loop's first and last trimming curve.
    using Loop = std::pair<std::uint32_t, std::uint32_t>;

    Interval const& getUInterval() const noexcept { return uInterval; }
    Interval const& getVInterval() const noexcept { return vInterval; }
    void setUInterval(double first, double second) noexcept { uInterval = {first, second}; }
    void setVInterval(double first, double second) noexcept { vInterval = {first, second}; }

    std::vector<NURBSCurve2D>& getTrimmingCurves() noexcept { return curves; }
    std::vector<NURBSCurve2D> const& getTrimmingCurves() const noexcept { return curves; }
    std::vector<Loop>& getLoops() noexcept { return loops; }
    std::vector<Loop> const& getLoops() const noexcept { return loops; }

    bool getFlag() const noexcept { return flag; }
    void setFlag(bool value) noexcept { flag = value; }

    friend bool operator==(TrimmedNURBSSurface const&, TrimmedNURBSSurface const&) = default;

private:
    Interval uInterval{0.0, 0.0};
    Interval vInterval{0.0, 0.0};
    std::vector<NURBSCurve2D> curves;
    std::vector<Loop> loops;
    bool flag = false;
};

}  // namespace Velk
