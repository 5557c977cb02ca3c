// What the planar subdivision's local work costs as it grows: a point query after each of N squares,
// 2,000 half-line probes that each meet a square at once among N squares, and the boundaries of N
// tagged squares asked for 100 times, with the memory held afterwards. Each at sizes ten times apart:
// the time per square, per probe and per boundary segment should not grow with N.

#include <geometry/spunprofile/PlanarSubdivision.h>

#include <cmath>
#include <cstdint>

#include "BenchmarkSupport.h"

using namespace Velk;
using benchmarks::HeldMemory;

namespace {

/// Unit squares on a lattice of pitch 2, the k-th at (2 (k mod side), 2 (k div side)).
struct Lattice {
    explicit Lattice(std::int64_t count_)
        : count(count_), side(static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(count_))))) {}
    Region getRegion() const {
        double const extent = 2.0 * static_cast<double>(side) + 2;
        return {Vector2D(-1, -1), Vector2D(extent, extent)};
    }
    Vector2D getCorner(std::int64_t k) const {
        return {2.0 * static_cast<double>(k % side), 2.0 * static_cast<double>(k / side)};
    }
    void addSquare(PlanarSubdivision& ps, std::int64_t k, std::pair<const void*, int> const& bases) const {
        Vector2D const c = getCorner(k);
        Vector2D const corners[] = {c, c + Vector2D(1, 0), c + Vector2D(1, 1), c + Vector2D(0, 1)};
        for (int j = 0; j < 4; ++j)
            ps.addSegment(corners[j], corners[(j + 1) % 4], bases, true);
    }
    std::int64_t count;
    std::int64_t side;
};

void QueryAfterEachSquare(benchmark::State& state) {
    Lattice const lattice(state.range(0));
    std::size_t const before = HeldMemory::current;
    HeldMemory::resetPeak();
    std::int64_t inside = 0;
    for (auto _ : state) {
        PlanarSubdivision ps(lattice.getRegion(), 0.01, true);
        inside = 0;
        for (std::int64_t k = 0; k < lattice.count; ++k) {
            lattice.addSquare(ps, k, PlanarSubdivision::emptyBases);
            if (!ps.inExteriorFace(lattice.getCorner(k) + Vector2D(0.5, 0.5))) ++inside;
        }
    }
    if (inside != lattice.count) state.SkipWithError("a square's inside was not found");
    HeldMemory::report(state, before);
    state.SetItemsProcessed(state.iterations() * lattice.count);
}

void ProbesAmongSquares(benchmark::State& state) {
    Lattice const lattice(state.range(0));
    PlanarSubdivision ps(lattice.getRegion(), 0.01, true);
    for (std::int64_t k = 0; k < lattice.count; ++k)
        lattice.addSquare(ps, k, PlanarSubdivision::emptyBases);
    std::int64_t const probes = 2000;
    std::int64_t met = 0;
    for (auto _ : state) {
        met = 0;
        for (std::int64_t j = 0; j < probes; ++j) {
            // From half a unit left of a square, toward it.
            Vector2D const p = lattice.getCorner(j * lattice.count / probes) + Vector2D(-0.5, 0.5);
            Vector2D x;
            if (ps.findFirstIntersectionWithHalfLine(p, Vector2D(1, 0), x, nullptr)) ++met;
        }
    }
    if (met != probes) state.SkipWithError("a probe missed its square");
    state.SetItemsProcessed(state.iterations() * probes);
}

void BoundariesAskedRepeatedly(benchmark::State& state) {
    Lattice const lattice(state.range(0));
    static int const tag = 0;
    PlanarSubdivision ps(lattice.getRegion(), 0.01, false);
    for (std::int64_t k = 0; k < lattice.count; ++k)
        lattice.addSquare(ps, k, {&tag, 0});
    std::size_t const before = HeldMemory::current;
    HeldMemory::resetPeak();
    std::size_t chains = 0;
    for (auto _ : state) {
        for (int j = 0; j < 100; ++j)
            chains = ps.getBoundaries({{&tag, true}}, {}).size();
    }
    if (chains != static_cast<std::size_t>(lattice.count)) state.SkipWithError("boundaries were lost");
    state.counters["held_after_MiB"] = static_cast<double>(HeldMemory::current - before) / (1024.0 * 1024.0);
    HeldMemory::report(state, before);
    state.SetItemsProcessed(state.iterations() * 100 * lattice.count);
}

}  // namespace

BENCHMARK(QueryAfterEachSquare)->Arg(400)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(ProbesAmongSquares)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BoundariesAskedRepeatedly)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
