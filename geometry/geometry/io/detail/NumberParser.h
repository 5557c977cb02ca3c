#pragma once
// The one number parser of the text readers: every form that `strtod` takes, in the C locale
// whatever the host has set.
//
// Short decimals, up to 15 significant digits scaled by at most 22 powers of ten, are exact in one
// multiplication or division, the whole of a typical mesh file. Every other form goes through
// `std::from_chars`, which takes no leading plus, no hex prefix and no leading white space, so
// those are taken off here first.

#include <cstdint>

namespace Velk::detail {

class NumberParser {
public:
    struct Result {
        /// Where the conversion stopped: the start when nothing was converted.
        char const* end;
        double value;
        /// The text names a nonzero value below the smallest normal double (the value is then
        /// subnormal or 0), or one beyond the largest (the value is then infinite).
        bool rangeError;
    };

    /// Converts the text at `text`, which ends at a NUL at the latest; 0 when nothing converts.
    static Result parse(char const* text) noexcept {
        Result result;
        if (parseShortDecimal(text, result)) return result;
        return parseGeneral(text);
    }

private:
    static bool parseShortDecimal(char const* text, Result& result) noexcept;
    static Result parseGeneral(char const* text) noexcept;
};

}  // namespace Velk::detail
