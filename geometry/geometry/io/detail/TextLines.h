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

/// Whole records of several lines, built in one reserved room with LF line ends: the writers of
/// the formats that always end their lines so take a facet at a time.
class LineRoom {
public:
    /// Room for the text of `lines` lines of three coordinates, `numbers` unsigned values and
    /// `fixed` further characters.
    static constexpr std::size_t getSize(std::size_t lines, std::size_t numbers, std::size_t fixed) noexcept {
        return (3 * lines + numbers) * NumberPrinter::MAX_LENGTH + 3 * lines + fixed;
    }

    LineRoom(TextOutputStream& text_, std::size_t size) : text(text_), out(text_.reserve(size)) {}
    LineRoom(LineRoom const&) = delete;
    LineRoom& operator=(LineRoom const&) = delete;
    /// Takes what was written.
    ~LineRoom() { text.commit(out); }

    template <std::size_t N>
    void put(char const (&literal)[N]) noexcept {
        std::memcpy(out, literal, N - 1);
        out += N - 1;
    }
    /// x, y and z by the coordinate rule, separated by single blanks.
    void putTriple(Vertex3D const& v) noexcept { out = NumberPrinter::printTriple(out, v.x, v.y, v.z); }
    void putUnsigned(std::uint64_t value) noexcept { out = NumberPrinter::printUnsigned(out, value); }

private:
    TextOutputStream& text;
    char* out;
};

}  // namespace Velk::detail
