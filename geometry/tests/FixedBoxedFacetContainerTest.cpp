#include <geometry/FixedBoxedFacetContainer.h>
#include <platform/math/Math.h>
#include <support/Checks.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

using namespace Velk;

namespace {

using Grid = FixedBoxedFacetContainer;
constexpr float NO_HEIGHT = -std::numeric_limits<float>::infinity();

/// A closed block whose top is a height field over a square of `n` by `n` steps of 1/2 mm, so that
/// corners and edge midpoints are exact in floats; vertical walls and a flat bottom close it.
struct Terrain {
    double x0, y0;
    int n;
    std::vector<std::vector<double>> top;
    std::vector<Facet> facets;

    Terrain(double x0_, double y0_, int n_, std::uint32_t seed) : x0(x0_), y0(y0_), n(n_) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> level(8, 40);
        top.assign(n + 1, std::vector<double>(n + 1));
        for (auto& row : top) {
            for (double& z : row)
                z = level(random) / 4.0;
        }
        auto const p = [&](int i, int j, double z) { return Vector3D(x(i), y(j), z); };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                Vector3D const a = p(i, j, top[i][j]), b = p(i + 1, j, top[i + 1][j]);
                Vector3D const c = p(i + 1, j + 1, top[i + 1][j + 1]), d = p(i, j + 1, top[i][j + 1]);
                facets.push_back(test::makeFacet(a, b, c));
                facets.push_back(test::makeFacet(a, c, d));
                facets.push_back(test::makeFacet(p(i, j, 0), p(i + 1, j + 1, 0), p(i + 1, j, 0)));
                facets.push_back(test::makeFacet(p(i, j, 0), p(i, j + 1, 0), p(i + 1, j + 1, 0)));
            }
        }
        for (int k = 0; k < n; ++k) {
            wall(p(k, 0, 0), p(k + 1, 0, 0), top[k][0], top[k + 1][0]);
            wall(p(n, k, 0), p(n, k + 1, 0), top[n][k], top[n][k + 1]);
            wall(p(k + 1, n, 0), p(k, n, 0), top[k + 1][n], top[k][n]);
            wall(p(0, k + 1, 0), p(0, k, 0), top[0][k + 1], top[0][k]);
        }
    }
    double x(int i) const { return x0 + 0.5 * i; }
    double y(int j) const { return y0 + 0.5 * j; }
    void wall(Vector3D const& s, Vector3D const& e, double zs, double ze) {
        Vector3D const up(0, 0, 1);
        facets.push_back(test::makeFacet(s, e, e + up * ze));
        facets.push_back(test::makeFacet(s, e + up * ze, s + up * zs));
    }
    BoundingBox3D getBox() const { return Stereolithography::getBoundingBox(facets.data(), facets.size()); }
};

void fill(Grid& grid, std::vector<Facet> const& facets, BoundingBox3D const& box, double width, bool duplicates) {
    grid.setBox(box);
    grid.setBoxWidth(width);
    grid.setDuplicateFacets(duplicates);
    grid.prepare();
    ASSERT_TRUE(grid.onOpen());
    ASSERT_TRUE(grid.onFacets(facets.data(), facets.size()));
    ASSERT_TRUE(grid.onClose());
}

/// Heights of every facet over (x, y), taken as inside with a margin: `strict` facets contain the
/// position beyond doubt, `loose` ones may.
struct BruteHeights {
    double strict = -INFINITY, loose = -INFINITY;
};

BruteHeights bruteHeights(std::vector<Facet> const& facets, float x, float y) {
    BruteHeights result;
    for (Facet const& f : facets) {
        long double const ax = f.a.vertex.x, ay = f.a.vertex.y, bx = f.b.vertex.x, by = f.b.vertex.y;
        long double const cx = f.c.vertex.x, cy = f.c.vertex.y;
        long double const area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (std::fabs(area) < 1e-12L) continue;
        long double const u = ((bx - x) * (cy - y) - (by - y) * (cx - x)) / area;
        long double const v = ((cx - x) * (ay - y) - (cy - y) * (ax - x)) / area;
        long double const w = 1 - u - v;
        double const z = double(u * f.a.vertex.z + v * f.b.vertex.z + w * f.c.vertex.z);
        long double const low = std::min({u, v, w});
        if (low > 1e-6L) result.strict = std::max(result.strict, z);
        if (low > -1e-6L) result.loose = std::max(result.loose, z);
    }
    return result;
}

/// The nearest point of a facet in doubles, by regions of the triangle.
Vector3D bruteClosest(Facet const& f, Vector3D const& p) {
    Vector3D const a = Stereolithography::getVertexA(f), b = Stereolithography::getVertexB(f);
    Vector3D const c = Stereolithography::getVertexC(f);
    Vector3D const ab = b - a, ac = c - a, ap = p - a;
    double const d1 = Vector3D::dot(ab, ap), d2 = Vector3D::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vector3D const bp = p - b;
    double const d3 = Vector3D::dot(ab, bp), d4 = Vector3D::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    double const vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vector3D const cp = p - c;
    double const d5 = Vector3D::dot(ab, cp), d6 = Vector3D::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    double const vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    double const va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    double const denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

double bruteDistance(std::vector<Facet> const& facets, Vector3D const& p) {
    double best = INFINITY;
    for (Facet const& f : facets)
        best = std::min(best, (bruteClosest(f, p) - p).getModulus());
    return best;
}

}  // namespace

TEST(FixedBoxedFacetContainer, PrepareChoosesWholeCellsNoWiderThanAsked) {
    struct Case {
        double dx, dy, width, chosen;
        int nx, ny;
    };
    for (auto const& [dx, dy, width, chosen, nx, ny] :
         {Case{100, 40, 3, 100.0 / 34, 35, 14}, Case{1000, 10, 1, 4, 251, 3}, Case{10, 10, 1, 10.0 / 11, 12, 12}}) {
        Grid grid;
        grid.setBox(BoundingBox3D(Vector3D(0, 0, 0), Vector3D(dx, dy, 1)));
        grid.setBoxWidth(width);
        grid.prepare();
        EXPECT_DOUBLE_EQ(grid.getBoxWidth(), chosen) << dx << " x " << dy;
        EXPECT_EQ(grid.getGridSize().x, nx);
        EXPECT_EQ(grid.getGridSize().y, ny);
    }
}

TEST(FixedBoxedFacetContainer, PrepareWithoutAUsableWidthOrBoxMakesNoCells) {
    struct Case {
        char const* why;
        BoundingBox3D box;
        double width;
    };
    double const inf = INFINITY;
    for (auto const& [why, box, width] :
         {Case{"empty box", BoundingBox3D(), 1.0},
          Case{"no width", BoundingBox3D(Vector3D(0, 0, 0), Vector3D(1, 1, 1)), 0.0},
          Case{"NaN width", BoundingBox3D(Vector3D(0, 0, 0), Vector3D(1, 1, 1)), NAN},
          Case{"infinite box", BoundingBox3D(Vector3D(0, 0, 0), Vector3D(inf, 1, 1)), 1.0},
          Case{"no extent", BoundingBox3D(Vector3D(0, 0, 0), Vector3D(0, 0, 5)), 1.0}}) {
        Grid grid;
        grid.setBox(box);
        grid.setBoxWidth(width);
        grid.prepare();
        std::vector<Facet> const facets = {test::makeFacet({0, 0, 0}, {0.5, 0, 0}, {0, 0.5, 0})};
        EXPECT_TRUE(grid.onFacets(facets.data(), 1)) << why;
        EXPECT_EQ(grid.getNumberOfFacets(), 1u) << why;
        EXPECT_FALSE(grid.getMaximumZ(Vector2D(0.1, 0.1)).isValid()) << why;
        EXPECT_EQ(grid.getClosest(Vector3D(0, 0, 0)).first, Vector3D::getInfinity()) << why;
    }
}

TEST(FixedBoxedFacetContainer, FilesSpanningFacetsOnceOrIntoEveryCell) {
    // Cells of 2/3 mm: the facet reaches from cell (0, 0) into (1, 0).
    std::vector<Facet> const spanning = {test::makeFacet({0.4, 0.1, 0}, {0.9, 0.1, 0}, {0.65, 0.3, 0})};
    BoundingBox3D const box(Vector3D(0, 0, 0), Vector3D(2, 2, 1));
    for (bool duplicates : {false, true}) {
        Grid grid;
        fill(grid, spanning, box, 1, duplicates);
        EXPECT_EQ(grid.getNumberOfFacets(), 1u);
        EXPECT_TRUE(grid.getBox(Grid::DP(0, 0)));
        EXPECT_EQ(bool(grid.getBox(Grid::DP(1, 0))), duplicates);
        test::RecordingStream sink;
        ASSERT_TRUE(grid.traverse(&sink, nullptr));
        EXPECT_EQ(sink.facets.size(), duplicates ? 2u : 1u);
    }
}

TEST(FixedBoxedFacetContainer, FilesASpanningFacetFromTheCellOfItsLowerCorner) {
    // Cells of 1 mm. A block's lowest x and y lie on cell borders: it only touches the cells left of
    // and below it, and belongs to none of them.
    BoundingBox3D const box(Vector3D(0, 0, 0), Vector3D(250, 250, 10));
    std::vector<Facet> const top = {test::makeFacet({10, 1, 8}, {12.5, 1, 8}, {12.5, 4, 8}),
                                    test::makeFacet({10, 1, 8}, {12.5, 4, 8}, {10, 4, 8}),
                                    test::makeFacet({10.2, 1.2, 1}, {10.8, 1.2, 1}, {10.2, 1.8, 1})};
    Grid once;
    fill(once, top, box, 1, false);
    once.sort(true);
    EXPECT_EQ(once.getMaximumZ(Vector2D(10.3, 1.3)).getValue(), 8.0f) << "the top, not the facet under it";
    Vector3D normal;
    EXPECT_EQ(once.sample(Vector3D(10.3, 1.3, 0), normal), 8.0f);

    // With duplicate facets on, the block's 12 facets go into the 64 cells from their lower to their
    // upper corners that they reach, those they touch above and right included.
    Grid every;
    fill(every, test::makeBox(Vector3D(10, 1, 1), Vector3D(12.5, 4, 8)), box, 1, true);
    every.sort(true);
    test::RecordingStream sink;
    ASSERT_TRUE(every.traverse(&sink, nullptr));
    EXPECT_EQ(sink.facets.size(), 64u);
    EXPECT_FALSE(every.getBoxZRange(Vector2D(9.5, 2.5)).isValid()) << "left of the block";
    EXPECT_FALSE(every.getBoxZRange(Vector2D(11.5, 0.5)).isValid()) << "below the block";
    EXPECT_TRUE(every.getBoxZRange(Vector2D(11.5, 4.5)).isValid()) << "touched above";
}

TEST(FixedBoxedFacetContainer, FilesAFacetOnceIntoACellThatHoldsAPositionOfIt) {
    // The upper right half of a lattice square split along its falling diagonal, which runs through
    // the upper right corner of the cell of the facet's lower corner. The facet meets that cell only
    // at the corner, which the cell rule gives to the cell above and right: filed there, no height
    // over the facet would be answered.
    struct Case {
        char const* name;
        Vector3D origin;
        double width;
    };
    Case const cases[] = {{"1 mm cells", Vector3D(0, 0, 0), 1},
                          {"1/2 mm cells 1e5 mm out", Vector3D(1e5, 1e5, 0), 0.5},
                          {"1/4 mm cells 1e3 mm out", Vector3D(1e3, 1e3, 0), 0.25}};
    for (Case const& c : cases) {
        double const w = c.width;
        Vector3D const o = c.origin;
        std::vector<Facet> const facets = {
            test::makeFacet(o + Vector3D(3 * w, 0, 5), o + Vector3D(3 * w, 2 * w, 5), o + Vector3D(w, 2 * w, 5))};
        Grid grid;
        fill(grid, facets, BoundingBox3D(o, o + Vector3D(250 * w, 250 * w, 10)), w, false);
        grid.sort(true);
        Vector2D const over(o.getX() + 2.5 * w, o.getY() + 0.9 * w);
        Validified<float> const top = grid.getMaximumZ(over);
        EXPECT_TRUE(top.isValid() && top.getValue() == 5.0f) << c.name;
        Vector3D normal;
        EXPECT_EQ(grid.sample(Vector3D(over.getX(), over.getY(), 0), normal), 5.0f) << c.name;
    }
}

TEST(FixedBoxedFacetContainer, FilesASpanningFacetLessThanACellBelowTheOriginIntoTheFirstCells) {
    // The cell rule truncates toward zero: positions less than a cell width left of (below) the
    // origin lie in column (row) 0, and a facet there that spans rows (columns) belongs to them.
    BoundingBox3D const box(Vector3D(0, 0, 0), Vector3D(10, 10, 10));
    std::vector<Facet> const facets = {test::makeFacet({-0.5, 0.2, 5}, {-0.1, 0.2, 5}, {-0.3, 1.8, 5}),
                                       test::makeFacet({0.2, -0.5, 6}, {1.8, -0.3, 6}, {0.2, -0.1, 6})};
    for (bool duplicates : {false, true}) {
        Grid grid;
        fill(grid, facets, box, 1, duplicates);
        grid.sort(true);
        for (auto const& [p, z] : {std::pair(Vector2D(-0.3, 0.5), 5.0f), std::pair(Vector2D(0.5, -0.3), 6.0f)}) {
            Validified<float> const top = grid.getMaximumZ(p);
            EXPECT_TRUE(top.isValid() && top.getValue() == z) << z << (duplicates ? ", duplicates" : "");
        }
        test::RecordingStream sink;
        ASSERT_TRUE(grid.traverse(&sink, nullptr));
        EXPECT_EQ(sink.facets.size(), duplicates ? 4u : 2u);
    }
}

TEST(FixedBoxedFacetContainer, DropsButCountsFacetsOutsideTheGridOrNotFinite) {
    BoundingBox3D const box(Vector3D(0, 0, 0), Vector3D(10, 10, 1));
    std::vector<Facet> const facets = {
        test::makeFacet({20, 20, 0}, {21, 20, 0}, {20, 21, 0}),
        // One cell width left of column 0: it must not land at the end of the row below.
        test::makeFacet({-1.6, 5.2, 0}, {-1.2, 5.2, 0}, {-1.4, 5.4, 0}),
        test::makeFacet({1, 1, 0}, {2, 1, NAN}, {1, 2, 0}),
        test::makeFacet({1, 1, 0}, {2, 1, INFINITY}, {1, 2, 0}),
        test::makeFacet({1e30f, 1, 0}, {-1e30f, 1, 0}, {1, 2, 0}),
    };
    Grid grid;
    fill(grid, facets, box, 1, true);
    EXPECT_EQ(grid.getNumberOfFacets(), 5u);
    test::RecordingStream sink;
    ASSERT_TRUE(grid.traverse(&sink, nullptr));
    for (Facet const& f : sink.facets)
        EXPECT_TRUE(std::isfinite(f.b.vertex.z));
    EXPECT_FALSE(grid.getMaximumZ(Vector2D(NAN, 1)).isValid());
    Vector3D normal;
    EXPECT_EQ(grid.sample(Vector3D(1, NAN, 0), normal), NO_HEIGHT);
    EXPECT_FALSE(grid.getClosest(Vector3D(INFINITY, 0, 0)).first.isFinite());
}

TEST(FixedBoxedFacetContainer, SortTurnsCornersWithoutChangingTheWinding) {
    BoundingBox3D const box(Vector3D(0, 0, 0), Vector3D(4, 4, 4));
    std::vector<Facet> const facets = {test::makeFacet({1, 1, 1}, {2, 1, 3}, {1, 2, 2}),
                                       test::makeFacet({1, 1, 2}, {2, 1, 1}, {1, 2, 3.5})};
    for (bool highestFirst : {true, false}) {
        Grid grid;
        fill(grid, facets, box, 4, false);
        grid.sort(highestFirst);
        EXPECT_EQ(grid.getSortMode(), highestFirst ? Grid::HIGHEST_FIRST : Grid::LOWEST_FIRST);
        Reference<Grid::Box> const cell = grid.getBox(Grid::DP(0, 0));
        ASSERT_TRUE(cell);
        for (Grid::Facet const& f : cell->facets) {
            float const extreme = highestFirst ? std::max({f.a.getZ(), f.b.getZ(), f.c.getZ()})
                                               : std::min({f.a.getZ(), f.b.getZ(), f.c.getZ()});
            EXPECT_EQ(f.a.getZ(), extreme);
            EXPECT_GT(Vector3Df::cross(f.b - f.a, f.c - f.a).getZ(), 0) << "turned inside out";
        }
        EXPECT_EQ(cell->facets[0].a.getZ(), highestFirst ? 3.5f : 1.0f);
    }
}

TEST(FixedBoxedFacetContainer, CellStorageStartsAt16AndDoublesAlsoAfterSorting) {
    std::vector<Facet> facets;
    for (int k = 0; k < 17; ++k)
        facets.push_back(test::makeFacet({0.1, 0.1, 0.1 * k}, {0.5, 0.1, 0.1 * k}, {0.1, 0.5, 0.1 * k + 0.2}));
    Grid grid;
    fill(grid, std::vector<Facet>(facets.begin(), facets.begin() + 3), BoundingBox3D({0, 0, 0}, {4, 4, 4}), 1, false);
    Reference<Grid::Box> const cell = grid.getBox(Grid::DP(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->facets.capacity(), 16u);
    ASSERT_TRUE(grid.onFacets(&facets[3], 14));
    EXPECT_EQ(cell->facets.capacity(), 32u);
    grid.sort(true);
    EXPECT_EQ(cell->facets.capacity(), 17u);
    EXPECT_EQ(cell->facets.front().a.getZ(), 1.8f);
    ASSERT_TRUE(grid.onFacets(facets.data(), 1));
    EXPECT_EQ(cell->facets.capacity(), 34u);
    EXPECT_EQ(grid.getBox(Grid::DP(0, 0)).getPointer(), cell.getPointer()) << "the caller's Box is the cell's";
    EXPECT_NEAR(grid.getMaximumZ(Vector2D(0.2, 0.2)).getValue(), 1.65, 1e-5);
}

TEST(FixedBoxedFacetContainer, WalksWithProgressAndStopsWhenCancelled) {
    Terrain const terrain(0, 0, 8, 1);
    Grid grid;
    fill(grid, terrain.facets, terrain.getBox(), 1, false);
    struct Listener : ProgressListener {
        std::vector<std::uint64_t> done;
        std::uint64_t cancelAt = ~std::uint64_t(0);
        bool onProgress(std::uint64_t d, std::uint64_t total) override {
            EXPECT_EQ(total, 8u * 8 * 4 + 8 * 4 * 2);
            done.push_back(d);
            return done.size() < cancelAt;
        }
    } listener;
    test::RecordingStream sink;
    ASSERT_TRUE(grid.traverse(&sink, &listener));
    EXPECT_EQ(sink.facets.size(), terrain.facets.size());
    EXPECT_EQ(listener.done.back(), terrain.facets.size());
    EXPECT_TRUE(std::is_sorted(listener.done.begin(), listener.done.end()));
    for (std::uint64_t n : sink.batchSizes)
        EXPECT_LE(n, 910u);

    Listener cancelling;
    cancelling.cancelAt = 2;
    test::RecordingStream second;
    EXPECT_FALSE(grid.traverse(&second, &cancelling));
    EXPECT_EQ(second.count("close"), 0u);
    EXPECT_FALSE(grid.traverse(nullptr, nullptr));
}

TEST(FixedBoxedFacetContainer, TransformIsRefused) {
    Grid grid;
    EXPECT_TRUE(grid.isReadOnly());
    EXPECT_FALSE(grid.transform(nullptr));
}

/// With duplicate facets on and the cells sorted, every query agrees with a search over all facets,
/// also at positions exactly on edges, corners and cell borders, near the origin and far from it.
class GridQueries : public ::testing::TestWithParam<double> {};

TEST_P(GridQueries, HeightsAndSamplesAgreeWithBruteForce) {
    double const offset = GetParam();
    Terrain const terrain(offset, -offset, 24, 7);
    Grid grid;
    fill(grid, terrain.facets, terrain.getBox(), 0.7, true);
    grid.sort(true);

    std::vector<Vector2D> exact;  // Corners and edge midpoints of the top, and cell corners.
    for (int i = 1; i < 2 * terrain.n; ++i) {
        for (int j = 1; j < 2 * terrain.n; ++j)
            exact.emplace_back(terrain.x0 + 0.25 * i, terrain.y0 + 0.25 * j);
    }
    for (int i = 1; i < grid.getGridSize().x - 1; ++i) {
        for (int j = 1; j < grid.getGridSize().y - 1; ++j) {
            Vector2D const corner = grid.getBoxRegion(Grid::DP(i, j)).getBegin();
            exact.emplace_back(Math::toFloat(corner.getX()), Math::toFloat(corner.getY()));
        }
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<double> across(-1, 0.5 * terrain.n + 1);
    std::vector<Vector2D> positions = exact;
    for (int k = 0; k < 2000; ++k)
        positions.emplace_back(terrain.x0 + across(random), terrain.y0 + across(random));

    for (Vector2D const& p : positions) {
        float const x = Math::toFloat(p.getX()), y = Math::toFloat(p.getY());
        BruteHeights const brute = bruteHeights(terrain.facets, x, y);
        Validified<float> const height = grid.getMaximumZ(p);
        Vector3D normal(0, 0, 0);
        float const sampled = grid.sample(Vector3D(x, y, -5), normal);
        float const forward = grid.sample(Vector3D(x, y, -5), Vector3D(0, 0, 1), normal);
        EXPECT_EQ(sampled, forward);
        if (brute.strict > -INFINITY) {
            ASSERT_TRUE(height.isValid()) << "no height at " << x << ", " << y;
            EXPECT_NEAR(height.getValue(), brute.strict, 1e-4) << x << ", " << y;
            EXPECT_NEAR(sampled + -5.0f, brute.strict, 1e-4);
            EXPECT_GT(normal.getZ(), 0);
        } else if (brute.loose == -INFINITY) {
            EXPECT_FALSE(height.isValid()) << x << ", " << y;
            EXPECT_EQ(sampled, NO_HEIGHT);
        } else if (height.isValid()) {
            EXPECT_NEAR(height.getValue(), brute.loose, 1e-4) << x << ", " << y;
        }
    }
    // On the top's own corners and edges the surface is known exactly and never missed.
    for (int i = 1; i < 2 * terrain.n; ++i) {
        for (int j = 1; j < 2 * terrain.n; ++j) {
            int const a = i / 2, b = j / 2;
            double const expected = (terrain.top[a][b] + terrain.top[(i + 1) / 2][(j + 1) / 2]) / 2;
            Validified<float> const height = grid.getMaximumZ(Vector2D(terrain.x0 + 0.25 * i, terrain.y0 + 0.25 * j));
            ASSERT_TRUE(height.isValid());
            EXPECT_NEAR(height.getValue(), expected, 1e-5);
        }
    }
}

TEST_P(GridQueries, NearestPointsAgreeWithBruteForce) {
    double const offset = GetParam();
    std::vector<Facet> const ball = test::makeBumpyBall(Vector3D(offset, offset / 2, 10), 8, 10, 5);
    BoundingBox3D const box = Stereolithography::getBoundingBox(ball.data(), ball.size());
    Grid grid;
    fill(grid, ball, box, 0.5, true);
    grid.sort(true);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> around(-14, 14);
    for (int k = 0; k < 1000; ++k) {
        Vector3D const p(Math::toFloat(offset + around(random)), Math::toFloat(offset / 2 + around(random)),
                         Math::toFloat(10 + around(random)));
        std::pair<Vector3D, bool> const found = grid.getClosest(p);
        ASSERT_TRUE(found.first.isFinite());
        double const expected = bruteDistance(ball, p);
        EXPECT_NEAR((found.first - p).getModulus(), expected, 2e-3 + 1e-6 * offset) << k;
    }
    // A point on a stored facet is its own answer.
    Vector3D const on = Stereolithography::getVertexA(ball[100]);
    EXPECT_LT((grid.getClosest(on).first - on).getModulus(), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(NearAndFar, GridQueries, ::testing::Values(0.0, 1000.0),
                         [](::testing::TestParamInfo<double> const& param) {
                             return "Offset" + std::to_string(static_cast<long>(param.param));
                         });

TEST(FixedBoxedFacetContainer, NearestPointIsThatOfTheNearestFacetExactly) {
    // Wherever one facet is clearly the nearest, the search gives that facet's own point and flag
    // bit for bit, as a grid holding nothing but that facet does: however many cells it passes
    // over, near the surface and several cells off it, on cell borders, with facets filed once or
    // into every cell, and with facets that came after the sort.
    std::vector<Facet> const ball = test::makeBumpyBall(Vector3D(5, 4, 3), 4, 8, 7);
    BoundingBox3D const box = Stereolithography::getBoundingBox(ball.data(), ball.size());
    double const width = 0.3;
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Vector3D> points;
    for (int k = 0; k < 300; ++k) {
        Facet const& f = ball[random() % ball.size()];
        double const offset = (k % 3 == 0 ? unit(random) * 0.2 : 1 + unit(random) * 5) * (k % 2 ? 1 : -0.5);
        Vector3D const centre =
            (Stereolithography::getVertexA(f) + Stereolithography::getVertexB(f) + Stereolithography::getVertexC(f)) /
            3;
        Vector3D p = centre + Stereolithography::getFacetNormal(f) * offset;
        // Every fourth point lies on a border between columns of cells.
        if (k % 4 == 0)
            p = Vector3D(box.getMinimum().getX() + width * std::round(p.getX() / width), p.getY(), p.getZ());
        points.emplace_back(Math::toFloat(p.getX()), Math::toFloat(p.getY()), Math::toFloat(p.getZ()));
    }
    struct Case {
        char const* why;
        bool duplicates;
        bool fillAfterSort;
    };
    for (auto [why, duplicates, fillAfterSort] : {Case{"into every cell", true, false}, Case{"once each", false, false},
                                                  Case{"into every cell, some after the sort", true, true},
                                                  Case{"once each, some after the sort", false, true}}) {
        std::size_t const early = fillAfterSort ? ball.size() / 2 : ball.size();
        Grid grid;
        fill(grid, std::vector<Facet>(ball.begin(), ball.begin() + static_cast<std::ptrdiff_t>(early)), box, width,
             duplicates);
        grid.sort(true);
        ASSERT_TRUE(grid.onFacets(ball.data() + early, ball.size() - early));
        int checkedCount = 0;
        for (Vector3D const& p : points) {
            std::vector<double> distances;
            for (Facet const& f : ball)
                distances.push_back((bruteClosest(f, p) - p).getModulus());
            auto const nearest = std::min_element(distances.begin(), distances.end());
            double const best = *nearest;
            *nearest = INFINITY;
            if (*std::min_element(distances.begin(), distances.end()) < best + 1e-6) continue;
            // The sort turns a facet's corners, which moves the last bit of its point: the facet
            // alone is sorted where the grid's copy of it was.
            auto const index = static_cast<std::size_t>(nearest - distances.begin());
            Grid alone;
            fill(alone, {ball[index]}, box, width, duplicates);
            if (index < early) alone.sort(true);
            std::pair<Vector3D, bool> const expected = alone.getClosest(p);
            std::pair<Vector3D, bool> const found = grid.getClosest(p);
            EXPECT_EQ(found.first, expected.first) << why << " at " << p.getX() << ", " << p.getY() << ", " << p.getZ();
            EXPECT_EQ(found.second, expected.second) << why;
            ++checkedCount;
        }
        EXPECT_GT(checkedCount, 100) << why << ": too few points with one nearest facet";
    }
}

TEST(FixedBoxedFacetContainer, NearestPointIsFoundBeyondTheNeighbouringCells) {
    // A single facet far from the query point, cells away: the search must go past the first ring.
    std::vector<Facet> const facets = {test::makeFacet({9, 9, 0}, {9.5, 9, 0}, {9, 9.5, 0})};
    for (bool duplicates : {false, true}) {
        Grid grid;
        fill(grid, facets, BoundingBox3D(Vector3D(0, 0, 0), Vector3D(10, 10, 1)), 1, duplicates);
        std::pair<Vector3D, bool> const found = grid.getClosest(Vector3D(0.5, 0.5, 1));
        EXPECT_NEAR(found.first.getX(), 9, 1e-6);
        EXPECT_NEAR(found.first.getY(), 9, 1e-6);
        EXPECT_TRUE(grid.getClosest(Vector3D(9.2, 9.2, -1)).second) << "below the facet";
        EXPECT_FALSE(grid.getClosest(Vector3D(9.2, 9.2, 1)).second) << "above the facet";
    }
}

TEST(FixedBoxedFacetContainer, NearestPointOfAFacetReachingBeyondTheGridIsFound) {
    // The long facet's nearest point lies outside the grid, in no cell it was filed into.
    std::vector<Facet> const facets = {test::makeFacet({9.5, 0.5, 0}, {-20, -5, 0}, {-20, -6, 0}),
                                       test::makeFacet({3.5, 0.5, 0}, {3.9, 0.5, 0}, {3.5, 0.9, 0})};
    Vector3D const p(0.5, 0.5, 0);
    for (bool duplicates : {false, true}) {
        Grid grid;
        fill(grid, facets, BoundingBox3D(Vector3D(0, 0, 0), Vector3D(10, 10, 1)), 1, duplicates);
        double const found = (grid.getClosest(p).first - p).getModulus();
        EXPECT_NEAR(found, bruteDistance(facets, p), 1e-5) << duplicates;
    }
}

TEST(FixedBoxedFacetContainer, NearestPointHoldsForFacetsUpToTheLargestCoordinatesRead) {
    // A facet's normal squares its size twice over and a distance squares it once: in floats both
    // overflow long before the 1e30 mm that the readers take.
    for (double size : {1e10, 1e20, 1e30}) {
        std::vector<Facet> const facets = {test::makeFacet({-size, -size, 0}, {size, -size, 0}, {0, size, 0})};
        BoundingBox3D const box(Vector3D(-size, -size, -size), Vector3D(size, size, size));
        for (bool duplicates : {false, true}) {
            Grid grid;
            fill(grid, facets, box, size / 100, duplicates);
            grid.sort(true);
            for (double height : {size / 10, -size / 10}) {
                Vector3D const p(Math::toFloat(size / 4), Math::toFloat(size / 8), Math::toFloat(height));
                auto const [nearest, below] = grid.getClosest(p);
                EXPECT_NEAR(nearest.getX(), p.getX(), size * 1e-6) << size << (duplicates ? ", duplicates" : "");
                EXPECT_NEAR(nearest.getY(), p.getY(), size * 1e-6) << size;
                EXPECT_NEAR(nearest.getZ(), 0, size * 1e-6) << size << ": the foot on the facet";
                EXPECT_EQ(below, height < 0) << size;
            }
        }
    }
}

TEST(FixedBoxedFacetContainer, IsNotBytePacked) {
    static_assert(alignof(FixedBoxedFacetContainer) >= alignof(double));
    Grid grid;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&grid.getBox()) % alignof(double), 0u);
}

TEST(FixedBoxedFacetContainer, SampleAlongAnAxisFindsTheFarthestHit) {
    Terrain const terrain(0, 0, 8, 2);
    Grid grid;
    fill(grid, terrain.facets, terrain.getBox(), 1, true);
    Vector3D normal;
    // Along x at a height below every top point, the line meets the two walls; the far one is at x = 4.
    float const t = grid.sample(Vector3D(1.3, 2.1, 1), Vector3D(1, 0, 0), normal);
    EXPECT_NEAR(t, 4 - 1.3, 1e-5);
    EXPECT_NEAR(normal.getX(), 1, 1e-6);
    float const back = grid.sample(Vector3D(1.3, 2.1, 1), Vector3D(-2, 0, 0), normal);
    EXPECT_NEAR(back, 1.3 / 2, 1e-5) << "in units of the axis length";
    EXPECT_NEAR(grid.sample(Vector3D(1.3, 2.1, 50), Vector3D(0, 0, -1), normal), 50, 1e-5) << "down to the bottom";
}

TEST(FixedBoxedFacetContainer, SampleAlongAnAxisReadsAFootprintLeftOfTheGridToTheLastCell) {
    // Over the box's height range the line runs left of the grid; above it, it meets a wall in
    // column 3 that rises beyond the box. A footprint ending left of the grid scans the whole row.
    Grid grid;
    fill(grid, {test::makeFacet({3.5, 0.2, 0}, {3.5, 0.8, 0}, {3.5, 0.5, 20})},
         BoundingBox3D(Vector3D(0, 0, 0), Vector3D(10, 10, 1)), 1, false);
    Vector3D normal;
    EXPECT_NEAR(grid.sample(Vector3D(-5, 0.5, 0), Vector3D(1, 0, 0.5), normal), 8.5, 1e-5);
    EXPECT_EQ(normal, Vector3D(1, 0, 0));
    EXPECT_EQ(grid.sample(Vector3D(15, 0.5, 0), Vector3D(-1, 0, 0.5), normal), NO_HEIGHT)
        << "a footprint right of the grid scans nothing";
}

TEST(FixedBoxedFacetContainer, EmptyCellsAnswerNone) {
    Grid grid;
    fill(grid, {test::makeFacet({0.1, 0.1, 5}, {0.9, 0.1, 5}, {0.1, 0.9, 5})},
         BoundingBox3D(Vector3D(0, 0, 0), Vector3D(4, 4, 5)), 1, false);
    Range<float> const none = grid.getZRange(Vector2D(3.5, 3.5));
    EXPECT_EQ(none.minimum, 1.0f);
    EXPECT_EQ(none.maximum, 0.0f);
    EXPECT_FALSE(grid.getBoxMaximumZ(Vector2D(3.5, 3.5)).isValid());
    EXPECT_FALSE(grid.getBoxZRange(Vector2D(3.5, 3.5)).isValid());
    EXPECT_EQ(grid.getBoxMaximumZ(Vector2D(0.2, 0.2)).getValue(), 5.0);
    Vector3D normal(7, 7, 7);
    EXPECT_EQ(grid.sample(Vector3D(3.5, 3.5, 0), normal), NO_HEIGHT);
    EXPECT_EQ(normal, Vector3D(7, 7, 7));
    EXPECT_EQ(grid.sample(Vector3D(0.2, 0.2, 2), normal), 3.0f);
    EXPECT_EQ(normal, Vector3D(0, 0, 1));
}

TEST(FixedBoxedFacetContainer, QueriesStayRightInCellsUnsortedOrFilledAfterSorting) {
    // Every third facet comes after the sort, tops among them, so that the facets a sort saw and
    // those filed later must both be read, in whatever order they lie.
    Terrain const terrain(0.3, 0.2, 12, 5);
    std::vector<Facet> early, late;
    for (std::size_t i = 0; i < terrain.facets.size(); ++i)
        (i % 3 == 0 ? late : early).push_back(terrain.facets[i]);
    enum Sort { NONE, LOWEST, HIGHEST };
    struct Case {
        char const* why;
        Sort sort;
        bool duplicatesEarly;
    };
    for (auto [why, sort, duplicatesEarly] :
         {Case{"never sorted", NONE, true}, Case{"lowest first, then filled", LOWEST, true},
          Case{"highest first, then filled", HIGHEST, true}, Case{"first facets filed once each", HIGHEST, false}}) {
        Grid grid;
        fill(grid, early, terrain.getBox(), 0.7, duplicatesEarly);
        if (sort != NONE) grid.sort(sort == HIGHEST);
        grid.setDuplicateFacets(true);
        ASSERT_TRUE(grid.onFacets(late.data(), late.size()));

        std::mt19937 random(17);
        std::uniform_real_distribution<double> across(-1, 0.5 * terrain.n + 1);
        for (int k = 0; k < 500; ++k) {
            float const x = Math::toFloat(terrain.x0 + across(random)), y = Math::toFloat(terrain.y0 + across(random));
            float const z = Math::toFloat(across(random) * 2 - 2);
            Vector3D const p(x, y, z);
            EXPECT_NEAR((grid.getClosest(p).first - p).getModulus(), bruteDistance(terrain.facets, p), 2e-3)
                << why << " at " << x << ", " << y << ", " << z;
            if (!duplicatesEarly) continue;  // Heights read one cell: only facets filed everywhere count.
            BruteHeights const brute = bruteHeights(terrain.facets, x, y);
            Validified<float> const height = grid.getMaximumZ(Vector2D(x, y));
            Range<float> const range = grid.getZRange(Vector2D(x, y));
            Vector3D normal(0, 0, 0);
            float const sampled = grid.sample(Vector3D(x, y, -5), normal);
            if (brute.strict > -INFINITY) {
                ASSERT_TRUE(height.isValid()) << why << " at " << x << ", " << y;
                EXPECT_NEAR(height.getValue(), brute.strict, 1e-4) << why;
                EXPECT_NEAR(range.maximum, brute.strict, 1e-4) << why;
                EXPECT_NEAR(range.minimum, 0, 1e-4) << why << ": the bottom";
                EXPECT_NEAR(sampled - 5.0f, brute.strict, 1e-4) << why;
            } else if (brute.loose == -INFINITY) {
                EXPECT_FALSE(height.isValid()) << why;
                EXPECT_EQ(sampled, NO_HEIGHT) << why;
            }
        }
    }
}

TEST(FixedBoxedFacetContainer, QueriesSeeFacetsAddedToABoxFromOutsideAfterSorting) {
    // A stack of flat facets 10 apart in one cell, a single high one three cells on; sorted. Then
    // facets go into the far cell's Box from outside, often enough that its vector moves: one
    // nearer the point above the stack than the stack is, and one on top. The bounds and bands
    // the sort left must not let the queries pass them over.
    Grid grid;
    grid.setBox(BoundingBox3D(Vector3D(0, 0, 0), Vector3D(10, 1, 40)));
    grid.setBoxWidth(1);
    grid.setDuplicateFacets(true);
    grid.prepare();
    double const w = grid.getBoxWidth();
    auto const at = [w](int cell, double u, double z) { return Vector3D((cell + u) * w, u * w, z); };
    auto const flat = [&](int cell, double z) {
        return test::makeFacet(at(cell, 0.1, z), Vector3D((cell + 0.6) * w, 0.1 * w, z),
                               Vector3D((cell + 0.1) * w, 0.6 * w, z));
    };
    std::vector<Facet> facets = {flat(4, 40)};
    for (double z : {0, 10, 20, 30, 40})
        facets.push_back(flat(1, z));
    ASSERT_TRUE(grid.onFacets(facets.data(), facets.size()));
    grid.sort(true);
    Reference<Grid::Box> const box = grid.getBox(grid.getDP(Vector2D(at(4, 0.2, 0).getX(), at(4, 0.2, 0).getY())));
    ASSERT_TRUE(box);
    auto const add = [&box](Facet const& f) {
        box->addFacet({Grid::toVertex(Stereolithography::getVertexA(f)),
                       Grid::toVertex(Stereolithography::getVertexB(f)),
                       Grid::toVertex(Stereolithography::getVertexC(f))});
    };
    Facet const near = flat(4, 5);
    for (int k = 0; k < 50; ++k) {
        add(near);
        add(flat(4, 50));
    }
    Vector3D const p = at(1, 0.2, 5);
    EXPECT_NEAR((grid.getClosest(p).first - p).getModulus(), bruteDistance({near}, p), 1e-5);
    EXPECT_EQ(grid.getMaximumZ(Vector2D(at(4, 0.2, 0).getX(), at(4, 0.2, 0).getY())).getValue(), 50.0f);
    Vector3D normal;
    EXPECT_EQ(grid.sample(at(4, 0.2, 0), normal), 50.0f);
}

TEST(FixedBoxedFacetContainer, HeightsFollowCellsChangedAfterTheContainerSorted) {
    // Three facets over one position: flat at 2, and two slopes that are 2.78 and 6.28 high there
    // but rise from 0 and 1. Sorted highest first, then changed in ways that leave the facets'
    // place in memory as it was, or put another Box where the last one stood.
    Vector3D const p(0.3, 0.3, -1);
    Facet const flat = test::makeFacet({0.05, 0.05, 2}, {0.95, 0.05, 2}, {0.05, 0.95, 2});
    Facet const low = test::makeFacet({0.05, 0.05, 0}, {0.95, 0.05, 10}, {0.05, 0.95, 0});
    Facet const high = test::makeFacet({0.05, 0.05, 1}, {0.95, 0.05, 20}, {0.05, 0.95, 1});
    double const lowAtP = 10 * 0.25 / 0.9, highAtP = 1 + 19 * 0.25 / 0.9;
    BoundingBox3D const box(Vector3D(0, 0, 0), Vector3D(4, 4, 30));
    auto const cellOf = [&p](Grid const& grid) { return grid.getBox(grid.getDP(Vector2D(p.getX(), p.getY()))); };
    struct Case {
        char const* why;
        std::function<void(Grid&)> change;
        double expected;  // NaN for none
    };
    double const none = std::numeric_limits<double>::quiet_NaN();
    for (auto const& [why, change, expected] : std::initializer_list<Case>{
             // In lowest-first order the slope that rises from 0 comes first, and a scan that still
             // took the order for highest first would stop before the higher slope.
             {"sorted lowest first through a Reference", [&](Grid& g) { cellOf(g)->sort(false); }, highAtP},
             {"emptied and sorted through a Reference",
              [&](Grid& g) {
                  Reference<Grid::Box> const cell = cellOf(g);
                  cell->facets.clear();
                  cell->sort(true);
              },
              none},
             {"filed into through a Reference",
              [&](Grid& g) {
                  Reference<Grid::Box> const cell = cellOf(g);
                  cell->addFacet(Grid::Facet{{0.05f, 0.05f, 25}, {0.95f, 0.05f, 25}, {0.05f, 0.95f, 25}});
              },
              25},
             // The vector is open to callers: one may change it without the Box knowing, and the
             // first push moves the facets, which the sort left in storage of their exact size.
             {"pushed onto the facets of a Box directly",
              [&](Grid& g) {
                  cellOf(g)->facets.push_back(Grid::Facet{{0.05f, 0.05f, 25}, {0.95f, 0.05f, 25}, {0.05f, 0.95f, 25}});
              },
              25},
             {"facets of a Box emptied directly", [&](Grid& g) { cellOf(g)->facets.clear(); }, none},
             {"replaced by another Box through a Reference",
              [&](Grid& g) {
                  Grid::Box other;
                  other.addFacet(Grid::Facet{{0.05f, 0.05f, 7}, {0.95f, 0.05f, 7}, {0.05f, 0.95f, 7}});
                  *cellOf(g) = other;
              },
              7},
             {"cleared", [&](Grid& g) { g.clear(); }, none},
             {"filed into after the sort",
              [&](Grid& g) {
                  Facet const top = test::makeFacet({0.05, 0.05, 25}, {0.95, 0.05, 25}, {0.05, 0.95, 25});
                  g.onFacets(&top, 1);
              },
              25},
             {"prepared again and filled unsorted",
              [&](Grid& g) {
                  g.prepare();
                  g.onFacets(&low, 1);
              },
              lowAtP},
             {"prepared again", [&](Grid& g) { g.prepare(); }, none},
             {"assigned a container sorted apart",
              [&](Grid& g) {
                  Grid other;
                  fill(other, {flat}, box, 1, true);
                  other.sort(true);
                  g = other;
              },
              2},
             {"copied, and the copy filed into",
              [&](Grid& g) {
                  Grid copy(g);
                  copy.sort(true);
                  Facet const top = test::makeFacet({0.05, 0.05, 25}, {0.95, 0.05, 25}, {0.05, 0.95, 25});
                  copy.onFacets(&top, 1);
                  ASSERT_NEAR(copy.getMaximumZ(Vector2D(p.getX(), p.getY())).getValue(), 25, 1e-5);
              },
              highAtP},
             {"assigned a container, sorted, then a Box sorted lowest first",
              [&](Grid& g) {
                  Grid other;
                  fill(other, {flat, low, high}, box, 1, true);
                  g = other;
                  g.sort(true);
                  cellOf(g)->sort(false);
              },
              highAtP}}) {
        Grid grid;
        fill(grid, {flat, low, high}, box, 1, true);
        grid.sort(true);
        ASSERT_NEAR(grid.getMaximumZ(Vector2D(p.getX(), p.getY())).getValue(), highAtP, 1e-5) << why;
        change(grid);
        Validified<float> const height = grid.getMaximumZ(Vector2D(p.getX(), p.getY()));
        Vector3D normal;
        float const sampled = grid.sample(p, normal);
        if (std::isnan(expected)) {
            EXPECT_FALSE(height.isValid()) << why;
            EXPECT_EQ(sampled, NO_HEIGHT) << why;
        } else {
            ASSERT_TRUE(height.isValid()) << why;
            EXPECT_NEAR(height.getValue(), expected, 1e-5) << why;
            EXPECT_NEAR(sampled, expected - p.getZ(), 1e-5) << why;
        }
    }
}

TEST(FixedBoxedFacetContainer, SortedCellsOfFlatOrSingleFacetsAnswer) {
    // A cell whose facets have no extent along an axis, or too little to divide, sorts into bounds
    // without units along it.
    struct Case {
        char const* why;
        std::vector<Facet> facets;
    };
    for (auto const& [why, facets] :
         {Case{"one flat facet", {test::makeFacet({0.1, 0.1, 5}, {0.9, 0.1, 5}, {0.1, 0.9, 5})}},
          Case{"flat facets at one height",
               {test::makeFacet({0.1, 0.1, 5}, {0.9, 0.1, 5}, {0.1, 0.9, 5}),
                test::makeFacet({0.9, 0.1, 5}, {0.9, 0.9, 5}, {0.1, 0.9, 5})}},
          Case{"a wall", {test::makeFacet({0.5, 0.1, 0}, {0.5, 0.9, 0}, {0.5, 0.5, 4})}},
          // Extents too small for their inverse to be a float.
          Case{"flat facets 1e-37 apart",
               {test::makeFacet({0.1, 0.1, 0}, {0.9, 0.1, 0}, {0.1, 0.9, 0}),
                test::makeFacet({0.9, 0.1, 1e-37}, {0.9, 0.9, 1e-37}, {0.1, 0.9, 1e-37})}},
          Case{"walls 1e-40 apart",
               {test::makeFacet({0, 0.1, 0}, {0, 0.9, 0}, {0, 0.5, 4}),
                test::makeFacet({1e-40, 0.1, 0}, {1e-40, 0.9, 0}, {1e-40, 0.5, 4})}}}) {
        Grid grid;
        fill(grid, facets, BoundingBox3D(Vector3D(0, 0, 0), Vector3D(4, 4, 5)), 1, true);
        grid.sort(true);
        for (Vector3D const& p :
             {Vector3D(0.2, 0.2, 7), Vector3D(0.5, 0.5, 2), Vector3D(0.85, 0.8, -1), Vector3D(3, 3, 0)}) {
            BruteHeights const brute = bruteHeights(facets, Math::toFloat(p.getX()), Math::toFloat(p.getY()));
            Validified<float> const height = grid.getMaximumZ(Vector2D(p.getX(), p.getY()));
            if (brute.strict > -INFINITY) {
                ASSERT_TRUE(height.isValid()) << why;
                EXPECT_NEAR(height.getValue(), brute.strict, 1e-6) << why;
            } else if (brute.loose == -INFINITY) {
                EXPECT_FALSE(height.isValid()) << why;
            } else if (height.isValid()) {
                EXPECT_NEAR(height.getValue(), brute.loose, 1e-6) << why << ": on an edge, within rounding";
            }
            EXPECT_NEAR((grid.getClosest(p).first - p).getModulus(), bruteDistance(facets, p), 1e-5) << why;
        }
    }
}

namespace {

/// A plate at z = 0 of unit squares over 10 by 10 cells of width 1, a facet at z = 5 over the cell
/// at (5, 5), and points around that cell, level with the facet and over the plate.
struct RaisedCell {
    std::vector<Facet> plate;
    Facet added = test::makeFacet({5.2, 5.2, 5}, {5.8, 5.2, 5}, {5.2, 5.8, 5});
    Grid::Facet stored{Vector3Df(5.2f, 5.2f, 5), Vector3Df(5.8f, 5.2f, 5), Vector3Df(5.2f, 5.8f, 5)};
    std::vector<Vector3D> points = {Vector3D(4.5, 5.5, 5), Vector3D(5.5, 6.5, 5), Vector3D(6.5, 5.3, 5.2),
                                    Vector3D(5.5, 4.5, 4.9), Vector3D(2.5, 2.5, 1)};
    RaisedCell() {
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                Vector3D const a(i, j, 0), b(i + 1, j, 0), c(i + 1, j + 1, 0), d(i, j + 1, 0);
                plate.push_back(test::makeFacet(a, b, c));
                plate.push_back(test::makeFacet(a, c, d));
            }
        }
    }
};

}  // namespace

TEST(FixedBoxedFacetContainer, NearestPointSeesEveryChangeSinceTheSort) {
    // A plate at z = 0 is sorted; then a facet at z = 5 joins the cell at (5, 5) in one of the ways
    // a caller may add it. From a neighbouring cell level with it, the plate below is 5 away and the
    // new facet well under 1: what the sort saw of that cell says nothing of the new facet.
    RaisedCell const scene;
    std::vector<Facet> const& plate = scene.plate;
    Facet const& added = scene.added;
    Grid::Facet const& stored = scene.stored;
    // A copy of the sorted grid is changed in the last way: the original must not see the change.
    enum class Way { AddFacet, ChangedThenSorted, FiledAfterSort, AddFacetToACopy };
    for (Way const way : {Way::AddFacet, Way::ChangedThenSorted, Way::FiledAfterSort, Way::AddFacetToACopy}) {
        Grid original;
        fill(original, plate, BoundingBox3D(Vector3D(0, 0, 0), Vector3D(10, 10, 5)), 1, true);
        original.sort(true);
        Grid copy(original);
        Grid& grid = way == Way::AddFacetToACopy ? copy : original;
        Reference<Grid::Box> const cell = grid.getBox(Grid::DP(5, 5));
        ASSERT_TRUE(cell);
        switch (way) {
            case Way::AddFacet:
            case Way::AddFacetToACopy:
                cell->addFacet(stored);
                break;
            case Way::ChangedThenSorted:
                cell->facets.push_back(stored);
                cell->sort(true);
                break;
            case Way::FiledAfterSort:
                ASSERT_TRUE(grid.onFacets(&added, 1));
                break;
        }
        std::vector<Facet> all = plate;
        all.push_back(added);
        for (Vector3D const& p : scene.points) {
            double const found = (grid.getClosest(p).first - p).getModulus();
            EXPECT_NEAR(found, bruteDistance(all, p), 1e-6)
                << static_cast<int>(way) << " at " << p.getX() << ", " << p.getY() << ", " << p.getZ();
            if (way == Way::AddFacetToACopy) {
                double const before = (original.getClosest(p).first - p).getModulus();
                EXPECT_NEAR(before, bruteDistance(plate, p), 1e-6) << "the original at " << p.getX();
            }
        }
    }
}

namespace {

/// The facets rounded to floats, as the grid stores them, so that a brute force over them is exact.
std::vector<Facet> roundedToFloats(std::vector<Facet> const& facets) {
    auto const round = [](Vector3D const& v) { return toDouble(toFloat(v)); };
    std::vector<Facet> rounded;
    for (Facet const& f : facets) {
        rounded.push_back(test::makeFacet(round(Stereolithography::getVertexA(f)),
                                          round(Stereolithography::getVertexB(f)),
                                          round(Stereolithography::getVertexC(f))));
    }
    return rounded;
}

/// Whether `p` lies below the plane of `f`, and how clearly, from the facet's corners alone.
double getSideBelow(Facet const& f, Vector3D const& p) {
    Vector3D const a = Stereolithography::getVertexA(f);
    Vector3D const n =
        Vector3D::cross(Stereolithography::getVertexB(f) - a, Stereolithography::getVertexC(f) - a).getNormalized();
    return -n.getZ() * Vector3D::dot(n, p - a);
}

}  // namespace

TEST(FixedBoxedFacetContainer, NearestPointsOfHugeTinyAndBorderFacetsAgreeWithBruteForce) {
    // A ball, in half of the cases over two facets spanning the whole grid, a wall of slivers, specks of 1e-3 mm or a
    // few float steps, and a facet along a cell border; points on cell borders, over the surface, far off the grid on
    // each side; near the origin and offset by 1e3 and 1e5, filed once or into every cell, never sorted or sorted
    // either way.
    struct Case {
        double offset;
        bool duplicates;
        int sort;  // 0 never, 1 lowest first, 2 highest first
    };
    std::vector<Case> cases;
    for (double offset : {0.0, 1e3, 1e5}) {
        for (bool duplicates : {false, true}) {
            for (int sort : {0, 1, 2})
                cases.push_back({offset, duplicates, sort});
        }
    }
    for (Case const& c : cases) {
        double const o = c.offset, width = 0.5;
        // As small as floats keep a facet apart from a line there.
        double const speck = std::max(1e-3, 4e-7 * o);
        std::vector<Facet> mesh = test::makeBumpyBall(Vector3D(o + 5, o + 5, 3), 2, 8, 3);
        if (c.duplicates == (c.sort != 1)) {
            mesh.push_back(test::makeFacet({o, o, 0}, {o + 10, o, 0}, {o + 10, o + 10, 0}));
            mesh.push_back(test::makeFacet({o, o, 0}, {o + 10, o + 10, 0}, {o, o + 10, 0}));
        }
        for (int k = 0; k < 20; ++k) {
            double const x = o + 1 + 0.05 * k;
            mesh.push_back(test::makeFacet({x, o + 8, 0}, {x + 0.05, o + 8, 0}, {x, o + 8, 6}));
            double const s = o + 8 + 0.1 * k;
            mesh.push_back(test::makeFacet({s, o + 1.5, 0.5}, {s + speck, o + 1.5, 0.5}, {s, o + 1.5 + speck, 0.5}));
        }
        mesh.push_back(test::makeFacet({o + 2, o + 3, 1}, {o + 2, o + 4.5, 1}, {o + 2, o + 3, 2}));
        std::vector<Facet> const facets = roundedToFloats(mesh);
        Grid grid;
        fill(grid, facets, Stereolithography::getBoundingBox(facets.data(), facets.size()), width, c.duplicates);
        if (c.sort != 0) grid.sort(c.sort == 2);
        std::mt19937 random(5);
        std::uniform_real_distribution<double> around(-15, 25), up(-10, 15);
        std::vector<Vector3D> points;
        for (int k = 0; k < 300; ++k) {
            double x = o + around(random), y = o + around(random);
            if (k % 3 == 0) x = o + width * std::round((x - o) / width);
            if (k % 5 == 0) y = o + width * std::round((y - o) / width);
            points.emplace_back(x, y, up(random));
        }
        for (Vector3D const& far : {Vector3D(-1e3, 5, 1), Vector3D(5, 1e3, -1), Vector3D(1e3, -1e3, 50),
                                    Vector3D(5, 5, 1e3), Vector3D(2, 3.5, 1.5), Vector3D(10, 10, 0)})
            points.push_back(Vector3D(o, o, 0) + far);
        std::string const why = std::to_string(o) + (c.duplicates ? ", into every cell" : ", once each") + ", sort " +
                                std::to_string(c.sort);
        for (Vector3D p : points) {
            p = toDouble(toFloat(p));
            double best = INFINITY, second = INFINITY;
            Facet const* nearest = nullptr;
            for (Facet const& f : facets) {
                double const d = (bruteClosest(f, p) - p).getModulus();
                if (d < best) {
                    second = best;
                    best = d;
                    nearest = &f;
                } else {
                    second = std::min(second, d);
                }
            }
            auto const [point, below] = grid.getClosest(p);
            std::string const at = why + " at " + std::to_string(p.getX() - o) + ", " + std::to_string(p.getY() - o) +
                                   ", " + std::to_string(p.getZ());
            ASSERT_TRUE(point.isFinite()) << at;
            EXPECT_NEAR((point - p).getModulus(), best, 1e-6 + 1e-9 * o + 1e-6 * best) << at;
            double const side = getSideBelow(*nearest, p);
            if (second > best + 1e-4 && std::fabs(side) > 1e-4) {
                EXPECT_EQ(below, side > 0) << at;
            }
        }
    }
}

TEST(FixedBoxedFacetContainer, NearestPointFollowsEveryRoadByWhichCellsChangeAfterTheSort) {
    // A plate at z = 0 is sorted; then the cell at (5, 5) comes to hold a facet at z = 5, or the
    // grid comes to hold other cells, in one of the ways a caller may bring that about. The search
    // must see it, and a grid that the change does not reach must not.
    RaisedCell const scene;
    std::vector<Facet> const& plate = scene.plate;
    Facet const& added = scene.added;
    Grid::Facet const& stored = scene.stored;
    std::vector<Facet> withAdded = plate;
    withAdded.push_back(added);
    BoundingBox3D const box(Vector3D(0, 0, 0), Vector3D(10, 10, 5));
    auto const sorted = [&](bool highestFirst) {
        Grid grid;
        fill(grid, plate, box, 1, true);
        grid.sort(highestFirst);
        return grid;
    };
    auto const check = [&](Grid& grid, std::vector<Facet> const& facets, std::string const& why) {
        for (Vector3D const& p : scene.points) {
            EXPECT_NEAR((grid.getClosest(p).first - p).getModulus(), bruteDistance(facets, p), 1e-6)
                << why << " at " << p.getX() << ", " << p.getY() << ", " << p.getZ();
        }
    };
    // A Box of its own, holding the cell's facets and the new one, is assigned over the cell.
    auto const replaceCell = [&](Grid& grid, bool move) {
        Reference<Grid::Box> const cell = grid.getBox(Grid::DP(5, 5));
        Grid::Box replacement(*cell);
        replacement.addFacet(stored);
        if (move) {
            *cell = std::move(replacement);
        } else {
            *cell = replacement;
        }
    };
    struct Case {
        char const* why;
        std::function<void(Grid& grid, Grid& bystander)> change;
        bool bystanderChanged;
    };
    std::vector<Case> const cases = {
        {"a Box copy assigned over the cell", [&](Grid& grid, Grid&) { replaceCell(grid, false); }, false},
        {"a Box moved over the cell", [&](Grid& grid, Grid&) { replaceCell(grid, true); }, false},
        {"sorted lowest first, then added to",
         [&](Grid& grid, Grid&) {
             grid = sorted(false);
             grid.getBox(Grid::DP(5, 5))->addFacet(stored);
         },
         false},
        {"assigned to itself, then added to",
         [&](Grid& grid, Grid&) {
             Grid& same = grid;
             grid = same;
             grid.getBox(Grid::DP(5, 5))->addFacet(stored);
         },
         false},
        {"a copy of a grid changed since its sort",
         [&](Grid& grid, Grid& bystander) {
             bystander.getBox(Grid::DP(5, 5))->addFacet(stored);
             grid = bystander;
         },
         true},
        {"a copy, added to, assigned over a sorted grid",
         [&](Grid& grid, Grid&) {
             Grid copy(grid);
             copy.getBox(Grid::DP(5, 5))->addFacet(stored);
             grid = copy;
         },
         false},
        {"optimized, then added to",
         [&](Grid& grid, Grid&) {
             grid.optimize(true);
             grid.getBox(Grid::DP(5, 5))->addFacet(stored);
         },
         false},
        {"a cell added to after the grid was copied from it",
         [&](Grid& grid, Grid& bystander) {
             Reference<Grid::Box> const cell = bystander.getBox(Grid::DP(5, 5));
             grid = bystander;
             cell->addFacet(stored);
             grid.getBox(Grid::DP(5, 5))->addFacet(stored);
         },
         true},
    };
    for (Case const& c : cases) {
        Grid grid = sorted(true), bystander = sorted(true);
        c.change(grid, bystander);
        check(grid, withAdded, c.why);
        check(bystander, c.bystanderChanged ? withAdded : plate, std::string(c.why) + ", the other grid");
    }
    // A cell that a caller holds on to stays apart from the grid once the grid is prepared again or
    // cleared, and outlives it; changing it reaches no grid.
    for (bool clearFirst : {false, true}) {
        Reference<Grid::Box> kept;
        std::uint32_t held = 0;
        {
            Grid grid = sorted(true);
            kept = grid.getBox(Grid::DP(5, 5));
            held = kept->getNumberOfFacets();
            if (clearFirst) grid.clear();
            fill(grid, plate, box, 1, true);
            grid.sort(true);
            kept->addFacet(stored);
            check(grid, plate, clearFirst ? "cleared and filled again" : "prepared again");
        }
        kept->addFacet(stored);
        kept->sort(true);
        Grid::Box other(*kept);
        *kept = other;
        EXPECT_EQ(kept->getNumberOfFacets(), held + 2);
    }
}

TEST(FixedBoxedFacetContainer, QueriesNarrowTheirPositionToFloatsFirst) {
    // A step of floats is 1/128 here: every query takes the position as the stored facets hold theirs,
    // in every build. A flat facet at z = 5 and a ramp rising 100 a unit along x.
    double const o = 1e5;
    Grid grid;
    fill(grid,
         {test::makeFacet({o, o, 5}, {o + 10, o, 5}, {o, o + 10, 5}),
          test::makeFacet({o, o + 20, 0}, {o + 10, o + 20, 1000}, {o, o + 30, 0})},
         BoundingBox3D(Vector3D(o, o, 0), Vector3D(o + 10, o + 30, 1000)), 1, true);
    grid.sort(true);
    auto const [point, below] = grid.getClosest(Vector3D(100003.0037, 100004.0041, 6));
    EXPECT_EQ(point, Vector3D(100003, 100004.0078125, 5));
    EXPECT_FALSE(below);
    // On the ramp, a height at the narrowed x is 300, at the given one 300.37.
    Vector2D const onRamp(100003.0037, 100024.0041);
    EXPECT_EQ(grid.getMaximumZ(onRamp).getValue(), 300.0f);
    EXPECT_EQ(grid.getZRange(onRamp).maximum, 300.0f);
    Vector3D normal;
    EXPECT_EQ(grid.sample(Vector3D(onRamp.getX(), onRamp.getY(), 0), normal), 300.0f);
    EXPECT_EQ(grid.sample(Vector3D(onRamp.getX(), onRamp.getY(), 0), Vector3D(0, 0, -1), normal), -300.0f);
}

namespace {

/// The facets that the grid's cells hold, as its walk sends them.
std::vector<Facet> getStored(Grid const& grid) {
    test::RecordingStream sink;
    EXPECT_TRUE(grid.traverse(&sink, nullptr));
    return sink.facets;
}

/// Whether the grid's nearest points agree with a brute force over what its cells hold.
void expectNearestOfStored(Grid& grid, std::vector<Vector3D> const& points, std::string const& why) {
    std::vector<Facet> const stored = getStored(grid);
    for (Vector3D const& p : points) {
        EXPECT_NEAR((grid.getClosest(p).first - p).getModulus(), bruteDistance(stored, p), 1e-6)
            << why << " at " << p.getX() << ", " << p.getY() << ", " << p.getZ();
    }
}

}  // namespace

TEST(FixedBoxedFacetContainer, BoxTakesInOneOfItsOwnFacets) {
    // After a sort a Box's storage has its exact size, so that adding a facet grows it: the facet
    // added may be one that the Box holds.
    Grid grid;
    fill(grid,
         {test::makeFacet({0.1, 0.1, 1}, {0.7, 0.1, 1}, {0.1, 0.7, 1}),
          test::makeFacet({0.1, 0.1, 2}, {0.7, 0.1, 2}, {0.1, 0.7, 2})},
         BoundingBox3D(Vector3D(0, 0, 0), Vector3D(4, 4, 3)), 1, false);
    grid.sort(true);
    Reference<Grid::Box> const box = grid.getBox(Grid::DP(0, 0));
    ASSERT_TRUE(box);
    ASSERT_EQ(box->facets.capacity(), 2u);
    Grid::Facet const front = box->facets.front();
    box->addFacet(box->facets.front());
    ASSERT_EQ(box->getNumberOfFacets(), 3u);
    EXPECT_EQ(box->facets.back().a, front.a);
    EXPECT_EQ(box->facets.back().b, front.b);
    EXPECT_EQ(box->facets.back().c, front.c);
    EXPECT_EQ(box->getMaximumZ(0.3f, 0.3f).getValue(), 2.0f);
    EXPECT_EQ(grid.getMaximumZ(Vector2D(0.3, 0.3)).getValue(), 2.0f);
    expectNearestOfStored(grid, {Vector3D(0.3, 0.3, 3), Vector3D(2, 2, 2), Vector3D(0.3, 0.3, 1.4)},
                          "a Box's own facet added");
}

TEST(FixedBoxedFacetContainer, NearestPointSeesFacetsEditedInABoxThenSorted) {
    // Eight small facets at z = -1 to -8 in cell (1, 1), which spans [5.5, 11) on each axis, and one each
    // in cells (0, 0) and (2, 1). Two of the eight are edited in place to lie at z = 0.005 and 0 off to
    // one side and the Box is sorted, as its header allows; then the grid is sorted, and a facet is
    // added to the Box. At each step the search answers from what the cells hold, whatever they held
    // when filled: from (11.1, 9, 0) the edited facets are 1.2 away, the one in (2, 1) 1.8.
    std::vector<Facet> facets = {test::makeFacet({1, 1, 0}, {2, 1, 0}, {1, 2, 0}),
                                 test::makeFacet({12.9, 8, 0}, {13.9, 8, 0}, {12.9, 10, 0})};
    for (double z = -1; z >= -8; --z)
        facets.push_back(test::makeFacet({6, 6, z}, {7, 6, z}, {6, 7, z}));
    Grid grid;
    fill(grid, facets, BoundingBox3D(Vector3D(0, 0, -8), Vector3D(11, 11, 0)), 6, false);
    ASSERT_EQ(grid.getBoxWidth(), 5.5);
    grid.sort(true);
    Reference<Grid::Box> const box = grid.getBox(Grid::DP(1, 1));
    ASSERT_TRUE(box);
    ASSERT_EQ(box->getNumberOfFacets(), 8u);
    auto const raised = [](float z) { return Grid::Facet{{8, 8, z}, {9.9f, 8, z}, {9.9f, 9.9f, z}}; };
    box->facets[2] = raised(0.005f);
    box->facets[5] = raised(0);
    std::vector<Vector3D> const points = {Vector3D(9.5, 9, 0.001), Vector3D(11.1, 9, 0), Vector3D(12, 12, 0.5),
                                          Vector3D(6.5, 6.2, 0.5), Vector3D(3, 3, 1)};
    box->sort(true);
    expectNearestOfStored(grid, points, "edited, then the Box sorted");
    grid.sort(true);
    expectNearestOfStored(grid, points, "then the grid sorted");
    box->addFacet({{6, 10, -3}, {7, 10, -3}, {6, 10.5f, -3}});
    expectNearestOfStored(grid, points, "then a facet added");
}

TEST(FixedBoxedFacetContainer, NearestPointComesFromAStoredFacetOnceCellsAreEmptied) {
    // Two facets that reach beyond the grid, which spans [0, 21.8) in x and y: one to the right, and one
    // from cell (0, 0) to the left, whose nearest point to (-3, 15) lies far from the cells that hold
    // it, behind a small facet at (0.2, 15) that is farther. A small facet inside as well. The cells that
    // hold the facet on the right are emptied in one of the ways a caller may, all of them or, where it
    // was filed into every cell it overlaps, the first: the search answers from what is still stored,
    // before, after, and once the grid is sorted again.
    Facet const beyond = test::makeFacet({21, 11, 0}, {40, 11, 0}, {21, 14, 0});
    Facet const left = test::makeFacet({0.5, 0.5, 0}, {-3, 15.2, 0}, {-3.5, 14.8, 0});
    Facet const inside = test::makeFacet({2, 2, 0}, {3, 2, 0}, {2, 3, 0});
    Facet const nearLeft = test::makeFacet({0.2, 15, 0}, {0.8, 15, 0}, {0.2, 15.5, 0});
    auto const holdsBeyond = [](Reference<Grid::Box> const& box) {
        return std::any_of(box->facets.begin(), box->facets.end(), [](Grid::Facet const& f) {
            return f.b.getX() == 40 || f.c.getX() == 40 || f.a.getX() == 40;
        });
    };
    struct Case {
        char const* why;
        std::function<void(Reference<Grid::Box> const&)> empty;
        bool firstOnly;
    };
    std::vector<Case> const cases = {
        {"assigned an empty Box, then released", [](Reference<Grid::Box> const& box) { *box = Grid::Box(); }, false},
        {"emptied and sorted",
         [](Reference<Grid::Box> const& box) {
             box->facets.clear();
             box->sort(true);
         },
         false},
        {"the first cell emptied", [](Reference<Grid::Box> const& box) { *box = Grid::Box(); }, true},
    };
    std::vector<Vector3D> const points = {Vector3D(35, 12, 1), Vector3D(21.5, 12, 0.5), Vector3D(25, 30, 0),
                                          Vector3D(20, 12, 0), Vector3D(0, 0, 0),       Vector3D(-3, 15, 0.5)};
    for (bool duplicates : {false, true}) {
        for (Case const& c : cases) {
            Grid grid;
            fill(grid, {beyond, left, inside, nearLeft}, BoundingBox3D(Vector3D(0, 0, 0), Vector3D(20, 20, 1)), 2,
                 duplicates);
            grid.sort(true);
            std::string const why = std::string(c.why) + (duplicates ? ", into every cell" : ", once");
            expectNearestOfStored(grid, points, why + ", before");
            int emptied = 0;
            for (int x = 0; x < grid.getGridSize().x; ++x) {
                for (int y = 0; y < grid.getGridSize().y; ++y) {
                    Reference<Grid::Box> const box = grid.getBox(Grid::DP(x, y));
                    if (!box || !holdsBeyond(box) || (c.firstOnly && emptied > 0)) continue;
                    c.empty(box);
                    ++emptied;
                }
            }
            ASSERT_GT(emptied, 0) << why;
            grid.optimize(true);
            expectNearestOfStored(grid, points, why);
            grid.sort(true);
            expectNearestOfStored(grid, points, why + ", then sorted");
        }
    }
}
