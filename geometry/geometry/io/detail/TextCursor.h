#pragma once
// The one tokenizer of the text readers: a cursor over a NUL-terminated line.
//
// A blank is a space or a tab. A keyword matches when the text equals it and is followed by the
// end of the line or a blank (a delimiter, which adds LF and CR, for the formats that ask it);
// after a keyword the cursor passes the blanks that follow.

#include <cstdint>
#include <string_view>

#include "NumberParser.h"

namespace Velk::detail {

class TextCursor {
public:
    explicit TextCursor(char const* text) noexcept : p(text) {}

    static bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }
    static bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
    /// NUL, tab, LF, CR or space.
    static bool isDelimiter(char c) noexcept { return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isEndOrBlank(char c) noexcept { return c == '\0' || isBlank(c); }

    char const* get() const noexcept { return p; }
    char peek() const noexcept { return *p; }
    bool atEnd() const noexcept { return *p == '\0'; }
    void advance() noexcept { ++p; }

    void skipBlanks() noexcept {
        while (isBlank(*p))
            ++p;
    }
    /// Case-sensitive; the keyword must be followed by the end of the line or a blank.
    bool matchKeyword(std::string_view word) noexcept {
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (p[i] != word[i]) return false;
        }
        if (!isEndOrBlank(p[word.size()])) return false;
        p += word.size();
        skipBlanks();
        return true;
    }
    /// Letters A to Z folded; the keyword must be followed by a delimiter.
    bool matchKeywordFolded(std::string_view word) noexcept {
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = p[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i]) return false;
        }
        if (!isDelimiter(p[word.size()])) return false;
        p += word.size();
        skipBlanks();
        return true;
    }
    /// The run up to the next blank or the end of the line; the blanks after it are passed.
    std::string_view readToken() noexcept {
        char const* const start = p;
        while (!isEndOrBlank(*p))
            ++p;
        std::string_view const token(start, static_cast<std::size_t>(p - start));
        skipBlanks();
        return token;
    }
    /// A run of decimal digits as an unsigned 32-bit number; false when there is no digit or the
    /// number does not fit (the cursor then stands where it was).
    bool readUnsigned(std::uint32_t& value) noexcept {
        // Nine digits always fit in 32 bits: only a longer run is tested as it goes.
        std::uint32_t v = 0;
        int n = 0;
        for (; n < 9 && isDigit(p[n]); ++n)
            v = v * 10 + std::uint32_t(p[n] - '0');
        if (n == 0) return false;
        char const* q = p + n;
        if (isDigit(*q)) {
            std::uint64_t w = v;
            for (; isDigit(*q); ++q) {
                w = w * 10 + std::uint64_t(*q - '0');
                if (w > 0xFFFFFFFFu) return false;
            }
            v = static_cast<std::uint32_t>(w);
        }
        value = v;
        p = q;
        return true;
    }
    void skipDigits() noexcept {
        while (isDigit(*p))
            ++p;
    }
    /// Converts a number at the cursor (nothing there: 0, the cursor unmoved).
    NumberParser::Result readNumber() noexcept {
        NumberParser::Result const r = NumberParser::parse(p);
        p = r.end;
        return r;
    }

private:
    char const* p;
};

}  // namespace Velk::detail
