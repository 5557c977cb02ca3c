#pragma once
// A visibility filter over a batch of 2D segments: an adaptive grid of cells at most 0.2 across is
// laid over the batch, the cells without segments are flooded from a corner, and a segment counts as
// visible when it is seen from a flooded cell across the side they share, not hidden by segments in
// front of it. It never changes the segments; it only selects them.

#include <platform/math/Vector2D.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Velk::detail {

class BitmapFilter {
public:
    static constexpr std::uint32_t INSIDE = 0;
    static constexpr std::uint32_t LEFT = 1;
    static constexpr std::uint32_t RIGHT = 2;
    static constexpr std::uint32_t BOTTOM = 4;
    static constexpr std::uint32_t TOP = 8;
    static constexpr double CELL_SIZE = 0.2;
    static constexpr double EPSILON = 1e-5;
    /// The least batch that the insertion order filters.
    static constexpr std::size_t LEAST_BATCH = 16384;

    /// One segment: pointers to the caller's end points, which must outlive the filter.
    struct Segment {
        Vector2D const* a;
        Vector2D const* b;
        int index;
        double getXAtY(double y) const;
        double getYAtX(double x) const;
    };

    /// The bounding box of every end point that will be added.
    BitmapFilter(double xMin, double xMax, double yMin, double yMax);
    BitmapFilter(BitmapFilter const&) = delete;
    BitmapFilter& operator=(BitmapFilter const&) = delete;
    ~BitmapFilter();

    void add(Vector2D const* a, Vector2D const* b);
    /// Floods and inserts every visible segment into `visible`. Runs once per filter.
    void process(std::set<Segment const*>& visible);

    /// The order in which to insert a batch of records with ends `a` and `b`: the visible ones first,
    /// then the others, each in batch order; `visible` tells how many come first. A small batch, or one
    /// too dense or too long for the grid, keeps its order.
    template <class Record>
    static std::vector<int> getInsertionOrder(Record const* records, std::size_t count, std::size_t& visible);

    class Cell;

private:
    static std::vector<int> order(std::vector<Vector2D const*> const& ends, std::size_t count, std::size_t& visible);

    std::vector<std::unique_ptr<Segment>> m_segments;
    std::unique_ptr<Cell> m_root;
    int m_nextId = 0;
    /// The cells still to visit while a segment is inserted, kept between insertions.
    std::vector<Cell*> m_pending;
};

template <class Record>
std::vector<int> BitmapFilter::getInsertionOrder(Record const* records, std::size_t count, std::size_t& visible) {
    std::vector<Vector2D const*> ends;
    ends.reserve(2 * count);
    for (std::size_t k = 0; k < count; ++k) {
        ends.push_back(&records[k].a);
        ends.push_back(&records[k].b);
    }
    return order(ends, count, visible);
}

}  // namespace Velk::detail
