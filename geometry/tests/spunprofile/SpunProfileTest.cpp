// The spun profile of turned parts, against the outline they were turned from.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/SpunProfile.h>
#include <geometry/spunprofile/detail/CoordinateSnap.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>
#include <support/Meshes.h>

#include "OutlineJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Velk {
namespace {

constexpr double PI = 3.141592653589793;

struct Point {
    double z, r;
};

/// A rigid placement of the part: its axis and the point where its z = 0 lies.
struct Placement {
    Vector3D origin{0, 0, 0};
    Vector3D u{1, 0, 0}, v{0, 1, 0}, w{0, 0, 1};
    Vector3D place(double x, double y, double z) const { return origin + u * x + v * y + w * z; }
};

/// The facets of the outline spun about z in `steps`, placed.
std::vector<Facet> revolve(std::vector<Point> const& outline, int steps, Placement const& at = {}) {
    std::vector<Facet> facets;
    auto corner = [&](Point const& p, int s) {
        double const a = 2 * PI * s / steps;
        return at.place(p.r * std::cos(a), p.r * std::sin(a), p.z);
    };
    for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
        for (int s = 0; s < steps; ++s) {
            Vector3D const a = corner(outline[k], s), b = corner(outline[k], s + 1);
            Vector3D const c = corner(outline[k + 1], s + 1), d = corner(outline[k + 1], s);
            if (outline[k].r > 0) facets.push_back(test::makeFacet(a, b, c));
            if (outline[k + 1].r > 0) facets.push_back(test::makeFacet(a, c, d));
        }
    }
    return facets;
}

/// Area of the outline closed back along the axis, and the distance of p from its boundary.
double areaOf(std::vector<Point> const& outline) {
    double twice = 0;
    for (std::size_t k = 0; k < outline.size(); ++k) {
        Point const& a = outline[k];
        Point const& b = outline[(k + 1) % outline.size()];
        twice += a.z * b.r - b.z * a.r;
    }
    return std::fabs(twice) / 2;
}

double distanceToOutline(std::vector<Point> const& outline, Vector2D const& p) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < outline.size(); ++k) {
        Point const& a = outline[k];
        Point const& b = outline[(k + 1) % outline.size()];
        best = std::min(best, PlanarSubdivision::distPointSegment(p, {a.z, a.r}, {b.z, b.r}));
    }
    return best;
}

struct Settings {
    double tolerance = 0.001;
    bool complete = false;
    Placement at;
    std::size_t batch = 1310;
    /// The length of the axis handed to the profile, which only its direction should matter for.
    double axisLength = 1;
};

std::list<std::shared_ptr<Boundary2D>> spin(std::vector<Facet> const& facets, Settings const& run) {
    SpunProfile profile(run.at.origin, run.at.w * run.axisLength, run.tolerance, run.complete, true);
    BoundingBox3D box;
    for (Facet const& f : facets)
        for (Vertex3D const& v : {f.a.vertex, f.b.vertex, f.c.vertex})
            box.add(Vector3D(v.x, v.y, v.z));
    profile.setBoundingBox(box);
    profile.onOpen();
    for (std::size_t k = 0; k < facets.size(); k += run.batch)
        profile.onFacets(facets.data() + k, std::min(run.batch, facets.size() - k));
    EXPECT_TRUE(profile.onClose());
    return profile.getProfiles();
}

double totalArea(std::list<std::shared_ptr<Boundary2D>> const& profiles) {
    double area = 0;
    for (auto const& p : profiles)
        area += p->getSignedArea();
    return area;
}

double perimeterOf(std::vector<Point> const& outline) {
    double length = 0;
    for (std::size_t k = 0; k < outline.size(); ++k) {
        Point const& a = outline[k];
        Point const& b = outline[(k + 1) % outline.size()];
        length += std::hypot(b.z - a.z, b.r - a.r);
    }
    return length;
}

/// One closed counterclockwise outline whose vertices lie on the true outline (or its mirror image)
/// and whose area is the true area, each within a few tolerances.
void expectOutline(std::list<std::shared_ptr<Boundary2D>> const& profiles, std::vector<Point> const& outline,
                   Settings const& run, char const* why) {
    ASSERT_EQ(profiles.size(), 1u) << why;
    Boundary2D const& p = *profiles.front();
    for (std::size_t k = 0; k < p.entities.size(); ++k) {
        EXPECT_EQ(p.entities[k].end, p.entities[(k + 1) % p.entities.size()].start) << why;
        Vector2D const s = p.entities[k].start;
        ASSERT_LE(distanceToOutline(outline, {s.getX(), std::fabs(s.getY())}), 2 * run.tolerance + 1e-4)
            << why << " vertex " << s.getX() << " " << s.getY();
        if (!run.complete) {
            EXPECT_GE(s.getY(), 0) << why;
        }
    }
    double const expected = areaOf(outline) * (run.complete ? 2 : 1);
    double const slack = perimeterOf(outline) * (run.complete ? 2 : 1) * (run.tolerance + 1e-4);
    EXPECT_NEAR(p.getSignedArea(), expected, slack) << why;
}

/// A random stepped outline from the axis up and back, with chamfers, grooves and sometimes a bore.
std::vector<Point> randomOutline(std::mt19937& rng, bool bore) {
    std::uniform_real_distribution<double> length(0.5, 15), radius(4, 20), unit(0, 1);
    double const inner = bore ? 2 + 2 * unit(rng) : 0;
    std::vector<Point> outline{{0, inner}};
    double z = 0, r = radius(rng);
    outline.push_back({0, r});
    int const pieces = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < pieces; ++k) {
        z += length(rng);
        outline.push_back({z, r});
        double const next = std::max(inner + 1, radius(rng));
        if (unit(rng) < 0.3) z += 1 + 2 * unit(rng);
        r = next;
        outline.push_back({z, r});
    }
    z += length(rng);
    outline.push_back({z, r});
    outline.push_back({z, inner});
    if (bore) outline.push_back({0, inner});
    return outline;
}

Placement randomPlacement(std::mt19937& rng) {
    std::normal_distribution<double> normal;
    Vector3D w = Vector3D(normal(rng), normal(rng), normal(rng)).getNormalized();
    Vector3D u = Vector3D::cross(w, Vector3D(0.3, 0.5, 0.8)).getNormalized();
    Vector3D v = Vector3D::cross(w, u);
    std::uniform_real_distribution<double> shift(-100, 100);
    return {Vector3D(shift(rng), shift(rng), shift(rng)), u, v, w};
}

/// Distance of p from the closed polygon's boundary.
double distanceToLoop(std::vector<Vector2D> const& loop, Vector2D const& p) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < loop.size(); ++k)
        best = std::min(best, PlanarSubdivision::distPointSegment(p, loop[k], loop[(k + 1) % loop.size()]));
    return best;
}

double signedAreaOf(std::vector<Vector2D> const& loop) {
    double twice = 0;
    for (std::size_t k = 0; k < loop.size(); ++k)
        twice += Vector2D::cross(loop[k], loop[(k + 1) % loop.size()]);
    return twice / 2;
}

/// The section a part of this outline sweeps, as closed counterclockwise loops in the whole plane:
/// the outline closed along the axis, and for a complete profile its mirror image joined to it (a
/// solid part) or beside it (a bored one).
std::vector<std::vector<Vector2D>> trueSection(std::vector<Point> const& outline, bool complete) {
    std::vector<Vector2D> upper;
    for (Point const& p : outline)
        upper.emplace_back(p.z, p.r);
    if (upper.front() == upper.back()) upper.pop_back();
    if (signedAreaOf(upper) < 0) std::reverse(upper.begin(), upper.end());
    if (!complete) return {upper};
    std::vector<Vector2D> lower;
    for (auto p = upper.rbegin(); p != upper.rend(); ++p)
        lower.emplace_back(p->getX(), -p->getY());
    bool const solid = std::any_of(upper.begin(), upper.end(), [](Vector2D const& p) { return p.getY() == 0; });
    if (!solid) return {upper, lower};
    // Walk the upper half from one axis point to the other, then the lower half back.
    std::vector<Vector2D> whole;
    std::size_t first = 0;
    while (!(upper[first].getY() == 0 && upper[(first + 1) % upper.size()].getY() > 0))
        ++first;
    for (std::size_t k = 0; k < upper.size(); ++k) {
        Vector2D const& p = upper[(first + k) % upper.size()];
        whole.push_back(p);
        if (k > 0 && p.getY() == 0) break;
    }
    for (std::size_t k = whole.size() - 2; k > 0; --k)
        whole.emplace_back(whole[k].getX(), -whole[k].getY());
    return {whole};
}

/// Closed counterclockwise straight outlines, as many as the true section has loops, each vertex within
/// 1.25 tolerances of the section's boundary and each vertex of the section as near the outlines; the
/// area as the section's within that band along its perimeter.
void expectSection(std::list<std::shared_ptr<Boundary2D>> const& profiles,
                   std::vector<std::vector<Vector2D>> const& section, Settings const& run, std::string const& why) {
    double const band = 1.25 * run.tolerance;
    ASSERT_EQ(profiles.size(), section.size()) << why;
    for (auto const& p : profiles) {
        ASSERT_TRUE(p->hasEntities()) << why;
        EXPECT_GT(p->getSignedArea(), 0) << why;
        for (std::size_t k = 0; k < p->entities.size(); ++k) {
            Boundary2D::Entity const& e = p->entities[k];
            ASSERT_FALSE(e.isArc()) << why;
            ASSERT_EQ(e.end, p->entities[(k + 1) % p->entities.size()].start) << why;
            double nearest = std::numeric_limits<double>::infinity();
            for (auto const& loop : section)
                nearest = std::min(nearest, distanceToLoop(loop, e.start));
            ASSERT_LE(nearest, band) << why << ": outline vertex " << e.start.getX() << " " << e.start.getY();
            if (!run.complete) {
                ASSERT_GE(e.start.getY(), 0) << why;
            }
        }
    }
    double area = 0, perimeter = 0;
    for (auto const& loop : section) {
        area += signedAreaOf(loop);
        for (std::size_t k = 0; k < loop.size(); ++k) {
            Vector2D const& v = loop[k];
            perimeter += (loop[(k + 1) % loop.size()] - v).getModulus();
            double nearest = std::numeric_limits<double>::infinity();
            for (auto const& p : profiles)
                for (auto const& e : p->entities)
                    nearest = std::min(nearest, PlanarSubdivision::distPointSegment(v, e.start, e.end));
            ASSERT_LE(nearest, band) << why << ": section vertex " << v.getX() << " " << v.getY();
        }
    }
    EXPECT_NEAR(totalArea(profiles), area, perimeter * band) << why;
}

/// The example host's part, steps of 20 and 12 mm diameter 60 mm long with a 6 mm bore, and the section
/// its facets sweep: the bore's facets come nearer the axis than their corners.
std::vector<Point> const exampleOutline = {{0, 3}, {0, 10}, {35, 10}, {35, 6}, {60, 6}, {60, 3}, {0, 3}};
int const exampleSteps = 96;

std::vector<Point> exampleSwept() {
    std::vector<Point> swept = exampleOutline;
    for (Point& p : swept)
        if (p.r == 3) p.r *= std::cos(PI / exampleSteps);
    return swept;
}

TEST(SpunProfile, RandomTurnedPartsGiveTheirOutline) {
#ifdef NDEBUG
    int const rounds = 200;
#else
    int const rounds = 8;
#endif
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> exponent(-1, 1);
    std::size_t const batches[] = {64, 910, 1310, std::size_t{1} << 30};
    for (int round = 0; round < rounds; ++round) {
        bool const bore = round % 4 == 3;
        double const scale = std::pow(10.0, exponent(rng));
        std::vector<Point> outline = randomOutline(rng, bore);
        for (Point& p : outline)
            p = {p.z * scale, p.r * scale};
        Settings run;
        run.complete = round % 2 == 0;
        run.at = randomPlacement(rng);
        run.batch = batches[rng() % 4];
        int const steps = 24 + static_cast<int>(rng() % 60);
        std::vector<Facet> facets = revolve(outline, steps, run.at);
        std::shuffle(facets.begin(), facets.end(), rng);
        // The facets of a bore come nearer the axis than its corners, by the sagitta of their chords.
        std::vector<Point> swept = outline;
        for (Point& p : swept)
            if (bore && p.r == outline.front().r) p.r *= std::cos(PI / steps);
        std::string const why = "round " + std::to_string(round) + ", scale " + std::to_string(scale) + ", " +
                                std::to_string(steps) + " steps, batch " + std::to_string(run.batch);
        expectSection(spin(facets, run), trueSection(swept, run.complete), run, why);
    }
}

/// Every bit of the outlines, in order.
std::string bytesOf(std::list<std::shared_ptr<Boundary2D>> const& profiles) {
    std::string bytes;
    auto put = [&](double v) { bytes.append(reinterpret_cast<char const*>(&v), sizeof v); };
    for (auto const& p : profiles) {
        bytes += '|';
        for (Boundary2D::Entity const& e : p->entities) {
            for (Vector2D const& v : {e.start, e.end, e.center}) {
                put(v.getX());
                put(v.getY());
            }
            bytes += static_cast<char>(e.arc * 2 + e.clockwise);
        }
    }
    return bytes;
}

TEST(SpunProfile, TheSameInputGivesTheSameBytes) {
    std::mt19937 rng(5);
    std::vector<Point> const outline = randomOutline(rng, true);
    Settings run;
    run.complete = true;
    run.at = randomPlacement(rng);
    std::vector<Facet> facets = revolve(outline, 48, run.at);
    std::shuffle(facets.begin(), facets.end(), rng);
    std::string const first = bytesOf(spin(facets, run));
    ASSERT_GT(first.size(), 100u);
    // Whatever lies where on the heap, the answer does not change.
    std::vector<std::unique_ptr<char[]>> clutter;
    for (std::size_t k = 0; k < 2000; ++k)
        clutter.emplace_back(new char[16 + rng() % 200]);
    EXPECT_EQ(bytesOf(spin(facets, run)), first);

    // A copy taken halfway shares the subdivision, and finishes it alone once the source is gone.
    BoundingBox3D box;
    for (Facet const& f : facets)
        for (Vertex3D const& v : {f.a.vertex, f.b.vertex, f.c.vertex})
            box.add(Vector3D(v.x, v.y, v.z));
    auto source = std::make_unique<SpunProfile>(run.at.origin, run.at.w, run.tolerance, run.complete, true);
    source->setBoundingBox(box);
    std::size_t const half = facets.size() / 2;
    source->onFacets(facets.data(), half);
    SpunProfile copy(*source);
    copy.onFacets(facets.data() + half, facets.size() - half);
    EXPECT_EQ(bytesOf(source->getProfiles()), bytesOf(copy.getProfiles()));
    source.reset();
    ASSERT_TRUE(copy.onClose());
    EXPECT_EQ(bytesOf(copy.getProfiles()), first);
    EXPECT_EQ(bytesOf(SpunProfile(copy).getProfiles()), first);
}

TEST(SpunProfile, CoordinatesSnapAlikeHoweverManyCameBefore) {
    detail::CoordinateSnap snap(1e-4);
    double const corner = 12.3456789, near = corner + 0.95e-4, beyond = corner + 1.8e-4;
    EXPECT_EQ(snap.snap(corner), corner);
    EXPECT_EQ(snap.snap(near), corner);
    // A value in use nearer to `near` than the corner came later: `near` keeps its answer, also once
    // many other values have come between.
    EXPECT_EQ(snap.snap(beyond), beyond);
    for (int k = 0; k < 300000; ++k)
        (void)snap.snap(100 + k * 1.000001e-3);
    EXPECT_EQ(snap.snap(near), corner);
    // Near-twins still become one after so many values.
    EXPECT_EQ(snap.snap(700.0000001), snap.snap(700.0000004));
}

TEST(SpunProfile, FarFromTheOriginNothingMovesByMoreThanTheTolerance) {
    // Ten metres out, a unit in the last place of a 32-bit corner is about the tolerance. A bore of
    // twice the tolerance must stay open, the axis must not swallow it.
    std::vector<Point> const outline = {{0, 0.002}, {0, 5}, {20, 5}, {20, 0.002}};
    Settings run;
    Vector3D const w = Vector3D(0.2, -0.3, 0.93).getNormalized();
    Vector3D const u = Vector3D::cross(w, Vector3D(0, 0, 1)).getNormalized();
    run.at = {Vector3D(6000.3, -7000.1, 5000.7), u, Vector3D::cross(w, u), w};
    auto const profiles = spin(revolve(outline, 24, run.at), run);
    ASSERT_EQ(profiles.size(), 1u);
    double lowest = std::numeric_limits<double>::infinity();
    for (auto const& e : profiles.front()->entities)
        lowest = std::min(lowest, e.start.getY());
    EXPECT_GT(lowest, 0.002 - 1.25 * run.tolerance);
    EXPECT_LT(lowest, 0.002 + 1.25 * run.tolerance);
}

TEST(SpunProfile, NarrowRecessSurvivesALargeBatch) {
    // A slit narrower than the filter's cells, all in one batch that the filter orders.
    std::vector<Point> const outline = {{0, 0}, {0, 10}, {15, 10}, {15, 6}, {15.15, 6}, {15.15, 10}, {30, 10}, {30, 0}};
    Settings run;
    run.batch = 1 << 20;
    auto const profiles = spin(revolve(outline, 360), run);
    expectOutline(profiles, outline, run, "slit");
}

TEST(SpunProfile, CoordinateNoiseLeavesACleanOutline) {
    // Each facet's corners carry their own noise of about minDist, as from a careless exporter.
    std::vector<Point> const outline = {{0, 0}, {0, 10}, {30, 10}, {30, 0}};
    auto noisy = [&](unsigned seed) {
        std::vector<Facet> facets = revolve(outline, 36);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> noise(-2e-6f, 2e-6f);
        for (Facet& f : facets)
            for (FacetVertex* v : {&f.a, &f.b, &f.c})
                v->vertex = {v->vertex.x + noise(rng), v->vertex.y + noise(rng), v->vertex.z + noise(rng)};
        return facets;
    };
    std::vector<Facet> const facets = noisy(3);
    for (double tolerance : {0.01, 0.001, 0.0001, 0.00001}) {
        Settings run;
        run.tolerance = tolerance;
        run.complete = true;
        auto const profiles = spin(facets, run);
        expectOutline(profiles, outline, run, "noisy pin");
        ASSERT_FALSE(profiles.empty());
        // Noise within a tenth of the tolerance is gone altogether.
        if (tolerance / 10 > 4e-6) {
            EXPECT_EQ(profiles.front()->entities.size(), 4u) << tolerance;
        }
    }
    // Seeds whose noise once broke the outline at the finest tolerance, or made checks fire on it:
    // near the rims cut pieces of the noisy copies crossed edges between vertices they passed, ran
    // through a vertex, or went through one whose edges they did not cross and closed faces of them;
    // a joined redundant vertex listed its segment in leaves that it missed.
    for (unsigned seed : {54u, 181u, 204u, 229u, 317u, 361u, 393u, 435u, 729u, 771u, 804u, 832u, 931u, 936u, 993u}) {
        SCOPED_TRACE(seed);
        Settings run;
        run.tolerance = 0.00001;
        run.complete = true;
        expectOutline(spin(noisy(seed), run), outline, run, "noisy pin, another seed");
    }
}

TEST(SpunProfile, FinerTolerancesStillGiveTheOutline) {
    std::vector<Point> const outline = {{0, 0}, {0, 9}, {1, 10}, {20, 10}, {22, 14}, {40, 14}, {40, 0}};
    for (double tolerance : {0.0001, 0.00003, 0.00001}) {
        Settings run;
        run.tolerance = tolerance;
        expectOutline(spin(revolve(outline, 48), run), outline, run, "fine tolerance");
        if (tolerance > 0.00001) continue;
        // Far from the origin and tilted, the 32-bit corners on the axis are off it by more than the
        // tolerance; the part still touches the axis and is solid.
        Vector3D const w = Vector3D(0.61, 0.11, 0.78).getNormalized();
        Vector3D const u = Vector3D::cross(w, Vector3D(0, 0, 1)).getNormalized();
        run.at = {Vector3D(150.1, 0.92, -127.4), u, Vector3D::cross(w, u), w};
        run.complete = true;
        expectOutline(spin(revolve(outline, 48, run.at), run), outline, run, "fine tolerance, far away");
    }
}

TEST(SpunProfile, OpenSurfacePiercedByTheAxisGivesBothSides) {
    // A cone without a base: its complete section is a V through the apex.
    std::vector<Facet> const facets = revolve({{0, 0}, {10, 5}}, 36);
    Settings run;
    run.complete = true;
    auto const profiles = spin(facets, run);
    ASSERT_EQ(profiles.size(), 1u);
    double low = 0, high = 0;
    for (auto const& e : profiles.front()->entities) {
        low = std::min(low, e.start.getY());
        high = std::max(high, e.start.getY());
    }
    EXPECT_NEAR(low, -5, 1e-3);
    EXPECT_NEAR(high, 5, 1e-3);
}

TEST(SpunProfile, ConicalBoresAndTiltedShaftsAreSolidWhereTheyShouldBe) {
    std::vector<Point> const bore = {{0, 3}, {0, 10}, {20, 10}, {20, 6}, {0, 3}};
    std::vector<Point> const shaft = {{0, 0}, {0, 6}, {30, 6}, {30, 0}};
    std::mt19937 rng(11);
    for (int round = 0; round < 4; ++round) {
        Settings run;
        run.at = randomPlacement(rng);
        std::vector<Point> swept = bore;
        for (Point& p : swept)
            if (p.r < 10) p.r *= std::cos(PI / 40);
        expectOutline(spin(revolve(bore, 40, run.at), run), swept, run, "conical bore");
        expectOutline(spin(revolve(shaft, 40, run.at), run), shaft, run, "tilted shaft");
    }
}

TEST(SpunProfile, TrianglesAcrossTheAxisAtAnyTilt) {
    // A triangle about the z axis at height 5, its plane tilted about y. Tilted by 1.2e-9, the axis
    // projected into the plane has a component of space above 1e-9 but none in the plane's own frame.
    double const reach = std::sqrt(13.0);
    for (double tilt : {0.0, 1.2e-9, 1e-6, 0.01}) {
        SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, false, true);
        BoundingBox3D box;
        box.add({-5, -5, 0});
        box.add({5, 5, 10});
        profile.setBoundingBox(box);
        auto at = [&](double x, double y) { return Vector3D(x, y, 5 - x * std::tan(tilt)); };
        profile.addTriangle(at(1, -1), at(2, 0), at(-3, 2));
        profile.addSegmentsToAdd();
        profile.onClose();
        auto const profiles = profile.getProfiles();
        ASSERT_EQ(profiles.size(), 1u) << tilt;
        double low = std::numeric_limits<double>::infinity(), high = 0;
        for (auto const& e : profiles.front()->entities) {
            EXPECT_NEAR(e.start.getX(), 5, 3 * std::tan(tilt) + 1e-9) << tilt;
            low = std::min(low, e.start.getY());
            high = std::max(high, e.start.getY());
        }
        EXPECT_EQ(low, 0) << tilt;
        EXPECT_NEAR(high, reach, 1e-3) << tilt;
    }
}

/// Every corner rounded to `decimals` decimals, then moved by `shift`, then stored as floats.
std::vector<Facet> rounded(std::vector<Facet> facets, double decimals, Vector3D const& shift = {}) {
    double const scale = std::pow(10.0, decimals);
    auto round = [&](float v, double by) { return static_cast<float>(std::round(v * scale) / scale + by); };
    for (Facet& f : facets)
        for (FacetVertex* c : {&f.a, &f.b, &f.c})
            c->vertex = {round(c->vertex.x, shift.getX()), round(c->vertex.y, shift.getY()),
                         round(c->vertex.z, shift.getZ())};
    return facets;
}

/// A cylinder about z whose ends are fans from one rim vertex, as CAD exporters write them: no vertex
/// at the centre, so the axis of the part runs through a diagonal of each end.
std::vector<Facet> fanCappedCylinder(double radius, double length, int steps, Vector3D const& at) {
    auto rim = [&](int k, double z) {
        double const a = 2 * PI * (k % steps) / steps;
        return at + Vector3D(radius * std::cos(a), radius * std::sin(a), z);
    };
    std::vector<Facet> facets;
    for (int k = 0; k < steps; ++k) {
        facets.push_back(test::makeFacet(rim(k, 0), rim(k + 1, 0), rim(k + 1, length)));
        facets.push_back(test::makeFacet(rim(k, 0), rim(k + 1, length), rim(k, length)));
    }
    for (int k = 1; k + 1 < steps; ++k) {
        facets.push_back(test::makeFacet(rim(k + 1, 0), rim(k, 0), rim(0, 0)));
        facets.push_back(test::makeFacet(rim(k, length), rim(k + 1, length), rim(0, length)));
    }
    return facets;
}

/// A cylinder about z whose ends are meshed round a small triangle at the centre, of circumradius
/// `inner`: a triangle so small that its area lies below the absolute test for degenerate ones, while
/// the axis runs through it further from its edges than the snap to the axis reaches.
std::vector<Facet> smallCentredCylinder(double radius, double length, double inner) {
    constexpr int STEPS = 36;  // rim corners at 30, 150 and 270 degrees part the end among the inner corners
    auto at = [](double r, double degrees, double z) {
        double const a = degrees * PI / 180;
        return Vector3D(r * std::cos(a), r * std::sin(a), z);
    };
    std::vector<Facet> facets;
    auto add = [&facets](Vector3D const& a, Vector3D const& b, Vector3D const& c, bool top) {
        facets.push_back(top ? test::makeFacet(a, b, c) : test::makeFacet(a, c, b));
    };
    for (double z : {0.0, length}) {
        bool const top = z > 0;
        auto centre = [&](int k) { return at(inner, 90 + 120 * k, z); };
        add(centre(0), centre(1), centre(2), top);
        for (int s = 0; s < STEPS; ++s) {
            double const from = 360.0 * s / STEPS, to = 360.0 * (s + 1) / STEPS;
            int const k = static_cast<int>(std::fmod((from + to) / 2 + 330, 360) / 120);  // nearest inner corner
            add(centre(k), at(radius, from, z), at(radius, to, z), top);
            if (std::fmod(from + 330, 120) == 0) add(centre((k + 2) % 3), at(radius, from, z), centre(k), top);
        }
    }
    for (int s = 0; s < STEPS; ++s) {
        Vector3D const a = at(radius, 360.0 * s / STEPS, 0), b = at(radius, 360.0 * (s + 1) / STEPS, 0);
        Vector3D const c = b + Vector3D(0, 0, length), d = a + Vector3D(0, 0, length);
        facets.push_back(test::makeFacet(a, b, c));
        facets.push_back(test::makeFacet(a, c, d));
    }
    return facets;
}

TEST(SpunProfile, WhereTheAxisCrossesAnEdgeTheMaterialRoundItStays) {
    // The axis runs through the inside of each part, and crosses an edge of an end where nothing cuts
    // that edge: a spoke of the end's fan when the axis is tilted in a plane of symmetry, a spoke when
    // the part lies a hair off the axis, or the diagonal of a fan from one rim vertex. The image of
    // such an edge is a V whose tip must meet the axis, or the section is only the band the surface
    // sweeps. Judged by points that the solid covers: each lies on a circle about the axis that stays
    // inside the part.
    struct Case {
        char const* why;
        std::vector<Facet> facets;
        Vector3D origin, axis;
        double tolerance;
        /// The axial range in which circles of radius up to 1 lie inside the part.
        double from, to;
    };
    auto pin = [](double length) { return std::vector<Point>{{0, 0}, {0, 10}, {length, 10}, {length, 0}}; };
    double const tilt = 2 * PI / 180, long390 = 195 / std::cos(tilt) - 0.5, long150 = 75 / std::cos(tilt) - 0.5;
    Vector3D const z(0, 0, 1), tilted(0, std::sin(tilt), std::cos(tilt)), far(1204.8483, 2654.5, 0);
    Case const cases[] = {
        {"pin 390 long, axis tilted", revolve(pin(390), 36), {0, 0, 195}, tilted, 1e-3, -long390, long390},
        {"pin 150 long, tilted, fine tolerance", revolve(pin(150), 36), {0, 0, 75}, tilted, 1e-4, -long150, long150},
        {"pin 0.0002 off the axis", rounded(revolve(pin(30), 36), 6, {0.0002, 0, 0}), {}, z, 1e-3, 0.5, 29.5},
        {"pin 0.0015 off, coarse tolerance", rounded(revolve(pin(30), 36), 6, {0.0015, 0, 0}), {}, z, 1e-2, 0.5, 29.5},
        {"fan-capped far out, 3 decimals", rounded(fanCappedCylinder(50, 150, 36, far), 3), far, z, 1e-3, 1, 149},
        {"ends round a triangle too small for its area", smallCentredCylinder(10, 30, 1.5e-5), {}, z, 1e-5, 0.5, 29.5},
    };
    for (Case const& c : cases) {
        for (bool complete : {false, true}) {
            Settings run;
            run.tolerance = c.tolerance;
            run.complete = complete;
            run.at.origin = c.origin;
            run.at.w = c.axis;
            auto const profiles = spin(c.facets, run);
            std::string const why = std::string(c.why) + (complete ? ", complete" : ", half");
            ASSERT_FALSE(profiles.empty()) << why;
            test::expectClosedCounterclockwise(profiles);
            int missed = 0;
            for (int k = 0; k <= 40; ++k) {
                double const x = c.from + (c.to - c.from) * k / 40;
                for (double r : {0.01, 0.3, 1.0}) {
                    missed += !test::insideAny(profiles, {x, r});
                    if (complete) missed += !test::insideAny(profiles, {x, -r});
                }
            }
            EXPECT_EQ(missed, 0) << why;
        }
    }
}

TEST(SpunProfile, AnEdgeThroughTheAxisMeetsItHoweverShallowItsImage) {
    // An edge alone (a triangle with two corners alike) that passes through the axis: its image is a V
    // with its tip on the axis, whether it is shallower than the tolerance or deep, near the origin or
    // far out where the chords stop as coarsely as the corners resolve. Crossing at a third of its
    // length, no chord is sure to end at the tip.
    struct Case {
        char const* why;
        Vector3D origin, across;
    };
    Vector3D const far(1204.8483, 2654.5, 0);
    for (Case const& c :
         {Case{"a V shallower than the tolerance", {}, {0.0004, 0, 0.5}}, Case{"a deep V", {}, {1.5, 0.85, 2}},
          Case{"a deep V far out", far, {1.5, 0.85, 2}}, Case{"a steep V far out", far, {3, -1.7, 0.01}}}) {
        Vector3D const crossing = c.origin + Vector3D(0, 0, 5);
        Vector3D const p = crossing - c.across, q = crossing + c.across * 2;
        SpunProfile profile(c.origin, Vector3D(0, 0, 1), 0.001, false, true);
        BoundingBox3D box;
        box.add(p);
        box.add(q);
        profile.setBoundingBox(box);
        profile.addTriangle(p, q, q);
        profile.addSegmentsToAdd();
        ASSERT_TRUE(profile.onClose()) << c.why;
        double lowest = std::numeric_limits<double>::infinity();
        for (auto const& outline : profile.getProfiles())
            for (Boundary2D::Entity const& e : outline->entities)
                lowest = std::min(lowest, std::fabs(e.start.getY()));
        EXPECT_EQ(lowest, 0) << c.why;
    }
}

TEST(SpunProfile, OnlyTheAxisDirectionCounts) {
    std::vector<Point> const swept = exampleSwept();
    std::vector<Facet> const part = revolve(exampleOutline, exampleSteps);
    std::mt19937 rng(7);
    for (double length : {2.0, 0.5, 1e-3, 1e4}) {
        Settings run;
        run.axisLength = length;
        if (length < 1) {
            run.at = randomPlacement(rng);
            run.complete = true;
        }
        expectSection(spin(run.complete ? revolve(exampleOutline, exampleSteps, run.at) : part, run),
                      trueSection(swept, run.complete), run, "axis of length " + std::to_string(length));
    }
    SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, false, true);
    profile.setAxis(Vector3D(0, 0, 2));
    profile.setBoundingBox(BoundingBox3D({-10, -10, 0}, {10, 10, 60}));
    profile.onFacets(part.data(), part.size());
    ASSERT_TRUE(profile.onClose());
    expectSection(profile.getProfiles(), trueSection(swept, false), Settings(), "set to (0, 0, 2)");
}

TEST(SpunProfile, ATolerancePastWhatTheCornersResolveCostsNoMore) {
    // A shaft with chamfers, fillets and a groove, 100 m long, at a tolerance of 1e-10 of its size.
    std::vector<Point> shaft = {{0, 0}, {0, 9}, {1, 10}};
    auto fillet = [&](double z, double r, double radius, double from, double to) {
        for (int k = 0; k <= 6; ++k) {
            double const a = (from + (to - from) * k / 6) * PI / 180;
            shaft.push_back({z + radius * std::cos(a), r + radius * std::sin(a)});
        }
    };
    fillet(28, 12, 2, -90, 0);
    for (Point const& p : {Point{30, 20}, Point{45, 20}, Point{45, 17}, Point{48, 17}, Point{48, 20}, Point{60, 20}})
        shaft.push_back(p);
    fillet(63, 15, 3, 180, 270);
    for (Point const& p : {Point{98.5, 12}, Point{100, 10.5}, Point{100, 0}})
        shaft.push_back(p);
    for (Point& p : shaft)
        p = {p.z * 1000, p.r * 1000};
    Settings run;
    run.tolerance = 1e-5;
    auto const profiles = spin(revolve(shaft, 72), run);
    // Judged at what 32-bit corners a hundred metres out resolve.
    Settings judged = run;
    judged.tolerance = 100000 * 0x1p-24 * 2;
    expectSection(profiles, trueSection(shaft, false), judged, "shaft of 100 m");
}

TEST(SpunProfile, BoxAboutAnAxisThroughIt) {
    // Every triangle lies in a plane parallel to the axis or across it; radii reach the far corner.
    std::vector<Facet> const box = test::makeBox({-10, -15, 0}, {20, 10, 50});
    Settings run;
    auto const profiles = spin(box, run);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_NEAR(profiles.front()->getSignedArea(), 50 * 25, 50 * 2e-3);
}

TEST(SpunProfile, WithoutAUsableBoxThereIsNoSubdivision) {
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        char const* why;
        BoundingBox3D box;
        double tolerance;
        Vector3D axis{0, 0, 1};
    };
    BoundingBox3D finite, infinite, empty;
    finite.add({0, 0, 0});
    finite.add({1, 1, 1});
    infinite.add({0, 0, 0});
    infinite.add({inf, 1, 1});
    for (Case const& c :
         {Case{"empty box", empty, 0.001}, Case{"infinite box", infinite, 0.001}, Case{"zero tolerance", finite, 0.0},
          Case{"negative tolerance", finite, -1.0}, Case{"tolerance finer than served", finite, 9e-6},
          Case{"tolerance not a number", finite, std::nan("")}, Case{"null axis", finite, 0.001, {0, 0, 0}},
          Case{"infinite axis", finite, 0.001, {0, 0, inf}},
          Case{"axis not a number", finite, 0.001, {std::nan(""), 0, 1}}}) {
        test::ExpectedChecks checks;
        SpunProfile profile;
        profile.setTolerance(c.tolerance);
        profile.setAxis(c.axis);
        profile.setBoundingBox(c.box);
        EXPECT_FALSE(profile.onClose()) << c.why;
        EXPECT_TRUE(profile.getProfiles().empty()) << c.why;
        std::vector<Facet> const facets = test::makeBox({0.2, 0.2, 0.2}, {0.8, 0.8, 0.8});
        // A null axis still gives images, at the distance from the origin; one not finite gives none.
        if (!c.axis.isFinite()) continue;
        EXPECT_THROW(profile.onFacets(facets.data(), facets.size()), NullPointerException) << c.why;
        EXPECT_TRUE(checks.saw("object", "util/utility/SafePointer")) << c.why;
    }
}

TEST(SpunProfile, CornersNotFiniteDoNoHarmAndFarOnesFailAtOnce) {
    std::vector<Point> const outline = {{0, 0}, {0, 10}, {30, 10}, {30, 0}};
    std::vector<Facet> facets = revolve(outline, 36);
    float const inf = std::numeric_limits<float>::infinity();
    facets.push_back(test::makeFacet({0, 0, 5}, {1, 0, 5}, {0, 1, 5}));
    facets.back().c.vertex = {inf, 0, 5};
    facets.push_back(test::makeFacet({0, 0, 5}, {1, 0, 5}, {0, 1, 5}));
    facets.back().b.vertex = {std::nanf(""), 0, 5};
    SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, false, true);
    BoundingBox3D box;
    box.add({-10, -10, 0});
    box.add({10, 10, 30});
    profile.setBoundingBox(box);
    EXPECT_TRUE(profile.onFacets(facets.data(), facets.size()));
    EXPECT_TRUE(profile.onClose());
    Settings run;
    expectOutline(profile.getProfiles(), outline, run, "pin with bad corners");
    // A corner far beyond the box is refused before its edges are cut into pieces.
    Facet const far = test::makeFacet({0, 0, 5}, {1e30, 3e29, 5}, {2e29, 1e30, -1e30});
    auto const start = std::chrono::steady_clock::now();
    EXPECT_FALSE(profile.onFacets(&far, 1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(profile.onClose());
    EXPECT_TRUE(profile.getProfiles().empty());
}

TEST(SpunProfile, FacetsBeyondTheRegionFailTheProfileUntilTheNextBox) {
    std::vector<Facet> const part = revolve(exampleOutline, exampleSteps);
    struct Case {
        char const* why;
        Vector3D low, high;
        bool complete;
    };
    for (Case const& c : {
             Case{"box ends at z = 59", {-10, -10, 0}, {10, 10, 59}, false},
             Case{"box from z = -30 to 30", {-10, -10, -30}, {10, 10, 30}, false},
             Case{"box ends at z = 59, complete", {-10, -10, 0}, {10, 10, 59}, true},
             // The region is squared up along the axis, so the part's radius lies in it, but its mirror
             // image would not.
             Case{"long box narrower than the part, complete", {-6, -6, -60}, {6, 6, 60}, true},
         }) {
        SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, c.complete, true);
        profile.setBoundingBox(BoundingBox3D(c.low, c.high));
        EXPECT_TRUE(profile.onOpen());
        EXPECT_FALSE(profile.onFacets(part.data(), part.size())) << c.why;
        EXPECT_FALSE(profile.onFacets(part.data(), 1)) << c.why;
        EXPECT_FALSE(profile.onClose()) << c.why;
        EXPECT_TRUE(profile.getProfiles().empty()) << c.why;
        // A new box, though a hair short at both ends, starts afresh.
        profile.setBoundingBox(BoundingBox3D({-10, -10, 0.5}, {10, 10, 59.5}));
        EXPECT_TRUE(profile.onFacets(part.data(), part.size())) << c.why;
        ASSERT_TRUE(profile.onClose()) << c.why;
        Settings run;
        run.complete = c.complete;
        expectSection(profile.getProfiles(), trueSection(exampleSwept(), c.complete), run, c.why);
    }
}

TEST(SpunProfile, AFrameChangedAfterTheBoxIsHeldToTheRegion) {
    // The box is that of the part, but the origin, the axis or the kind of profile changes after it,
    // so that the region laid out for it need not hold every image.
    std::vector<Facet> const part = revolve(exampleOutline, exampleSteps);
    BoundingBox3D const box({-10, -10, 0}, {10, 10, 60});
    struct Case {
        char const* why;
        Vector3D origin, axis;
        bool complete, taken;
    };
    auto set = [](SpunProfile& profile, Case const& c) {
        profile.setOrigin(c.origin);
        profile.setAxis(c.axis);
        profile.setCompleteProfile(c.complete);
    };
    for (Case const& c : {Case{"origin moved along the axis", {0, 0, 30}, {0, 0, 1}, false, false},
                          Case{"origin moved off the axis, within the region", {0, 5, 0}, {0, 0, 1}, false, true},
                          Case{"axis turned", {}, {1, 0, 0}, false, false},
                          Case{"complete profile asked for", {}, {0, 0, 1}, true, false}}) {
        SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, false, true);
        profile.setBoundingBox(box);
        set(profile, c);
        bool const taken = profile.onFacets(part.data(), part.size()) && profile.onClose();
        EXPECT_EQ(taken, c.taken) << c.why;
        if (!taken) {
            EXPECT_TRUE(profile.getProfiles().empty()) << c.why;
            continue;
        }
        // Against the same frame set before the box.
        SpunProfile reference;
        set(reference, c);
        reference.setBoundingBox(box);
        ASSERT_TRUE(reference.onFacets(part.data(), part.size()) && reference.onClose());
        EXPECT_NEAR(totalArea(profile.getProfiles()), totalArea(reference.getProfiles()), 1e-6) << c.why;
    }
}

TEST(SpunProfile, CurvesBeyondTheRegionFailTheProfile) {
    using E = Boundary2D::Entity;
    auto square = [](double x0, double y0, double x1, double y1) {
        return std::vector<E>{E::getLine({x0, y0}, {x1, y0}), E::getLine({x1, y0}, {x1, y1}),
                              E::getLine({x1, y1}, {x0, y1}), E::getLine({x0, y1}, {x0, y0})};
    };
    // An arc of a circle that reaches far beyond the region, the arc itself well inside it.
    Vector2D const far(0, -1000);
    double const r = std::hypot(10, 1010), sweep = 2 * std::asin(10 / r);
    std::vector<E> const flat = {E::getArc({10, 10}, {-10, 10}, far, false), E::getLine({-10, 10}, {-10, 5}),
                                 E::getLine({-10, 5}, {10, 5}), E::getLine({10, 5}, {10, 10})};
    double const flatArea = 100 + r * r / 2 * (sweep - std::sin(sweep));
    struct Case {
        char const* why;
        std::vector<E> entities;
        bool complete;
        double area;  // 0: refused
    };
    // About z with a box of +-20: the region runs from -21 to 21 along the axis and up to 41 in a half
    // profile; a complete one reaches 37.6 along the axis and 29.3 from it on either side.
    for (Case const& c : {
             Case{"square beyond the axial range", square(15, 5, 25, 8), false, 0},
             Case{"arc over the top of the region",
                  {E::getArc({7, 35}, {-7, 35}, {0, 35}, false), E::getLine({-7, 35}, {7, 35})},
                  false,
                  0},
             Case{"square below the axis beyond the mirror's reach", square(0, -30, 1, -25), true, 0},
             Case{"the same square in a half profile", square(0, -30, 1, -25), false, 5},
             Case{"flat arc of a far circle", flat, false, flatArea},
         }) {
        SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, c.complete, true);
        profile.setBoundingBox(BoundingBox3D({-20, -20, -20}, {20, 20, 20}));
        Boundary2D outline;
        for (E const& e : c.entities)
            outline.add(e);
        profile.addProfile(outline);
        EXPECT_EQ(profile.onClose(), c.area > 0) << c.why;
        EXPECT_NEAR(totalArea(profile.getProfiles()), c.area, 1e-6) << c.why;
    }
}

TEST(SpunProfile, FoldsExistingProfilesIntoTheHalfPlane) {
    using E = Boundary2D::Entity;
    struct Case {
        char const* why;
        std::vector<E> entities;
        bool complete;
        double area;
    };
    E const circle = E::getArc({2, 0}, {2, 0}, {0, 0}, false);
    // Touching the axis at its top: the computed meeting lies 8e-8 from the centre's x.
    Vector2D const low(3.5314493899616011, -7.2527994479750202), start(-2.0412764398527656, -11.8947631120149);
    double const lowArea = PI * (start - low).getSquareModulus();
    for (Case const& c : {
             Case{"full circle about the axis", {circle}, false, 2 * PI},
             Case{"full circle, complete", {circle}, true, 4 * PI},
             Case{"half circle below the axis", {E::getArc({-2, 0}, {2, 0}, {0, 0}, false)}, false, 2 * PI},
             Case{"arc and line crossing the axis",
                  {E::getArc({1, -1}, {1, 1}, {1, 0}, false), E::getLine({1, 1}, {1, -1})},
                  false,
                  PI / 4},
             Case{"circle below touching the axis", {E::getArc(start, start, low, false)}, false, lowArea},
             Case{"triangle across the axis",
                  {E::getLine({0, -1}, {4, 3}), E::getLine({4, 3}, {4, 0}), E::getLine({4, 0}, {0, -1})},
                  false,
                  5.1},
         }) {
        SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, c.complete, true);
        BoundingBox3D box;
        box.add({-20, -20, -20});
        box.add({20, 20, 20});
        profile.setBoundingBox(box);
        Boundary2D outline;
        for (E const& e : c.entities)
            outline.add(e);
        profile.addProfile(outline);
        profile.onClose();
        EXPECT_NEAR(totalArea(profile.getProfiles()), c.area, 1e-6) << c.why;
    }
}

// Known fault, left disabled: a circle touching the axis, with its mirror image for a complete profile,
// comes out as an outline there and back with no area, in either sense.
TEST(SpunProfile, CircleTouchingTheAxisKeepsItsArea) {
    // Circles whose top or bottom meets the axis line to within the snapping distance, in one to four arcs
    // either way round: touching from below or above, reaching just across or stopping just short, with a
    // vertex at the touching point or a little beside it. Folded, each lies on one side of the axis and
    // touches its mirror image at one point.
    Vector2D const low(3.5314493899616011, -7.2527994479750202), start(-2.0412764398527656, -11.8947631120149);
    double const r = (start - low).getModulus(), a = std::atan2((start - low).getY(), (start - low).getX());
    // Where the circle meets the axis only to within the snapping distance, its outline may move by as
    // much: the area by that band along both circles.
    struct Case {
        Vector2D center;
        double radius, firstAngle, areaTolerance;
    };
    Case const cases[] = {
        {low, r, a, 1e-6},  // as it came from a host: 8.4e-8 off in its meeting
        {PlanarSubdivision::mirrorPoint(low), r, a, 1e-6},
        {low, -low.getY() + 5e-7, a, 1e-4},    // reaching across by less than the snapping distance
        {Vector2D(-4, 6), 6 - 5e-7, a, 1e-4},  // stopping short by as much
        {Vector2D(9.5814290297900442, 1.3109889236045291), 1.3109889236045291, 0.5237583593882158, 1e-6},
        {Vector2D(-8.3810691565738686, 6.3449157699954011), 6.3449162109485453, 1.5707624167439918, 1e-4},
        {Vector2D(8.0477872522472325, -1.114360509402053), 1.1143613237809613, 6.2827821246389286, 1e-4},
    };
    for (Case const& c : cases) {
        for (int arcs = 1; arcs <= 4; ++arcs) {
            std::vector<Vector2D> at;
            for (int k = 0; k < arcs; ++k) {
                double const angle = c.firstAngle + 2 * PI * k / arcs;
                at.push_back(c.center + Vector2D(std::cos(angle), std::sin(angle)) * c.radius);
            }
            at.push_back(at.front());
            for (bool complete : {true, false}) {
                for (bool clockwise : {false, true}) {
                    SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, complete, true);
                    BoundingBox3D box;
                    box.add({-20, -20, -20});
                    box.add({20, 20, 20});
                    profile.setBoundingBox(box);
                    Boundary2D outline;
                    for (int k = 0; k < arcs; ++k) {
                        outline.add(clockwise
                                        ? Boundary2D::Entity::getArc(at[arcs - k], at[arcs - k - 1], c.center, true)
                                        : Boundary2D::Entity::getArc(at[k], at[k + 1], c.center, false));
                    }
                    profile.addProfile(outline);
                    ASSERT_TRUE(profile.onClose());
                    EXPECT_NEAR(totalArea(profile.getProfiles()), (complete ? 2 : 1) * PI * c.radius * c.radius,
                                c.areaTolerance)
                        << c.center.getX() << " " << c.center.getY() << " " << c.radius << " arcs " << arcs
                        << " complete " << complete << " clockwise " << clockwise;
                }
            }
        }
    }
}

}  // namespace
}  // namespace Velk
