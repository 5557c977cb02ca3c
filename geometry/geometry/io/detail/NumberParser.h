#pragma once
// The one number parser of the text readers: every form that `strtod` takes, in the C locale
// whatever the host has set.
//
// Short decimals, up to 15 significant digits scaled by at most 22 powers of ten, are exact in one
// multiplication or division, the whole of a typical mesh file. Every other form goes through
// `std::from_chars`, which takes no leading plus, no hex prefix and no leading white space, so
// those are taken off here first.

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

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
        Result result{};
        if (parseShortDecimal(text, result)) return result;
        return parseGeneral(text);
    }

private:
    static bool parseShortDecimal(char const* text, Result& result) noexcept;
    static Result parseGeneral(char const* text) noexcept;
    /// The hex number whose digits follow a "0x" at `digits`, without its sign; where it ends.
    static char const* parseHex(char const* digits, double& value, bool& rangeError) noexcept;
};

inline constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr std::uint64_t EXACT_MANTISSA_LIMIT = std::uint64_t(1) << 53;

inline bool isDecimalDigit(char c) noexcept { return c >= '0' && c <= '9'; }
inline bool isCSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool isHexDigit(char c) noexcept {
    return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// The end of the hex number whose digits start at `digits`, after its "0x", as the C library reads
/// it: hex digits with at most one point among them, at least one digit, then perhaps a binary
/// exponent; `digits` itself when there is none. from_chars is handed no more than this, as it
/// would also take "inf", "nan", a sign in front or two signs in the exponent.
inline char const* getHexEnd(char const* digits) noexcept {
    char const* p = digits;
    while (isHexDigit(*p))
        ++p;
    bool const integer = p != digits;
    if (*p == '.') {
        char const* const fraction = ++p;
        while (isHexDigit(*p))
            ++p;
        if (!integer && p == fraction) return digits;
    } else if (!integer) {
        return digits;
    }
    if (*p == 'p' || *p == 'P') {
        char const* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (isDecimalDigit(*q)) {
            while (isDecimalDigit(*q))
                ++q;
            p = q;
        }
    }
    return p;
}

/// Whether the text from `digits` (a mantissa, perhaps with a point and an exponent; decimal, or
/// hex after its "0x" with a binary exponent) lies above 1: from_chars reports both overflow and
/// underflow alike, and they must be told apart.
inline bool isLarge(char const* digits, bool hex) noexcept {
    // Digits before the point, less the zeros after it before the first digit; in bits for hex.
    long magnitude = 0;
    long const step = hex ? 4 : 1;
    bool seenPoint = false, seenDigit = false;
    char const* p = digits;
    for (; (hex ? isHexDigit(*p) : isDecimalDigit(*p)) || (*p == '.' && !seenPoint); ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (*p != '0' || seenDigit) {
            seenDigit = true;
            if (!seenPoint) magnitude += step;
        } else if (seenPoint) {
            magnitude -= step;
        }
    }
    long exponent = 0;
    if (hex ? *p == 'p' || *p == 'P' : *p == 'e' || *p == 'E') {
        char const* q = p + 1;
        bool const negative = *q == '-';
        if (*q == '+' || *q == '-') ++q;
        for (; isDecimalDigit(*q); ++q)
            exponent = exponent < 100000000 ? exponent * 10 + (*q - '0') : exponent;
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

/// Appends the run of decimal digits at `p` to `mantissa`, which may wrap for a long run; the end
/// of the run.
inline char const* appendDigits(char const* p, std::uint64_t& mantissa) noexcept {
    for (;; ++p) {
        unsigned const digit = static_cast<unsigned char>(*p) - unsigned('0');
        if (digit > 9) return p;
        mantissa = mantissa * 10 + digit;
    }
}

inline bool NumberParser::parseShortDecimal(char const* text, Result& result) noexcept {
    char const* p = text;
    bool const negative = *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    int scale = 0;
    char const* const first = p;
    p = appendDigits(p, mantissa);
    bool const hasInteger = p != first;
    if (*p == 'x' || *p == 'X') return false;  // a hex prefix
    bool const point = *p == '.';
    if (point) {
        char const* const fraction = ++p;
        p = appendDigits(p, mantissa);
        scale = -static_cast<int>(p - fraction);
        if (!hasInteger && p == fraction) return false;
    } else if (!hasInteger) {
        return false;
    }
    int const digits = static_cast<int>(p - first) - (point ? 1 : 0);
    // Leading zeros count as digits here, which only sends a few exact numbers the long way.
    if (digits > 15 || mantissa >= EXACT_MANTISSA_LIMIT) return false;
    if (*p == 'e' || *p == 'E') {
        char const* q = p + 1;
        bool const negativeExponent = *q == '-';
        if (*q == '+' || *q == '-') ++q;
        if (isDecimalDigit(*q)) {
            int exponent = 0;
            for (; isDecimalDigit(*q); ++q) {
                if (exponent > 1000) return false;
                exponent = exponent * 10 + (*q - '0');
            }
            scale += negativeExponent ? -exponent : exponent;
            p = q;
        }
    }
    if (scale < -22 || scale > 22) return false;
    double const m = static_cast<double>(mantissa);
    double const value = scale < 0 ? m / EXACT_POWERS_OF_TEN[-scale] : m * EXACT_POWERS_OF_TEN[scale];
    result = {p, negative ? -value : value, false};
    return true;
}

/// Digits, letters (exponents, hex digits, "inf", "nan"), points, signs and the parts of "nan(...)".
inline bool isNumberCharacter(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
           c == '-' || c == '(' || c == ')' || c == '_';
}

inline char const* NumberParser::parseHex(char const* digits, double& value, bool& rangeError) noexcept {
    char const* const hexEnd = getHexEnd(digits);
    if (hexEnd == digits) return digits - 1;  // "0x" without hex digits reads as the 0 before it
    std::from_chars_result const r = std::from_chars(digits, hexEnd, value, std::chars_format::hex);
    if (r.ec == std::errc::invalid_argument) return digits - 1;
    if (r.ec == std::errc::result_out_of_range) {
        rangeError = true;
        value = isLarge(digits, true) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return r.ptr;
}

inline NumberParser::Result NumberParser::parseGeneral(char const* text) noexcept {
    char const* p = text;
    while (isCSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // One sign only: "--5" and "+-5" are no numbers to the C library either.
    if (*p == '+' || *p == '-') return {text, 0.0, false};
    char const* const body = p;
    double value = 0.0;
    char const* end = text;
    bool rangeError = false;
    // Only the characters a number can hold, so that a long line is not scanned for every number.
    std::size_t length = 0;
    while (isNumberCharacter(body[length]))
        ++length;
    if (body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        end = parseHex(body + 2, value, rangeError);
    } else {
        std::from_chars_result const r = std::from_chars(body, body + length, value, std::chars_format::general);
        if (r.ec == std::errc()) {
            end = r.ptr;
        } else if (r.ec == std::errc::result_out_of_range) {
            end = r.ptr;
            rangeError = true;
            value = isLarge(body, false) ? std::numeric_limits<double>::infinity() : 0.0;
        }
    }
    if (end == text) return {text, 0.0, false};
    if (value != 0.0 && std::fabs(value) < DBL_MIN && std::isfinite(value)) rangeError = true;
    return {end, negative ? -value : value, rangeError};
}

}  // namespace Velk::detail
