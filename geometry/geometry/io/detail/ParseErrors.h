#pragma once
// How the readers say what they met: every ParseException names its cause, quoting the text it
// found, so that a host can tell its user why a file was refused and not only where.

#include <platform/system/Exception.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace Velk::detail {

/// Characters of the text met that a cause quotes; longer text is cut with "...".
constexpr std::size_t QUOTED_LENGTH = 32;

/// `text` in double quotes, at most `QUOTED_LENGTH` characters of it, bytes outside printable
/// ASCII as \xNN; "the end of the line" for empty text.
inline std::string quote(std::string_view text) {
    if (text.empty()) return "the end of the line";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < QUOTED_LENGTH; ++i) {
        auto const c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            static char const* const digits = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    if (text.size() > QUOTED_LENGTH) out += "...";
    return out + "\"";
}
/// The rest of a NUL-terminated line from `p`, quoted.
inline std::string quoteRest(char const* p) { return quote(p != nullptr ? std::string_view(p) : std::string_view()); }

/// "expected WHAT, found ..." with the rest of the line from `p`.
inline std::string expected(std::string_view what, char const* p) {
    return "expected " + std::string(what) + ", found " + quoteRest(p);
}

/// A value in the shortest text that reads back the same, whatever the host's locale.
inline std::string describe(double value) {
    char text[32];
    std::to_chars_result const r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

/// Throws the ParseException of line `line` (0 where the reader counts no lines) naming `cause`.
[[noreturn]] inline void failParse(std::uint32_t line, std::string const& cause) {
    throw withTypeName(ParseException(line, cause));
}

}  // namespace Velk::detail
