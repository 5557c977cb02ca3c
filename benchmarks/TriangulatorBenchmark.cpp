// Ear clipping of a wavy ring: the time should grow little faster than the number of corners.
// The plain scan, which tests every corner for every candidate ear, is measured beside it.

#include <geometry/FacetSinks.h>
#include <geometry/Triangulator.h>
#include <platform/math/Triangle2D.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace Velk;

namespace {

std::vector<Vector2D> makeWavyRing(int corners) {
    std::vector<Vector2D> ring;
    for (int i = 0; i < corners; ++i) {
        double const a = 2 * Math::PI * i / corners;
        double const r = 100 + 20 * std::sin(24 * a);
        ring.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return ring;
}

void EarClipping(benchmark::State& state) {
    std::vector<Vector2D> const ring = makeWavyRing(static_cast<int>(state.range(0)));
    IgnoreFacetStream sink;
    Triangulator triangulator;
    triangulator.setStream(&sink);
    for (auto _ : state) {
        bool const done = triangulator.triangulate(0, ring, false);
        benchmark::DoNotOptimize(done);
    }
    state.SetComplexityN(state.range(0));
}

/// The same ears found by testing every remaining corner against every candidate.
void PlainScanEarClipping(benchmark::State& state) {
    std::vector<Vector2D> const ring = makeWavyRing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::size_t> next(ring.size());
        for (std::size_t i = 0; i < ring.size(); ++i)
            next[i] = (i + 1) % ring.size();
        std::size_t m = ring.size(), prev = m - 1, budget = 2 * m, ears = 0;
        while (m > 2 && budget-- > 0) {
            std::size_t const cur = next[prev], after = next[cur];
            Triangle2D const t(ring[prev], ring[cur], ring[after]);
            bool blocked = !(2 * t.getSignedArea() >= -1e-9);
            for (std::size_t i = next[after]; i != prev && !blocked; i = next[i])
                blocked = t.isWithin(ring[i]);
            if (blocked) {
                prev = cur;
                continue;
            }
            ++ears;
            next[prev] = after;
            budget = 2 * --m;
            prev = after;
        }
        benchmark::DoNotOptimize(ears);
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(EarClipping)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(PlainScanEarClipping)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
