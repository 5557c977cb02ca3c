#include <platform/text/Format.h>
#include <platform/text/Messages.h>
#include <platform/text/Variant.h>

#include <type_traits>

namespace Velk {

std::string Variant::getAsString() const {
    return std::visit(
        [](auto const& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, double>) {
                return Format::getShortest(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::wstring>) {
                return Messages::getAsUTF8String(v);
            } else {
                return std::to_string(v);
            }
        },
        value);
}

std::wstring Variant::getAsWideMessage() const {
    if (auto const* wide = std::get_if<std::wstring>(&value)) return *wide;
    return Messages::getAsWideString(getAsString());
}

std::string Variant::getSubstitution(std::string_view pattern, Variant const& v1, Variant const& v2, Variant const& v3,
                                     Variant const& v4, Variant const& v5, Variant const& v6) {
    Variant const* const values[] = {&v1, &v2, &v3, &v4, &v5, &v6};
    std::string out;
    out.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char const next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '%' && next >= '1' && next <= '6' && !values[next - '1']->isEmpty()) {
            out += values[next - '1']->getAsString();
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace Velk
