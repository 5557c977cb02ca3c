// The planar subdivision's live structure: the box tree that tells which segments pass where, the
// walk of a curve along what it meets, and the components and faces that insertion keeps, each judged
// by geometry worked out here.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>

#include "OutlineJudge.h"
#include "PlanarSubdivisionInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace Velk {
namespace {

using namespace test;
using PS = PlanarSubdivision;
using In = PlanarSubdivisionInspector;

/// Every segment linked into the box tree, once.
std::set<PS::Segment const*> linkedSegments(PS const& ps) {
    std::set<PS::Segment const*> found;
    for (PS::R<PS::Box> const& leaf : In::leaves(In::root(ps)))
        for (PS::R<PS::Segment> const& s : leaf->segments)
            found.insert(s.getPointer());
    return found;
}

/// Whether the straight segment ab meets the closed cell of `box` grown by `grow` on every side.
bool meetsCell(PS::Box const& box, Vector2D const& a, Vector2D const& b, double grow) {
    double const x0 = box.minX - grow, x1 = box.maxX + grow, y0 = box.minY - grow, y1 = box.maxY + grow;
    // Clip the segment's parameter range to the slab in x, then in y.
    double lo = 0, hi = 1;
    for (int axis = 0; axis < 2; ++axis) {
        double const p = axis ? a.getY() : a.getX(), d = axis ? b.getY() - a.getY() : b.getX() - a.getX();
        double const from = axis ? y0 : x0, to = axis ? y1 : x1;
        if (d == 0) {
            if (p < from || p > to) return false;
            continue;
        }
        double t0 = (from - p) / d, t1 = (to - p) / d;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    return lo <= hi;
}

/// The square from (low, low) to (high, high), counterclockwise.
void addSquare(PS& ps, double low, double high) {
    Vector2D const corners[] = {{low, low}, {high, low}, {high, high}, {low, high}};
    for (int k = 0; k < 4; ++k)
        ps.addSegment(corners[k], corners[(k + 1) % 4], NONE, true);
}

/// 33 vertical segments, 2 long and 0.9 apart, in the lower left quarter of a region of side 64.
PS makeCrowdedQuarter(int count = 33, bool removeInner = false) {
    PS ps(Region({0, 0}, {64, 64}), 0.001, removeInner);
    for (int k = 0; k < count; ++k)
        ps.addSegment({1 + 0.9 * k, 2}, {1 + 0.9 * k, 4}, NONE, true);
    return ps;
}

TEST(PlanarSubdivisionBoxes, ALeafSplitsAtItsThirtyThirdSegmentIntoExactQuarters) {
    PS crowded = makeCrowdedQuarter(32);
    PS::R<PS::Box> const root = In::root(crowded);
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(root->segments.size(), 32u);

    crowded.addSegment({1 + 0.9 * 32, 2}, {1 + 0.9 * 32, 4}, NONE, true);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_TRUE(root->segments.empty());
    for (int column = 0; column < 2; ++column) {
        ASSERT_EQ(root->children[column].size(), 2u);
        for (int row = 0; row < 2; ++row) {
            PS::Box const& child = *root->children[column][row];
            EXPECT_EQ(child.minX, 32.0 * column);
            EXPECT_EQ(child.maxX, 32.0 * (column + 1));
            EXPECT_EQ(child.minY, 32.0 * row);
            EXPECT_EQ(child.maxY, 32.0 * (row + 1));
            EXPECT_EQ(child.column, column);
            EXPECT_EQ(child.row, row);
            EXPECT_EQ(child.parent, root);
        }
    }
    // The lower left quarter held all 33 and was split at once; its halves hold 17 and 16.
    PS::R<PS::Box> const quarter = root->children[0][0];
    ASSERT_EQ(quarter->children.size(), 2u);
    EXPECT_EQ(quarter->children[0][0]->segments.size(), 17u);
    EXPECT_EQ(quarter->children[1][0]->segments.size(), 16u);
    EXPECT_EQ(In::leaves(root).size(), 7u);

    // Each segment is listed in exactly the leaves it meets, and they in its boxes.
    std::set<PS::Segment const*> const segments = linkedSegments(crowded);
    EXPECT_EQ(segments.size(), 33u);
    for (PS::Segment const* s : segments) {
        std::size_t meeting = 0;
        for (PS::R<PS::Box> const& leaf : In::leaves(root)) {
            bool const meets = meetsCell(*leaf, s->start->p, s->end->p, PS::minDist);
            meeting += meets;
            EXPECT_EQ(leaf->segments.count(PS::R<PS::Segment>(const_cast<PS::Segment*>(s))) == 1, meets);
            EXPECT_EQ(s->boxes.count(leaf) == 1, meets);
        }
        EXPECT_EQ(s->boxes.size(), meeting);
    }
}

TEST(PlanarSubdivisionBoxes, NoBoxNarrowerThanAThousandthOfTheRegionIsSplit) {
    // 200 segments 1e-5 apart crowd one spot of a unit region.
    PS ps(Region({0, 0}, {1, 1}), 0.001, false);
    for (int k = 0; k < 200; ++k)
        ps.addSegment({0.1 + 1e-5 * k, 0.1}, {0.1 + 1e-5 * k, 0.10001}, NONE, true);
    double narrowest = 1;
    std::size_t most = 0;
    for (PS::R<PS::Box> const& leaf : In::leaves(In::root(ps))) {
        narrowest = std::min(narrowest, leaf->maxX - leaf->minX);
        most = std::max(most, leaf->segments.size());
    }
    EXPECT_EQ(narrowest, 1.0 / 1024);
    EXPECT_GE(most, 33u);
    EXPECT_EQ(linkedSegments(ps).size(), 200u);
}

TEST(PlanarSubdivisionBoxes, ASegmentOnTheBorderOfTwoLeavesIsListedInBoth) {
    // The segment lies on the line between the two right quarters when the region is split.
    PS ps(Region({0, 0}, {64, 64}), 0.001, false);
    ps.addSegment({40, 32}, {44, 32}, NONE, true);
    for (int k = 0; k < 32; ++k)
        ps.addSegment({1 + 0.9 * k, 2}, {1 + 0.9 * k, 4}, NONE, true);
    PS::R<PS::Box> const root = In::root(ps);
    ASSERT_FALSE(root->children.empty());
    PS::R<PS::Box> const below = root->children[1][0], above = root->children[1][1];
    ASSERT_EQ(below->segments.size(), 1u);
    ASSERT_EQ(above->segments.size(), 1u);
    EXPECT_EQ(*below->segments.begin(), *above->segments.begin());
    EXPECT_EQ((*below->segments.begin())->boxes.size(), 2u);
}

TEST(PlanarSubdivisionBoxes, PointsAndNeighboursAcrossEdges) {
    PS ps = makeCrowdedQuarter();
    PS::R<PS::Box> const root = In::root(ps);
    PS::R<PS::Box> const quarter = root->children[0][0];

    // The lower bounds of a cell belong to it, the upper ones do not.
    EXPECT_EQ(In::locateBox(ps, {0, 10}), quarter->children[0][0]);
    EXPECT_EQ(In::locateBox(ps, {16, 16}), quarter->children[1][1]);
    {
        ExpectedChecks checks;
        EXPECT_FALSE(In::locateBox(ps, {64, 10}));
        EXPECT_TRUE(checks.saw("!\"Unwanted control path!\"", "geometry/geometry/spunprofile/PlanarSubdivisionBoxes"));
    }

    // Across the edge of the region there is none; into a split box, the child beside the edge.
    EXPECT_FALSE(In::aboveBelow(ps, root->children[0][1], true, {10, 64}));
    EXPECT_EQ(In::aboveBelow(ps, root->children[0][1], false, {20, 32}), quarter->children[1][1]);
    EXPECT_EQ(In::aboveBelow(ps, quarter->children[1][1], true, {20, 32}), root->children[0][1]);
    EXPECT_EQ(In::leftRight(ps, root->children[1][0], false, {32, 5}), quarter->children[1][0]);
    EXPECT_FALSE(In::leftRight(ps, root->children[1][0], true, {64, 5}));

    // A curve that ends on an edge leaves there for the box beyond it.
    Vector2D next;
    EXPECT_EQ(In::neighbour(ps, quarter->children[0][0], PS::InputCurve({5, 5}, {16, 9}), next),
              quarter->children[1][0]);
    EXPECT_EQ(next, Vector2D(16, 9));
    // One that stays inside leaves nowhere.
    EXPECT_FALSE(In::neighbour(ps, quarter->children[0][0], PS::InputCurve({5, 5}, {10, 9}), next));
}

TEST(PlanarSubdivisionInsertion, CurvesAlongBoxEdgesAndOnCornersCloseTheirFaces) {
    // Squares whose sides run along the borders of leaves and whose corners lie on them.
    for (bool removeInner : {false, true}) {
        PS ps = makeCrowdedQuarter(33, removeInner);
        int const facesBefore = In::counts(ps).faces;
        addSquare(ps, 16, 32);
        EXPECT_FALSE(ps.inExteriorFace({24, 24}));
        EXPECT_TRUE(ps.inExteriorFace({15, 24}));
        EXPECT_TRUE(ps.inExteriorFace({33, 24}));
        EXPECT_EQ(In::counts(ps).faces, facesBefore + 1);
        EXPECT_EQ(linkedSegments(ps).size(), 33u + 4u);
    }
}

TEST(PlanarSubdivisionInsertion, ACurveThatRunsAlongASegmentAddsOnlyWhatGoesBeyondIt) {
    PS ps(Region({-8, -8}, {8, 8}), 0.001, false);
    ps.addSegment({0, 1}, {4, 1}, NONE, true);
    // A probe that starts on the segment and runs along it meets it where it leaves it.
    Vector2D x;
    ASSERT_TRUE(ps.findFirstIntersectionWithLineSegment({1, 1}, {3, 1}, x, nullptr));
    EXPECT_EQ(x, Vector2D(3, 1));
    EXPECT_EQ(x, [] {
        Vector2D meeting;
        bool overlap = false;
        PS::intersectSegmentSegment({0, 1}, {4, 1}, {1, 1}, {3, 1}, meeting, overlap, false);
        return meeting;
    }());

    ps.addSegment({1, 1}, {6, 1}, NONE, true);
    ps.addSegment({4, 1}, {0, 1}, NONE, true);
    double length = 0;
    for (PS::Segment const* s : linkedSegments(ps))
        length += (s->end->p - s->start->p).getModulus();
    EXPECT_DOUBLE_EQ(length, 6.0);
    EXPECT_EQ(In::counts(ps).components, 1);
}

TEST(PlanarSubdivisionInsertion, AMeetingInTheShadowOfAnotherDoesNotCount) {
    PS::Vertex a({2, -1}), b({2, 1}), c({7, -1}), d({7, 1}), e({0, 0}), f({0, 3});
    PS::Segment const across(&a, &b), beyond(&c, &d), fromStart(&e, &f);
    PS::InputCurve const curve({0, 0}, {10, 0});
    struct Case {
        char const* why;
        PS::Segment const* s;
        bool shadowed;
    };
    for (auto [why, s, shadowed] : {Case{"crossed before x", &across, true}, Case{"crossed after x", &beyond, false},
                                    Case{"met at the curve's start", &fromStart, false}}) {
        EXPECT_EQ(In::inShadowOf(curve, {5, 0}, const_cast<PS::Segment*>(s)), shadowed) << why;
    }
    EXPECT_FALSE(In::inShadowOf(curve, {0, 0}, const_cast<PS::Segment*>(&across)));
}

TEST(PlanarSubdivisionComponents, UnionByRankAndVerticesOnTheAxis) {
    PS ps(Region({-8, -8}, {8, 8}), 0.001, true);
    PS::R<PS::Vertex> a = In::makeNewComponent(ps, {1, 1}), b = In::makeNewComponent(ps, {2, 1});
    EXPECT_EQ(In::unite(ps, a, b), b);
    EXPECT_EQ(b->rank, 1);
    EXPECT_EQ(a->parent, b);
    EXPECT_EQ(In::components(ps).count(b), 1u);
    EXPECT_EQ(In::components(ps).count(a), 0u);
    PS::R<PS::Vertex> const c = In::makeNewComponent(ps, {3, 1});
    EXPECT_EQ(In::unite(ps, a, c), b);
    EXPECT_EQ(In::findComponent(ps, c), b);

    struct Case {
        double y;
        bool onAxis;
    };
    for (auto [y, onAxis] : {Case{5e-7, true}, Case{1e-6, true}, Case{-1e-6, true}, Case{1.1e-6, false}}) {
        PS::R<PS::Vertex> const v = In::makeNewComponent(ps, {-2 - y * 1e6, y});
        ASSERT_TRUE(v);
        EXPECT_EQ(v->p.getY() == 0, onAxis) << y;
        PS::ComponentEntry const& entry = In::components(ps).at(v);
        EXPECT_EQ(entry.rootsSet, onAxis) << y;
        if (onAxis) {
            EXPECT_EQ(entry.minX, v->p.getX());
        }
    }
    // Only a component's representative is keyed by its position.
    ExpectedChecks checks;
    EXPECT_FALSE(In::makeNewComponent(ps, {2, 1}));
    EXPECT_TRUE(checks.saw("res.second"));
}

TEST(PlanarSubdivisionComponents, ComponentsTouchingTheAxisApartAreJoinedAlongIt) {
    // Two V shapes on the axis, over [0, 1] and [3, 4], joined at their tips: the axis closes them
    // into one trapezoid of area 3.5.
    PS ps(Region({-8, -8}, {8, 8}), 0.001, true);
    for (TestCurve const& k :
         {line(0, 0, 0.5, 1), line(0.5, 1, 1, 0), line(3, 0, 3.5, 1), line(3.5, 1, 4, 0), line(0.5, 1, 3.5, 1)})
        ps.addSegment(k.a, k.b, NONE, true);
    auto const profiles = ps.getProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_NEAR(profiles.front()->getSignedArea(), 3.5, 1e-12);
    EXPECT_FALSE(ps.inExteriorFace({2, 0.5}));

    // A V over [1, 2] inside one over [0, 4], joined to it: the range stays [0, 4] and the outline
    // is the larger triangle, closed along the axis.
    PS nested(Region({-8, -8}, {8, 8}), 0.001, true);
    for (TestCurve const& k :
         {line(0, 0, 2, 2), line(2, 2, 4, 0), line(1, 0, 1.5, 1), line(1.5, 1, 2, 0), line(1.5, 1, 2, 2)})
        nested.addSegment(k.a, k.b, NONE, true);
    auto expectRange = [&nested](char const* why) {
        ASSERT_EQ(In::components(nested).size(), 1u) << why;
        PS::ComponentEntry const& entry = In::components(nested).begin()->second;
        EXPECT_TRUE(entry.rootsSet) << why;
        EXPECT_EQ(entry.minX, 0.0) << why;
        EXPECT_EQ(entry.maxX, 4.0) << why;
    };
    expectRange("nested");
    ASSERT_EQ(nested.getProfiles().size(), 1u);
    EXPECT_NEAR(nested.getProfiles().front()->getSignedArea(), 4.0, 1e-12);

    // A component off the axis joined to one on it keeps the latter's range.
    nested.addSegment({2, 5}, {2, 6}, NONE, true);
    nested.addSegment({2, 2}, {2, 5}, NONE, true);
    expectRange("joined from above");
}

TEST(PlanarSubdivisionFaces, AClosingSegmentSplitsItsFaceAndInnerOnesGo) {
    std::vector<TestCurve> const square = {line(0, 0, 4, 0), line(4, 0, 4, 4), line(4, 4, 0, 4), line(0, 4, 0, 0)};
    struct Case {
        char const* why;
        std::vector<TestCurve> before, after;
        bool removeInner;
        int edges, faces;
        bool islandKept = false;
    };
    std::vector<Case> const cases = {
        {"a diagonal kept", square, {line(0, 0, 4, 4)}, false, 5, 3},
        {"a diagonal inside dropped", square, {line(0, 0, 4, 4)}, true, 4, 2},
        {"an island moved into the new face", {line(1, 2, 2, 3)}, square, false, 5, 2, true},
        {"an island inside deleted", {line(1, 2, 2, 3)}, square, true, 4, 2},
    };
    for (Case const& c : cases) {
        PS ps(Region({-8, -8}, {8, 8}), 0.001, c.removeInner);
        for (auto const* list : {&c.before, &c.after})
            for (TestCurve const& k : *list)
                ps.addSegment(k.a, k.b, NONE, true);
        EXPECT_EQ(In::counts(ps).edges, c.edges) << c.why;
        EXPECT_EQ(In::counts(ps).faces, c.faces) << c.why;
        EXPECT_FALSE(ps.inExteriorFace({3, 1})) << c.why;
        ASSERT_EQ(ps.getProfiles().size(), 1u) << c.why;
        EXPECT_DOUBLE_EQ(ps.getProfiles().front()->getSignedArea(), 16.0) << c.why;
        if (c.islandKept) {
            // The island now lies inside the square's face.
            PS::R<PS::Face> const inside = In::faces(ps).back();
            EXPECT_EQ(inside->containedComponents.size(), 1u) << c.why;
            EXPECT_EQ(In::outerFace(ps)->containedComponents.size(), 1u) << c.why;
        }
    }
}

}  // namespace
}  // namespace Velk
