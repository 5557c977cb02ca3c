#pragma once
// The corner ring and the ear clipping behind `Triangulator::triangulate(z, polygon, downward)`.

#include <platform/math/Vector2D.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Velk::detail {

/// Three corner indices of the ring, counterclockwise.
using Ear = std::array<std::uint32_t, 3>;

/// The corners of the first `count` points of `polygon`, counterclockwise: repeated corners
/// dropped, and a corner in line with its two neighbours dropped once three corners are kept.
std::vector<Vector2D> buildCornerRing(std::vector<Vector2D> const& polygon, std::size_t count);

/// Cuts the ring into ears, walking it from its last corner. A candidate is cut when it is not
/// clockwise beyond 1e-9 and no other corner lies within it; after 2m fruitless steps (m corners
/// left) the ring counts as uncuttable and false is returned.
bool clipEars(std::vector<Vector2D> const& ring, std::vector<Ear>& ears);

}  // namespace Velk::detail
