#pragma once
// The words of a binary STL header text, for the reader that acts on them and the writer that must
// know how its own header will be read: after "application/sla", each word is introduced by ";"
// and the list ends at the first other character.

#include <platform/text/Messages.h>
#include <platform/text/WideStringParser.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace Velk::detail {

/// The text that the first `length` bytes of a head (at most 80) give a reader.
inline std::wstring getSTLHeaderText(unsigned char const* head, std::uint64_t length) {
    std::uint64_t const textLength = std::min<std::uint64_t>(length, 80);
    return Messages::getProtectedString(Messages::getAsWideString(Messages::getSafeString(head, textLength)));
}

/// Calls `onWord` with each word of `text` in order; nothing for a text that does not begin with
/// "application/sla".
template <class OnWord>
void forEachSTLHeaderWord(std::wstring const& text, OnWord onWord) {
    WideStringParser parser(text);
    if (!parser.skipIfPossible(L"application/sla")) return;
    while (parser.skipIfPossible(L";"))
        onWord(parser.getAlphaWord());
}

}  // namespace Velk::detail
