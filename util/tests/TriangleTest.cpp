/*
 * Checks how a line meets a triangle in space, how a 3x3 matrix is taken from a 4x4 transform, and
 * what a collapsed flat triangle holds. Fixed tables give exact results, while a sweep of lines
 * looks for gaps along a shared edge. The tests share no state.
 */
#include <platform/math/Matrix3x3.h>
#include <platform/math/Triangle.h>

#include <platform/math/Triangle2D.h>

#include <gtest/gtest.h>

using namespace Velk;

TEST(Triangle, MeetsTheWholeLineEdgesIncludedAndGivesTheProjection) {
    Triangle const triangle(Vector3D(0, 0, 2), Vector3D(4, 0, 2), Vector3D(0, 4, 2));
    struct Case {
        char const* why;
        Vector3D p, q;
        bool valid;
        double value;
    };
    // The value is the dot product of the hit point with q - p, not a distance from p. From above,
    // hit (1, 1, 2) and direction (0, 0, -1) give -2; the slanted line hits (2, 2, 2), and
    // direction (1, 1, 1) makes that 6.
    for (auto const& [why, p, q, valid, value] : {
             Case{"inside, from above", {1, 1, 5}, {1, 1, 4}, true, -2},
             Case{"inside, behind the start", {1, 1, -5}, {1, 1, -7}, true, -4},
             Case{"a longer direction scales the value", {1, 1, 0}, {1, 1, 3}, true, 6},
             Case{"on an edge", {2, 0, 0}, {2, 0, 1}, true, 2},
             Case{"on the slanted edge", {2, 2, 0}, {2, 2, 1}, true, 2},
             Case{"at a corner", {0, 4, 9}, {0, 4, 10}, true, 2},
             Case{"slanted line", {0, 0, 0}, {1, 1, 1}, true, 6},
             Case{"outside", {3, 3, 0}, {3, 3, 1}, false, 0},
             Case{"parallel to the plane", {1, 1, 2}, {2, 1, 2}, false, 0},
             Case{"no direction", {1, 1, 1}, {1, 1, 1}, false, 0},
         }) {
        Validified<double> const hit = triangle.getIntersection(p, q);
        ASSERT_EQ(hit.isValid(), valid) << why;
        // Reading an invalid result would fire a check, which fails the test here.
        if (valid) {
            EXPECT_DOUBLE_EQ(hit.getValue(), value) << why;
        }
    }
    // Corners on one line span no plane, so even a line through (1, 1, 1) misses.
    EXPECT_FALSE(Triangle(Vector3D(0, 0, 0), Vector3D(1, 1, 1), Vector3D(2, 2, 2))
                     .getIntersection(Vector3D(1, 1, 0), Vector3D(1, 1, 1))
                     .isValid());
}

TEST(Triangle, TwoTrianglesSharingAnEdgeNeverBothMissALineThroughIt) {
    // A skewed quad split along its diagonal; lines through points strictly between its ends.
    Vector3D const a(0.1, 0.3, 1.7), b(3.3, 0.2, 2.1), c(2.9, 3.1, 0.3), d(0.2, 2.7, 1.1);
    Triangle const first(a, b, c), second(a, c, d);
    for (int i = 1; i < 1000; ++i) {
        Vector3D const p = a + (c - a) * (i / 1000.0);
        Vector3D const q = p + Vector3D(0.01 * (i % 7), -0.013 * (i % 5), 1);
        // Rounding may put p on either side of the diagonal, so a hit in either triangle will do.
        EXPECT_TRUE(first.getIntersection(p, q).isValid() || second.getIntersection(p, q).isValid()) << i;
    }
}

TEST(Matrix3x3, IsTheUpperLeftPartOfATransform) {
    Matrix4x4 m = Matrix4x4::getTranslation(Vector3D(5, 6, 7));
    m(0, 1) = 2;
    Matrix3x3 const r = Matrix3x3::getRotation(m);
    // x becomes 1 + 2 * 1 = 3, and the shift by (5, 6, 7) is gone.
    EXPECT_EQ(r * Vector3D(1, 1, 1), Vector3D(3, 1, 1));
    EXPECT_EQ(Matrix3x3() * Vector3D(1, 2, 3), Vector3D(1, 2, 3));
}

TEST(Triangle2D, ACollapsedTriangleHoldsItsSegmentOnly) {
    Triangle2D const flat(Vector2D(0, 0), Vector2D(1, 0), Vector2D(2, 0));
    EXPECT_TRUE(flat.isWithin(Vector2D(0.5, 0)));
    EXPECT_FALSE(flat.isWithin(Vector2D(5, 0))) << "beyond the segment, on its line";
    EXPECT_FALSE(flat.isWithin(Vector2D(-1, 0)));
    EXPECT_FALSE(flat.isWithin(Vector2D(1, 0))) << "a corner";
}
