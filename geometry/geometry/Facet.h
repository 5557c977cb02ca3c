#pragma once
// The plain records that carry geometry through the library. They have no constructors, so arrays
// of them cross the library boundary by pointer and count; their sizes are part of the interface.

#include <cstdint>

namespace Velk {

/// One position.
struct Vertex3D {
    float x, y, z;
};

/// A corner: its normal, then its position. An edge travels in the same record, its first end in
/// `normal` and its second in `vertex`.
struct FacetVertex {
    Vertex3D normal;
    Vertex3D vertex;
};

/// One triangle with a normal at each corner. Counterclockwise corners seen from outside give the
/// outward facet normal, the normalised cross product of (b - a) and (c - a).
struct Facet {
    FacetVertex a, b, c;
};

static_assert(sizeof(Vertex3D) == 12 && sizeof(FacetVertex) == 24 && sizeof(Facet) == 72);

}  // namespace Velk
