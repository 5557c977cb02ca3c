// The bitmap visibility filter and the insertion order it decides.

#include <geometry/spunprofile/detail/BitmapFilter.h>
#include <support/Checks.h>

#include "SmallStack.h"

#include <gtest/gtest.h>

#include <vector>

namespace Velk::detail {
namespace {

struct Record {
    Vector2D a, b;
};

/// What the filter keeps of `records` in a box of at least `reach` on every side of the origin.
std::vector<bool> visibleOf(std::vector<Record> const& records, double reach = 0) {
    double xMin = -reach, xMax = reach, yMin = -reach, yMax = reach;
    for (Record const& r : records) {
        for (Vector2D const& p : {r.a, r.b}) {
            xMin = std::min(xMin, p.getX()), xMax = std::max(xMax, p.getX());
            yMin = std::min(yMin, p.getY()), yMax = std::max(yMax, p.getY());
        }
    }
    BitmapFilter filter(xMin, xMax, yMin, yMax);
    for (Record const& r : records)
        filter.add(&r.a, &r.b);
    std::set<BitmapFilter::Segment const*> visible;
    filter.process(visible);
    std::vector<bool> result(records.size(), false);
    for (BitmapFilter::Segment const* s : visible)
        result[s->index] = true;
    return result;
}

TEST(BitmapFilter, KeepsWhatIsSeenFromOutside) {
    struct Case {
        char const* why;
        std::vector<Record> records;
        std::vector<bool> visible;
    };
    for (Case const& c : {
             Case{
                 "square with a segment at its centre",
                 {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}, {{5, 5}, {5.1, 5.1}}},
                 {true, true, true, true, false}},
             Case{"crossing segments are both nearer somewhere", {{{0, 0}, {3, 1}}, {{0, 1}, {3, 0}}}, {true, true}},
         }) {
        EXPECT_EQ(visibleOf(c.records), c.visible) << c.why;
    }
}

TEST(BitmapFilter, NeedsNoDeepStack) {
    // The cell tree is as deep as the box is wide in cells, in powers of two, and a cell cut beside
    // segment ends gains a level for each end in a row: a box 1e300 wide gives a thousand levels of
    // size splits, 3000 pieces of one line across a cell 3000 levels of cuts. Each filter is built,
    // processed and destroyed on a stack of 32 KiB (more where the address sanitizer widens every
    // frame), which recursions that deep overflow.
#if defined(__SANITIZE_ADDRESS__)
    std::size_t const stack = std::size_t(256) << 10;
#else
    std::size_t const stack = std::size_t(32) << 10;
#endif
    std::vector<Record> const square{
        {{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}, {{0.5, 0.5}, {0.51, 0.51}}};
    std::vector<Record> pieces;
    for (int k = 0; k < 3000; ++k)
        pieces.push_back({{0.03 + 5e-5 * k, 0.05}, {0.03 + 5e-5 * (k + 1), 0.05}});
    test::runOnSmallStack(stack, [&] {
        EXPECT_EQ(visibleOf(square, 1e300), (std::vector<bool>{true, true, true, true, false})) << "a box 1e300 wide";
        EXPECT_EQ(visibleOf(pieces), std::vector<bool>(pieces.size(), true)) << "3000 pieces of a line in a row";
    });
}

TEST(BitmapFilter, NothingAddedNothingVisible) {
    Vector2D const p(0, 0);
    BitmapFilter filter(0, 0, 0, 0);
    std::set<BitmapFilter::Segment const*> visible;
    filter.process(visible);
    EXPECT_TRUE(visible.empty());
    (void)p;
}

TEST(BitmapFilter, OrderPutsTheVisibleFirstAndDropsNothing) {
    // A diamond outline of short pieces around many short segments. The filter sees only outline
    // pieces, and not even all of them (it would break the outline if it chose what is inserted), so
    // the order holds every segment once, what it saw first.
    std::vector<Record> records;
    Vector2D const corners[4] = {{0, -20}, {20, 0}, {0, 20}, {-20, 0}};
    for (int side = 0; side < 4; ++side) {
        Vector2D const from = corners[side], to = corners[(side + 1) % 4];
        for (int k = 0; k < 2000; ++k)
            records.push_back({from + (to - from) * (k / 2000.0), from + (to - from) * ((k + 1) / 2000.0)});
    }
    std::size_t const outline = records.size();
    for (int k = 0; k < 9000; ++k) {
        double const x = -10 + 20.0 * ((k * 37) % 9000) / 9000, y = -4 + 8.0 * k / 9000;
        records.push_back({{x, y}, {x + 0.003, y + 0.002}});
    }
    std::size_t visible = 0;
    std::vector<int> const order = BitmapFilter::getInsertionOrder(records.data(), records.size(), visible);
    ASSERT_EQ(order.size(), records.size());
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k = 0; k < sorted.size(); ++k)
        EXPECT_EQ(sorted[k], static_cast<int>(k));
    EXPECT_GT(visible, outline / 2);
    EXPECT_LE(visible, outline);
    for (std::size_t k = 0; k < visible; ++k) {
        EXPECT_LT(order[k], static_cast<int>(outline));
        if (k > 0) {
            EXPECT_LT(order[k - 1], order[k]);
        }
    }

    std::size_t few = 0;
    std::vector<int> const small = BitmapFilter::getInsertionOrder(records.data(), 100, few);
    EXPECT_EQ(few, 0u);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(small[k], k);
}

}  // namespace
}  // namespace Velk::detail
