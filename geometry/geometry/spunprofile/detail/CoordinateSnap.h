#pragma once
// Coordinates on a lattice: every value goes to the nearest multiple of a power of two. Near-twins
// that 32-bit rounding leaves a hair apart become one value or lie a whole spacing apart, never a hair;
// the result depends on the value alone, not on what came before, so the order of the input does not
// matter and nothing needs remembering. Multiples of the spacing (whole numbers among them) stay
// exact, and every product is exact.

#include <cmath>

namespace Velk::detail {

class CoordinateSnap {
public:
    /// The spacing: the largest power of two not above `most`, and not below `least` either.
    CoordinateSnap(double most, double least) noexcept : spacing(powerOfTwoAtMost(most)) {
        if (spacing < least) spacing = 2 * powerOfTwoAtMost(least);
    }

    double getSpacing() const noexcept { return spacing; }
    /// The multiple of the spacing nearest to `value`; a value too large for the lattice as it is.
    double snap(double value) const noexcept {
        if (!(spacing > 0) || !std::isfinite(value)) return value;
        double const steps = std::round(value / spacing);
        return std::fabs(steps) < 4e15 ? steps * spacing : value;
    }

private:
    static double powerOfTwoAtMost(double v) noexcept {
        if (!(v > 0) || !std::isfinite(v)) return 0;
        int exponent = 0;
        std::frexp(v, &exponent);
        return std::ldexp(1.0, exponent - 1);
    }

    double spacing;
};

}  // namespace Velk::detail
