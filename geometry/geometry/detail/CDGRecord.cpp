// A field is a little-endian number cut into six-bit digits, least significant first, each digit
// written as a character of CDGDocument::lut. The tables are read at every call because the host may
// change them.

#include <geometry/CDGDocument.h>
#include <geometry/detail/CDGRecord.h>

#include <bit>
#include <cmath>
#include <limits>

namespace Velk::detail {
namespace {

// A double beyond the float range would make the cast undefined; round it as IEEE 754 does.
std::uint32_t getFloatBits(double value) {
    double const largest = std::numeric_limits<float>::max();
    // Halfway between the largest float and the next power of two: from here on the value rounds to
    // infinity.
    double const overflow = largest + std::ldexp(1.0, 103);
    float narrow = 0;
    if (std::isnan(value) || std::fabs(value) <= largest) {
        narrow = static_cast<float>(value);
    } else if (std::fabs(value) < overflow) {
        narrow = static_cast<float>(std::copysign(largest, value));
    } else {
        narrow = value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return std::bit_cast<std::uint32_t>(narrow);
}

std::uint32_t getHexDigit(char c) {
    auto const code = static_cast<unsigned char>(c);
    if (code >= 128) return 0;
    return static_cast<std::uint32_t>(CDGDocument::lutHex[code]) & 0xFu;
}

}  // namespace

void CDGRecord::addDigits(std::uint32_t const* words, int numberOfWords, int characters) {
    for (int k = 0; k < characters; ++k) {
        int const offset = 6 * k;
        int const word = offset / 32;
        int const shift = offset % 32;
        std::uint32_t digit = word < numberOfWords ? words[word] >> shift : 0;
        if (shift > 26 && word + 1 < numberOfWords) digit |= words[word + 1] << (32 - shift);
        text += CDGDocument::lut[digit & 63u];
    }
}

CDGRecord& CDGRecord::addFloat(double value) {
    std::uint32_t const bits = getFloatBits(value);
    addDigits(&bits, 1, 6);
    return *this;
}

CDGRecord& CDGRecord::addPoint(Vector3D const& p) {
    std::uint32_t const bits[3] = {getFloatBits(p.getX()), getFloatBits(p.getY()), getFloatBits(p.getZ())};
    addDigits(bits, 3, 16);
    return *this;
}

CDGRecord& CDGRecord::addParams(CDGParams const& params) {
    std::uint32_t const bits[3] = {getFloatBits(params.a), getFloatBits(params.b), params.flags};
    addDigits(bits, 3, 11);
    return *this;
}

CDGRecord& CDGRecord::addColor(char const* color) {
    return addColor(color != nullptr ? std::string_view(color) : std::string_view());
}

CDGRecord& CDGRecord::addColor(std::string_view color) {
    std::uint32_t value = 0;
    for (std::size_t i = 1; i <= 6 && i < color.size(); ++i) {
        value |= getHexDigit(color[i]) << (4 * (i - 1));
    }
    addDigits(&value, 1, 4);
    return *this;
}

CDGRecord& CDGRecord::addText(std::string_view label) {
    text += label;
    return *this;
}

CDGRecord& CDGRecord::addText(char const* label) {
    if (label != nullptr) text += label;
    return *this;
}

}  // namespace Velk::detail
