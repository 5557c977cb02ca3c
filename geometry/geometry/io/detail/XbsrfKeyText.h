#pragma once
// The key texts of an xbsrf header: a key, an equals sign and a value, split at the first equals
// sign. The reader applies what a text sets and refuses a value it cannot take; the writer refuses
// such a text before writing it, and checks positions at the scale the reader will read them at.

#include <geometry/io/ExtensibleBinarySurface.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "FormatLimits.h"

namespace Velk::detail {

/// The keys that carry a setting; any other key, and a text without an equals sign, sets nothing.
enum class XbsrfKey { OTHER, VERSION, SUBFORMAT, SUBFORMAT_VERSION, UNIT, SCALE, CLOSED };

/// What one text sets.
struct XbsrfKeyText {
    XbsrfKey key = XbsrfKey::OTHER;
    /// The subformat or its version.
    std::uint32_t number = 0;
    xbsrf::Unit unit = xbsrf::UNIT_NONE;
    /// The factor of the positions that follow, from a unit or a scale text.
    double scale = 1.0;
    bool closed = false;
};

/// The whole of `text` as a number, in the C locale's form.
template <class T>
bool parseXbsrfNumber(std::string_view text, T& value) {
    char const* const last = text.data() + text.size();
    auto const [end, error] = std::from_chars(text.data(), last, value);
    return error == std::errc() && end == last && !text.empty();
}

/// What `text` sets, or nothing when the reader refuses it: a version other than "1", a subformat
/// or its version that is no unsigned number, a unit other than "MM" and "IN", a scale that is not
/// a positive finite number, and a closed mark other than "TRUE" and "FALSE".
inline std::optional<XbsrfKeyText> readXbsrfKeyText(std::string_view text) {
    XbsrfKeyText set;
    std::size_t const equals = text.find('=');
    if (equals == std::string_view::npos) return set;
    std::string_view const key = text.substr(0, equals);
    std::string_view const value = text.substr(equals + 1);
    bool valid = true;
    if (key == "VERSION") {
        set.key = XbsrfKey::VERSION;
        valid = value == "1";
    } else if (key == "SUBFORMAT" || key == "SUBFORMAT_VERSION") {
        set.key = key == "SUBFORMAT" ? XbsrfKey::SUBFORMAT : XbsrfKey::SUBFORMAT_VERSION;
        valid = parseXbsrfNumber(value, set.number);
    } else if (key == "UNIT") {
        set.key = XbsrfKey::UNIT;
        valid = value == "MM" || value == "IN";
        set.unit = value == "MM" ? xbsrf::UNIT_MILLIMETERS : xbsrf::UNIT_INCHES;
        set.scale = value == "MM" ? 1.0 : INCH_SCALE;
    } else if (key == "SCALE") {
        // A factor that is not a positive number would turn every later position into garbage.
        set.key = XbsrfKey::SCALE;
        valid = parseXbsrfNumber(value, set.scale) && std::isfinite(set.scale) && set.scale > 0;
    } else if (key == "CLOSED") {
        set.key = XbsrfKey::CLOSED;
        valid = value == "TRUE" || value == "FALSE";
        set.closed = value == "TRUE";
    }
    if (!valid) return std::nullopt;
    return set;
}

}  // namespace Velk::detail
