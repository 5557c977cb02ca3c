#pragma once
// Lines of numbers for the text writers, built in place in the text stream's buffer.

#include <geometry/Facet.h>
#include <platform/io/TextOutputStream.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "NumberPrinter.h"

namespace Velk::detail {

/// `prefix`, then x, y and z by the coordinate rule, then `suffix`, as one line.
inline void writeTripleLine(TextOutputStream& text, std::string_view prefix, float x, float y, float z,
                            std::string_view suffix = {}) {
    char* out = text.reserveLine(prefix.size() + std::size_t{3} * NumberPrinter::MAX_LENGTH + 2 + suffix.size());
    std::memcpy(out, prefix.data(), prefix.size());
    out = NumberPrinter::printTriple(out + prefix.size(), x, y, z);
    if (!suffix.empty()) std::memcpy(out, suffix.data(), suffix.size());
    text.commitLine(out + suffix.size());
}

inline void writeTripleLine(TextOutputStream& text, std::string_view prefix, Vertex3D const& v,
                            std::string_view suffix = {}) {
    writeTripleLine(text, prefix, v.x, v.y, v.z, suffix);
}

/// A line of unsigned numbers: `prefix`, then each value followed by its separator from `separators`.
template <std::size_t N>
void writeUnsignedLine(TextOutputStream& text, std::string_view prefix, std::uint64_t const (&values)[N],
                       std::string_view const (&separators)[N]) {
    std::size_t room = prefix.size();
    for (std::size_t i = 0; i < N; ++i)
        room += NumberPrinter::MAX_LENGTH + separators[i].size();
    char* out = text.reserveLine(room);
    std::memcpy(out, prefix.data(), prefix.size());
    out += prefix.size();
    for (std::size_t i = 0; i < N; ++i) {
        out = NumberPrinter::printUnsigned(out, values[i]);
        std::memcpy(out, separators[i].data(), separators[i].size());
        out += separators[i].size();
    }
    text.commitLine(out);
}

}  // namespace Velk::detail
