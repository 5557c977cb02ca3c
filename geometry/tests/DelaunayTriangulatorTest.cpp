#include <geometry/DelaunayTriangulator.h>
#include <support/Checks.h>

#include <gtest/gtest.h>

using namespace Velk;

namespace {
/// Whether placing each point reports that no triangle holds it.
std::vector<bool> getMisses(DelaunayTriangulator& triangulator, std::vector<Vector2D> const& points) {
    std::vector<bool> missed;
    for (Vector2D const& p : points) {
        test::ExpectedChecks checks;
        triangulator.place(p);
        missed.push_back(checks.saw("simplex", "geometry/geometry/DelaunayTriangulator"));
    }
    return missed;
}
}  // namespace

TEST(DelaunayTriangulator, LocatesPointsInTheSeedWhicheverWayItRuns) {
    struct Case {
        char const* why;
        Vector2D point;
        bool inside;
    };
    std::vector<Case> const cases = {
        {"interior", {0.25, 0.25}, true},
        {"right of the seed", {2, 0.25}, false},
        {"left of the seed", {-1, 0.25}, false},
        {"second interior, searched without a cached triangle", {0.1, 0.6}, true},
        // On the line y = 0 through two corners: the bottom edge is level and does not count, the
        // edges from (0, 0) and (1, 0) upward have their lower end on the line and count.
        {"on the level edge", {0.5, 0}, true},
        // On the line y = 1 through the top corner: edges that end there from below do not count.
        {"level with the top corner", {-0.5, 1}, false},
    };
    for (auto const& seed :
         {std::vector<Vector2D>{{0, 0}, {1, 0}, {0, 1}}, std::vector<Vector2D>{{0, 0}, {0, 1}, {1, 0}}}) {
        DelaunayTriangulator triangulator(seed[0], seed[1], seed[2]);
        for (auto const& [why, point, inside] : cases)
            EXPECT_EQ(getMisses(triangulator, {point}), std::vector<bool>{!inside}) << why;
    }
}

TEST(DelaunayTriangulator, StoresEachPointOnce) {
    DelaunayTriangulator triangulator({0, 0}, {4, 0}, {0, 4});
    // The outside point is reported when it is first stored, not when it comes again.
    EXPECT_EQ(getMisses(triangulator, {{5, 5}, {5, 5}, {1, 1}, {1, 1}}),
              (std::vector<bool>{true, false, false, false}));
    DelaunayTriangulator copy(triangulator);
    EXPECT_EQ(getMisses(copy, {{5, 5}, {6, 6}}), (std::vector<bool>{false, true}));
    test::ExpectedChecks checks;
    triangulator.place(std::vector<Vector2D>{{1, 2}, {7, 7}, {7, 7}});
    EXPECT_EQ(checks.getReports().size(), 1u);
}

TEST(DelaunayTriangulator, ReportsARepeatedSeedCorner) {
    test::ExpectedChecks checks;
    DelaunayTriangulator triangulator({0, 0}, {0, 0}, {1, 1});
    EXPECT_TRUE(checks.saw("(a != b) && (b != c)", "geometry/geometry/DelaunayTriangulator"));
}
