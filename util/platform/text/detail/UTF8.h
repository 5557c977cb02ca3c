#pragma once
// The one UTF-8 decoder of both libraries: the text conversions and the debug documents' escaping
// read a sequence at a time through it.

#include <cstddef>
#include <string_view>

namespace Velk::detail {

/// Length of the well-formed UTF-8 sequence at the start of `text`, with its character in `c`; 0
/// when none begins there (a stray or missing continuation byte, an overlong form, a surrogate or a
/// value beyond U+10FFFF).
inline std::size_t decodeUTF8(std::string_view text, char32_t& c) noexcept {
    auto const b = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0) {
        length = 2, c = b & 0x1Fu, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, c = b & 0x0Fu, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, c = b & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    if (length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        auto const next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3Fu);
    }
    bool const surrogate = c >= 0xD800 && c <= 0xDFFF;
    return (c < minimum || c > 0x10FFFF || surrogate) ? 0 : length;
}

}  // namespace Velk::detail
