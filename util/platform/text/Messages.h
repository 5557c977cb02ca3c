#pragma once
// Conversions between narrow, wide and UTF-8 text. Wide text is UTF-16 where wchar_t has 16 bits
// and UTF-32 elsewhere; narrow text is UTF-8 everywhere.

#include <platform/Export.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Velk {

class VELK_UTILS_EXPORT Messages {
public:
    static std::string getAsUTF8String(std::wstring_view text);
    /// Same as getAsUTF8String: the library's narrow text is UTF-8.
    static std::string getAsString(std::wstring_view text);
    /// Decodes UTF-8; a byte that begins no valid sequence stands for the character of that value.
    static std::wstring getAsWideString(std::string_view text);
    /// The bytes up to the first NUL or `size`, whichever comes first.
    static std::string getSafeString(void const* bytes, std::size_t size);
    /// `text` with every control character replaced by a space.
    static std::wstring getProtectedString(std::wstring_view text);
};

}  // namespace Velk
