#pragma once
// Reads words and punctuation from the front of a wide text.

#include <cstddef>
#include <string>
#include <string_view>

namespace Velk {

class WideStringParser {
public:
    explicit WideStringParser(std::wstring_view text_) noexcept : text(text_) {}

    bool atEnd() const noexcept { return position >= text.size(); }
    /// The next character, or 0 at the end.
    wchar_t peek() const noexcept { return atEnd() ? L'\0' : text[position]; }
    void skip() noexcept {
        if (!atEnd()) ++position;
    }
    /// Passes over `prefix` when the text goes on with it; true then.
    bool skipIfPossible(std::wstring_view prefix) noexcept {
        if (text.substr(position).substr(0, prefix.size()) != prefix) return false;
        position += prefix.size();
        return true;
    }
    /// The run of ASCII letters that follows, possibly empty.
    std::wstring getAlphaWord() {
        std::size_t const start = position;
        while (!atEnd() && isAsciiLetter(text[position]))
            ++position;
        return std::wstring(text.substr(start, position - start));
    }

private:
    static bool isAsciiLetter(wchar_t c) noexcept { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

    std::wstring_view text;
    std::size_t position = 0;
};

}  // namespace Velk
