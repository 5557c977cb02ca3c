#pragma once
// Tolerances and small numeric helpers shared by the geometry.

#include <cmath>

namespace Velk {

class Math {
public:
    /// The tolerance below which a length or component counts as none: 1e-9.
    static constexpr double getEpsilon() noexcept { return 1e-9; }
    /// A scalar is proper when its magnitude is at least the tolerance.
    static bool isProper(double value) noexcept { return std::fabs(value) >= getEpsilon(); }
    /// A scalar is improper when its magnitude is below the tolerance (or it is not a number).
    static bool isImproper(double value) noexcept { return !isProper(value); }
    static constexpr double PI = 3.14159265358979323846;
};

}  // namespace Velk
