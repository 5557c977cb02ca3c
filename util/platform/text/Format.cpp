#include <platform/text/Format.h>

#include <charconv>

namespace Velk {

std::string Format::getGeneral(double value, int significantDigits) {
    char text[64];
    auto const result = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                      significantDigits < 1 ? 1 : significantDigits);
    return std::string(text, result.ptr);
}

std::string Format::getShortest(double value) {
    char text[64];
    auto const result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace Velk
