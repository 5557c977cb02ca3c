#include <platform/text/Format.h>

#include <charconv>

namespace Velk {

std::string Format::getGeneral(double value, int significantDigits) {
    int const digits = significantDigits < 1 ? 1 : significantDigits;
    // Room for every digit asked for, a sign, a point and the longest exponent.
    std::string text(static_cast<std::size_t>(digits) + 16, '\0');
    auto const result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, digits);
    text.resize(result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text.data()) : 0);
    return text;
}

std::string Format::getShortest(double value) {
    char text[64];
    auto const result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace Velk
