#pragma once
// One CDG record built as text: the tag, then its fields in the encodings of the format, shared by
// the document registry and the immediate mode.

#include <platform/math/Vector3D.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Velk::detail {

/// A params field: two values and the flag word, whose bit 0 is always set and bit 1 tells that
/// both values are used.
struct CDGParams {
    double a = 0;
    double b = 0;
    std::uint32_t flags = 1;

    static CDGParams getOne(double value) noexcept { return {value, 0.0, 1}; }
    static CDGParams getTwo(double first, double second) noexcept { return {first, second, 3}; }
};

class CDGRecord {
public:
    explicit CDGRecord(char tag) { text.assign(1, tag); }

    /// 6 characters: the bits of `value` as a 32-bit float.
    CDGRecord& addFloat(double value);
    /// 16 characters: the bits of the three coordinates as 32-bit floats.
    CDGRecord& addPoint(Vector3D const& p);
    /// 11 characters: both values as 32-bit floats and the two low bits of the flags.
    CDGRecord& addParams(CDGParams const& params);
    /// 4 characters: the six hexadecimal digits after the "#", the first the least significant.
    /// Missing or foreign characters count as 0; a null colour is empty.
    CDGRecord& addColor(char const* color);
    CDGRecord& addColor(std::string_view color);
    /// The caller's text, unchanged; null is empty.
    CDGRecord& addText(std::string_view label);
    CDGRecord& addText(char const* label);

    std::string const& getText() const noexcept { return text; }

private:
    /// `characters` digits of the little-endian number held in `words`, least significant first.
    void addDigits(std::uint32_t const* words, int numberOfWords, int characters);

    std::string text;
};

}  // namespace Velk::detail
