#include "NumberPrinter.h"

#include <bit>
#include <charconv>

// "%g" of a float in its common range without the general conversion. A float is m * 2^-s with a
// 24-bit m, so m * 10^k is an exact 64-bit integer for k up to 10: its top is the six digits and
// its low s bits decide the rounding exactly, ties to even as the C library rounds. Every other
// value (exponent form, zero, subnormals, infinities, NaN) takes the standard conversion, which is
// printf's "%g" in the C locale.

namespace Velk::detail {
namespace {

constexpr std::uint64_t POWERS_OF_TEN[] = {1,       10,       100,       1000,       10000,      100000,
                                           1000000, 10000000, 100000000, 1000000000, 10000000000};

std::uint64_t getScaled(std::uint64_t mantissa, int k, int shift, std::uint64_t& remainder) noexcept {
    std::uint64_t const product = mantissa * POWERS_OF_TEN[k];
    remainder = product & ((std::uint64_t(1) << shift) - 1);
    return product >> shift;
}

}  // namespace

char* NumberPrinter::printFixedG(char* out, float value) noexcept {
    std::uint32_t const bits = std::bit_cast<std::uint32_t>(value);
    int const biased = static_cast<int>((bits >> 23) & 0xFF);
    // Below 2^-14 the value is under 1e-4; from 2^20 on it may reach 999999.5.
    if (biased < 127 - 14 || biased >= 127 + 20) return nullptr;
    std::uint64_t const mantissa = (bits & 0x7FFFFF) | 0x800000;
    int const shift = 150 - biased;  // 11 to 37

    // Six digits before the point: q in [100000, 1000000).
    int k = 5 - static_cast<int>((biased - 127) * 0.30103);
    if (k < 0) k = 0;
    if (k > 10) k = 10;
    std::uint64_t remainder = 0;
    std::uint64_t q = getScaled(mantissa, k, shift, remainder);
    while (q >= 1000000 && k > 0)
        q = getScaled(mantissa, --k, shift, remainder);
    while (q < 100000 && k < 10)
        q = getScaled(mantissa, ++k, shift, remainder);
    if (q < 100000 || q >= 1000000) return nullptr;
    std::uint64_t const half = std::uint64_t(1) << (shift - 1);
    if (remainder > half || (remainder == half && (q & 1) != 0)) ++q;
    if (q == 1000000) {
        q = 100000;
        --k;
    }
    int const exponent = 5 - k;
    if (exponent < -4 || exponent > 5) return nullptr;

    char digits[6];
    for (int i = 5; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + q % 10);
        q /= 10;
    }
    int significant = 6;
    while (digits[significant - 1] == '0')
        --significant;

    if ((bits >> 31) != 0) *out++ = '-';
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            *out++ = digits[i];
        if (significant > exponent + 1) {
            *out++ = '.';
            for (int i = exponent + 1; i < significant; ++i)
                *out++ = digits[i];
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = 1; i < -exponent; ++i)
            *out++ = '0';
        for (int i = 0; i < significant; ++i)
            *out++ = digits[i];
    }
    return out;
}

char* NumberPrinter::printG(char* out, float value) noexcept {
    if (char* const end = printFixedG(out, value)) return end;
    return std::to_chars(out, out + MAX_LENGTH, static_cast<double>(value), std::chars_format::general, 6).ptr;
}

char* NumberPrinter::printUnsigned(char* out, std::uint64_t value) noexcept {
    return std::to_chars(out, out + MAX_LENGTH, value).ptr;
}

}  // namespace Velk::detail
