// Outlines as CAD data hands them over: coordinates rounded to 3 or 4 decimals or to floats, arc ends
// from cos and sin, tangencies at rounded touching points, points on the chords of arcs. Each part
// is made of shapes whose union has an exact area known from their construction, and the subdivision,
// fed directly or through a spun profile, must give that area in closed counterclockwise outlines.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/SpunProfile.h>
#include <platform/math/Math.h>
#include <support/Checks.h>

#include "OutlineJudge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace Velk {
namespace {

using namespace test;

/// How coordinates were rounded when they were written.
struct Rounding {
    char const* name;
    std::function<double(double)> apply;
    /// The largest error of one coordinate.
    double unit;
};

Rounding const EXACT{"exact", [](double v) { return v; }, 1e-12};
Rounding const THREE{"3 decimals", [](double v) { return std::round(v * 1e3) / 1e3; }, 5e-4};
Rounding const FOUR{"4 decimals", [](double v) { return std::round(v * 1e4) / 1e4; }, 5e-5};
Rounding const FLOATS{"floats", [](double v) { return static_cast<double>(Math::toFloat(v)); }, 4e-6};

/// Counterclockwise pieces of a union of shapes that meet only where they touch or where one holds the
/// other, and the exact area of that union.
struct Part {
    std::vector<TestCurve> pieces;
    double area = 0;
    double length = 0;
    /// The area of the upper half of the union with the mirror image, where the part crosses the axis.
    double folded = -1;
};

Vector2D rounded(Rounding const& r, Vector2D const& p) { return {r.apply(p.getX()), r.apply(p.getY())}; }

void addLine(Part& part, Rounding const& r, Vector2D const& a, Vector2D const& b) {
    part.pieces.push_back({rounded(r, a), rounded(r, b), {}, false});
    part.length += (b - a).getModulus();
}

/// The counterclockwise arc about c from angle a0 to a1, its ends written as c + r (cos, sin).
void addArc(Part& part, Rounding const& r, Vector2D const& c, double radius, double a0, double a1) {
    auto at = [&](double a) { return c + Vector2D(std::cos(a), std::sin(a)) * radius; };
    part.pieces.push_back({rounded(r, at(a0)), rounded(r, at(a1)), rounded(r, c), true});
    part.length += radius * (a1 - a0);
}

/// A circle in `arcs` arcs, the first starting at angle `phase`.
void addCircle(Part& part, Rounding const& r, Vector2D const& c, double radius, int arcs, double phase) {
    for (int k = 0; k < arcs; ++k)
        addArc(part, r, c, radius, phase + 2 * PI * k / arcs, phase + 2 * PI * (k + 1) / arcs);
    part.area += PI * radius * radius;
}

/// Its sides in counterclockwise order from the corner `first` (0 the lower left).
void addRectangle(Part& part, Rounding const& r, Vector2D const& low, Vector2D const& high, int first = 0) {
    Vector2D const p[4] = {low, {high.getX(), low.getY()}, high, {low.getX(), high.getY()}};
    for (int k = first; k < first + 4; ++k)
        addLine(part, r, p[k % 4], p[(k + 1) % 4]);
    part.area += (high.getX() - low.getX()) * (high.getY() - low.getY());
}

/// A rectangle with its corners rounded: lines and quarter arcs that meet end to end, tangent.
void addRoundedRectangle(Part& part, Rounding const& r, Vector2D const& low, Vector2D const& high, double radius) {
    double const x0 = low.getX() + radius, x1 = high.getX() - radius;
    double const y0 = low.getY() + radius, y1 = high.getY() - radius;
    addLine(part, r, {x0, low.getY()}, {x1, low.getY()});
    addArc(part, r, {x1, y0}, radius, -PI / 2, 0);
    addLine(part, r, {high.getX(), y0}, {high.getX(), y1});
    addArc(part, r, {x1, y1}, radius, 0, PI / 2);
    addLine(part, r, {x1, high.getY()}, {x0, high.getY()});
    addArc(part, r, {x0, y1}, radius, PI / 2, PI);
    addLine(part, r, {low.getX(), y1}, {low.getX(), y0});
    addArc(part, r, {x0, y0}, radius, PI, 3 * PI / 2);
    part.area += (high.getX() - low.getX()) * (high.getY() - low.getY()) - (4 - PI) * radius * radius;
}

/// The part of a disc cut off by a chord: an arc from angle a0 to a1, then the chord back.
void addCircularSegment(Part& part, Rounding const& r, Vector2D const& c, double radius, double a0, double a1) {
    addArc(part, r, c, radius, a0, a1);
    TestCurve const arc = part.pieces.back();
    part.pieces.push_back({arc.b, arc.a, {}, false});
    part.length += (arc.b - arc.a).getModulus();
    part.area += radius * radius / 2 * (a1 - a0 - std::sin(a1 - a0));
}

/// A square of side 2s with its upper right quarter replaced by a quarter arc about its centre, and an
/// island square inside whose upper right corner lies on the arc's chord; the island's sides start at
/// its corner `first`.
void addChordIsland(Part& part, Rounding const& r, Vector2D const& o, double s, int first) {
    auto at = [&](double x, double y) { return o + Vector2D(x, y) * s; };
    addLine(part, r, at(0, 0), at(2, 0));
    addLine(part, r, at(2, 0), at(2, 1));
    addArc(part, r, at(1, 1), s, 0, PI / 2);
    addLine(part, r, at(1, 2), at(0, 2));
    addLine(part, r, at(0, 2), at(0, 0));
    part.area += (3 + PI / 4) * s * s;
    Part island;
    addRectangle(island, r, at(1.25, 1.25), at(1.5, 1.5), first);
    part.pieces.insert(part.pieces.end(), island.pieces.begin(), island.pieces.end());
}

/// The pieces as one outline for a spun profile; pieces of several shapes may follow one another.
Boundary2D outlineOf(Part const& part) {
    Boundary2D outline;
    for (TestCurve const& k : part.pieces)
        outline.add(k.arc ? Boundary2D::Entity::getArc(k.a, k.b, k.c, false) : Boundary2D::Entity::getLine(k.a, k.b));
    return outline;
}

std::list<std::shared_ptr<Boundary2D>> spin(Part const& part, bool complete) {
    SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, complete, true);
    BoundingBox3D box;
    box.add({-30, -30, -30});
    box.add({30, 30, 30});
    profile.setBoundingBox(box);
    profile.addProfile(outlineOf(part));
    EXPECT_TRUE(profile.onClose());
    return profile.getProfiles();
}

/// A circle across the axis: the upper half of its union with its mirror image.
double foldedCircleArea(double y, double radius) {
    double const d = 2 * std::fabs(y);
    if (d >= 2 * radius) return PI * radius * radius;
    double const lens =
        2 * radius * radius * std::acos(d / (2 * radius)) - d / 2 * std::sqrt(4 * radius * radius - d * d);
    return PI * radius * radius - lens / 2;
}

/// The part through addSegment and through a half and a complete spun profile.
void expectExactArea(Part const& part, Rounding const& r, std::string const& why) {
    SCOPED_TRACE(why);
    double const tolerance = 8 * r.unit * part.length + 1e-6;
    PlanarSubdivision const ps = makeSubdivision(part.pieces, true, 30);
    auto const direct = ps.getProfiles();
    expectClosedCounterclockwise(direct);
    EXPECT_NEAR(totalArea(direct), part.area, tolerance) << why << ", addSegment";
    for (bool complete : {false, true}) {
        auto const profiles = spin(part, complete);
        expectClosedCounterclockwise(profiles);
        double const folded = part.folded < 0 ? part.area : part.folded;
        EXPECT_NEAR(totalArea(profiles), (complete ? 2 : 1) * folded, 2 * tolerance)
            << why << (complete ? ", complete" : ", half");
    }
}

TEST(RoundedOutlines, KeepTheirAreaInFixedCases) {
    struct Case {
        char const* why;
        Rounding const& rounding;
        std::function<void(Part&, Rounding const&)> make;
    };
    Case const cases[] = {
        {"a ball of quarter arcs resting on a plate", EXACT,
         [](Part& p, Rounding const& r) {
             addRectangle(p, r, {2, 2}, {12, 3});
             addCircle(p, r, {7, 6}, 3, 4, 0);
         }},
        {"a circle touching the axis", EXACT,
         [](Part& p, Rounding const& r) {
             addCircle(p, r, {3, 2.5}, 2.5, 4, 0);
         }},
        {"a circle of three arcs with ends rounded, across the axis", FOUR,
         [](Part& p, Rounding const& r) {
             addCircle(p, r, {-1.1209, 1.6975}, 3.7553, 3, 0.4);
             p.folded = foldedCircleArea(1.6975, 3.7553);
         }},
        {"a circle of three arcs with ends rounded", FOUR,
         [](Part& p, Rounding const& r) {
             addCircle(p, r, {-1.1209, 5.6975}, 3.3121, 3, 0.4);
         }},
        {"an arc and then its chord", EXACT,
         [](Part& p, Rounding const& r) {
             addCircularSegment(p, r, {1, 5}, 5, PI / 6, 5 * PI / 6);
         }},
        {"an arc and then its chord, rounded", THREE,
         [](Part& p, Rounding const& r) {
             addCircularSegment(p, r, {-2.5, 8}, 6.5, -0.3, 2.4);
         }},
        {"a point of an island on a chord", EXACT,
         [](Part& p, Rounding const& r) {
             addChordIsland(p, r, {-6, 1}, 2, 1);
         }},
        // Once failed among the random parts.
        {"a ball on a plate, the last arc starting a hair beside the touching point", FOUR,
         [](Part& p, Rounding const& r) {
             addRectangle(p, r, {-6.5594056905894025, 2.627471093041688}, {0.87377485753152406, 4.1358839956686344});
             addCircle(p, r, {-0.71298176742676933, 7.6646635122757258}, 3.5287795166070914, 4, 0);
         }},
        {"a circle touching the axis, its ends put onto floats", FLOATS,
         [](Part& p, Rounding const& r) {
             addCircle(p, r, {-11.990810407357724, 1.5575361236918226}, 1.5575361236918226, 4, 0.13665606708294573);
         }},
        {"circles touching, the second starting on the first", THREE,
         [](Part& p, Rounding const& r) {
             double const angle = 1.9321549915831537;
             addCircle(p, r, {4.6231689198468171, 9}, 1.885030504004535, 4, angle);
             addCircle(p, r, {3.0869089974784898, 13.064665669306049}, 2.4602659821181709, 8, angle + PI);
         }},
        {"circles touching, their arcs joined again after thinning", FLOATS,
         [](Part& p, Rounding const& r) {
             double const angle = 2.6271516525983327;
             addCircle(p, r, {-2.5576656835457459, 9}, 3.0934211826845881, 4, angle);
             addCircle(p, r, {-6.6845358138171829, 11.332522617472367}, 1.6470132734751768, 8, angle + PI);
         }},
        {"a circle on top of another, both of floats", FLOATS,
         [](Part& p, Rounding const& r) {
             addCircle(p, r, {0.28942465530096761, 9}, 1.2422975285055862, 4, PI / 2);
             addCircle(p, r, {0.28942465530096784, 12.268202671765133}, 2.0259051432595467, 4, PI / 2 + PI);
         }},
        {"a circle on top of another, leaving their touching point a hair below the horizontal", FOUR,
         [](Part& p, Rounding const& r) {
             addCircle(p, r, {2.5417759735797194, 9}, 3.496526798696455, 8, PI / 2);
             addCircle(p, r, {2.5417759735797198, 15.031735088931741}, 2.5352082902352868, 4, PI / 2 + PI);
         }},
        {"a circle of floats touching the axis, thinned to half turns", FLOATS,
         [](Part& p, Rounding const& r) {
             addCircle(p, r, {-6.8688567600980903, 2.5351353303746653}, 2.5351353303746653, 4, 0.70215131446682055);
         }},
        {"a half circle resting on a plate, its end a hair above the plate", EXACT,
         [](Part& p, Rounding const& r) {
             addRectangle(p, r, {-9.8256694162808174, 1.820598079717298}, {-2.2266718718475023, 3.1832833351692482});
             addCircle(p, r, {-7.3751598028501739, 4.9620332131237523}, 1.7787498779545043, 2, 1.571064204956069);
         }},
    };
    for (Case const& c : cases) {
        Part part;
        c.make(part, c.rounding);
        expectExactArea(part, c.rounding, std::string(c.why) + ", " + c.rounding.name);
    }
}

TEST(RoundedOutlines, PointsOnAChordLieInside) {
    // Whether the island lies inside is decided at the corner its sides start from.
    for (int first = 0; first < 4; ++first) {
        Part part;
        addChordIsland(part, EXACT, {0, 0}, 2, first);
        PlanarSubdivision const ps = makeSubdivision(part.pieces, true, 20);
        auto const profiles = ps.getProfiles();
        ASSERT_EQ(profiles.size(), 1u) << "island from corner " << first;
        EXPECT_NEAR(totalArea(profiles), part.area, 1e-9);
        for (Vector2D const& p : {Vector2D(2.8, 3.2), Vector2D(3.5, 2.5), Vector2D(2.2, 3.8)})
            EXPECT_FALSE(ps.inExteriorFace(p)) << p.getX() << " " << p.getY();
        EXPECT_TRUE(ps.inExteriorFace({3.6, 3.6}));
    }
}

/// One random part: a ball on a plate, a circle on the axis, circles touching one another, a rounded
/// rectangle, or an island on a chord, away from the axis unless it touches it.
Part randomPart(std::mt19937& rng, Rounding const& r) {
    std::uniform_real_distribution<double> unit(0, 1);
    auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
    // Half circles only unrounded: a rounded one may sweep a hair more than a half turn, which
    // addSegment reports.
    int const arcCounts[] = {3, 4, 8, 2};
    auto arcs = [&]() { return arcCounts[rng() % (&r == &EXACT ? 4 : 3)]; };
    // A phase of zero puts arc ends at the quarter points, where the touching points are.
    auto phase = [&]() { return rng() % 2 ? 0.0 : between(0, 2 * PI); };
    Part part;
    switch (rng() % 5) {
        case 0: {
            double const x0 = between(-15, 0), y0 = between(0.5, 3), w = between(4, 12), t = between(0.3, 2);
            double const radius = between(0.5, 4);
            addRectangle(part, r, {x0, y0}, {x0 + w, y0 + t});
            addCircle(part, r, {x0 + between(0.2, 0.8) * w, y0 + t + radius}, radius, arcs(), phase());
            break;
        }
        case 1: {
            double const radius = between(0.5, 6);
            addCircle(part, r, {between(-12, 12), radius}, radius, arcs(), phase());
            break;
        }
        case 2: {
            double const r1 = between(0.5, 4), r2 = between(0.5, 4);
            // The second circle above the first or beside it, so that both keep off the axis.
            double const angle = rng() % 2 ? PI / 2 * static_cast<double>(rng() % 3) : between(0, PI);
            Vector2D const c1(between(-6, 6), 9);
            addCircle(part, r, c1, r1, arcs(), angle);
            addCircle(part, r, c1 + Vector2D(std::cos(angle), std::sin(angle)) * (r1 + r2), r2, arcs(), angle + PI);
            break;
        }
        case 3: {
            Vector2D const low(between(-15, 0), between(0.5, 4));
            Vector2D const high = low + Vector2D(between(2, 12), between(2, 10));
            double const radius = between(0.1, 0.5) * std::min(high.getX() - low.getX(), high.getY() - low.getY());
            addRoundedRectangle(part, r, low, high, radius);
            break;
        }
        default:
            addChordIsland(part, r, {between(-15, 5), between(0.5, 4)}, between(0.5, 6), static_cast<int>(rng() % 4));
            break;
    }
    return part;
}

TEST(RoundedOutlines, RandomPartsKeepTheirArea) {
    // More rounds for a search outside the suite: VELK_ROUNDED_ROUNDS and VELK_ROUNDED_SEED.
    char const* rounds = std::getenv("VELK_ROUNDED_ROUNDS");
    char const* seed = std::getenv("VELK_ROUNDED_SEED");
    std::mt19937 rng(seed ? static_cast<unsigned>(std::atoi(seed)) : 5u);
    int const count = rounds ? std::atoi(rounds) : 120;
    Rounding const* const roundings[] = {&EXACT, &THREE, &FOUR, &FLOATS};
    for (int round = 0; round < count; ++round) {
        Rounding const& r = *roundings[round % 4];
        expectExactArea(randomPart(rng, r), r, "round " + std::to_string(round) + ", " + r.name);
    }
}

}  // namespace
}  // namespace Velk
