#pragma once
// A grid of cells each known to lie wholly inside the outlines of a settled subdivision, or not. The
// enclosed region only grows as curves are added, so a curve in cells known enclosed will end inside a
// bounded face and need not be inserted.

#include <geometry/spunprofile/detail/Arrangement.h>

#include <cstdint>
#include <vector>

namespace Velk::detail {

class Enclosure {
public:
    /// Marks the cells inside the given cycles that no edge of the arrangement touches.
    void build(Arrangement const& arrangement, std::vector<int> const& cycles);
    void clear() noexcept { inside.clear(); }
    /// Whether every cell under the box is enclosed.
    bool holds(Box2 const& box) const noexcept;

private:
    double minX = 0, minY = 0, side = 1;
    int nx = 0, ny = 0;
    std::vector<std::uint8_t> inside;
};

}  // namespace Velk::detail
