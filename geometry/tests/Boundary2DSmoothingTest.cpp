#include <geometry/Boundary2DSmoothing.h>
#include <support/Checks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Velk;
using Entity = Boundary2D::Entity;

namespace {

Boundary2D makePolyline(std::vector<Vector2D> const& points, bool closed) {
    Boundary2D outline;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        outline.add(Entity::getLine(points[i], points[i + 1]));
    if (closed) outline.add(Entity::getLine(points.back(), points.front()));
    return outline;
}

Vector2D onCircle(double radius, double degrees) {
    double const a = degrees * Math::PI / 180;
    return {radius * std::cos(a), radius * std::sin(a)};
}

std::vector<Vector2D> getCirclePoints(double radius, double fromDegrees, double toDegrees, int pieces) {
    std::vector<Vector2D> points;
    for (int i = 0; i <= pieces; ++i)
        points.push_back(onCircle(radius, fromDegrees + (toDegrees - fromDegrees) * i / pieces));
    return points;
}

/// Points along the entity, ends included, dense enough to stand for an arc.
std::vector<Vector2D> sampleEntity(Entity const& e) {
    if (!e.isArc()) return {e.start, e.end};
    Vector2D const u = e.start - e.center, v = e.end - e.center;
    double const a0 = std::atan2(u.getY(), u.getX());
    double sweep = std::atan2(v.getY(), v.getX()) - a0;
    if (e.clockwise) {
        if (sweep >= 0) sweep -= 2 * Math::PI;
    } else if (sweep <= 0) {
        sweep += 2 * Math::PI;
    }
    std::vector<Vector2D> points;
    double const r = u.getModulus();
    for (int i = 0; i <= 400; ++i) {
        double const a = a0 + sweep * i / 400;
        points.push_back(e.center + Vector2D(r * std::cos(a), r * std::sin(a)));
    }
    return points;
}

double getDistanceToSegment(Vector2D p, Vector2D a, Vector2D b) {
    Vector2D const d = b - a;
    double const lengthSq = d.getSquareModulus();
    double const t = lengthSq == 0 ? 0 : std::clamp(Vector2D::dot(p - a, d) / lengthSq, 0.0, 1.0);
    return (p - (a + d * t)).getModulus();
}

double getDistanceToPath(Vector2D p, std::vector<Vector2D> const& path) {
    double best = INFINITY;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        best = std::min(best, getDistanceToSegment(p, path[i], path[i + 1]));
    return best;
}

std::vector<Vector2D> getPath(Boundary2D const& outline) {
    std::vector<Vector2D> path;
    for (Entity const& e : outline.entities) {
        std::vector<Vector2D> const points = sampleEntity(e);
        path.insert(path.end(), points.begin() + (path.empty() ? 0 : 1), points.end());
    }
    return path;
}

/// The result runs from the input's first start to its last end without gaps, and the two stay
/// within the tolerance of each other both ways.
void expectFaithful(Boundary2D const& input, Boundary2D const& output, double tolerance, std::string const& why) {
    ASSERT_TRUE(output.hasEntities()) << why;
    EXPECT_EQ(output.entities.front().start, input.entities.front().start) << why;
    EXPECT_EQ(output.entities.back().end, input.entities.back().end) << why;
    for (std::size_t k = 0; k + 1 < output.entities.size(); ++k)
        EXPECT_EQ(output.entities[k].end, output.entities[k + 1].start) << why << ", entity " << k;
    std::vector<Vector2D> const in = getPath(input), out = getPath(output);
    double const slack = tolerance * (1 + 1e-6);
    for (Vector2D const& p : in)
        EXPECT_LE(getDistanceToPath(p, out), slack) << why << ": input point off the result";
    for (Vector2D const& p : out)
        EXPECT_LE(getDistanceToPath(p, in), slack) << why << ": result strays from the input";
}

}  // namespace

TEST(Boundary2DSmoothing, FitLinesMergesCollinearRunsButNotTheLastLine) {
    std::vector<Vector2D> const p = {{0, 0}, {1, 0}, {2, 0.001}, {3, 0}, {4, 0}};
    Boundary2D outline = makePolyline(p, false);
    Boundary2DSmoothing::fitLines(outline, 0.01);
    EXPECT_EQ(outline.entities, (std::vector<Entity>{Entity::getLine(p[0], p[3]), Entity::getLine(p[3], p[4])}));
}

TEST(Boundary2DSmoothing, FitLinesKeepsArcsAndCorners) {
    Boundary2D outline;
    outline.add(Entity::getLine({0, 0}, {1, 0}));
    outline.add(Entity::getLine({1, 0}, {2, 0.5}));
    outline.add(Entity::getArc({2, 0.5}, {3, 0.5}, {2.5, 0.5}, true));
    outline.add(Entity::getLine({3, 0.5}, {4, 0.5}));
    outline.add(Entity::getLine({4, 0.5}, {5, 0.5}));
    std::vector<Entity> const before = outline.entities;
    Boundary2DSmoothing::fitLines(outline, 0.01);
    EXPECT_EQ(outline.entities, before);
}

TEST(Boundary2DSmoothing, FitArcsNeedsAtLeastThreeEntities) {
    Boundary2D empty;
    Boundary2DSmoothing::fitArcs(empty, 0.1);
    EXPECT_FALSE(empty.hasEntities());
    Boundary2D three = makePolyline(getCirclePoints(10, 0, 90, 3), false);
    std::vector<Entity> const before = three.entities;
    Boundary2DSmoothing::fitArcs(three, 0.1);
    EXPECT_EQ(three.entities, before);
}

TEST(Boundary2DSmoothing, FitArcsReplacesAPolygonOnACircle) {
    struct Case {
        char const* why;
        bool clockwise;
        double tolerance;
        bool arc;
    };
    for (auto const& [why, clockwise, tolerance, arc] :
         {Case{"counterclockwise", false, 0.1, true}, Case{"clockwise", true, 0.1, true},
          Case{"tolerance below the sides' deviation", false, 0.01, false}}) {
        std::vector<Vector2D> points;
        for (int i = 0; i < 24; ++i)
            points.push_back(onCircle(10, (clockwise ? -15.0 : 15.0) * i));
        points[0] = {10, 0};
        Boundary2D const input = makePolyline(points, true);
        Boundary2D outline = input;
        Boundary2DSmoothing::fitArcs(outline, tolerance);
        if (!arc) {
            EXPECT_EQ(outline.entities, input.entities) << why;
            continue;
        }
        ASSERT_EQ(outline.entities.size(), 2u) << why;
        Entity const& fitted = outline.entities[0];
        EXPECT_TRUE(fitted.isArc()) << why;
        EXPECT_EQ(fitted.clockwise, clockwise) << why;
        EXPECT_EQ(fitted.start, Vector2D(10, 0)) << why;
        EXPECT_EQ(fitted.end, points[23]) << why;
        EXPECT_NEAR(fitted.center.getX(), 0, 1e-9) << why;
        EXPECT_NEAR(fitted.center.getY(), 0, 1e-9) << why;
        EXPECT_EQ(outline.entities[1], input.entities[23]) << why;
    }
}

TEST(Boundary2DSmoothing, FitArcsNeedsASweepOfMoreThanTenDegrees) {
    for (auto [degrees, arc] : {std::pair{10.0, false}, std::pair{12.0, true}}) {
        Boundary2D outline = makePolyline(getCirclePoints(1000, 30, 30 + degrees, 8), false);
        Boundary2DSmoothing::fitArcs(outline, 0.1);
        EXPECT_EQ(outline.entities.size(), arc ? 2u : 8u) << degrees;
        EXPECT_EQ(outline.entities[0].isArc(), arc) << degrees;
    }
}

TEST(Boundary2DSmoothing, FitArcsMergesArcsAboutOneCentreTurningTheSameWay) {
    Vector2D const c(0, 0), a = onCircle(5, 0), b = onCircle(5, 60), d = onCircle(5, 120);
    Boundary2D same;
    same.add(Entity::getArc(a, b, c, false));
    same.add(Entity::getArc(b, d, c, false));
    same.add(Entity::getLine(d, {-10, 10}));
    Boundary2DSmoothing::fitArcs(same, 0.1);
    EXPECT_EQ(same.entities, (std::vector<Entity>{Entity::getArc(a, d, c, false), Entity::getLine(d, {-10, 10})}));

    // Back along the same circle: merging would make one arc from a to a.
    Boundary2D opposite;
    opposite.add(Entity::getArc(a, b, c, false));
    opposite.add(Entity::getArc(b, a, c, true));
    opposite.add(Entity::getLine(a, {10, 10}));
    std::vector<Entity> const before = opposite.entities;
    {
        test::ExpectedChecks checks;
        Boundary2DSmoothing::fitArcs(opposite, 0.1);
        EXPECT_TRUE(checks.saw("fromProfile.entities[e].arc.clockwise == fromProfile.entities[arcEnd].arc.clockwise",
                               "geometry/geometry/Boundary2DSmoothing"));
    }
    EXPECT_EQ(opposite.entities, before);

    // Three arcs of 150 degrees turn more than a circle: one arc from a to the last end would turn 90.
    Boundary2D winding;
    Vector2D const p0 = onCircle(5, 0), p1 = onCircle(5, 150), p2 = onCircle(5, 300), p3 = onCircle(5, 450);
    winding.add(Entity::getArc(p0, p1, c, false));
    winding.add(Entity::getArc(p1, p2, c, false));
    winding.add(Entity::getArc(p2, p3, c, false));
    winding.add(Entity::getLine(p3, {0, 20}));
    Boundary2DSmoothing::fitArcs(winding, 0.1);
    ASSERT_GE(winding.entities.size(), 3u);
    EXPECT_EQ(winding.entities.front().start, p0);
    EXPECT_NE(winding.entities.front().end, p3) << "merged past a full turn";
}

TEST(Boundary2DSmoothing, ResultsStayConnectedAndWithinTheTolerance) {
    double const tolerance = 0.05;
    // A slot: two straight sides and two half circles, and an ellipse; closed, counterclockwise.
    std::vector<Vector2D> slot;
    for (int i = 0; i < 20; ++i)
        slot.push_back({-20 + 2.0 * i, -8});
    for (Vector2D const& p : getCirclePoints(8, -90, 90, 40))
        slot.push_back(p + Vector2D(20, 0));
    for (int i = 1; i < 20; ++i)
        slot.push_back({20 - 2.0 * i, 8});
    for (Vector2D const& p : getCirclePoints(8, 90, 270, 40))
        slot.push_back(p + Vector2D(-20, 0));
    slot.pop_back();
    std::vector<Vector2D> ellipse;
    for (int i = 0; i < 150; ++i) {
        double const a = 2 * Math::PI * i / 150;
        ellipse.push_back({30 * std::cos(a), 12 * std::sin(a)});
    }
    std::vector<Vector2D> wave;
    for (int i = 0; i <= 120; ++i)
        wave.push_back({0.5 * i, 4 * std::sin(i / 10.0)});

    struct Case {
        std::string why;
        std::vector<Vector2D> points;
        bool closed;
    };
    std::vector<Case> cases = {{"slot", slot, true}, {"ellipse", ellipse, true}, {"wave", wave, false}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.3 * tolerance, 0.3 * tolerance);
    for (std::size_t i = 0, n = cases.size(); i < n; ++i) {
        Case noisy = cases[i];
        noisy.why += ", noisy";
        for (Vector2D& p : noisy.points)
            p += Vector2D(noise(random), noise(random));
        cases.push_back(noisy);
    }
    for (auto const& [why, points, closed] : cases) {
        Boundary2D const input = makePolyline(points, closed);
        Boundary2D lines = input;
        Boundary2DSmoothing::fitLines(lines, tolerance);
        expectFaithful(input, lines, tolerance, why + ", lines");
        EXPECT_LT(lines.entities.size(), input.entities.size()) << why;
        Boundary2D arcs = input;
        Boundary2DSmoothing::fitArcs(arcs, tolerance);
        expectFaithful(input, arcs, tolerance, why + ", arcs");
        EXPECT_LT(arcs.entities.size(), input.entities.size()) << why;
    }
}
