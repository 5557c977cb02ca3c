/*
 * Halves the corners recursively into index ranges of one shared order array, each node with its
 * bounding box and a count of live corners. Removal lowers the counts from a leaf up to the root
 * and leaves boxes and order alone, so a search can skip emptied subtrees. The points are held by
 * reference and must outlive the tree unchanged.
 */
#include <geometry/detail/CornerTree.h>

#include <algorithm>

namespace Velk::detail {

CornerTree::CornerTree(std::vector<Vector2D> const& points_)
    : points(points_), order(points_.size()), leafOf(points_.size(), NONE), removed(points_.size(), false) {
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (!order.empty()) {
        nodes.reserve(2 * (order.size() / LEAF_SIZE + 1));
        build(0, static_cast<std::uint32_t>(order.size()), NONE);
    }
}

std::int32_t CornerTree::build(std::uint32_t begin, std::uint32_t end, std::int32_t parent) {
    // The slot is taken before the children are built, so the root is node 0, where searches
    // start. The node is filled as a local and stored by index, because the recursion may
    // reallocate the array: 100 corners make 31 nodes against 26 reserved.
    auto const index = static_cast<std::int32_t>(nodes.size());
    nodes.push_back({});
    Vector2D low = points[order[begin]], high = low;
    for (std::uint32_t k = begin + 1; k < end; ++k) {
        low = Vector2D::getMinimum(low, points[order[k]]);
        high = Vector2D::getMaximum(high, points[order[k]]);
    }
    Node node;
    node.low = low;
    node.high = high;
    node.begin = begin;
    node.end = end;
    node.alive = end - begin;
    node.parent = parent;
    if (end - begin <= LEAF_SIZE) {
        for (std::uint32_t k = begin; k < end; ++k)
            leafOf[order[k]] = index;
        nodes[static_cast<std::size_t>(index)] = node;
        return index;
    }
    // Halve along the longer side; the depth stays logarithmic whatever the points' layout.
    bool const alongX = high.getX() - low.getX() >= high.getY() - low.getY();
    std::uint32_t const middle = begin + (end - begin) / 2;
    std::nth_element(order.begin() + begin, order.begin() + middle, order.begin() + end,
                     [&](std::uint32_t i, std::uint32_t j) {
                         double const a = alongX ? points[i].getX() : points[i].getY();
                         double const b = alongX ? points[j].getX() : points[j].getY();
                         // Equal coordinates are ordered by index, so coinciding corners still
                         // split evenly.
                         return a < b || (a == b && i < j);
                     });
    node.first = build(begin, middle, index);
    node.second = build(middle, end, index);
    nodes[static_cast<std::size_t>(index)] = node;
    return index;
}

void CornerTree::remove(std::uint32_t index) noexcept {
    // A second removal would count the corner off twice and hide live neighbours.
    if (index >= removed.size() || removed[index]) return;
    removed[index] = true;
    for (std::int32_t n = leafOf[index]; n != NONE; n = nodes[static_cast<std::size_t>(n)].parent)
        --nodes[static_cast<std::size_t>(n)].alive;
}

}  // namespace Velk::detail
