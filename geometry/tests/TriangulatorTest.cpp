/*
 * Checks the triangulator by feeding it boxes, polygons and walls and inspecting the facets that
 * reach a recording stream. Each run follows the same order: set the stream, open, triangulate,
 * then close where the facets of boxes and flat polygons are needed. Generated outlines go both to
 * the triangulator and to a slow, simple ear cutter kept here as the reference, and the two must
 * agree ear by ear. The remaining tests pin down facet order, normals, refusal by the stream and
 * the numeric behaviour at float precision.
 */
#include <geometry/Triangulator.h>
#include <platform/math/Line2D.h>
#include <platform/math/Math.h>
#include <platform/math/Polygon.h>
#include <platform/math/Triangle2D.h>
#include <support/Checks.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace Velk;
using test::RecordingStream;

namespace {

using Outline = std::vector<Vector2D>;
using Triangle = std::array<Vector2D, 3>;

Vector2D cornerXY(FacetVertex const& v) { return {v.vertex.x, v.vertex.y}; }
Triangle getTriangle(Facet const& f) { return {cornerXY(f.a), cornerXY(f.b), cornerXY(f.c)}; }
// Twice the signed area: positive when the corners run counterclockwise. The corners (0, 0), (1,
// 0), (0, 1) give 1, and the same corners in reverse order give -1.
double getDoubleArea(Triangle const& t) { return Vector2D::cross(t[1] - t[0], t[2] - t[0]); }

/// The ears of the plain rule, every other corner scanned for every candidate.
std::vector<Triangle> getPlainEars(Outline const& polygon) {
    // The polygon must have at least one corner, because the ring below starts from the first. A
    // last corner that repeats the first is not counted, so closed and open outlines give the same
    // ring.
    std::size_t count = polygon.size();
    if (count > 1 && polygon.front() == polygon.back()) --count;
    Outline given(polygon.begin(), polygon.begin() + static_cast<std::ptrdiff_t>(count));
    // From here on the corners run counterclockwise, which the area test on the ears relies on: in
    // a clockwise ring every convex corner would have a negative area.
    if (!Polygon::isCCW(polygon)) std::reverse(given.begin(), given.end());
    Outline ring{given[0]};
    for (std::size_t i = 1; i < given.size(); ++i) {
        Vector2D const& p = given[i];
        if (p == ring.back()) continue;
        // A corner within 1e-9 of the line through the last two replaces the last one, so a dotted
        // side collapses to its ends. With (0, 0), (1, 0), (2, 0) in the ring, (3, 0) takes the
        // place of (2, 0). The check needs three corners in the ring, so a collinear corner right
        // at the start stays.
        if (ring.size() >= 3 && Line2D(ring.back(), ring[ring.size() - 2]).getDistance(p) < 1e-9) {
            ring.back() = p;
        } else {
            ring.push_back(p);
        }
    }
    // The loop above never tests the seam. If the first corner lies between the last and the
    // second, it goes: with -1, 0 and 1 on the x axis as last, first and second, the last moves
    // into slot 0 and the ring shrinks by one.
    if (ring.size() >= 3 && Line2D(ring.back(), ring[1]).getDistance(ring.front()) < 1e-9) {
        ring.front() = ring.back();
        ring.pop_back();
    }
    // A linked list over the ring: cutting a corner changes one entry, and the indices of all
    // other corners stay valid.
    std::vector<std::size_t> next(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i)
        next[i] = (i + 1) % ring.size();
    std::vector<Triangle> ears;
    // Starting at the last corner makes corner 0 the first candidate. For the square (0, 0), (1,
    // 0), (1, 1), (0, 1) the first ear is therefore (0, 1), (0, 0), (1, 0).
    std::size_t m = ring.size(), prev = m - 1, budget = 2 * m;
    while (m > 2) {
        // Two rounds of the remaining corners without a cut mean that no ear is left. The ears
        // found so far are dropped too, so an empty result also stands for failure.
        if (budget-- == 0) return {};
        std::size_t const cur = next[prev], after = next[cur];
        Triangle2D const t(ring[prev], ring[cur], ring[after]);
        bool blocked = false;
        // Visits the corners outside the candidate, from the one behind it round to prev, and
        // stops at the first that lies within the triangle.
        for (std::size_t i = next[after]; i != prev && !blocked; i = next[i])
            blocked = t.isWithin(ring[i]);
        // The small negative tolerance lets flat ears through, so corners that are still collinear
        // can be cut rather than stall the loop.
        if (2 * t.getSignedArea() >= -1e-9 && !blocked) {
            ears.push_back({ring[prev], ring[cur], ring[after]});
            next[prev] = after;
            // Each cut renews the budget for the smaller ring: going from 4 to 3 corners allows 6
            // more tries.
            budget = 2 * --m;
            // Moving on to the far corner of the ear, not staying at prev, spreads the cuts around
            // the ring instead of fanning them out from one corner. The order of the ears depends
            // on this step.
            prev = after;
        } else {
            prev = cur;
        }
    }
    return ears;
}

/// The corner as a facet's floats hold it.
Vector2D onFloatGrid(double x, double y) { return {Math::toFloat(x), Math::toFloat(y)}; }

/// Star-shaped about the origin, so simple: random radii at sorted random angles.
Outline makeRandomStar(int n, unsigned seed) {
    // One seed repeats the same outline on every run, but the standard leaves the distribution's
    // algorithm open, so other standard libraries may give other corners.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> angle(0, 2 * Math::PI), radius(1, 10);
    std::vector<double> angles(static_cast<std::size_t>(n));
    for (double& a : angles)
        a = angle(random);
    std::sort(angles.begin(), angles.end());
    Outline outline;
    for (double a : angles) {
        double const r = radius(random);
        outline.push_back(onFloatGrid(r * std::cos(a), r * std::sin(a)));
    }
    return outline;
}

/// Teeth of width 1 and length 8 on a strip, counterclockwise: the tips and the gaps' floors are
/// rows of collinear corners.
Outline makeComb(int teeth) {
    // Gives four corners per tooth. Two teeth run (0, 0), (3, 0), (3, 9), (2, 9), (2, 1), (1, 1),
    // (1, 9), (0, 9).
    Outline outline{{0, 0}, {2.0 * teeth - 1, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        outline.push_back({2.0 * i + 1, 9});
        outline.push_back({2.0 * i, 9});
        // The leftmost tooth has no gap behind it; its left side runs down to the first corner.
        if (i > 0) {
            outline.push_back({2.0 * i, 1});
            outline.push_back({2.0 * i - 1, 1});
        }
    }
    return outline;
}

/// An L shape with every integer point of its sides as a corner.
Outline makeDottedL(int size) {
    Outline outline;
    auto const walk = [&](Vector2D from, Vector2D to) {
        // Dividing by the larger extent makes a step of length 1 along an axis-parallel side.
        Vector2D const step = (to - from) / std::max(std::fabs((to - from).getX()), std::fabs((to - from).getY()));
        // The exact comparison ends the walk only because whole numbers add up without rounding.
        // The end point is left out, as the next side starts with it; otherwise each corner would
        // appear twice.
        for (Vector2D p = from; p != to; p += step)
            outline.push_back(p);
    };
    // The integer division is intended to happen before the conversion: h must be whole for the
    // walks to land on their ends, as with size 3, which gives 1.
    double const s = size, h = size / 2;
    walk({0, 0}, {s, 0});
    walk({s, 0}, {s, h});
    walk({s, h}, {h, h});
    walk({h, h}, {h, s});
    walk({h, s}, {0, s});
    walk({0, s}, {0, 0});
    return outline;
}

Outline makeWavyRing(int n, double waves) {
    Outline outline;
    for (int i = 0; i < n; ++i) {
        double const a = 2 * Math::PI * i / n;
        // The radius swings between 7 and 13, which makes the ring concave in places, yet it stays
        // simple because the angle only grows. A whole number of waves lets the end meet the start
        // without a jump.
        double const r = 10 + 3 * std::sin(waves * a);
        outline.push_back(onFloatGrid(r * std::cos(a), r * std::sin(a)));
    }
    return outline;
}

/// A square whose sides are sampled densely and moved off the line by a little noise, so that
/// most candidate ears are very flat.
Outline makeNoisySquare(int perSide) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-1e-7, 1e-7);
    Outline outline;
    Vector2D const corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int side = 0; side < 4; ++side) {
        Vector2D const from = corners[side], to = corners[(side + 1) % 4];
        for (int i = 0; i < perSide; ++i) {
            Vector2D const p = from + (to - from) * (double(i) / perSide);
            // The four true corners stay exact, so the noise bends only the sides between them.
            outline.push_back(i == 0 ? p : onFloatGrid(p.getX() + noise(random), p.getY() + noise(random)));
        }
    }
    return outline;
}

Outline reversed(Outline o) {
    std::reverse(o.begin(), o.end());
    return o;
}

// The facets are read after onClose, since the triangulator may hold them until then. The checks
// are EXPECT ones because ASSERT cannot be used in a function that returns a value.
std::vector<Facet> triangulateAlone(Outline const& polygon, bool downward = false, double z = 0) {
    RecordingStream sink;
    Triangulator triangulator;
    triangulator.setStream(&sink);
    EXPECT_TRUE(triangulator.onOpen());
    EXPECT_TRUE(triangulator.triangulate(z, polygon, downward));
    EXPECT_TRUE(triangulator.onClose());
    return sink.facets;
}

}  // namespace

TEST(Triangulator, BoxFacesOutwardInTheTableOrder) {
    BoundingBox3D const box({1, 2, 3}, {4, 6, 8});
    RecordingStream sink;
    Triangulator triangulator;
    triangulator.setStream(&sink);
    ASSERT_TRUE(triangulator.onOpen());
    ASSERT_TRUE(triangulator.triangulate(box));
    // The facets are counted as soon as they are made, but the stream sees none of them before
    // onClose.
    EXPECT_EQ(triangulator.getNumberOfFacets(), 12u);
    EXPECT_TRUE(sink.facets.empty());
    ASSERT_TRUE(triangulator.onClose());
    ASSERT_EQ(sink.facets.size(), 12u);
    // Two facets in a row make up one side and start at the same corner, hence the pairs.
    int const firstCorners[12] = {4, 4, 0, 0, 1, 1, 3, 3, 2, 2, 0, 0};
    for (std::size_t i = 0; i < 12; ++i) {
        Facet const& f = sink.facets[i];
        EXPECT_EQ(Stereolithography::getVertexA(f), box.getCorner(firstCorners[i])) << i;
        Vector3D const normal = Stereolithography::getNormal(f.a);
        Vector3D const centroid =
            (Stereolithography::getVertexA(f) + Stereolithography::getVertexB(f) + Stereolithography::getVertexC(f)) /
            3.0;
        // A box is convex, so a facet faces outward exactly when its normal has a positive part
        // along the way from the box's centre to the facet's own.
        EXPECT_GT(Vector3D::dot(normal, centroid - box.getCenter()), 0) << "facet " << i + 1 << " faces inward";
        EXPECT_EQ(normal, Stereolithography::getFacetNormal(f));
    }
    EXPECT_DOUBLE_EQ(test::getSignedVolume(sink.facets), 3.0 * 4.0 * 5.0);
}

TEST(Triangulator, QuadrilateralIsTwoFacetsSharingTheFirstCorner) {
    RecordingStream sink;
    Triangulator triangulator;
    triangulator.setStream(&sink);
    ASSERT_TRUE(triangulator.onOpen());
    ASSERT_TRUE(triangulator.triangulate(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(1, 1, 0), Vector3D(0, 1, 0)));
    ASSERT_TRUE(triangulator.onClose());
    ASSERT_EQ(sink.facets.size(), 2u);
    // The second facet takes the first, third and fourth corners, so the cut runs along the
    // diagonal from the first corner.
    EXPECT_EQ(getTriangle(sink.facets[1]), (Triangle{Vector2D(0, 0), Vector2D(1, 1), Vector2D(0, 1)}));
    EXPECT_EQ(sink.facets[1].c.normal.z, 1.0f);
}

TEST(Triangulator, SmallPolygonsGiveTheListedEars) {
    struct Case {
        char const* why;
        Outline polygon;
        bool downward;
        std::vector<Triangle> ears;
    };
    Vector2D const o(0, 0), x(1, 0), xy(1, 1), y(0, 1);
    // The ears follow from the ring order. The clockwise square is reversed to (1, 0), (1, 1), (0,
    // 1), (0, 0), so its first ear joins the last of these to the first two. Three corners pass
    // through as given, even clockwise, and two corners succeed without a facet.
    for (auto const& [why, polygon, downward, ears] : {
             Case{"counterclockwise square", {o, x, xy, y}, false, {{y, o, x}, {x, xy, y}}},
             Case{"clockwise square", {o, y, xy, x}, false, {{o, x, xy}, {xy, y, o}}},
             Case{"downward keeps the corner order", {o, y, xy, x}, true, {{o, x, xy}, {xy, y, o}}},
             Case{"closing corner repeats the first", {o, x, xy, y, o}, false, {{y, o, x}, {x, xy, y}}},
             Case{"three corners in their given order", {o, y, x}, false, {{o, y, x}}},
             Case{"three corners closed", {o, x, y, o}, true, {{o, x, y}}},
             Case{"two corners", {o, x}, false, {}},
             Case{"early collinear corner stays",
                  {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}},
                  false,
                  {{y, o, x}, {x, Vector2D(2, 0), Vector2D(2, 1)}, {Vector2D(2, 1), y, x}}},
         }) {
        std::vector<Facet> const facets = triangulateAlone(polygon, downward, 5);
        std::vector<Triangle> got;
        for (Facet const& f : facets) {
            got.push_back(getTriangle(f));
            EXPECT_EQ(f.b.vertex.z, 5.0f) << why;
            // Direction shows in the normal alone: the clockwise square lists the same ears
            // whether it faces up or down.
            EXPECT_EQ(f.a.normal.z, downward ? -1.0f : 1.0f) << why;
            EXPECT_EQ(f.c.normal.x, 0.0f) << why;
        }
        EXPECT_EQ(got, ears) << why;
    }
}

TEST(Triangulator, CoversPolygonsExactlyWithThePlainRulesEars) {
    struct Case {
        std::string why;
        Outline polygon;
    };
    std::vector<Case> cases = {{"comb of 3", makeComb(3)},
                               {"comb of 40", makeComb(40)},
                               {"dotted L", makeDottedL(40)},
                               {"wavy ring", makeWavyRing(500, 7)},
                               {"collinear square", makeDottedL(2)},
                               {"dense wavy ring", makeWavyRing(2500, 5)},
                               {"noisy square", makeNoisySquare(250)}};
    // The stars have from 31 to 306 corners.
    for (unsigned seed = 1; seed <= 12; ++seed)
        cases.push_back({"random star " + std::to_string(seed), makeRandomStar(static_cast<int>(6 + 25 * seed), seed)});
    // The count is taken before the loop because the loop itself lengthens the list.
    for (std::size_t i = 0, n = cases.size(); i < n; ++i)
        cases.push_back({cases[i].why + ", clockwise", reversed(cases[i].polygon)});

    for (auto const& [why, given] : cases) {
        // Facets hold floats: the reference must see the corners the triangulator's facets carry.
        Outline polygon;
        for (Vector2D const& p : given)
            polygon.push_back(onFloatGrid(p.getX(), p.getY()));
        std::vector<Facet> const facets = triangulateAlone(polygon);
        std::vector<Triangle> const expected = getPlainEars(polygon);
        // An empty reference means that the plain rule gave up, and there would be nothing to
        // compare with.
        ASSERT_FALSE(expected.empty()) << why;
        ASSERT_EQ(facets.size(), expected.size()) << why;
        double area = 0;
        for (std::size_t i = 0; i < facets.size(); ++i) {
            Triangle const t = getTriangle(facets[i]);
            EXPECT_EQ(t, expected[i]) << why << ", ear " << i;
            EXPECT_GE(getDoubleArea(t), -1e-9) << why << ", ear " << i;
            area += getDoubleArea(t) / 2;
        }
        double const outlineArea = std::fabs(Polygon::getSignedArea(polygon));
        // Together with the area check on each ear, an equal sum shows that the ears neither
        // overlap nor leave a gap. The tolerance scales with the outline.
        EXPECT_NEAR(area, outlineArea, 1e-12 * outlineArea) << why;
    }
}

TEST(Triangulator, UncuttablePolygonLeavesEarlierFacetsAlone) {
    // A figure eight: its two lobes wind in opposite directions.
    Outline const eight = {{0, 0}, {4, 4}, {8, 0}, {8, 4}, {4, 0}, {0, 4}, {1, 2}};
    RecordingStream sink;
    Triangulator triangulator;
    triangulator.setStream(&sink);
    ASSERT_TRUE(triangulator.onOpen());
    // The box's 12 facets are still waiting in the triangulator when the bad polygon arrives, so
    // ears left behind by the failure would show up among them.
    ASSERT_TRUE(triangulator.triangulate(BoundingBox3D({0, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(triangulator.triangulate(0, eight, false));
    EXPECT_EQ(triangulator.getNumberOfFacets(), 12u);
    ASSERT_TRUE(triangulator.onClose());
    EXPECT_EQ(sink.facets.size(), 12u);
    EXPECT_EQ(sink.batchSizes, std::vector<std::uint64_t>{12});
}

TEST(Triangulator, RefusedHandOnEndsThePolygon) {
    RecordingStream sink;
    sink.refuseAt = 1;
    Triangulator triangulator;
    triangulator.setStream(&sink);
    ASSERT_TRUE(triangulator.onOpen());
    // The refusal must come back from the call that made the facets, not wait for onClose.
    EXPECT_FALSE(triangulator.triangulate(0, makeComb(3), false));
    EXPECT_TRUE(sink.faults.empty());
}

TEST(Triangulator, WallsAlongPolylines) {
    struct Case {
        char const* why;
        Outline points;
        double z1, z2;
        std::size_t facets;
    };
    for (auto const& [why, points, z1, z2, count] : {
             // Three segments with two facets each give 6. The open polyline gains its third
             // segment from the last point back to the first, while the closed one already has it.
             Case{"open polyline is closed", {{0, 0}, {1, 0}, {1, 1}}, 0, 2, 6},
             Case{"closed polyline gets no closing pair", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 0, 2, 6},
             Case{"heights swapped", {{0, 0}, {1, 0}, {1, 1}}, 2, 0, 6},
             Case{"one point", {{0, 0}}, 0, 2, 0},
         }) {
        for (bool clockwise : {false, true}) {
            RecordingStream sink;
            Triangulator triangulator;
            triangulator.setStream(&sink);
            ASSERT_TRUE(triangulator.onOpen());
            ASSERT_TRUE(triangulator.triangulateWall(z1, z2, points, clockwise)) << why;
            // Walls reach the stream during the call itself, so none are left waiting and the
            // facets can be read without onClose.
            EXPECT_EQ(triangulator.getNumberOfFacets(), 0u) << why;
            ASSERT_EQ(sink.facets.size(), count) << why;
            if (count == 0) continue;
            // The first segment runs along +x: its facets face -y, or +y when clockwise.
            for (int i = 0; i < 2; ++i) {
                Facet const& f = sink.facets[static_cast<std::size_t>(i)];
                EXPECT_EQ(f.a.normal.y, clockwise ? 1.0f : -1.0f) << why;
                EXPECT_EQ(Stereolithography::getNormal(f.b), Stereolithography::getFacetNormal(f)) << why;
            }
            Facet const& first = sink.facets[0];
            // The first vertex lies at the upper height whichever of the two heights is passed
            // first.
            EXPECT_EQ(Stereolithography::getVertexA(first), Vector3D(0, 0, 2)) << why;
            EXPECT_EQ(Stereolithography::getVertexB(first), clockwise ? Vector3D(1, 0, 2) : Vector3D(0, 0, 0)) << why;
        }
    }
}

namespace {
/// A circle of radius 2 about the origin, sampled at quarter turns.
class QuarterCircle : public Curve2D {
public:
    ParameterRange getParameterRange() const override { return {0, 2 * Math::PI}; }
    Vector2D getPoint(double t) const override { return {2 * std::cos(t), 2 * std::sin(t)}; }
    Vector2D getTangent(double t) const override { return {-2 * std::sin(t), 2 * std::cos(t)}; }
    // Ignores the tolerance except for recording it, and always returns five samples unless told
    // to return none.
    std::vector<PointTangent2D> sample(double tolerance, double start, double end) const override {
        lastTolerance = tolerance;
        std::vector<PointTangent2D> points;
        if (empty) return points;
        for (int i = 0; i <= 4; ++i) {
            double const t = start + (end - start) * i / 4;
            // The last sample repeats the first point exactly. Computed at a full turn, the sine
            // would miss zero by a rounding error and the curve would not count as closed.
            points.emplace_back(i == 4 ? getPoint(start) : getPoint(std::round(t / (Math::PI / 2)) * Math::PI / 2),
                                getTangent(t));
        }
        return points;
    }
    bool empty = false;
    // Mutable because sample is const but has to leave the tolerance for the test to read.
    mutable double lastTolerance = 0;
};
}  // namespace

TEST(Triangulator, TangentWallsCarryTheTangentNormals) {
    QuarterCircle circle;
    for (bool clockwise : {false, true}) {
        RecordingStream sink;
        Triangulator triangulator;
        triangulator.setStream(&sink);
        ASSERT_TRUE(triangulator.onOpen());
        ASSERT_TRUE(triangulator.triangulateWall(0.25, 1, 3, circle, clockwise));
        EXPECT_EQ(circle.lastTolerance, 0.25);
        // Five samples, the last on the first: four segments and no closing pair.
        ASSERT_EQ(sink.facets.size(), 8u);
        Facet const& f = sink.facets[0];
        // Point (2, 0) with tangent (0, 2): normal (-2, 0, 0), kept when clockwise.
        EXPECT_EQ(Stereolithography::getVertexA(f), Vector3D(2, 0, 3));
        // The normal keeps the tangent's length of 2 and is the same for both directions; only the
        // order of the vertices changes.
        EXPECT_EQ(Stereolithography::getNormal(f.a), Vector3D(-2, 0, 0));
        FacetVertex const& nextTop = clockwise ? f.b : f.c;
        // The next sample is the point (0, 2) with tangent (-2, 0), which gives the normal (0, -2,
        // 0). The cosine of a quarter turn is not exactly zero, hence the tolerance.
        EXPECT_NEAR(nextTop.vertex.y, 2.0f, 1e-6);
        EXPECT_NEAR(nextTop.normal.y, -2.0f, 1e-6);
    }
    circle.empty = true;
    RecordingStream sink;
    Triangulator triangulator;
    triangulator.setStream(&sink);
    ASSERT_TRUE(triangulator.onOpen());
    // A curve without samples is no error: the call succeeds and produces nothing.
    EXPECT_TRUE(triangulator.triangulateWall(0.25, 1, 3, circle, false));
    EXPECT_TRUE(sink.facets.empty());
}

TEST(Triangulator, FacetsFromDoubleCornersRunCounterclockwiseAsWritten) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-1e-5, 1e-5);
    // Around 1000 neighbouring floats are about 6e-5 apart, more than the noise of 1e-5. Rounding
    // the corners can then turn a flat ear over, so an ear judged by its double corners might come
    // out clockwise.
    for (double offset : {0.0, 1000.0}) {
        Outline polygon;
        for (int side = 0; side < 4; ++side) {
            for (int i = 0; i < 250; ++i) {
                double const t = 10.0 * i / 250;
                // Holds the point at distance t along each side, counterclockwise. The corners
                // stay full doubles here, unlike in the other generated outlines.
                Vector2D const along[4] = {{t, 0}, {10, t}, {10 - t, 10}, {0, 10 - t}};
                polygon.emplace_back(offset + along[side].getX() + (i ? noise(random) : 0.0),
                                     offset + along[side].getY() + (i ? noise(random) : 0.0));
            }
        }
        for (Facet const& f : triangulateAlone(polygon)) {
            // Widening to double before subtracting keeps the rounding of float arithmetic out of
            // the sign.
            double const twiceArea = (double(f.b.vertex.x) - f.a.vertex.x) * (double(f.c.vertex.y) - f.a.vertex.y) -
                                     (double(f.b.vertex.y) - f.a.vertex.y) * (double(f.c.vertex.x) - f.a.vertex.x);
            EXPECT_GE(twiceArea, -1e-9) << "a clockwise facet under an upward normal, offset " << offset;
        }
    }
}
