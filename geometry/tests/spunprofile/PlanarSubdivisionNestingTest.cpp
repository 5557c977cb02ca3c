// Which outline lies inside which: random arrangements of separate and nested polygons and circles,
// judged by a point-in-polygon test of the outlines as drawn.

#include <geometry/spunprofile/PlanarSubdivision.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace Velk {
namespace {

constexpr double PI = 3.141592653589793;
using PS = PlanarSubdivision;

/// A regular polygon of `sides` corners on the circle about `c` of radius `r`, or the circle itself
/// when `sides` is 0, drawn counterclockwise.
struct Outline {
    Vector2D c;
    double r = 1;
    int sides = 0;
    double turn = 0;

    Vector2D corner(int k) const {
        double const a = turn + 2 * PI * k / (sides ? sides : 4);
        return c + Vector2D(std::cos(a), std::sin(a)) * r;
    }
    double inradius() const { return sides ? r * std::cos(PI / sides) : r; }
    double area() const { return sides ? 0.5 * sides * r * r * std::sin(2 * PI / sides) : PI * r * r; }

    /// By the crossing number of the drawn polygon, or the distance from the centre.
    bool holds(Vector2D const& p) const {
        if (!sides) return (p - c).getModulus() < r;
        bool inside = false;
        for (int k = 0; k < sides; ++k) {
            Vector2D const a = corner(k), b = corner(k + 1);
            if ((a.getY() > p.getY()) != (b.getY() > p.getY()) &&
                p.getX() < a.getX() + (p.getY() - a.getY()) * (b.getX() - a.getX()) / (b.getY() - a.getY()))
                inside = !inside;
        }
        return inside;
    }

    void addTo(PS& ps, void const* tag) const {
        int const pieces = sides ? sides : 4;
        for (int k = 0; k < pieces; ++k) {
            if (sides) {
                ps.addSegment(corner(k), corner(k + 1), {tag, 0}, true);
            } else {
                ps.addSegment(corner(k), corner(k + 1), c, {tag, 0}, true);
            }
        }
    }
};

/// Outlines that neither meet nor come near: each pair lies apart or one well inside the other.
std::vector<Outline> randomOutlines(std::mt19937& rng, int count) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Outline> outlines;
    for (int attempt = 0; attempt < 20000 && static_cast<int>(outlines.size()) < count; ++attempt) {
        Outline o;
        o.r = 0.3 * std::exp(unit(rng) * std::log(60.0));
        o.c = Vector2D((unit(rng) * 2 - 1) * (48 - o.r), (unit(rng) * 2 - 1) * (48 - o.r));
        o.sides = std::uniform_int_distribution<int>(0, 7)(rng);
        o.sides = o.sides < 3 ? 0 : o.sides;
        o.turn = unit(rng) * 2 * PI;
        bool const clear = std::all_of(outlines.begin(), outlines.end(), [&](Outline const& q) {
            double const d = (o.c - q.c).getModulus(), gap = 0.05;
            Outline const& small = o.r < q.r ? o : q;
            Outline const& large = o.r < q.r ? q : o;
            return d > o.r + q.r + gap || d + small.r + gap < large.inradius();
        });
        if (clear) outlines.push_back(o);
    }
    return outlines;
}

/// Per outline the innermost other outline around it, or -1, by the test's own point-in-polygon.
std::vector<int> parentsOf(std::vector<Outline> const& outlines) {
    std::vector<int> parent(outlines.size(), -1);
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        for (std::size_t j = 0; j < outlines.size(); ++j) {
            if (j == k || !outlines[j].holds(outlines[k].corner(0))) continue;
            if (parent[k] < 0 || outlines[j].area() < outlines[static_cast<std::size_t>(parent[k])].area())
                parent[k] = static_cast<int>(j);
        }
    }
    return parent;
}

TEST(PlanarSubdivision, RandomNestedAndSeparateOutlinesKeepTheirTopLevelAndIslands) {
    std::mt19937 rng(1517);
    for (int round = 0; round < 40; ++round) {
        std::vector<Outline> const outlines = randomOutlines(rng, 12 + round);
        std::vector<int> const parent = parentsOf(outlines);
        std::vector<char> const tags(outlines.size());
        auto indexOf = [&](PS::R<PS::Segment> const& s) {
            return static_cast<int>(static_cast<char const*>(s->bases.first) - tags.data());
        };

        // Only the outlines in the unbounded face remain as profiles.
        PS outer(Region({-50, -50}, {50, 50}), 0.001, true);
        for (Outline const& o : outlines)
            o.addTo(outer, nullptr);
        std::vector<double> expected, found;
        for (std::size_t k = 0; k < outlines.size(); ++k)
            if (parent[k] < 0) expected.push_back(outlines[k].area());
        for (auto const& profile : outer.getProfiles())
            found.push_back(profile->getSignedArea());
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found.size(), expected.size()) << "round " << round;
        for (std::size_t k = 0; k < found.size(); ++k)
            EXPECT_NEAR(found[k], expected[k], 1e-9 * expected[k]) << "round " << round;

        // With every face kept, an outline's inside as the one bad face is bounded by that outline
        // and by the islands that lie directly in it, each of which has that face on its outside.
        PS all(Region({-50, -50}, {50, 50}), 0.001, false);
        for (std::size_t k = 0; k < outlines.size(); ++k)
            outlines[k].addTo(all, &tags[k]);
        for (std::size_t j = 0; j < outlines.size(); ++j) {
            std::set<int> islands;
            for (std::size_t k = 0; k < outlines.size(); ++k)
                if (parent[k] == static_cast<int>(j)) islands.insert(static_cast<int>(k));
            auto const chains = all.getBoundaries({{&tags[j], false}}, {});
            PS::R<PS::Face> inside;
            std::set<int> seen;
            for (auto const& chain : chains) {
                ASSERT_FALSE(chain.empty()) << "round " << round;
                PS::R<PS::Segment> const s = chain[0].first;
                if (indexOf(s) == static_cast<int>(j)) inside = s->leftFace;
                if (indexOf(s) != static_cast<int>(j)) seen.insert(indexOf(s));
            }
            EXPECT_EQ(seen, islands) << "round " << round << ", outline " << j;
            ASSERT_TRUE(inside) << "round " << round << ", outline " << j;
            EXPECT_EQ(inside->containedComponents.size(), islands.size()) << "round " << round;
            for (auto const& chain : chains) {
                if (indexOf(chain[0].first) == static_cast<int>(j)) continue;
                EXPECT_EQ(chain[0].first->rightFace, inside) << "round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace Velk
