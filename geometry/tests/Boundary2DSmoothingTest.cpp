/*
 * Checks line and arc fitting on outlines, first on small ones whose resulting entities are known
 * exactly, then on long curves. The long results are held either to general properties (connected,
 * within the tolerance, fewer entities) or to a second arc search written out in namespace
 * reference. Helpers make corner points, makePolyline joins them, and a copy is fitted in place so
 * that the untouched input remains for comparison. Random noise comes from generators with fixed
 * seeds, which makes a failure repeatable. The last test feeds unusable tolerances and corners and
 * expects a reported check and an unchanged outline.
 */
#include <geometry/Boundary2DSmoothing.h>
#include <platform/math/Math.h>
#include <support/Checks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Velk;
using Entity = Boundary2D::Entity;

namespace {

// Entity i starts at points[i], which the tests rely on when they compare corners. 24 points give
// 23 lines, and with closed a 24th, entity 23, from points[23] back to points[0]. A closed outline
// needs at least one point, because back() and front() are read.
Boundary2D makePolyline(std::vector<Vector2D> const& points, bool closed) {
    Boundary2D outline;
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty vector.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        outline.add(Entity::getLine(points[i], points[i + 1]));
    if (closed) outline.add(Entity::getLine(points.back(), points.front()));
    return outline;
}

Vector2D onCircle(double radius, double degrees) {
    double const a = degrees * Math::PI / 180;
    return {radius * std::cos(a), radius * std::sin(a)};
}

// Gives pieces + 1 points, both ends included, and runs clockwise when toDegrees is the smaller. A
// full turn from 0 to 360 therefore repeats its first point at the end, which a caller that closes
// the outline has to drop.
std::vector<Vector2D> getCirclePoints(double radius, double fromDegrees, double toDegrees, int pieces) {
    std::vector<Vector2D> points;
    for (int i = 0; i <= pieces; ++i)
        points.push_back(onCircle(radius, fromDegrees + (toDegrees - fromDegrees) * i / pieces));
    return points;
}

/// The corners of a slot: two straight sides of 20 lines and two half circles of `arcPieces`,
/// counterclockwise, the last corner left for the closing line.
std::vector<Vector2D> makeSlot(int arcPieces) {
    // The four loops share no corner except the very last. The bottom side stops at x = 18 because
    // the first half circle begins at (20, -8), and the top side starts at x = 18 because that
    // half circle ended at (20, 8). The second half circle ends on the first corner (-20, -8),
    // which pop_back removes. With 40 arc pieces this leaves 20 + 41 + 19 + 41 - 1 = 120 corners.
    std::vector<Vector2D> slot;
    for (int i = 0; i < 20; ++i)
        slot.push_back({-20 + 2.0 * i, -8});
    for (Vector2D const& p : getCirclePoints(8, -90, 90, arcPieces))
        slot.push_back(p + Vector2D(20, 0));
    for (int i = 1; i < 20; ++i)
        slot.push_back({20 - 2.0 * i, 8});
    for (Vector2D const& p : getCirclePoints(8, 90, 270, arcPieces))
        slot.push_back(p + Vector2D(-20, 0));
    slot.pop_back();
    return slot;
}

/// Points along the entity, ends included, dense enough to stand for an arc.
std::vector<Vector2D> sampleEntity(Entity const& e) {
    if (!e.isArc()) return {e.start, e.end};
    Vector2D const u = e.start - e.center, v = e.end - e.center;
    double const a0 = std::atan2(u.getY(), u.getX());
    double sweep = std::atan2(v.getY(), v.getX()) - a0;
    // The difference of two atan2 angles may have the wrong sign for the direction of travel, and
    // a full turn puts it right. Counterclockwise from 90 to -90 degrees gives -180, which becomes
    // 180; clockwise from -90 to 90 gives 180, which becomes -180. Equal start and end count as a
    // whole circle.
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
    // Clamping t to 0..1 makes the nearer end count when the foot of the perpendicular falls
    // outside the segment. A segment of no length takes t = 0 and so gives the distance to a,
    // without dividing by zero.
    double const t = lengthSq == 0 ? 0 : std::clamp(Vector2D::dot(p - a, d) / lengthSq, 0.0, 1.0);
    return (p - (a + d * t)).getModulus();
}

// A path of fewer than two points has no segment and gives infinity, which fails a comparison with
// a tolerance.
double getDistanceToPath(Vector2D p, std::vector<Vector2D> const& path) {
    double best = INFINITY;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        best = std::min(best, getDistanceToSegment(p, path[i], path[i + 1]));
    return best;
}

// From the second entity on, the first sample is left out because it repeats the end of the entity
// before. This presumes an outline without gaps: a gap would simply be bridged, so expectFaithful
// compares the ends of neighbours separately.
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
    // front() and back() below need an entity. The assertion leaves only this helper, so the
    // calling test goes on with its next step.
    ASSERT_TRUE(output.hasEntities()) << why;
    EXPECT_EQ(output.entities.front().start, input.entities.front().start) << why;
    EXPECT_EQ(output.entities.back().end, input.entities.back().end) << why;
    for (std::size_t k = 0; k + 1 < output.entities.size(); ++k)
        EXPECT_EQ(output.entities[k].end, output.entities[k + 1].start) << why << ", entity " << k;
    std::vector<Vector2D> const in = getPath(input), out = getPath(output);
    // The relative allowance of one millionth takes up rounding in the sampled points, for a
    // corner that lies just at the tolerance.
    double const slack = tolerance * (1 + 1e-6);
    // Both directions are needed: this one finds input corners that the result cuts off, the next
    // one finds places where a fitted arc bulges away from the input although it passes near each
    // corner.
    for (Vector2D const& p : in)
        EXPECT_LE(getDistanceToPath(p, out), slack) << why << ": input point off the result";
    for (Vector2D const& p : out)
        EXPECT_LE(getDistanceToPath(p, in), slack) << why << ": result strays from the input";
}

}  // namespace

TEST(Boundary2DSmoothing, FitLinesMergesCollinearRunsButNotTheLastLine) {
    // The corner at (2, 0.001) lies 0.001 off the line from p[0] to p[3], well within 0.01, so
    // three lines become one. The fourth line is collinear with them too, yet it is expected to
    // stay separate, which gives two entities instead of one.
    std::vector<Vector2D> const p = {{0, 0}, {1, 0}, {2, 0.001}, {3, 0}, {4, 0}};
    Boundary2D outline = makePolyline(p, false);
    Boundary2DSmoothing::fitLines(outline, 0.01);
    EXPECT_EQ(outline.entities, (std::vector<Entity>{Entity::getLine(p[0], p[3]), Entity::getLine(p[3], p[4])}));
}

TEST(Boundary2DSmoothing, FitLinesKeepsArcsAndCorners) {
    // Joining the first two lines would leave the corner (1, 0) about 0.24 off the line from (0,
    // 0) to (2, 0.5), far beyond 0.01. The two lines after the arc are collinear, but the second
    // of them is the last line and so is not merged.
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
    // All four corners lie on one circle, so only the count stands in the way. By the rule in
    // namespace reference an arc ends where a later entity starts and can replace at most n - 1 of
    // n entities: here two, below the least run of 3.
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
    // The sides span 15 degrees of a circle of radius 10, so their middles lie 10 * (1 - cos
    // 7.5°), about 0.086, inside it. That is within 0.1 and beyond 0.01, which is why the third
    // case keeps its lines.
    for (auto const& [why, clockwise, tolerance, arc] :
         {Case{"counterclockwise", false, 0.1, true}, Case{"clockwise", true, 0.1, true},
          Case{"tolerance below the sides' deviation", false, 0.01, false}}) {
        std::vector<Vector2D> points;
        for (int i = 0; i < 24; ++i)
            points.push_back(onCircle(10, (clockwise ? -15.0 : 15.0) * i));
        // For the clockwise case i = 0 gives an angle of -0.0 and with it a y of -0.0; this makes
        // the start plain (10, 0) in both directions.
        points[0] = {10, 0};
        Boundary2D const input = makePolyline(points, true);
        Boundary2D outline = input;
        Boundary2DSmoothing::fitArcs(outline, tolerance);
        if (!arc) {
            EXPECT_EQ(outline.entities, input.entities) << why;
            continue;
        }
        // The arc replaces the 23 lines from points[0] to points[23], a sweep of 345 degrees, and
        // the closing line stays as it was.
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
    // The last line is not part of the arc, so 7 of the 8 lines count: 10 degrees leave a sweep of
    // 8.75, below the limit, and 12 leave 10.5, above it. In both cases the sides stay within 0.09
    // of the circle, less than the tolerance of 0.1, so the sweep alone decides.
    for (auto [degrees, arc] : {std::pair{10.0, false}, std::pair{12.0, true}}) {
        Boundary2D outline = makePolyline(getCirclePoints(1000, 30, 30 + degrees, 8), false);
        Boundary2DSmoothing::fitArcs(outline, 0.1);
        EXPECT_EQ(outline.entities.size(), arc ? 2u : 8u) << degrees;
        EXPECT_EQ(outline.entities[0].isArc(), arc) << degrees;
    }
}

TEST(Boundary2DSmoothing, FitArcsMergesArcsAboutOneCentreTurningTheSameWay) {
    // The arcs 0 to 60 and 60 to 120 degrees share centre and direction and become one from a to
    // d; the line after them is there to be left alone.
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
    // Of four entities at least three must remain. Two of the arcs may join into one of 300
    // degrees, but the third may not be added to them.
    ASSERT_GE(winding.entities.size(), 3u);
    EXPECT_EQ(winding.entities.front().start, p0);
    EXPECT_NE(winding.entities.front().end, p3) << "merged past a full turn";
}

TEST(Boundary2DSmoothing, ResultsStayConnectedAndWithinTheTolerance) {
    double const tolerance = 0.05;
    // A slot and an ellipse, closed and counterclockwise, and a wave.
    std::vector<Vector2D> const slot = makeSlot(40);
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
    // Each coordinate moves by at most 0.015, a corner thus by at most about 0.021, which leaves
    // more than half of the tolerance for the fitting itself.
    std::uniform_real_distribution<double> noise(-0.3 * tolerance, 0.3 * tolerance);
    // The count is taken before the loop because each pass appends a case, and the noisy copies
    // must not be made noisy again. The case is copied, not referenced, since push_back may move
    // the vector's elements.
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
        // An outline returned unchanged would pass expectFaithful, so the fit must also have
        // removed at least one entity.
        EXPECT_LT(lines.entities.size(), input.entities.size()) << why;
        Boundary2D arcs = input;
        Boundary2DSmoothing::fitArcs(arcs, tolerance);
        expectFaithful(input, arcs, tolerance, why + ", arcs");
        EXPECT_LT(arcs.entities.size(), input.entities.size()) << why;
    }
}

namespace {

// The fitting rule of `fitArcs`, computed the plain way: every candidate arc from every entity is
// searched first, and every candidate that reaches into a chosen arc is searched again. Slow, but
// with nothing left out, so the library's result must match it entity for entity.
namespace reference {

using Entities = std::vector<Entity>;

// For f on the line through a and b. Between the two, f - b and a - f both point from b towards a
// and their product is positive; beyond either end they oppose each other. The first two tests
// accept an f that coincides with an end.
bool footOnSegment(Vector2D f, Vector2D a, Vector2D b) {
    return (a - f).getSquareModulus() <= 0 || (b - f).getSquareModulus() <= 0 || Vector2D::dot(f - b, a - f) >= 0;
}

// a and b must differ, because the squared length between them is the divisor.
Vector2D foot(Vector2D p, Vector2D a, Vector2D b) {
    return a + (b - a) * (Vector2D::dot(p - a, b - a) / (b - a).getSquareModulus());
}

double distanceToSegment(Vector2D p, Vector2D a, Vector2D b) {
    Vector2D const f = foot(p, a, b);
    return footOnSegment(f, a, b) ? (p - f).getModulus() : std::min((p - a).getModulus(), (p - b).getModulus());
}

// The arc runs counterclockwise from s to e about c; callers with a clockwise arc swap the ends.
// The point p is moved radially onto the circle as q, and if q is not on the arc the nearer end
// counts.
double distanceToArc(Vector2D p, Vector2D s, Vector2D e, Vector2D c) {
    double const r = (s - c).getModulus();
    // Within 1e-7 of the centre the direction from c to p is not usable, and each point of the
    // circle is about r away.
    if ((p - c).getSquareModulus() < 1e-14) return r;
    Vector2D const q = c + (p - c).getNormalized() * r;
    // A counterclockwise arc lies to the right of its chord from s to e, however long it is, so
    // the sign of a cross product decides. With s = (1, 0) and e = (0, 1) about the origin, q =
    // (0.6, 0.8) gives 0.8 - 0.4 = 0.4 and is on the arc, while q = (-1, 0) gives -2 and is not.
    bool const onArc =
        (s - q).getSquareModulus() <= 0 || (e - q).getSquareModulus() <= 0 ||
        (s.getX() - e.getX()) * (q.getY() - s.getY()) - (q.getX() - s.getX()) * (s.getY() - e.getY()) >= 0;
    return onArc ? (q - p).getModulus() : std::min((s - p).getModulus(), (e - p).getModulus());
}

// Besides the two ends, the point of the line nearest the centre is tried, because a chord is
// furthest from its circle there. For a side of 15 degrees on radius 10 the ends give 0 and this
// point about 0.086.
double segmentDeviation(Vector2D p0, Vector2D p1, Vector2D s, Vector2D e, Vector2D c) {
    double d = std::max(distanceToArc(p0, s, e, c), distanceToArc(p1, s, e, c));
    Vector2D const f = foot(c, p0, p1);
    if (footOnSegment(f, p0, p1)) d = std::max(d, distanceToArc(f, s, e, c));
    return d;
}

struct Meeting {
    bool valid;
    Vector2D point;
};

// Treats both pairs as unbounded lines, so t may lie outside 0..1. A defining point shared by both
// lines is returned as it stands, free of the rounding in p1 + (p2 - p1) * t, but only after
// parallel lines have been turned down.
Meeting intersect(Vector2D p1, Vector2D p2, Vector2D p3, Vector2D p4) {
    double const den =
        (p4.getY() - p3.getY()) * (p2.getX() - p1.getX()) - (p4.getX() - p3.getX()) * (p2.getY() - p1.getY());
    if (den == 0) return {false, {}};
    double const t =
        ((p3.getX() - p1.getX()) * (p4.getY() - p3.getY()) - (p3.getY() - p1.getY()) * (p4.getX() - p3.getX())) / den;
    if (p1 == p3 || p1 == p4) return {true, p1};
    if (p2 == p3 || p2 == p4) return {true, p2};
    return {true, p1 + (p2 - p1) * t};
}

/// The interval of centre positions m + t d whose circle through a and b passes near p.
bool pointAllows(Vector2D a, Vector2D b, Vector2D p, double tolerance, double& lower, double& upper) {
    // Works in units of the chord: a becomes (0, 0), b becomes (1, 0), and px, py and r are p and
    // the tolerance on that scale. A centre is then (0.5, h), with h the t of the interval.
    Vector2D const ab = b - a, d(-ab.getY(), ab.getX());
    double const px = Vector2D::dot(p - a, ab) / ab.getSquareModulus();
    double const py = Vector2D::dot(p - a, d) / ab.getSquareModulus();
    double const r = tolerance / ab.getModulus(), r2 = r * r, r4 = r2 * r2, px2 = px * px, py2 = py * py;
    lower = -INFINITY;
    upper = INFINITY;
    // A point within the tolerance of a or b is near each circle through them and sets no limit.
    // One that lies a tolerance or more on the far side of the chord cannot belong to a bend on
    // this side.
    if (r2 + 1e-9 >= px2 + py2 || r2 + 1e-9 >= (1 - px) * (1 - px) + py2) return true;
    if (py <= -r) return false;
    double const inner = r4 * r2 - 2 * px2 * r4 + 2 * px * r4 - 2 * py2 * r4 - r4 + px2 * px2 * r2 - 2 * px2 * px * r2 +
                         2 * px2 * py2 * r2 + px2 * r2 - 2 * px * py2 * r2 + py2 * py2 * r2 + py2 * r2;
    if (inner <= 0) return false;
    // These are the two h at which the circle passes p at exactly the tolerance, the roots of a
    // quadratic. For p in the middle of the chord (0.5, 0) and r = 0.1 they are 1.2 and -1.2: with
    // h = -1.2 the radius is 1.3 and the arc's top stands 0.1 above the chord. The upper limit
    // becomes -1.2, and flatter arcs are free.
    double const hPlus = (r2 * py + std::sqrt(inner) - px2 * py + px * py - py2 * py) / (2 * (r2 - py2));
    double const hMinus = (r2 * py - std::sqrt(inner) - px2 * py + px * py - py2 * py) / (2 * (r2 - py2));
    double const hi = std::max(hPlus, hMinus), lo = std::min(hPlus, hMinus);
    bool const inside = 0 <= px && px <= 1 && py <= r;
    bool const outside = (px <= 0 || px >= 1) && py <= r;
    // A point within r of the chord's line sets one limit only: an upper one between the ends, a
    // lower one beyond them. A point further up limits the centre on both sides.
    if (r >= std::abs(py)) {
        if (!inside) lower = hi;
        if (!outside) upper = lo;
    } else {
        if (!inside) lower = lo;
        if (!outside) upper = hi;
    }
    return true;
}

bool chainFits(Entities const& es, std::size_t first, std::size_t last, bool clockwise, double tolerance,
               Vector2D& center) {
    // The ends are chosen so that the bend lies to the left of the way from a to b in either
    // direction of travel, which pointAllows takes for granted.
    Vector2D const a = clockwise ? es[first].start : es[last].start;
    Vector2D const b = clockwise ? es[last].start : es[first].start;
    if ((b - a).isImproper()) return false;
    double lower = -INFINITY, upper = INFINITY;
    // Each corner in between narrows the range of centres shared by all, and the chain fails as
    // soon as the range is empty. Only corners are tested here; the middles of the lines are
    // measured later, in acceptable.
    for (std::size_t c = first + 1; c < last; ++c) {
        double l = 0, u = 0;
        if (!pointAllows(a, b, es[c].start, tolerance, l, u)) return false;
        lower = std::max(lower, l);
        upper = std::min(upper, u);
        if (lower > upper) return false;
    }
    // d is the same perpendicular of the chord as in pointAllows, with the same length, so the
    // limits found there and the t values from along can be compared directly.
    Vector2D const m = (a + b) * 0.5, d(a.getY() - b.getY(), b.getX() - a.getX());
    auto const along = [&](Vector2D x) { return Vector2D::dot(x - m, d) / d.getSquareModulus(); };
    bool inUsable = false, outUsable = false;
    double tIn = 0, tOut = 0;
    Entity const& before = es[first == 0 ? es.size() - 1 : first - 1];
    if (!before.isArc()) {
        Vector2D const s = before.start;
        Meeting const x = intersect(m, m + d, a, a + Vector2D(-(a - s).getY(), (a - s).getX()));
        if (x.valid) {
            // Squares are compared: the point proposes a centre only when it is more than ten
            // tolerances away, 0.1 for a tolerance of 0.01. The direction of a shorter piece would
            // be mostly noise.
            inUsable = (a - s).getSquareModulus() > 100 * tolerance * tolerance;
            tIn = along(x.point);
        }
    }
    if (!es[last].isArc()) {
        Vector2D const e = es[last].end;
        Meeting const x = intersect(m, m + d, b, b + Vector2D(-(e - b).getY(), (e - b).getX()));
        if (x.valid) {
            outUsable = (e - b).getSquareModulus() > 100 * tolerance * tolerance;
            tOut = along(x.point);
        }
    }
    auto const within = [&](double t) { return lower <= t && t <= upper; };
    double t = 0;
    // A centre derived from the neighbouring lines is preferred as long as it is in the permitted
    // range: the mean of both, then the first, then the second. Otherwise the middle of the range
    // is taken, or its one finite limit, or 0, the middle of the chord, when nothing limits it.
    if (inUsable && outUsable && within((tIn + tOut) / 2)) {
        t = (tIn + tOut) / 2;
    } else if (inUsable && within(tIn)) {
        t = tIn;
    } else if (outUsable && within(tOut)) {
        t = tOut;
    } else if (lower == -INFINITY) {
        t = upper == INFINITY ? 0 : upper;
    } else {
        t = upper == INFINITY ? lower : (lower + upper) / 2;
    }
    center = m + d * t;
    return true;
}

// An arc from the start of entity from to the start of entity to, replacing the entities from up
// to but not including to. A length of 0 means there is no arc.
struct Candidate {
    int from, to;
    Vector2D center;
    bool counterClockwise;
    int length() const { return to - from; }
};

bool acceptable(Candidate const& arc, Entities const& es, double tolerance) {
    if (arc.to - arc.from < 3) return false;
    auto const from = static_cast<std::size_t>(arc.from), to = static_cast<std::size_t>(arc.to);
    // distanceToArc and the sweep both expect a counterclockwise arc, so a clockwise candidate has
    // its ends swapped.
    Vector2D const s = arc.counterClockwise ? es[from].start : es[to].start;
    Vector2D const e = arc.counterClockwise ? es[to].start : es[from].start;
    double const r = (es[to].start - arc.center).getModulus();
    double sweep = std::atan2((e - arc.center).getY(), (e - arc.center).getX()) -
                   std::atan2((s - arc.center).getY(), (s - arc.center).getX());
    if (sweep < 0) sweep += 2 * Math::PI;
    // Strictly more than 10 degrees, in radians. Writing the condition negated also turns down a
    // NaN sweep.
    if (!(sweep > 0.17453292519943295)) return false;
    double chain = 0, lineSum = 0, arcSum = 0;
    for (std::size_t k = from; k < to; ++k) {
        chain += (es[k + 1].start - es[k].start).getModulus();
        double const deviation = segmentDeviation(es[k].start, es[k].end, s, e, arc.center);
        if (deviation > tolerance) return false;
        arcSum += deviation * deviation;
        double const off = std::max(distanceToSegment(es[k].start, es[from].start, es[to].start),
                                    distanceToSegment(es[k].end, es[from].start, es[to].start));
        lineSum += off * off;
    }
    // The arc may be at most a tenth longer than the lines it replaces, which rules out an arc
    // that takes the long way round the circle.
    if (!(1.1 * chain >= sweep * r)) return false;
    if (!(r >= 5 * tolerance) || !(r <= 100000.0)) return false;
    // The arc must follow the corners better than the straight chord does. On an exactly straight
    // run lineSum is 0, nothing can be below it, and the lines stay.
    return lineSum / double(to - from) > arcSum / double(to - from);
}

// Extends the run entity by entity and stops at the first chain that does not fit. Since to stays
// below end, the entity end - 1 is not replaced. Only the longest run found is put to acceptable;
// if it is refused, no shorter one is tried.
Candidate largest(Entities const& es, int from, int end, bool clockwise, double tolerance) {
    Candidate const none{from, from, {}, !clockwise};
    Candidate arc = none;
    if (!es[std::size_t(from)].isArc()) {
        for (int to = from + 1; to < end; ++to) {
            Vector2D center;
            if (!chainFits(es, std::size_t(from), std::size_t(to), clockwise, tolerance, center)) break;
            arc.to = to;
            arc.center = center;
            // The run may end at the start of an arc but not go across it.
            if (es[std::size_t(to)].isArc()) break;
        }
    }
    return acceptable(arc, es, tolerance) ? arc : none;
}

void copyMerging(Boundary2D& result, Entities const& es, int from, int to) {
    for (int k = from; k < to; ++k) {
        Entity const& e = es[std::size_t(k)];
        if (!e.isArc()) {
            result.add(e);
            continue;
        }
        int last = k;
        while (last + 1 < to && es[std::size_t(last + 1)].isArc() &&
               (es[std::size_t(last + 1)].center - e.center).isImproper())
            ++last;
        result.add(Entity::getArc(e.start, es[std::size_t(last)].end, e.center, e.clockwise));
        // The loop's own step then goes on behind the last arc merged.
        k = last;
    }
}

Boundary2D fitArcs(Boundary2D const& profile, double tolerance) {
    Entities const& es = profile.entities;
    int const n = int(es.size());
    std::vector<Candidate> candidates;
    for (int i = 0; i < n; ++i) {
        // Arcs get an empty candidate so that candidates[i] belongs to entity i throughout.
        if (es[std::size_t(i)].isArc()) {
            candidates.push_back({i, i, {}, true});
            continue;
        }
        Candidate const ccw = largest(es, i, n, false, tolerance), cw = largest(es, i, n, true, tolerance);
        // With equal lengths the counterclockwise run wins. In the choice below, equal lengths go
        // to the earlier start, again because the comparison is strict.
        candidates.push_back(cw.length() > ccw.length() ? cw : ccw);
    }
    std::vector<Candidate> chosen;
    for (;;) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < candidates.size(); ++i)
            if (candidates[i].length() > candidates[best].length()) best = i;
        if (candidates.empty() || candidates[best].length() < 3) break;
        Candidate const arc = candidates[best];
        chosen.push_back(arc);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            Candidate& other = candidates[i];
            if (i == best || other.length() == 0) continue;
            // Suppose the chosen arc runs from 10 to 20. Candidates starting at 10 to 19 are
            // emptied, while one starting at 20 stays, since entity 20 is not replaced. One from 4
            // to 13, or just to 10, is searched again with end 10 and then reaches 9 at most. Runs
            // only get shorter this way, so the loop ends.
            if (arc.from <= other.from && other.from < arc.to) {
                other.to = other.from;
            } else if (other.from < arc.from && arc.from <= other.to) {
                other = largest(es, other.from, arc.from, !other.counterClockwise, tolerance);
            }
        }
        candidates[best].to = candidates[best].from;
    }
    // The arcs were chosen by length and do not overlap; in order of their start, the gaps between
    // them can be copied in a single pass.
    std::sort(chosen.begin(), chosen.end(), [](Candidate const& x, Candidate const& y) { return x.from < y.from; });
    Boundary2D result;
    int p = 0;
    for (Candidate const& arc : chosen) {
        copyMerging(result, es, p, arc.from);
        result.add(Entity::getArc(es[std::size_t(arc.from)].start, es[std::size_t(arc.to)].start, arc.center,
                                  !arc.counterClockwise));
        p = arc.to;
    }
    copyMerging(result, es, p, n);
    return result;
}

}  // namespace reference

std::vector<Vector2D> roundedTo(std::vector<Vector2D> points, double step) {
    for (Vector2D& p : points)
        p = Vector2D(std::round(p.getX() / step) * step, std::round(p.getY() / step) * step);
    return points;
}

std::vector<Vector2D> asFloats(std::vector<Vector2D> points) {
    for (Vector2D& p : points)
        p = Vector2D(Math::toFloat(p.getX()), Math::toFloat(p.getY()));
    return points;
}

}  // namespace

TEST(Boundary2DSmoothing, FitArcsChoosesTheArcsOfThePlainSearch) {
    struct Case {
        std::string why;
        Boundary2D outline;
        double tolerance;
    };
    std::vector<Case> cases;
    auto const polyline = [&](std::string why, std::vector<Vector2D> const& points, bool closed, double tolerance) {
        cases.push_back({std::move(why), makePolyline(points, closed), tolerance});
    };
    std::vector<Vector2D> circle = getCirclePoints(50, 0, 360, 120);
    // The point at 360 degrees repeats the one at 0, and the closing line would have next to no
    // length.
    circle.pop_back();
    polyline("closed circle from cos and sin", circle, true, 0.01);
    polyline("circle rounded to 3 decimals", roundedTo(getCirclePoints(25, 10, 350, 90), 0.001), false, 0.01);
    polyline("circle rounded to 4 decimals, clockwise", roundedTo(getCirclePoints(25, 350, 10, 90), 1e-4), false,
             0.005);
    polyline("circle far from the origin, as floats", asFloats([] {
                 std::vector<Vector2D> p = getCirclePoints(40, -60, 200, 100);
                 // Near 1000 neighbouring floats are about 0.0001 apart, so the corners leave the
                 // circle slightly, though by far less than the tolerance of 0.02.
                 for (Vector2D& q : p)
                     q += Vector2D(1e3, -1e3);
                 return p;
             }()),
             false, 0.02);
    polyline("slot", makeSlot(30), true, 0.05);
    // Bends one way and the other: runs reach into the arcs chosen before them and are shortened.
    std::vector<Vector2D> wave, rounded;
    for (int i = 0; i <= 140; ++i)
        wave.push_back({0.5 * i, 4 * std::sin(i / 9.0)});
    polyline("wave", wave, false, 0.05);
    polyline("wave rounded to 3 decimals", roundedTo(wave, 0.001), false, 0.02);
    // Finer sampling makes every run longer; the choice must not depend on it.
    for (double const step : {0.5, 0.25, 0.1}) {
        std::vector<Vector2D> fine;
        for (int i = 0; i * step <= 60; ++i)
            fine.push_back({i * step, 10 * std::sin(i * step / 8)});
        std::string const sampling = "wave sampled every " + std::to_string(step) + " mm";
        polyline(sampling, fine, false, 0.01);
        if (step == 0.25) polyline(sampling + ", rounded to 3 decimals", roundedTo(fine, 0.001), false, 0.01);
    }
    std::mt19937 random(20261230);
    std::uniform_real_distribution<double> noise(-0.01, 0.01);
    std::vector<Vector2D> noisy;
    for (int i = 0; i < 130; ++i) {
        double const a = 2 * Math::PI * i / 130;
        noisy.push_back(Vector2D(30 * std::cos(a) + 6 * std::cos(3 * a), 20 * std::sin(a)) +
                        Vector2D(noise(random), noise(random)));
    }
    polyline("noisy closed curve", noisy, true, 0.04);
    // Long straight runs, which no arc can replace, ahead of a bend of a large and a small radius.
    std::vector<Vector2D> bend;
    // The straight part ends at x = -0.2, and the large circle, moved up by its radius, begins at
    // (0, 0) running in the same direction, so line and bend meet without a corner.
    for (int i = 0; i < 150; ++i)
        bend.push_back({-30 + 0.2 * i, 0});
    for (Vector2D const& p : getCirclePoints(400, -90, -84, 30))
        bend.push_back(p + Vector2D(0, 400));
    for (Vector2D const& p : roundedTo(getCirclePoints(3, -84, 0, 30), 1e-4))
        bend.push_back(p + bend.back() - onCircle(3, -84));
    polyline("straight runs into bends", bend, false, 0.01);
    // Arcs given in the outline stop a run and merge when they share a centre.
    Boundary2D mixed = makePolyline(getCirclePoints(10, 0, 80, 16), false);
    // Lines of 5 degrees on radius 10 lie up to 0.0095 inside the circle, just within the
    // tolerance of 0.01, so both rows of 16 can become arcs beside the two given ones.
    Vector2D const c(0, 0);
    mixed.add(Entity::getArc(onCircle(10, 80), onCircle(10, 120), c, false));
    mixed.add(Entity::getArc(onCircle(10, 120), onCircle(10, 150), c, false));
    for (int i = 0; i < 16; ++i)
        mixed.add(Entity::getLine(onCircle(10, 150 + 5.0 * i), onCircle(10, 155 + 5.0 * i)));
    mixed.add(Entity::getLine(onCircle(10, 230), {0, 0}));
    cases.push_back({"lines and arcs", mixed, 0.01});

    int arcs = 0;
    for (auto const& [why, outline, tolerance] : cases) {
        Boundary2D fitted = outline;
        Boundary2DSmoothing::fitArcs(fitted, tolerance);
        Boundary2D const expected = reference::fitArcs(outline, tolerance);
        // The loop below reads both lists at the same index, so a difference in size has to end
        // the test here.
        ASSERT_EQ(fitted.entities.size(), expected.entities.size()) << why;
        for (std::size_t k = 0; k < expected.entities.size(); ++k) {
            Entity const& got = fitted.entities[k];
            Entity const& want = expected.entities[k];
            EXPECT_EQ(got.isArc(), want.isArc()) << why << ", entity " << k;
            // Ends are compared for equality because both searches take them from corners of the
            // input. Centres are computed, so they get an allowance that grows with their size:
            // about 1e-6 for a centre at 1000.
            EXPECT_EQ(got.start, want.start) << why << ", entity " << k;
            EXPECT_EQ(got.end, want.end) << why << ", entity " << k;
            if (!want.isArc()) continue;
            ++arcs;
            EXPECT_EQ(got.clockwise, want.clockwise) << why << ", entity " << k;
            EXPECT_NEAR(got.center.getX(), want.center.getX(), 1e-9 * (1 + std::abs(want.center.getX())))
                << why << ", entity " << k;
            EXPECT_NEAR(got.center.getY(), want.center.getY(), 1e-9 * (1 + std::abs(want.center.getY())))
                << why << ", entity " << k;
        }
    }
    // Two implementations that both leave the lines alone would agree as well; at least two arcs
    // per case on average show that there was something to choose.
    EXPECT_GE(arcs, 2 * int(cases.size())) << "the cases must exercise the choice";
}

TEST(Boundary2DSmoothing, LeavesOutlinesAloneWithAnUnusableToleranceOrCorner) {
    double const nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    Boundary2D const semicircle = makePolyline(getCirclePoints(10, 0, 180, 30), false);
    // A corner is stored twice, as the end of entity k and the start of k + 1. Both are replaced,
    // so the outline stays connected and the value itself is what is wrong with it; k + 1 must be
    // below the 30 lines.
    auto const withCorner = [&](std::size_t k, Vector2D p) {
        Boundary2D outline = semicircle;
        outline.entities[k].end = p;
        outline.entities[k + 1].start = p;
        return outline;
    };
    Boundary2D arcCentre = semicircle;
    // Here the corners stay finite and only the centre is NaN, which is expected to raise the same
    // check as a bad corner.
    arcCentre.entities[10] = Entity::getArc(arcCentre.entities[10].start, arcCentre.entities[10].end, {nan, 0}, false);
    struct Case {
        char const* why;
        Boundary2D outline;
        double tolerance;
        char const* check;
    };
    char const* const badTolerance = "std::isfinite(tolerance) && tolerance > 0";
    char const* const badCorner = "every corner of the profile is finite";
    for (auto const& [why, outline, tolerance, check] :
         {Case{"NaN tolerance", semicircle, nan, badTolerance}, Case{"zero tolerance", semicircle, 0, badTolerance},
          Case{"negative tolerance", semicircle, -0.1, badTolerance},
          Case{"infinite tolerance", semicircle, inf, badTolerance},
          Case{"NaN corner", withCorner(14, {nan, 5}), 0.1, badCorner},
          Case{"infinite corner", withCorner(3, {1, -inf}), 0.1, badCorner},
          Case{"NaN centre of an arc", arcCentre, 0.1, badCorner}}) {
        // Both fits have to report the check and keep the outline, each on its own copy.
        for (auto fit : {&Boundary2DSmoothing::fitArcs, &Boundary2DSmoothing::fitLines}) {
            Boundary2D fitted = outline;
            test::ExpectedChecks checks;
            fit(fitted, tolerance);
            EXPECT_TRUE(checks.saw(check, "geometry/geometry/Boundary2DSmoothing")) << why;
            EXPECT_EQ(fitted.entities.size(), outline.entities.size()) << why;
            // The comparison below indexes both lists alike, and a wrong size has already been
            // recorded as a failure.
            if (fitted.entities.size() != outline.entities.size()) continue;
            // Compared bit for bit, so that NaN corners count as kept.
            auto const same = [](Vector2D a, Vector2D b) { return std::memcmp(&a, &b, sizeof(Vector2D)) == 0; };
            for (std::size_t k = 0; k < outline.entities.size(); ++k) {
                Entity const &got = fitted.entities[k], &want = outline.entities[k];
                EXPECT_TRUE(same(got.start, want.start) && same(got.end, want.end) && same(got.center, want.center) &&
                            got.isArc() == want.isArc() && got.clockwise == want.clockwise)
                    << why << ", entity " << k;
            }
        }
    }
}
