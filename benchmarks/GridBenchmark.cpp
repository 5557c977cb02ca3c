// The fixed grid on a closed ball and on a machined part (a plate with pins: two facets span the whole
// grid, fans of slivers and tall thin walls) of 10,000, 100,000 and 1,000,000 facets: filling and sorting,
// heights, vertical samples and nearest points near the surface and several cells from it. Then the
// filing of meshes whose facets span cells and whose corners lie on cell borders, as CAD exports
// are: a height field on a lattice of 25, 80 and 250 quads a side over 250 cells, and fans of 100,
// 1,000 and 10,000 long thin facets, each with duplicate facets off and on. Each reports the peak of
// the memory held above what was held before it, so that growth shows.

#include <geometry/FixedBoxedFacetContainer.h>
#include <platform/math/BoundingBox3D.h>

#include <random>

#include "BenchmarkSupport.h"

using namespace Velk;
using benchmarks::HeldMemory;

namespace {

/// The queries of one benchmark run.
constexpr int QUERIES = 10000;

/// The mesh a benchmark runs on and its box.
struct Model {
    std::vector<Facet> facets;
    BoundingBox3D box;
    explicit Model(std::vector<Facet> facets_) : facets(std::move(facets_)) {
        box = Stereolithography::getBoundingBox(facets.data(), facets.size());
    }
};

/// The closed ball of about `count` facets.
Model makeBall(std::int64_t count) { return Model(benchmarks::makeBall(benchmarks::getBallSize(count))); }

/// The plate with its pins, of about `count` facets.
Model makePart(std::int64_t count) { return Model(benchmarks::makePart(benchmarks::getPartSize(count))); }

using MakeModel = Model (*)(std::int64_t);

void fill(FixedBoxedFacetContainer& grid, Model const& model) {
    Vector3D const extent = model.box.getDimension();
    grid.setBox(model.box);
    grid.setBoxWidth(std::max(extent.getX(), extent.getY()) / 250);
    grid.setDuplicateFacets(true);
    grid.prepare();
    grid.onOpen();
    for (std::size_t at = 0; at < model.facets.size(); at += 910) {
        grid.onFacets(&model.facets[at], std::min<std::size_t>(910, model.facets.size() - at));
    }
    grid.onClose();
    grid.sort(true);
}

/// Positions over the mesh's box, above its top.
std::vector<Vector3D> getPositionsAbove(Model const& model) {
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Vector3D> positions;
    Vector3D const& low = model.box.getMinimum();
    Vector3D const extent = model.box.getDimension();
    for (int i = 0; i < QUERIES; ++i) {
        positions.emplace_back(low.getX() + unit(random) * extent.getX(), low.getY() + unit(random) * extent.getY(),
                               model.box.getMaximum().getZ() + 1);
    }
    return positions;
}

/// Points off the surface, along the facet normals, between `nearest` and `farthest` away.
std::vector<Vector3D> getPointsAround(Model const& model, double nearest, double farthest) {
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Vector3D> points;
    for (int i = 0; i < QUERIES; ++i) {
        Facet const& f = model.facets[random() % model.facets.size()];
        double const offset = (nearest + unit(random) * (farthest - nearest)) * (random() % 2 ? 1 : -1);
        Vector3D const centre =
            (Stereolithography::getVertexA(f) + Stereolithography::getVertexB(f) + Stereolithography::getVertexC(f)) /
            3;
        points.push_back(centre + Stereolithography::getFacetNormal(f) * offset);
    }
    return points;
}

/// The facets stored in the grid's cells, a facet filed into several cells once per cell.
double getStoredFacets(FixedBoxedFacetContainer const& grid) {
    double stored = 0;
    FixedBoxedFacetContainer::DP const size = grid.getGridSize();
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            if (auto const cell = grid.getBox(FixedBoxedFacetContainer::DP(x, y))) stored += cell->getNumberOfFacets();
        }
    }
    return stored;
}

/// Filling and sorting, with what a sorted grid holds, and the most it held on the way, per stored facet.
void fillAndSort(benchmark::State& state, MakeModel makeModel) {
    Model const model = makeModel(state.range(0));
    std::size_t const before = HeldMemory::current;
    HeldMemory::resetPeak();
    for (auto _ : state) {
        FixedBoxedFacetContainer grid;
        fill(grid, model);
        benchmark::DoNotOptimize(grid.getNumberOfFacets());
    }
    HeldMemory::report(state, before);
    HeldMemory::resetPeak();
    FixedBoxedFacetContainer grid;
    fill(grid, model);
    double const stored = getStoredFacets(grid);
    state.counters["stored"] = stored;
    state.counters["held_B_per_stored"] = static_cast<double>(HeldMemory::current - before) / stored;
    state.counters["peak_B_per_stored"] = static_cast<double>(HeldMemory::peak - before) / stored;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(model.facets.size()));
}

template <class Query>
void runQueries(benchmark::State& state, MakeModel makeModel, std::vector<Vector3D> (*makePoints)(Model const&),
                Query query) {
    Model const model = makeModel(state.range(0));
    std::vector<Vector3D> const points = makePoints(model);
    std::size_t const before = HeldMemory::current;
    HeldMemory::resetPeak();
    FixedBoxedFacetContainer grid;
    fill(grid, model);
    for (auto _ : state) {
        double sum = 0;
        for (Vector3D const& p : points)
            sum += query(grid, p);
        benchmark::DoNotOptimize(sum);
    }
    HeldMemory::report(state, before);
    state.SetItemsProcessed(state.iterations() * QUERIES);
}

double getHeight(FixedBoxedFacetContainer& grid, Vector3D const& p) {
    return double(grid.getMaximumZ(Vector2D(p.getX(), p.getY())).getValue());
}

double getSample(FixedBoxedFacetContainer& grid, Vector3D const& p) {
    Vector3D normal;
    return double(grid.sample(p, normal));
}

double getNearest(FixedBoxedFacetContainer& grid, Vector3D const& p) { return grid.getClosest(p).first.getX(); }

std::vector<Vector3D> getPointsNear(Model const& model) { return getPointsAround(model, 0, 0.3); }

std::vector<Vector3D> getPointsFar(Model const& model) { return getPointsAround(model, 1, 5); }

void FillAndSort(benchmark::State& state) { fillAndSort(state, makeBall); }
void Height(benchmark::State& state) { runQueries(state, makeBall, getPositionsAbove, getHeight); }
void Sample(benchmark::State& state) { runQueries(state, makeBall, getPositionsAbove, getSample); }
void Nearest(benchmark::State& state) { runQueries(state, makeBall, getPointsNear, getNearest); }
void NearestFar(benchmark::State& state) { runQueries(state, makeBall, getPointsFar, getNearest); }

void FillAndSortPart(benchmark::State& state) { fillAndSort(state, makePart); }
void HeightPart(benchmark::State& state) { runQueries(state, makePart, getPositionsAbove, getHeight); }
void SamplePart(benchmark::State& state) { runQueries(state, makePart, getPositionsAbove, getSample); }
void NearestPart(benchmark::State& state) { runQueries(state, makePart, getPointsNear, getNearest); }
void NearestFarPart(benchmark::State& state) { runQueries(state, makePart, getPointsFar, getNearest); }

/// A height field over the square of 100 mm from the origin, `n` quads a side: where n divides 250,
/// every lattice line lies on a cell border of the 250 cells over it.
std::vector<Facet> makeLattice(int n) {
    auto const point = [n](int i, int j) {
        double const x = 100.0 * i / n, y = 100.0 * j / n;
        return Vector3D(x, y, std::round(40 + 8 * std::sin(x / 9) * std::cos(y / 13)));
    };
    std::vector<Facet> facets;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            Facet f;
            Stereolithography::setFacet(f, point(i, j), point(i + 1, j), point(i + 1, j + 1));
            facets.push_back(f);
            Stereolithography::setFacet(f, point(i, j), point(i + 1, j + 1), point(i, j + 1));
            facets.push_back(f);
        }
    }
    return facets;
}

/// A disc of radius 49 about the middle of the square, as `n` facets from its centre.
std::vector<Facet> makeFan(int n) {
    std::vector<Facet> facets;
    Vector3D const centre(50, 50, 20);
    constexpr double TURN = 6.283185307179586;
    for (int k = 0; k < n; ++k) {
        Vector3D const a = centre + Vector3D(std::cos(TURN * k / n), std::sin(TURN * k / n), 0) * 49;
        Vector3D const b = centre + Vector3D(std::cos(TURN * (k + 1) / n), std::sin(TURN * (k + 1) / n), 0) * 49;
        Facet f;
        Stereolithography::setFacet(f, centre, a, b);
        facets.push_back(f);
    }
    return facets;
}

void fillSpanning(benchmark::State& state, std::vector<Facet> const& facets) {
    BoundingBox3D const box(Vector3D(0, 0, 0), Vector3D(100, 100, 50));
    std::size_t const before = HeldMemory::current;
    HeldMemory::resetPeak();
    for (auto _ : state) {
        FixedBoxedFacetContainer grid;
        grid.setBox(box);
        grid.setBoxWidth(0.4);
        grid.setDuplicateFacets(state.range(1) != 0);
        grid.prepare();
        grid.onOpen();
        for (std::size_t at = 0; at < facets.size(); at += 910)
            grid.onFacets(&facets[at], std::min<std::size_t>(910, facets.size() - at));
        benchmark::DoNotOptimize(grid.getBox(FixedBoxedFacetContainer::DP(125, 125)));
    }
    HeldMemory::report(state, before);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(facets.size()));
}

void FillLattice(benchmark::State& state) { fillSpanning(state, makeLattice(static_cast<int>(state.range(0)))); }

void FillFan(benchmark::State& state) { fillSpanning(state, makeFan(static_cast<int>(state.range(0)))); }

}  // namespace

BENCHMARK(FillAndSort)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Height)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Sample)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Nearest)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(NearestFar)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(FillAndSortPart)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(HeightPart)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(SamplePart)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(NearestPart)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(NearestFarPart)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(FillLattice)->ArgsProduct({{25, 80, 250}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(FillFan)->ArgsProduct({{100, 1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);
