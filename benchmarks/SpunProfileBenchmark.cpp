// The spun profile of a turned part and of a bumpy ball, of 1,000, 10,000 and 100,000 facets,
// about a vertical axis through its middle, with a tolerance of 0.01 mm, with the peak of the memory held.

#include <geometry/Stereolithography.h>
#include <geometry/spunprofile/SpunProfile.h>
#include <platform/math/Math.h>

#include <cmath>

#include "BenchmarkSupport.h"

using namespace Velk;
using benchmarks::HeldMemory;

namespace {

/// A shaft of steps, a groove and a taper about the z axis, closed by end discs: `segments`
/// around, `rings` along, 2 * segments * (rings + 1) facets.
std::vector<Facet> makeTurnedPart(std::int64_t count) {
    int const segments = std::max(8, static_cast<int>(std::lround(std::sqrt(static_cast<double>(count) / 2))));
    int const rings = std::max(1, static_cast<int>(count / (2 * segments)) - 1);
    auto const radius = [](double z) {
        if (z < 20) return 15.0;
        if (z < 35) return 12 - 2 * std::sin((z - 20) * Math::PI / 15);
        return 12 - (z - 35) * 0.2;
    };
    double const length = 60;
    auto const point = [&](int ring, int segment) {
        double const z = length * ring / rings, a = 2 * Math::PI * segment / segments;
        double const r = radius(z);
        return Vector3D(r * std::cos(a), r * std::sin(a), z);
    };
    std::vector<Facet> facets;
    auto const add = [&facets](Vector3D const& a, Vector3D const& b, Vector3D const& c) {
        Facet f;
        Stereolithography::setFacet(f, a, b, c);
        facets.push_back(f);
    };
    for (int j = 0; j < segments; ++j) {
        for (int i = 0; i < rings; ++i) {
            add(point(i, j), point(i, j + 1), point(i + 1, j + 1));
            add(point(i, j), point(i + 1, j + 1), point(i + 1, j));
        }
        add(Vector3D(0, 0, 0), point(0, j + 1), point(0, j));
        add(Vector3D(0, 0, length), point(rings, j), point(rings, j + 1));
    }
    return facets;
}

void run(benchmark::State& state, std::vector<Facet> const& facets) {
    BoundingBox3D const box = Stereolithography::getBoundingBox(facets.data(), facets.size());
    // About a vertical axis through the middle of the part.
    Vector3D const centre = (box.getMinimum() + box.getMaximum()) / 2;
    std::size_t const before = HeldMemory::current;
    HeldMemory::resetPeak();
    std::size_t outlines = 0;
    for (auto _ : state) {
        SpunProfile profile(Vector3D(centre.getX(), centre.getY(), 0), Vector3D(0, 0, 1), 0.01, true, true);
        profile.setBoundingBox(box);
        bool ok = profile.onOpen();
        for (std::size_t at = 0; ok && at < facets.size(); at += 910)
            ok = profile.onFacets(&facets[at], std::min<std::size_t>(910, facets.size() - at));
        if (!ok || !profile.onClose()) state.SkipWithError("the profile refused the facets");
        outlines = profile.getProfiles().size();
    }
    HeldMemory::report(state, before);
    state.counters["outlines"] = static_cast<double>(outlines);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(facets.size()));
}

void TurnedPart(benchmark::State& state) { run(state, makeTurnedPart(state.range(0))); }
void BumpyBall(benchmark::State& state) { run(state, benchmarks::makeBall(benchmarks::getBallSize(state.range(0)))); }

}  // namespace

BENCHMARK(TurnedPart)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BumpyBall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
