#pragma once
// A value of one of a few plain kinds that knows its text form, for messages with "%1" to "%6".

#include <platform/Export.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace Velk {

class VELK_UTILS_EXPORT Variant {
public:
    /// No value; its text is empty.
    Variant() = default;
    Variant(double number) : value(number) {}
    Variant(bool flag) : value(flag) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Variant(T number) {
        if constexpr (std::is_signed_v<T>) {
            value = static_cast<std::int64_t>(number);
        } else {
            value = static_cast<std::uint64_t>(number);
        }
    }
    Variant(std::string text) : value(std::move(text)) {}
    /// A null pointer gives empty text.
    Variant(char const* text) : value(std::string(text != nullptr ? text : "")) {}
    Variant(std::wstring text) : value(std::move(text)) {}
    Variant(wchar_t const* text) : value(std::wstring(text != nullptr ? text : L"")) {}

    bool isEmpty() const noexcept { return value.index() == 0; }
    /// The text form: numbers in the C locale, a double in the shortest form that reads back the
    /// same, "true" or "false", narrow text taken as UTF-8.
    std::string getAsString() const;
    /// The text form as wide text.
    std::wstring getAsWideMessage() const;

    /// `pattern` with each "%1" to "%6" replaced by the text of the value at that place; a number
    /// with no value given stays as written.
    static std::string getSubstitution(std::string_view pattern, Variant const& v1 = {}, Variant const& v2 = {},
                                       Variant const& v3 = {}, Variant const& v4 = {}, Variant const& v5 = {},
                                       Variant const& v6 = {});

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, std::wstring> value;
};

}  // namespace Velk
