// The public orders of the subdivision's elements, and the order of the segments that the
// arrangement hands out around each vertex.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/SpunProfile.h>
#include <support/Checks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velk {
namespace {

using PS = PlanarSubdivision;
constexpr double PI = 3.141592653589793;

/// Vertices and segments made by hand, as the subdivision's own would stand.
struct Elements {
    std::vector<std::unique_ptr<PS::Vertex>> vertices;
    std::vector<std::unique_ptr<PS::Segment>> segments;

    PS::R<PS::Vertex> vertex(Vector2D const& p) {
        vertices.push_back(std::make_unique<PS::Vertex>(p));
        return PS::R<PS::Vertex>(vertices.back().get());
    }
    PS::R<PS::Segment> line(PS::R<PS::Vertex> const& s, PS::R<PS::Vertex> const& e) {
        segments.push_back(std::make_unique<PS::Segment>(s, e));
        return PS::R<PS::Segment>(segments.back().get());
    }
    PS::R<PS::Segment> arc(PS::R<PS::Vertex> const& s, PS::R<PS::Vertex> const& e, Vector2D const& c) {
        segments.push_back(std::make_unique<PS::Segment>(s, e, c));
        return PS::R<PS::Segment>(segments.back().get());
    }
};

/// The order of s1 and s2 around v, asked as the subdivision asks it: the segment being looked up
/// carries v as its considered vertex. Either may carry it; the answer must not depend on which.
bool aroundAt(PS::R<PS::Vertex> const& v, PS::R<PS::Segment> const& s1, PS::R<PS::Segment> const& s2) {
    auto carrying = [&](PS::R<PS::Segment> const& s) {
        s->consideredVertex = v;
        bool const before = PS::AroundVertex()(s1, s2);
        s->consideredVertex = PS::R<PS::Vertex>();
        return before;
    };
    bool const before = carrying(s1);
    if (s1 != s2) {
        EXPECT_EQ(carrying(s2), before);
    }
    return before;
}

/// Whether the segments stand around v in this counterclockwise order, wherever the order starts: a
/// vertex's set is a ring that the walks go round, cut open at the positive x axis.
bool inRingAt(PS::R<PS::Vertex> const& v, std::vector<PS::R<PS::Segment>> const& ring) {
    std::size_t descents = 0;
    for (std::size_t k = 0; k < ring.size(); ++k)
        if (!aroundAt(v, ring[k], ring[(k + 1) % ring.size()])) ++descents;
    return descents <= 1;
}

TEST(PlanarSubdivision, SegmentsAroundAVertexGoCounterclockwise) {
    Elements el;
    PS::R<PS::Vertex> const o = el.vertex({0, 0});
    auto around = [&](PS::R<PS::Segment> const& s1, PS::R<PS::Segment> const& s2) { return aroundAt(o, s1, s2); };
    // Along +x, +y, -x, -y, and just below +x, which comes last; two of them end at the vertex.
    std::vector<PS::R<PS::Segment>> const star = {el.line(o, el.vertex({1, 0})), el.line(el.vertex({0, 2}), o),
                                                  el.line(o, el.vertex({-1, 0})), el.line(el.vertex({0, -3}), o),
                                                  el.line(o, el.vertex({1, -1e-12}))};
    for (std::size_t i = 0; i < star.size(); ++i) {
        EXPECT_FALSE(around(star[i], star[i]));
        for (std::size_t j = i + 1; j < star.size(); ++j) {
            EXPECT_TRUE(around(star[i], star[j])) << i << " before " << j;
            EXPECT_FALSE(around(star[j], star[i])) << j << " after " << i;
        }
    }

    // At a common tangent along +y: arcs turning right (radius 1, then 2), the straight segment, arcs
    // turning left (radius 2, then 1). An arc leaving from its end runs clockwise.
    std::vector<PS::R<PS::Segment>> const tangent = {
        el.arc(el.vertex({1, 1}), o, {1, 0}), el.arc(el.vertex({2, 2}), o, {2, 0}), el.line(o, el.vertex({0, 3})),
        el.arc(o, el.vertex({-2, 2}), {-2, 0}), el.arc(o, el.vertex({-1, 1}), {-1, 0})};
    for (std::size_t i = 0; i + 1 < tangent.size(); ++i)
        EXPECT_TRUE(around(tangent[i], tangent[i + 1])) << i;
    EXPECT_TRUE(around(tangent[0], tangent[4]));
    EXPECT_FALSE(around(tangent[4], tangent[0]));

    // Along +x, where the ring is cut open, the same order holds round the ring; so it does for an arc
    // that leaves a hair below +x and turns left, which lies above one that leaves along +x and turns
    // right a snapping distance out.
    std::vector<PS::R<PS::Segment>> const alongX = {
        el.arc(el.vertex({1, -1}), o, {0, -1}), el.arc(el.vertex({2, -2}), o, {0, -2}), el.line(o, el.vertex({3, 0})),
        el.arc(o, el.vertex({2, 2}), {0, 2}),   el.arc(o, el.vertex({1, 1}), {0, 1}),   el.line(o, el.vertex({-1, 0}))};
    EXPECT_TRUE(inRingAt(o, alongX));
    Vector2D const tilted(2e-6, 3.5);
    double const radius = tilted.getModulus();
    std::vector<PS::R<PS::Segment>> const acrossTheCut = {
        el.arc(el.vertex({2.5, -2.5}), o, {0, -2.5}), el.arc(o, el.vertex(tilted + Vector2D(radius, 0)), tilted),
        el.line(o, el.vertex({0, 1})), el.line(o, el.vertex({-1, 0}))};
    EXPECT_TRUE(inRingAt(o, acrossTheCut));

    // Two straight segments leaving in one direction go by position.
    PS::R<PS::Segment> const shorter = el.line(o, el.vertex({0.5, 0.5})), longer = el.line(o, el.vertex({1, 1}));
    EXPECT_TRUE(around(shorter, longer));
    EXPECT_FALSE(around(longer, shorter));

    test::ExpectedChecks checks;
    PS::R<PS::Segment> const elsewhere = el.line(el.vertex({5, 5}), el.vertex({6, 5}));
    elsewhere->consideredVertex = o;
    (void)PS::AroundVertex()(elsewhere, star[0]);
    elsewhere->consideredVertex = PS::R<PS::Vertex>();
    EXPECT_TRUE(checks.saw("s1->consideredVertex == s1->start || s1->consideredVertex == s1->end"));
}

TEST(PlanarSubdivision, SegmentsAndVerticesByPosition) {
    Elements el;
    PS::R<PS::Vertex> const a = el.vertex({0, 0}), b = el.vertex({0, 1}), c = el.vertex({1, -5});
    PS::LeftOfVertex const leftOfVertex;
    EXPECT_TRUE(leftOfVertex(a, b));
    EXPECT_TRUE(leftOfVertex(b, c));
    EXPECT_FALSE(leftOfVertex(a, el.vertex({0, 0})));

    // By start, by end, then a straight segment before an arc and arcs by their centres.
    PS::R<PS::Vertex> const p = el.vertex({1, 0}), q = el.vertex({-1, 0});
    std::vector<PS::R<PS::Segment>> const ordered = {el.line(q, b), el.line(p, q), el.arc(p, q, {0, -1e-3}),
                                                     el.arc(p, q, {0, 0}), el.line(p, el.vertex({2, 0}))};
    PS::LeftOfSegment const leftOfSegment;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_FALSE(leftOfSegment(ordered[i], ordered[i]));
        for (std::size_t j = i + 1; j < ordered.size(); ++j) {
            EXPECT_TRUE(leftOfSegment(ordered[i], ordered[j])) << i << " before " << j;
            EXPECT_FALSE(leftOfSegment(ordered[j], ordered[i])) << j << " after " << i;
        }
    }
    std::set<PS::R<PS::Segment>, PS::LeftOfSegment> const kept = {ordered[1], el.line(p, q), ordered[3]};
    EXPECT_EQ(kept.size(), 2u);

    PS::ComponentEntry const off;
    EXPECT_FALSE(off.rootsSet);
    EXPECT_GT(off.minX, off.maxX);
}

TEST(PlanarSubdivision, HandedOutSegmentsStandInTheirOrderAroundEachVertex) {
    // A star of lines and arcs through one point, tangent arcs on a line, and a circle touching a
    // square at a corner: the arrangement's own order must be the public one.
    int const t = 0;
    void const* T = &t;
    PS ps(Region({-20, -20}, {20, 20}), 0.001, false);
    for (int k = 0; k < 7; ++k) {
        double const a = 0.3 + k * 2 * PI / 7;
        ps.addSegment({0, 0}, {5 * std::cos(a), 5 * std::sin(a)}, {T, 0}, true);
    }
    ps.addSegment({0, 0}, {-3, 3}, {-3, 0}, {T, 0}, true);
    ps.addSegment({3, 3}, {0, 0}, {3, 0}, {T, 0}, true);
    ps.addSegment({-10, 5}, {10, 5}, {T, 0}, true);
    for (double r : {1.0, 2.0, 4.0}) {
        ps.addSegment({0, 5}, {r, 5 + r}, {0, 5 + r}, {T, 0}, true);
        ps.addSegment({r, 5 - r}, {0, 5}, {0, 5 - r}, {T, 0}, true);
    }
    // Every vertex, reached from the segments of the boundaries.
    std::vector<PS::R<PS::Vertex>> queue;
    for (auto const& chain : ps.getBoundaries({{T, true}}, {}))
        for (auto const& piece : chain)
            queue.push_back(piece.first->start);
    std::set<PS::Vertex const*> checked;
    while (!queue.empty()) {
        PS::R<PS::Vertex> const v = queue.back();
        queue.pop_back();
        if (!checked.insert(&*v).second) continue;
        std::vector<PS::R<PS::Segment>> const around(v->segments.begin(), v->segments.end());
        for (std::size_t k = 0; k < around.size(); ++k) {
            PS::R<PS::Segment> const s = around[k];
            queue.push_back(s->start == v ? s->end : s->start);
            if (k + 1 == around.size()) continue;
            EXPECT_FALSE(aroundAt(v, around[k + 1], s)) << "at (" << v->p.getX() << ", " << v->p.getY() << "), " << k;
        }
    }
    EXPECT_GT(checked.size(), 10u);
}

TEST(SpunProfile, SegmentsRunFromTheirSmallerEnd) {
    SpunProfile::Segment const forward({1, 2}, {3, 0}), backward({3, 0}, {1, 2}), upward({1, 5}, {1, 2});
    EXPECT_EQ(forward.a, Vector2D(1, 2));
    EXPECT_EQ(backward.a, Vector2D(1, 2));
    EXPECT_EQ(backward.b, Vector2D(3, 0));
    EXPECT_EQ(upward.a, Vector2D(1, 2));
    test::ExpectedChecks checks;
    SpunProfile::Segment const point({1, 1}, {1, 1});
    EXPECT_TRUE(checks.saw("_a != _b"));
    EXPECT_EQ(point.a, point.b);
}

}  // namespace
}  // namespace Velk
