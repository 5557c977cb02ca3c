#include <platform/text/Messages.h>
#include <platform/text/detail/UTF8.h>

#include <cstdint>
#include <cstring>

namespace Velk {
namespace {

void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendWide(std::wstring& out, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    out += static_cast<wchar_t>(c);
}

}  // namespace

std::string Messages::getAsUTF8String(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            c &= 0xFFFF;
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
                char32_t const low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
                if (low >= 0xDC00 && low < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        appendUTF8(out, c);
    }
    return out;
}

std::string Messages::getAsString(std::wstring_view text) { return getAsUTF8String(text); }

std::wstring Messages::getAsWideString(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    auto const* s = reinterpret_cast<unsigned char const*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t const length = detail::decodeUTF8(text.substr(i), c);
        if (length == 0) {
            c = s[i];
            i += 1;
        } else {
            i += length;
        }
        appendWide(out, c);
    }
    return out;
}

std::string Messages::getSafeString(void const* bytes, std::size_t size) {
    if (bytes == nullptr) return {};
    auto const* s = static_cast<char const*>(bytes);
    void const* nul = std::memchr(s, 0, size);
    return std::string(s, nul != nullptr ? static_cast<char const*>(nul) : s + size);
}

std::wstring Messages::getProtectedString(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c < 0x20 || c == 0x7F) c = L' ';
    }
    return out;
}

}  // namespace Velk
