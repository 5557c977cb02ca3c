#pragma once
// The one way the text writers print numbers, always as the C locale prints them.
//
// Coordinates are 32-bit floats printed as "%g" prints them widened to double: six significant
// digits, trailing zeros dropped, the exponent form outside 1e-4 to 1e6. Values strictly between
// -1e-9 and 1e-9, and NaN, print as 0. Each function writes at most MAX_LENGTH characters at `out`
// and returns the end of the text; the bytes after that end within MAX_LENGTH may be overwritten.

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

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

// "%g" of a float in its common range without the general conversion. A float is m * 2^-s with a
// 24-bit m, so m * 10^k is an exact 64-bit integer for k up to 10: its top is the six digits and
// its low s bits decide the rounding exactly, ties to even as the C library rounds. Every other
// value (exponent form, zero, subnormals, infinities, NaN) takes the standard conversion, which is
// printf's "%g" in the C locale.
inline constexpr std::uint64_t PRINTER_POWERS_OF_TEN[] = {1,       10,       100,       1000,       10000,      100000,
                                                          1000000, 10000000, 100000000, 1000000000, 10000000000};

/// "00" to "99", the two digits of each number below 100 in turn.
inline constexpr auto DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

inline std::uint64_t getScaledForPrinting(std::uint64_t mantissa, int k, int shift, std::uint64_t& remainder) noexcept {
    std::uint64_t const product = mantissa * PRINTER_POWERS_OF_TEN[k];
    remainder = product & ((std::uint64_t(1) << shift) - 1);
    return product >> shift;
}

inline char* NumberPrinter::printFixedG(char* out, float value) noexcept {
    std::uint32_t const bits = std::bit_cast<std::uint32_t>(value);
    int const biased = static_cast<int>((bits >> 23) & 0xFF);
    // Below 2^-14 the value is under 1e-4; from 2^20 on it may reach 999999.5.
    if (biased < 127 - 14 || biased >= 127 + 20) return nullptr;
    std::uint64_t const mantissa = (bits & 0x7FFFFF) | 0x800000;
    int const shift = 150 - biased;  // 11 to 37

    // Six digits before the point: q in [100000, 1000000).
    // 1233 / 4096 is log10(2) closely enough for a first guess, which the loops correct.
    int k = 5 - (((biased - 127) * 1233) >> 12);
    if (k < 0) k = 0;
    if (k > 10) k = 10;
    std::uint64_t remainder = 0;
    std::uint64_t q = getScaledForPrinting(mantissa, k, shift, remainder);
    while (q >= 1000000 && k > 0)
        q = getScaledForPrinting(mantissa, --k, shift, remainder);
    while (q < 100000 && k < 10)
        q = getScaledForPrinting(mantissa, ++k, shift, remainder);
    if (q < 100000 || q >= 1000000) return nullptr;
    std::uint64_t const half = std::uint64_t(1) << (shift - 1);
    if (remainder > half || (remainder == half && (q & 1) != 0)) ++q;
    if (q == 1000000) {
        q = 100000;
        --k;
    }
    int const exponent = 5 - k;
    if (exponent < -4 || exponent > 5) return nullptr;

    // The six digits by pairs; the copies below move eight bytes at a time, past the digits
    // that count, which later bytes overwrite or which lie beyond the end returned.
    char digits[16] = {};
    auto const value6 = static_cast<std::uint32_t>(q);
    std::uint32_t const lowFour = value6 % 10000;
    std::memcpy(digits, &DIGIT_PAIRS[std::size_t{2} * (value6 / 10000)], 2);
    std::memcpy(digits + 2, &DIGIT_PAIRS[std::size_t{2} * (lowFour / 100)], 2);
    std::memcpy(digits + 4, &DIGIT_PAIRS[std::size_t{2} * (lowFour % 100)], 2);
    int significant = 6;
    while (digits[significant - 1] == '0')
        --significant;

    if ((bits >> 31) != 0) *out++ = '-';
    if (exponent >= 0) {
        std::memcpy(out, digits, 8);
        out += exponent + 1;
        int const fraction = significant - exponent - 1;
        if (fraction > 0) {
            *out = '.';
            std::memcpy(out + 1, digits + exponent + 1, 8);
            out += 1 + fraction;
        }
    } else {
        std::memcpy(out, "0.000000", 8);  // NOLINT(bugprone-not-null-terminated-result): a run of text, not a string
        out += 1 - exponent;
        std::memcpy(out, digits, 8);
        out += significant;
    }
    return out;
}

inline char* NumberPrinter::printG(char* out, float value) noexcept {
    if (char* const end = printFixedG(out, value)) return end;
    return std::to_chars(out, out + MAX_LENGTH, static_cast<double>(value), std::chars_format::general, 6).ptr;
}

inline char* NumberPrinter::printUnsigned(char* out, std::uint64_t value) noexcept {
    return std::to_chars(out, out + MAX_LENGTH, value).ptr;
}

}  // namespace Velk::detail
