#pragma once
// The one way the text writers print numbers, always as the C locale prints them.
//
// Coordinates are 32-bit floats printed as "%g" prints them widened to double: six significant
// digits, trailing zeros dropped, the exponent form outside 1e-4 to 1e6. Values strictly between
// -1e-9 and 1e-9, and NaN, print as 0. Each function writes at most MAX_LENGTH characters at `out`
// and returns the end.

#include <cstdint>

namespace Velk::detail {

class NumberPrinter {
public:
    static constexpr int MAX_LENGTH = 32;

    /// "%g" of `value`, without the rule for tiny values.
    static char* printG(char* out, float value) noexcept;
    /// "%g" of `value` with tiny values and NaN as 0: the rule for coordinates and normals.
    static char* printCoordinate(char* out, float value) noexcept {
        double const d = value;
        if (!(d <= -1e-9 || d >= 1e-9)) {
            *out = '0';
            return out + 1;
        }
        return printG(out, value);
    }
    /// "%u".
    static char* printUnsigned(char* out, std::uint64_t value) noexcept;
    /// "x y z" with the coordinate rule, separated by single blanks.
    static char* printTriple(char* out, float x, float y, float z) noexcept {
        out = printCoordinate(out, x);
        *out++ = ' ';
        out = printCoordinate(out, y);
        *out++ = ' ';
        return printCoordinate(out, z);
    }

    /// The exact "%g" of a float whose text has no exponent, or null for any other value; public
    /// so that it can be compared against the standard conversion for every float.
    static char* printFixedG(char* out, float value) noexcept;
};

}  // namespace Velk::detail
