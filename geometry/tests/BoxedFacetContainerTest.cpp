/*
 * Checks how BoxedFacetContainer sorts facets into an octree, walks it, copies and clears it, and
 * samples it along a line. The tree tests share one path: scatter or straddling makes facets at
 * known places in an 8 x 8 x 8 cube, fill streams them in as one open, facets, close run, divide
 * splits the tree, and walk records one run per node in a RunRecorder. The run sizes then tell
 * which node holds what, and expectSameFacets tells whether anything was lost or doubled. The
 * random seeds are fixed, so a failure can be repeated.
 */
#include <geometry/BoxedFacetContainer.h>
#include <support/Checks.h>
#include <support/Meshes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace Velk;
using test::makeFacet;

namespace {

// Side 8 puts the centre at (4, 4, 4) and keeps the borders of nested octants exact in binary:
// five halvings give a side of 0.25.
BoundingBox3D const cube(Vector3D(0, 0, 0), Vector3D(8, 8, 8));

// Records each open/close run of a walk apart.
class RunRecorder : public FacetStream {
public:
    std::vector<std::vector<Facet>> runs;
    std::vector<std::uint64_t> batchSizes;
    // Counts calls out of turn: an open inside an open run, and facets or a close without one.
    // walk expects 0.
    int unbalanced = 0;

    bool onOpen() override {
        if (open) ++unbalanced;
        open = true;
        // A run is added even when no facets follow, so an empty node shows up as a size of 0.
        runs.emplace_back();
        return true;
    }
    using FacetStream::onFacets;
    bool onFacets(Facet const* facets, std::uint64_t count) override {
        if (!open) ++unbalanced;
        // A node may deliver several batches. They are joined into one run here, while batchSizes
        // keeps their sizes apart over the whole walk.
        runs.back().insert(runs.back().end(), facets, facets + count);
        batchSizes.push_back(count);
        return true;
    }
    bool onClose() override {
        if (!open) ++unbalanced;
        open = false;
        return true;
    }

    std::vector<Facet> getAll() const {
        std::vector<Facet> all;
        for (auto const& run : runs)
            all.insert(all.end(), run.begin(), run.end());
        return all;
    }
    std::vector<std::size_t> getRunSizes() const {
        std::vector<std::size_t> sizes;
        for (auto const& run : runs)
            sizes.push_back(run.size());
        return sizes;
    }

private:
    bool open = false;
};

// `count` small facets at random inside `box`, each a different shape so that every one is unique.
std::vector<Facet> scatter(BoundingBox3D const& box, std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    // Corners start between 5% and 95% of each side and the edges add at most 2%, so a facet stays
    // clear of the box's border and cannot straddle into a neighbouring octant.
    std::uniform_real_distribution<double> unit(0.05, 0.95);
    Vector3D const size = box.getDimension();
    double const e = 0.02 * std::min({size.getX(), size.getY(), size.getZ()});
    std::vector<Facet> facets;
    for (std::size_t i = 0; i < count; ++i) {
        Vector3D const p = box.getMinimum() +
                           Vector3D(unit(random) * size.getX(), unit(random) * size.getY(), unit(random) * size.getZ());
        facets.push_back(makeFacet(p, p + Vector3D(e, 0, 0), p + Vector3D(0, e, e * unit(random))));
    }
    return facets;
}

// Facets through the centre of the cube: they straddle every division of it.
std::vector<Facet> straddling(std::size_t count) {
    std::vector<Facet> facets;
    for (std::size_t i = 0; i < count; ++i) {
        // The shift makes each facet differ while it still spans the centre plane 4 on x, y and z:
        // for i = 299, x runs from 2.701 to 5 and y from 3 to 5.299.
        double const t = 0.001 * double(i);
        facets.push_back(makeFacet({3 - t, 3, 3}, {5, 5 + t, 5}, {3, 5, 4}));
    }
    return facets;
}

// Bytes are compared, so the normal counts as well as the vertices, and no tolerance hides a
// changed value.
bool sameFacet(Facet const& a, Facet const& b) { return std::memcmp(&a, &b, sizeof(Facet)) == 0; }

void expectSameSequence(std::vector<Facet> const& got, std::vector<Facet> const& expected, char const* what) {
    // The sizes must match first, since the loop indexes both lists by got's length. A failing
    // ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(sameFacet(got[i], expected[i])) << what << " at " << i;
}

// Takes copies because both lists are sorted here. The byte order has no geometric meaning; it
// just lines equal facets up, so that a lost or doubled one shows as a wrong size or a mismatch.
void expectSameFacets(std::vector<Facet> got, std::vector<Facet> expected) {
    auto const before = [](Facet const& a, Facet const& b) { return std::memcmp(&a, &b, sizeof(Facet)) < 0; };
    std::sort(got.begin(), got.end(), before);
    std::sort(expected.begin(), expected.end(), before);
    expectSameSequence(got, expected, "every facet exactly once");
}

RunRecorder walk(BoxedFacetContainer const& container) {
    RunRecorder recorder;
    // EXPECT rather than ASSERT, which needs a function that returns void.
    EXPECT_TRUE(container.traverse(&recorder, nullptr));
    EXPECT_EQ(recorder.unbalanced, 0);
    return recorder;
}

void fill(BoxedFacetContainer& container, std::vector<Facet> const& facets) {
    ASSERT_TRUE(container.onOpen());
    ASSERT_TRUE(container.onFacets(facets.data(), facets.size()));
    ASSERT_TRUE(container.onClose());
}

// The box of octant `o` of octant `p` of ... of the cube, one octant per level.
BoundingBox3D nested(std::initializer_list<int> octants) {
    // nested({5, 2}) is octant 2 of octant 5 of the cube; an empty list would give the cube
    // itself.
    BoundingBox3D box = cube;
    for (int o : octants)
        box = box.getOctant(o);
    return box;
}

}  // namespace

TEST(BoxedFacetContainer, CodesOctantsWithTheCentrePlaneOnTheHighSide) {
    Vector3D const c(4, 4, 4);
    struct Case {
        char const* why;
        Facet facet;
        int octant;
    };
    // A high x adds 1, a high y 2 and a high z 4, so high x and z give 1 + 4 = 5. Corners on both
    // sides of one plane give -1, whatever the other axes say.
    for (auto const& [why, facet, octant] :
         {Case{"all low", makeFacet({1, 1, 1}, {2, 1, 1}, {1, 2, 1}), 0},
          Case{"high x and z", makeFacet({5, 1, 5}, {6, 1, 5}, {5, 2, 6}), 5},
          Case{"a corner on the plane x = c.x", makeFacet({4, 5, 1}, {6, 5, 1}, {5, 6, 1}), 3},
          Case{"straddling x", makeFacet({3.9, 1, 1}, {6, 1, 1}, {5, 2, 1}), -1},
          Case{"straddling z only", makeFacet({5, 5, 3}, {6, 5, 5}, {5, 6, 5}), -1}}) {
        EXPECT_EQ(BoxedFacetContainer::getOctant(c, facet), octant) << why;
    }
    // A single vertex cannot straddle. The centre itself is high on all three axes: 1 + 2 + 4 = 7.
    EXPECT_EQ(BoxedFacetContainer::getOctant(c, FacetVertex{{0, 0, 0}, {4, 4, 4}}), 7u);
}

TEST(BoxedFacetContainer, DividesOnlyFromTheMinimumAndNotAChildOfExactlyTheMinimum) {
    struct Case {
        std::size_t count;
        std::vector<std::size_t> runs;
        std::list<BoundingBox3D> leaves;
    };
    // Every facet lies deep inside octant 1 of octant 1 of ..., so nothing but the size stops it.
    for (auto const& [count, runs, leaves] : {Case{511, {511}, {cube}}, Case{512, {0, 512}, {nested({1})}},
                                              Case{513, {0, 0, 0, 0, 0, 513}, {nested({1, 1, 1, 1, 1})}}}) {
        BoxedFacetContainer container;
        // The scatter box lies one level deeper than a leaf may, so down to the fifth level the
        // facets agree on octant 1. 511 stay in the root; 512 make one child, which at exactly 512
        // is not divided again; 513 sink to the level limit and leave five empty nodes above them.
        std::vector<Facet> const facets = scatter(nested({1, 1, 1, 1, 1, 1}), count, 7);
        fill(container, facets);
        container.divide(cube, nullptr);
        RunRecorder const recorder = walk(container);
        EXPECT_EQ(recorder.getRunSizes(), runs) << count;
        EXPECT_EQ(container.getBoundingBoxes(cube), leaves) << count;
        expectSameFacets(recorder.getAll(), facets);
    }
}

TEST(BoxedFacetContainer, FacetsOfOneOctantMoveDownAsFarAsFiveLevels) {
    BoxedFacetContainer container;
    // Seven levels deep the box has a side of 8 / 128 = 0.0625. The facets would still agree on an
    // octant below level five, so it is the level limit that stops them.
    std::vector<Facet> const facets = scatter(nested({5, 2, 2, 2, 2, 2, 2}), 3000, 11);
    fill(container, facets);
    container.divide(cube, nullptr);
    RunRecorder const recorder = walk(container);
    // The root and four inner nodes are empty; the fifth level below the root holds everything,
    // in input order, in whole pages.
    EXPECT_EQ(recorder.getRunSizes(), (std::vector<std::size_t>{0, 0, 0, 0, 0, 3000}));
    expectSameSequence(recorder.runs.back(), facets, "the deepest node");
    // A page takes 2048 facets, so the second and last batch has 3000 - 2048 = 952.
    EXPECT_EQ(recorder.batchSizes.back(), 952u);
    EXPECT_EQ(container.getBoundingBoxes(cube), std::list<BoundingBox3D>{nested({5, 2, 2, 2, 2})});
    EXPECT_EQ(container.getNumberOfFacets(), 3000u);
}

TEST(BoxedFacetContainer, SmallOctantGroupsStayBehindTheStraddlingFacets) {
    std::vector<Facet> const across = straddling(300);
    // 100 is under the minimum of 512, so this group gets no child of its own. The 600 below are
    // enough for child 3, and again for its child 4.
    std::vector<Facet> const two = scatter(nested({2}), 100, 3);
    std::vector<Facet> const three = scatter(nested({3, 4}), 600, 5);
    // Interleaved input: each group keeps its own order.
    std::vector<Facet> input;
    for (std::size_t i = 0; i < 600; ++i) {
        if (i < 300) input.push_back(across[i]);
        if (i < 100) input.push_back(two[i]);
        input.push_back(three[i]);
    }
    BoxedFacetContainer container;
    fill(container, input);
    container.divide(cube, nullptr);
    RunRecorder const recorder = walk(container);
    // The root keeps 300 + 100 = 400 facets: first those that straddle, then the group of octant
    // 2.
    std::vector<Facet> root = across;
    root.insert(root.end(), two.begin(), two.end());
    // Root, child 3 (emptied when it was divided again), child 4 of child 3.
    ASSERT_EQ(recorder.getRunSizes(), (std::vector<std::size_t>{400, 0, 600}));
    expectSameSequence(recorder.runs[0], root, "the root");
    // Divided once more in vain, its facets come in octant groups.
    expectSameFacets(recorder.runs[2], three);
    // Just the leaf is listed; the 400 facets left in the root do not put the cube on the list.
    EXPECT_EQ(container.getBoundingBoxes(cube), std::list<BoundingBox3D>{nested({3, 4})});
}

TEST(BoxedFacetContainer, WalksNodesBeforeTheirChildrenAndChildrenFromOctant7Down) {
    std::vector<Facet> facets;
    for (int o : {0, 3, 6, 7}) {
        // 600 is enough for a child in each of the four octants. Spread over a whole octant, no
        // eighth of it gets 512, so these children stay leaves and the tree has 1 + 4 nodes.
        std::vector<Facet> const group = scatter(nested({o}), 600, 20 + o);
        facets.insert(facets.end(), group.begin(), group.end());
    }
    BoxedFacetContainer container;
    fill(container, facets);
    container.divide(cube, nullptr);
    RunRecorder const recorder = walk(container);
    ASSERT_EQ(recorder.runs.size(), 5u);
    EXPECT_TRUE(recorder.runs[0].empty());
    // The walk goes from the high octant to the low one, while the boxes further down are listed
    // from low to high.
    int const order[] = {7, 6, 3, 0};
    for (int i = 0; i < 4; ++i) {
        for (Facet const& facet : recorder.runs[i + 1])
            ASSERT_EQ(BoxedFacetContainer::getOctant(cube.getCenter(), facet), order[i]);
    }
    EXPECT_EQ(container.getBoundingBoxes(cube),
              (std::list<BoundingBox3D>{nested({0}), nested({3}), nested({6}), nested({7})}));
}

TEST(BoxedFacetContainer, GivesBackEveryFacetExactlyOnceAfterRepeatedDivisions) {
    std::vector<Facet> all = test::makeBumpyBall(Vector3D(4, 4, 4), 3.5, 40, 9);
    std::vector<Facet> const more = scatter(cube, 5000, 13);
    BoxedFacetContainer container;
    fill(container, all);
    container.divide(cube, nullptr);
    expectSameFacets(walk(container).getAll(), all);
    // New facets enter the root and are handed to the children that exist.
    fill(container, more);
    all.insert(all.end(), more.begin(), more.end());
    container.divide(cube, nullptr);
    RunRecorder const recorder = walk(container);
    expectSameFacets(recorder.getAll(), all);
    // A root with eight children makes 9 nodes, so more than 9 proves that a second level exists.
    EXPECT_GT(recorder.runs.size(), 9u);
    for (std::uint64_t size : recorder.batchSizes)
        EXPECT_LE(size, 2048u);

    // A copy owns a tree of its own.
    BoxedFacetContainer copy(container);
    // Clearing the source before the copy is walked shows that they share no facets. A cleared
    // container still walks its root, as one empty run.
    container.clear();
    expectSameFacets(walk(copy).getAll(), all);
    EXPECT_EQ(walk(container).getRunSizes(), std::vector<std::size_t>{0});
}

namespace {

// An independent line-triangle test: Cramer's rule on p + t d = a + u (b - a) + v (c - a).
bool meets(Facet const& f, Vector3D const& p, Vector3D const& d, double& projection) {
    Vector3D const a = Stereolithography::getVertexA(f);
    Vector3D const e1 = Stereolithography::getVertexB(f) - a;
    Vector3D const e2 = Stereolithography::getVertexC(f) - a;
    Vector3D const h = Vector3D::cross(d, e2);
    double const det = Vector3D::dot(e1, h);
    // A determinant near 0 means that the line runs parallel to the facet or that the facet has no
    // area; dividing by it would give useless values.
    if (std::fabs(det) < 1e-15) return false;
    Vector3D const s = p - a;
    double const u = Vector3D::dot(s, h) / det;
    Vector3D const q = Vector3D::cross(s, e1);
    double const v = Vector3D::dot(d, q) / det;
    // Edges and corners count as hits. t is not limited, so points behind p are met too: this is a
    // line, not a ray.
    if (u < 0 || v < 0 || u + v > 1) return false;
    double const t = Vector3D::dot(e2, q) / det;
    // d need not have unit length, so this equals p . d + t |d|^2, the scale in which sample
    // answers.
    projection = Vector3D::dot(p + d * t, d);
    return true;
}

}  // namespace

TEST(BoxedFacetContainer, SampleAgreesWithABruteForceSearch) {
    std::vector<Facet> facets = test::makeBumpyBall(Vector3D(4, 4, 4), 3.5, 30, 9);
    std::vector<Facet> const loose = scatter(cube, 3000, 17);
    facets.insert(facets.end(), loose.begin(), loose.end());
    BoxedFacetContainer container;
    fill(container, facets);
    container.divide(cube, nullptr);

    std::mt19937 random(5);
    std::uniform_real_distribution<double> inside(0.5, 7.5);
    std::uniform_real_distribution<double> turn(-1, 1);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        // Even rounds look straight down from z = 20, above the cube. Odd ones start inside it, in
        // a direction that is not normalised.
        Vector3D const position(inside(random), inside(random), i % 2 == 0 ? 20.0 : inside(random));
        Vector3D const direction = i % 2 == 0 ? Vector3D(0, 0, -1) : Vector3D(turn(random), turn(random), turn(random));
        // The position's own projection is the floor, so a hit behind it changes nothing. Looking
        // down from -20, hits at z = 7 and z = 1 project to -7 and -1, and -1 wins.
        double expected = Vector3D::dot(position, direction);
        for (Facet const& facet : facets) {
            double projection = 0;
            if (meets(facet, position, direction, projection)) expected = std::max(expected, projection);
        }
        float const sampled = container.sample(position, direction);
        if (sampled > float(Vector3D::dot(position, direction))) ++hits;
        // sample answers in float, so the tolerance grows with the size of the value.
        ASSERT_NEAR(sampled, expected, 1e-4 * (1 + std::fabs(expected))) << i;
    }
    // Agreement would mean little if the lines met nothing, so more than 180 of the 300 must rise
    // above their starting value.
    EXPECT_GT(hits, 180);
}

TEST(BoxedFacetContainer, SampleOfALineThatMeetsNothingIsThePositionsProjection) {
    BoxedFacetContainer container;
    fill(container, scatter(cube, 100, 1));
    // x = y = 20 lies outside the cube and the line keeps to it, so what is left is 3 * 2 = 6.
    Vector3D const position(20, 20, 3);
    Vector3D const direction(0, 0, 2);
    EXPECT_EQ(container.sample(position, direction), 6.0f);
    EXPECT_EQ(BoxedFacetContainer().sample(Vector3D(1, 2, 3), Vector3D(1, 1, 1)), 6.0f);
}

TEST(BoxedFacetContainer, IsReadOnlyAndItsCountIsWhatARunBrought) {
    BoxedFacetContainer container;
    EXPECT_EQ(container.getMinimumNumberOfFacetsPerLeaf(), 512u);
    EXPECT_EQ(container.getMaximumLevel(), 5u);
    EXPECT_TRUE(container.isReadOnly());
    EXPECT_FALSE(container.transform(nullptr));
    std::vector<Facet> const facets = scatter(cube, 700, 2);
    fill(container, facets);
    // An empty batch is accepted even after the close, and leaves the count at 700.
    EXPECT_TRUE(container.onFacets(facets.data(), 0));
    EXPECT_EQ(container.getNumberOfFacets(), 700u);
    // Filling does not set the bounding box: it is empty although 700 facets are held.
    EXPECT_TRUE(container.getBoundingBox().isEmpty());
    // A second run starts a new count; the facets of the first stay.
    fill(container, std::vector<Facet>(facets.begin(), facets.begin() + 10));
    EXPECT_EQ(container.getNumberOfFacets(), 10u);
    EXPECT_EQ(walk(container).getAll().size(), 710u);
    container.divide(cube, nullptr);
    // clear drops the facets but not the count, which still tells of the last run.
    container.clear();
    EXPECT_EQ(container.getNumberOfFacets(), 10u);
    EXPECT_TRUE(walk(container).getAll().empty());
}
