#pragma once
// The records of the library's own extensible binary surface format (xbsrf): a flat sequence of
// tagged blocks, each an 8-byte lead (four tag characters, then the little-endian size of the
// payload that follows) and its payload. A reader skips by size what it does not know.

#include <geometry/Facet.h>
#include <geometry/XmlNamespaces.h>

#include <cstdint>
#include <string_view>

namespace Velk::xbsrf {

/// The text of the first block of every file.
inline constexpr std::string_view NAMESPACE_URI = SURFACE_FORMAT_NAMESPACE;

/// Three corner positions, as a facet block stores them.
struct Facet {
    Vertex3D a, b, c;
};

/// A colour, copied as stored.
struct RGBA {
    std::uint32_t red, green, blue, alpha;
};

/// A material, copied as stored.
struct Material {
    std::uint8_t bytes[68];
};

enum Unit : std::uint32_t { UNIT_NONE = 0, UNIT_MILLIMETERS = 1, UNIT_INCHES = 2 };

/// The content convention of a producer; written and compared, never interpreted; 0 is none.
enum Subformat : std::uint32_t { SUBFORMAT_NONE = 0 };

static_assert(sizeof(Facet) == 36 && sizeof(RGBA) == 16 && sizeof(Material) == 68);

}  // namespace Velk::xbsrf
