// Hosts ask one filled container from every core at once: each thread must get exactly the answers
// that one thread alone gets. Run under ThreadSanitizer, these tests also show that the queries
// touch no shared state.

#include <geometry/BoxedFacetContainer.h>
#include <geometry/FixedBoxedFacetContainer.h>
#include <support/Meshes.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <latch>
#include <random>
#include <thread>
#include <vector>

using namespace Velk;

namespace {

constexpr int THREADS = 8;

/// A query's answers, every value as the bits of a double, so that equal means identical.
using Answers = std::vector<std::uint64_t>;

struct Recorder {
    Answers answers;
    void add(double v) { answers.push_back(std::bit_cast<std::uint64_t>(v)); }
    void add(Vector3D const& v) {
        add(v.getX());
        add(v.getY());
        add(v.getZ());
    }
    void add(Range<float> const& r) {
        add(r.getMinimum());
        add(r.getMaximum());
    }
};

/// Query positions over a mesh box: random ones, the lattice of cell corners the grid is laid on,
/// and some beyond the box; each at several heights, from inside the mesh to well above it.
std::vector<Vector3D> makePositions(BoundingBox3D const& box, double cellWidth) {
    std::vector<Vector3D> positions;
    Vector3D const low = box.getMinimum(), high = box.getMaximum(), size = box.getDimension();
    std::mt19937 random(29);
    std::uniform_real_distribution<double> across(-0.1, 1.1);
    std::vector<double> const heights = {low.getZ() + 0.5 * size.getZ(), high.getZ() + 1,
                                         high.getZ() + 3 * size.getZ()};
    for (int k = 0; k < 150; ++k) {
        positions.emplace_back(low.getX() + across(random) * size.getX(), low.getY() + across(random) * size.getY(),
                               heights[k % heights.size()]);
    }
    for (double x = low.getX(); x <= high.getX(); x += 4 * cellWidth) {
        for (double y = low.getY(); y <= high.getY(); y += 4 * cellWidth)
            positions.emplace_back(x, y, heights[positions.size() % heights.size()]);
    }
    return positions;
}

/// Runs `ask` over every position on one thread, then on THREADS threads at once, each starting at
/// another position so that they meet in the same cells; every thread must match the single one.
void expectSameAnswersFromEveryThread(std::vector<Vector3D> const& positions,
                                      std::function<Answers(Vector3D const&)> const& ask) {
    std::vector<Answers> alone;
    alone.reserve(positions.size());
    for (Vector3D const& p : positions)
        alone.push_back(ask(p));

    std::vector<std::vector<Answers>> together(THREADS, std::vector<Answers>(positions.size()));
    std::latch start(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (std::size_t k = 0; k < positions.size(); ++k) {
                std::size_t const i = (k + t * positions.size() / THREADS) % positions.size();
                together[t][i] = ask(positions[i]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < THREADS; ++t) {
        for (std::size_t i = 0; i < positions.size(); ++i)
            ASSERT_EQ(together[t][i], alone[i]) << "thread " << t << ", position " << i;
    }
}

std::vector<Facet> makePart() { return test::makeBumpyBall(Vector3D(1000, -500, 40), 20, 24, 5); }

TEST(FixedBoxedFacetContainer, ThreadsQueryingOneSortedGridGetTheAnswersOfOneThread) {
    std::vector<Facet> const part = makePart();
    BoundingBox3D const box = Stereolithography::getBoundingBox(part.data(), part.size());
    // Both filings: with duplicates off, facets reach beyond their cell and the nearest-point
    // search takes its wider roads.
    for (bool duplicates : {true, false}) {
        FixedBoxedFacetContainer grid;
        grid.setBox(box);
        grid.setBoxWidth(1.5);
        grid.setDuplicateFacets(duplicates);
        grid.prepare();
        ASSERT_TRUE(grid.onOpen() && grid.onFacets(part.data(), part.size()) && grid.onClose());
        grid.sort(true);

        std::vector<Vector3D> const axes = {Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0.3, -0.2, 0.9),
                                            Vector3D(0, 0, 1)};
        expectSameAnswersFromEveryThread(makePositions(box, grid.getBoxWidth()), [&](Vector3D const& p) {
            Recorder r;
            Vector2D const xy(p.getX(), p.getY());
            Validified<float> const z = grid.getMaximumZ(xy);
            r.add(z.isValid() ? z.getValue() : 0.5);
            r.add(grid.getZRange(xy));
            Validified<double> const top = grid.getBoxMaximumZ(xy);
            r.add(top.isValid() ? top.getValue() : 0.5);
            Validified<Range<float>> const bounds = grid.getBoxZRange(xy);
            r.add(bounds.isValid() ? bounds.getValue() : Range<float>::getNone());
            Vector3D normal(7, 7, 7);  // Stays as it is where there is no answer.
            r.add(grid.sample(p, normal));
            r.add(normal);
            for (Vector3D const& axis : axes) {
                normal = Vector3D(7, 7, 7);
                r.add(grid.sample(p, axis, normal));
                r.add(normal);
            }
            std::pair<Vector3D, bool> const closest = grid.getClosest(p);
            r.add(closest.first);
            r.add(closest.second ? 1.0 : 0.0);
            return r.answers;
        });
    }
}

TEST(FixedBoxedFacetContainer, ACellReleasedByTheGridChangesWhileThreadsQueryTheGrid) {
    // A caller's cell outlives the grid's hold on it: once the grid is prepared again it is the
    // caller's alone, and changing it while other threads ask the grid for nearest points is no
    // business of the grid's.
    std::vector<Facet> const part = makePart();
    BoundingBox3D const box = Stereolithography::getBoundingBox(part.data(), part.size());
    FixedBoxedFacetContainer grid;
    auto const fillAndSort = [&] {
        grid.setBox(box);
        grid.setBoxWidth(1.5);
        grid.prepare();
        ASSERT_TRUE(grid.onOpen() && grid.onFacets(part.data(), part.size()) && grid.onClose());
        grid.sort(true);
    };
    fillAndSort();
    std::vector<Vector3D> const positions = makePositions(box, grid.getBoxWidth());
    Reference<FixedBoxedFacetContainer::Box> kept;
    for (int y = 0; !kept; ++y)
        kept = grid.getBox(FixedBoxedFacetContainer::DP(grid.getGridSize().x / 2, y));
    fillAndSort();
    std::vector<std::pair<Vector3D, bool>> expected;
    for (Vector3D const& p : positions)
        expected.push_back(grid.getClosest(p));
    FixedBoxedFacetContainer::Facet const facet = kept->facets.front();
    std::latch start(2);
    std::thread changer([&] {
        start.arrive_and_wait();
        for (int k = 0; k < 2000; ++k)
            kept->addFacet(facet);
    });
    start.arrive_and_wait();
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(grid.getClosest(positions[i]), expected[i]) << i;
    changer.join();
}

TEST(BoxedFacetContainer, ThreadsSamplingOneOctreeGetTheAnswersOfOneThread) {
    std::vector<Facet> const part = makePart();
    BoundingBox3D const box = Stereolithography::getBoundingBox(part.data(), part.size());
    BoxedFacetContainer octree;
    ASSERT_TRUE(octree.onOpen() && octree.onFacets(part.data(), part.size()) && octree.onClose());
    octree.divide(box, nullptr);
    ASSERT_GT(octree.getBoundingBoxes(box).size(), 1u);

    std::vector<Vector3D> positions = makePositions(box, 4);
    positions.resize(60);  // Each sample walks every facet.
    std::vector<Vector3D> const directions = {Vector3D(0, 0, 1), Vector3D(0, 0, -1), Vector3D(0.6, 0, 0.8)};
    expectSameAnswersFromEveryThread(positions, [&](Vector3D const& p) {
        Recorder r;
        for (Vector3D const& d : directions)
            r.add(octree.sample(p, d));
        return r.answers;
    });
}

}  // namespace
