// Ear clipping with a search structure that gives exactly the answers of the plain scan.
//
// The plain rule cuts the candidate (prev, cur, next) when it is not clockwise beyond 1e-9 and
// `Triangle2D::isWithin` holds for no other corner of the ring. Testing every corner makes the
// clipping quadratic, so the corners sit in a `CornerTree` and a candidate asks only for those near
// it. How near is a matter of rounding. Each of the three edge tests of `isWithin` is off by at
// most about 4.5u |e| D (u the unit roundoff, |e| the edge's length, D the largest distance between
// points of the ring), so a point passes only if it lies within 10u D of the outside of every edge
// line: within 20u D E / h of the triangle, E its longest edge and h its height over that edge.
// Points on the wrong side of all three edges pass only when h is below 30u D. So a candidate whose
// height is at least 1e-13 D asks the tree for the corners in its box grown by 1e-13 D E / h, some
// forty times that margin; flatter candidates, for which `isWithin` can hold far away (a collinear
// triangle holds its whole line), and rings with huge or tiny coordinates fall back to the plain
// scan.

#include <geometry/detail/CornerTree.h>
#include <geometry/detail/CountingTree.h>
#include <geometry/detail/EarClipping.h>
#include <platform/math/Line2D.h>
#include <platform/math/Polygon.h>
#include <platform/math/Triangle2D.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace Velk::detail {

namespace {

constexpr double COLLINEAR_DISTANCE = 1e-9;
constexpr double CLOCKWISE_TOLERANCE = 1e-9;
// Fewer corners than this are scanned plainly; the tree would cost more than it saves.
constexpr std::size_t TREE_THRESHOLD = 32;
// Limits of the thin-triangle argument above.
constexpr double FLATNESS = 1e-13;
constexpr double SMALLEST_SQUARED_EDGE = 1e-200;
constexpr double LARGEST_COORDINATE = 1e100;

void keepCorner(std::vector<Vector2D>& ring, Vector2D const& p) {
    if (p == ring.back()) return;
    if (ring.size() >= 3 && Line2D(ring.back(), ring[ring.size() - 2]).getDistance(p) < COLLINEAR_DISTANCE) {
        ring.back() = p;
        return;
    }
    ring.push_back(p);
}

bool isSearchable(std::vector<Vector2D> const& ring) {
    if (ring.size() < TREE_THRESHOLD) return false;
    return std::all_of(ring.begin(), ring.end(), [](Vector2D const& p) {
        return std::fabs(p.getX()) <= LARGEST_COORDINATE && std::fabs(p.getY()) <= LARGEST_COORDINATE;
    });
}

struct Clipping {
    std::vector<Vector2D> const& ring;
    std::vector<std::uint32_t> next, previous;
    std::unique_ptr<CornerTree> tree;
    // The longest distance between corners, at most.
    double diameter = 0;
    // Corners still in the ring, and those among them that do not turn clockwise with their
    // present neighbours. The ring keeps its cyclic order as corners leave it, so positions in the
    // original ring count steps along the present one.
    CountingTree present;
    CountingTree convex;

    explicit Clipping(std::vector<Vector2D> const& ring_)
        : ring(ring_),
          next(ring_.size()),
          previous(ring_.size()),
          present(ring_.size(), true),
          convex(ring_.size(), false) {
        std::size_t const n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            next[i] = static_cast<std::uint32_t>((i + 1) % n);
            previous[i] = static_cast<std::uint32_t>((i + n - 1) % n);
        }
        for (std::uint32_t i = 0; i < n; ++i)
            updateConvex(i);
        if (isSearchable(ring)) {
            tree = std::make_unique<CornerTree>(ring);
            Vector2D low = ring[0], high = ring[0];
            for (Vector2D const& p : ring) {
                low = Vector2D::getMinimum(low, p);
                high = Vector2D::getMaximum(high, p);
            }
            diameter = (high - low).getModulus();
        }
    }

    void updateConvex(std::uint32_t cur) {
        Triangle2D const t(ring[previous[cur]], ring[cur], ring[next[cur]]);
        convex.set(cur, 2 * t.getSignedArea() >= -CLOCKWISE_TOLERANCE);
    }

    /// The first convex corner after `prev`, going round; `prev` itself after a full turn.
    std::uint32_t getConvexAfter(std::uint32_t prev) const {
        std::size_t const before = convex.getCountBelow(prev + std::size_t{1});
        std::size_t const k = before < convex.getTotal() ? before + 1 : 1;
        return static_cast<std::uint32_t>(convex.findKth(k));
    }

    /// The clockwise corners met after `prev` before the first convex one; none without any.
    std::optional<std::size_t> countReflexAfter(std::uint32_t prev) const {
        if (convex.getTotal() == 0) return std::nullopt;
        std::uint32_t const cur = next[prev];
        if (convex.isFlagged(cur)) return 0;
        std::uint32_t const found = getConvexAfter(prev);
        std::size_t const from = present.getCountBelow(cur), to = present.getCountBelow(found);
        return to >= from ? to - from : present.getTotal() - from + to;
    }

    bool holdsOtherCorner(std::uint32_t prev, std::uint32_t cur, std::uint32_t after) const {
        Triangle2D const t(ring[prev], ring[cur], ring[after]);
        if (tree) {
            if (std::optional<bool> const found = searchNear(t, prev, cur, after)) return *found;
        }
        for (std::uint32_t i = next[after]; i != prev; i = next[i]) {
            if (t.isWithin(ring[i])) return true;
        }
        return false;
    }

    /// The answer of the tree, or none when the triangle is too flat for it.
    std::optional<bool> searchNear(Triangle2D const& t, std::uint32_t prev, std::uint32_t cur,
                                   std::uint32_t after) const {
        Vector2D const& a = t.getA();
        Vector2D const& b = t.getB();
        Vector2D const& c = t.getC();
        double const ab = (b - a).getSquareModulus(), bc = (c - b).getSquareModulus(), ca = (a - c).getSquareModulus();
        double const longestSq = std::max({ab, bc, ca});
        if (!(std::min({ab, bc, ca}) >= SMALLEST_SQUARED_EDGE)) return std::nullopt;
        double const longest = std::sqrt(longestSq);
        double const height = std::fabs(2 * t.getSignedArea()) / longest;
        if (!(height >= FLATNESS * diameter)) return std::nullopt;
        double const size = std::max({std::fabs(a.getX()), std::fabs(a.getY()), std::fabs(b.getX()),
                                      std::fabs(b.getY()), std::fabs(c.getX()), std::fabs(c.getY())});
        double const margin = std::max(1e-6 * longest, FLATNESS * diameter * longest / height) + 1e-15 * size;
        Vector2D const m(margin, margin);
        Vector2D const low = Vector2D::getMinimum(Vector2D::getMinimum(a, b), c) - m;
        Vector2D const high = Vector2D::getMaximum(Vector2D::getMaximum(a, b), c) + m;
        return tree->findAny(
            low, high, [&](std::uint32_t i) { return i != prev && i != cur && i != after && t.isWithin(ring[i]); });
    }

    void cut(std::uint32_t prev, std::uint32_t cur, std::uint32_t after) {
        next[prev] = after;
        previous[after] = prev;
        present.set(cur, false);
        convex.set(cur, false);
        if (tree) tree->remove(cur);
        updateConvex(prev);
        updateConvex(after);
    }
};

}  // namespace

std::vector<Vector2D> buildCornerRing(std::vector<Vector2D> const& polygon, std::size_t count) {
    std::vector<Vector2D> ring;
    if (count == 0) return ring;
    ring.reserve(count);
    if (Polygon::isCCW(polygon)) {
        ring.push_back(polygon[0]);
        for (std::size_t i = 1; i < count; ++i)
            keepCorner(ring, polygon[i]);
    } else {
        ring.push_back(polygon[count - 1]);
        for (std::size_t i = count - 1; i-- > 0;)
            keepCorner(ring, polygon[i]);
    }
    if (ring.size() >= 3 && Line2D(ring.back(), ring[1]).getDistance(ring.front()) < COLLINEAR_DISTANCE) {
        ring.front() = ring.back();
        ring.pop_back();
    }
    return ring;
}

bool clipEars(std::vector<Vector2D> const& ring, std::vector<Ear>& ears) {
    std::size_t corners = ring.size();
    if (corners < 3) return true;
    Clipping clipping(ring);
    auto prev = static_cast<std::uint32_t>(corners - 1);
    std::size_t fruitless = 0;
    while (corners > 2) {
        // Candidates whose corner turns clockwise are passed over in one move: each would cost a
        // fruitless step and change nothing else.
        std::optional<std::size_t> const reflex = clipping.countReflexAfter(prev);
        if (!reflex || fruitless + *reflex >= 2 * corners) return false;
        fruitless += *reflex + 1;
        if (*reflex > 0) prev = clipping.previous[clipping.getConvexAfter(prev)];
        std::uint32_t const cur = clipping.next[prev];
        std::uint32_t const after = clipping.next[cur];
        if (!clipping.holdsOtherCorner(prev, cur, after)) {
            ears.push_back({prev, cur, after});
            clipping.cut(prev, cur, after);
            --corners;
            fruitless = 0;
            prev = after;
        } else {
            prev = cur;
        }
    }
    return true;
}

}  // namespace Velk::detail
