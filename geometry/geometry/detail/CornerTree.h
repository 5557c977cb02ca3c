#pragma once
// A static 2D tree over the corners of a ring from which corners are removed one by one. It finds
// the remaining corners inside an axis-aligned rectangle without visiting empty or distant parts.

#include <platform/math/Vector2D.h>

#include <cstdint>
#include <vector>

namespace Velk::detail {

class CornerTree {
public:
    explicit CornerTree(std::vector<Vector2D> const& points);

    /// Takes corner `index` out of every later query.
    void remove(std::uint32_t index) noexcept;

    /// Calls `test(index)` for remaining corners inside the closed rectangle from `low` to `high`
    /// until one answers true; whether one did.
    template <class Test>
    bool findAny(Vector2D const& low, Vector2D const& high, Test&& test) const;

private:
    static constexpr std::uint32_t LEAF_SIZE = 8;
    static constexpr std::int32_t NONE = -1;

    struct Node {
        Vector2D low, high;
        std::uint32_t begin = 0, end = 0;
        std::uint32_t alive = 0;
        std::int32_t first = NONE, second = NONE, parent = NONE;
    };

    std::int32_t build(std::uint32_t begin, std::uint32_t end, std::int32_t parent);

    std::vector<Vector2D> const& points;
    std::vector<std::uint32_t> order;
    std::vector<std::int32_t> leafOf;
    std::vector<bool> removed;
    std::vector<Node> nodes;
};

template <class Test>
bool CornerTree::findAny(Vector2D const& low, Vector2D const& high, Test&& test) const {
    if (nodes.empty()) return false;
    std::int32_t stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        Node const& node = nodes[static_cast<std::size_t>(stack[--depth])];
        if (node.alive == 0 || node.high.getX() < low.getX() || node.low.getX() > high.getX() ||
            node.high.getY() < low.getY() || node.low.getY() > high.getY()) {
            continue;
        }
        if (node.first == NONE) {
            for (std::uint32_t k = node.begin; k < node.end; ++k) {
                std::uint32_t const i = order[k];
                Vector2D const& p = points[i];
                if (removed[i] || p.getX() < low.getX() || p.getX() > high.getX() || p.getY() < low.getY() ||
                    p.getY() > high.getY()) {
                    continue;
                }
                if (test(i)) return true;
            }
            continue;
        }
        stack[depth++] = node.first;
        stack[depth++] = node.second;
    }
    return false;
}

}  // namespace Velk::detail
