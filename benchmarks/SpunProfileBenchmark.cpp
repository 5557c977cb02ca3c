// The spun profile of a turned part and of a bumpy ball, of 1,000, 10,000 and 100,000 facets,
// about a vertical axis through its middle, with a tolerance of 0.01 mm, with the peak of the memory held.
// Beside them, what grows with the number of separate outlines: 4,000, 40,000 and 400,000 separate
// squares in a planar subdivision, and 80, 800 and 8,000 washers in a row spun about their own axis.

#include <geometry/Stereolithography.h>
#include <geometry/spunprofile/PlanarSubdivision.h>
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

/// `count` washers 2 mm thick, of radii 5 and 10, 1 mm apart along the z axis, with 16 segments
/// around: 128 facets each.
std::vector<Facet> makeWashers(std::int64_t count) {
    int const segments = 16;
    std::vector<Facet> facets;
    auto const add = [&facets](Vector3D const& a, Vector3D const& b, Vector3D const& c) {
        Facet f;
        Stereolithography::setFacet(f, a, b, c);
        facets.push_back(f);
    };
    auto const quad = [&](Vector3D const& a, Vector3D const& b, Vector3D const& c, Vector3D const& d) {
        add(a, b, c);
        add(a, c, d);
    };
    for (std::int64_t k = 0; k < count; ++k) {
        double const z0 = 3.0 * static_cast<double>(k), z1 = z0 + 2;
        for (int j = 0; j < segments; ++j) {
            double const a0 = 2 * Math::PI * j / segments, a1 = 2 * Math::PI * (j + 1) / segments;
            auto const at = [](double r, double a, double z) { return Vector3D(r * std::cos(a), r * std::sin(a), z); };
            quad(at(10, a0, z0), at(10, a1, z0), at(10, a1, z1), at(10, a0, z1));
            quad(at(5, a1, z0), at(5, a0, z0), at(5, a0, z1), at(5, a1, z1));
            quad(at(5, a0, z0), at(5, a1, z0), at(10, a1, z0), at(10, a0, z0));
            quad(at(5, a1, z1), at(5, a0, z1), at(10, a0, z1), at(10, a1, z1));
        }
    }
    return facets;
}

void run(benchmark::State& state, std::vector<Facet> const& facets, bool aboutCentre = true) {
    BoundingBox3D const box = Stereolithography::getBoundingBox(facets.data(), facets.size());
    // About a vertical axis through the middle of the part, or through the origin.
    Vector3D const centre = aboutCentre ? (box.getMinimum() + box.getMaximum()) / 2 : Vector3D();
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
void Washers(benchmark::State& state) { run(state, makeWashers(state.range(0)), false); }

/// `count` unit squares on a square lattice of pitch 2, each its own outline.
void SeparateSquares(benchmark::State& state) {
    auto const count = state.range(0);
    auto const side = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    double const extent = 2.0 * static_cast<double>(side) + 2;
    std::size_t outlines = 0;
    for (auto _ : state) {
        PlanarSubdivision ps(Region({-1, -1}, {extent, extent}), 0.01, true);
        for (std::int64_t k = 0; k < count; ++k) {
            double const x = 2.0 * static_cast<double>(k % side), y = 2.0 * static_cast<double>(k / side);
            Vector2D const corners[] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
            for (int c = 0; c < 4; ++c)
                ps.addSegment(corners[c], corners[(c + 1) % 4], PlanarSubdivision::emptyBases, true);
        }
        outlines = ps.getProfiles().size();
    }
    if (outlines != static_cast<std::size_t>(count)) state.SkipWithError("squares were lost");
    state.counters["outlines"] = static_cast<double>(outlines);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(TurnedPart)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BumpyBall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SeparateSquares)->Arg(4000)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(Washers)->Arg(80)->Arg(800)->Arg(8000)->Unit(benchmark::kMillisecond);
