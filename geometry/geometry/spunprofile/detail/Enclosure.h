#pragma once
// Which outlines enclose what. A grid of cells each known to lie wholly inside the outlines of a
// settled subdivision, or not: the enclosed region only grows as curves are added, so a curve in cells
// known enclosed will end inside a bounded face and need not be inserted. And an index of the boxes of
// cycles, which gives the few cycles whose box holds a point, so that finding what encloses each of n
// components costs about n log n rather than n squared.

#include <geometry/spunprofile/detail/Arrangement.h>

#include <cstdint>
#include <unordered_map>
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

/// Boxes filed by size: level l is a grid of cells 2^-l of the extent wide, and a box goes to the
/// finest level whose cells are at least as wide as the box, into the at most four cells it overlaps.
/// A point then meets at each level only the boxes of its own cell. Boxes are grown by a hair, so that
/// every box that holds a point within rounding is met; the caller decides on the exact box.
class BoxIndex {
public:
    /// For boxes that lie in the extent of `all` (which need not all be filed).
    explicit BoxIndex(std::vector<Box2> const& all);
    void insert(int id, Box2 const& box);
    /// Calls visit(id) for every box filed that holds p, and for some that nearly do.
    template <class Visit>
    void forEachHolding(Vector2D const& p, Visit const& visit) const {
        for (int level = 0; level <= MOST_LEVELS; ++level) {
            if (!(usedLevels >> level & 1u)) continue;
            auto const it = cells.find(keyOf(level, columnOf(p.getX(), level), rowOf(p.getY(), level)));
            if (it == cells.end()) continue;
            for (int id : it->second)
                if (boxes[static_cast<std::size_t>(id)].contains(p)) visit(id);
        }
    }

private:
    static constexpr int MOST_LEVELS = 24;

    std::int64_t columnOf(double x, int level) const noexcept;
    std::int64_t rowOf(double y, int level) const noexcept;
    static std::uint64_t keyOf(int level, std::int64_t column, std::int64_t row) noexcept {
        return static_cast<std::uint64_t>(level) << 56 | static_cast<std::uint64_t>(column) << 28 |
               static_cast<std::uint64_t>(row);
    }

    double minX = 0, minY = 0, width = 1, margin = 0;
    std::uint32_t usedLevels = 0;
    std::unordered_map<std::uint64_t, std::vector<int>> cells;
    std::vector<Box2> boxes;
};

}  // namespace Velk::detail
