#pragma once
// What the benchmarks share: a closed bumpy ball of any size, a temporary file name, a push of facets
// in batches, and the peak of the memory that the program holds while a benchmark runs, from counting
// every allocation.

#include <geometry/FacetStream.h>
#include <geometry/Stereolithography.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

namespace Velk::benchmarks {

/// A file of the temporary folder for a benchmark of `count` facets.
inline std::filesystem::path getPath(char const* name, std::int64_t count) {
    return std::filesystem::temp_directory_path() / ("velk-benchmark-" + std::to_string(count) + name);
}

/// Pushes the facets through `stream` in batches of 910; false when the stream refused any event.
inline bool push(std::vector<Facet> const& facets, FacetStream& stream) {
    bool ok = stream.onOpen() && stream.onNumberOfFacets(facets.size());
    for (std::size_t at = 0; ok && at < facets.size(); at += 910)
        ok = stream.onFacets(&facets[at], std::min<std::size_t>(910, facets.size() - at));
    return stream.onClose() && ok;
}

/// Bytes held through `operator new` now, and the most held since the last `resetPeak`. Storage
/// taken with `malloc` or `realloc` directly is not counted: the resident peak of the process,
/// reported beside it, covers that.
struct HeldMemory {
    static inline std::atomic<std::size_t> current{0};
    static inline std::atomic<std::size_t> peak{0};
    static void resetPeak() noexcept { peak = current.load(); }
    /// The peak above what was held at the reset, in MiB, as a counter of `state`.
    static void report(benchmark::State& state, std::size_t before) {
        state.counters["peak_MiB"] = static_cast<double>(peak.load() - before) / (1024.0 * 1024.0);
#if __has_include(<sys/resource.h>)
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["resident_peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
    }
};

/// A closed ball about 100 mm across with bumps, `n` by `n` quads on each face of a cube pushed
/// out onto it: 12 n² facets, facing outward.
inline std::vector<Facet> makeBall(int n) {
    auto const point = [n](int face, int i, int j) {
        double const u = 2.0 * i / n - 1, v = 2.0 * j / n - 1;
        double c[3];
        int const axis = face / 2;
        c[axis] = face % 2 ? 1 : -1;
        c[(axis + 1) % 3] = face % 2 ? u : v;
        c[(axis + 2) % 3] = face % 2 ? v : u;
        double const length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        double const r = 47 + 2 * std::sin(7 * c[0] / length) * std::sin(8 * c[1] / length + 1);
        // Turned a little, so that no facet lies along an axis.
        double const x = c[0] / length * r, y = c[1] / length * r, z = c[2] / length * r;
        return Vector3D(50 + 0.93 * x - 0.36 * y, 50 + 0.36 * x + 0.93 * y, 50 + z);
    };
    std::vector<Facet> facets;
    facets.reserve(12 * static_cast<std::size_t>(n) * n);
    for (int face = 0; face < 6; ++face) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                Vector3D const a = point(face, i, j), b = point(face, i + 1, j);
                Vector3D const c = point(face, i + 1, j + 1), d = point(face, i, j + 1);
                Facet f;
                Stereolithography::setFacet(f, a, b, c);
                facets.push_back(f);
                Stereolithography::setFacet(f, a, c, d);
                facets.push_back(f);
            }
        }
    }
    return facets;
}

/// A machined part as a CAD system tessellates it: a 100 x 100 x 10 mm plate of 12 facets, two of
/// which span its whole top, carrying `n` by `n` pins of 96 sides on round centres. Each pin is a
/// fan of slivers on top and a wall of facets many times taller than wide: 12 + 288 n² facets.
inline std::vector<Facet> makePart(int n) {
    std::vector<Facet> facets;
    facets.reserve(12 + 288 * static_cast<std::size_t>(n) * n);
    auto const add = [&facets](Vector3D const& a, Vector3D const& b, Vector3D const& c) {
        Facet f;
        Stereolithography::setFacet(f, a, b, c);
        facets.push_back(f);
    };
    auto const quad = [&add](Vector3D const& a, Vector3D const& b, Vector3D const& c, Vector3D const& d) {
        add(a, b, c);
        add(a, c, d);
    };
    Vector3D corner[8];
    for (int i = 0; i < 8; ++i)
        corner[i] = Vector3D(i & 1 ? 100 : 0, i & 2 ? 100 : 0, i & 4 ? 10 : 0);
    quad(corner[0], corner[2], corner[3], corner[1]);
    quad(corner[4], corner[5], corner[7], corner[6]);
    quad(corner[0], corner[1], corner[5], corner[4]);
    quad(corner[2], corner[6], corner[7], corner[3]);
    quad(corner[0], corner[4], corner[6], corner[2]);
    quad(corner[1], corner[3], corner[7], corner[5]);
    constexpr int SIDES = 96;
    constexpr double TURN = 6.283185307179586;
    double const pitch = 100.0 / n;
    std::uint64_t state = 3;
    // A fixed sequence in [0, 1), the same with every standard library.
    auto const next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double const cx = pitch * (i + 0.5), cy = pitch * (j + 0.5);
            double const radius = pitch * (0.1 + std::round(32 * next()) / 100);
            double const top = 10 + std::round(20 + 260 * next()) / 10;
            Vector3D const hub(cx, cy, top);
            for (int k = 0; k < SIDES; ++k) {
                double const from = TURN * k / SIDES, to = TURN * (k + 1) / SIDES;
                Vector3D const lowFrom(cx + radius * std::cos(from), cy + radius * std::sin(from), 10);
                Vector3D const lowTo(cx + radius * std::cos(to), cy + radius * std::sin(to), 10);
                Vector3D const highFrom(lowFrom.getX(), lowFrom.getY(), top), highTo(lowTo.getX(), lowTo.getY(), top);
                quad(lowFrom, lowTo, highTo, highFrom);
                add(hub, highFrom, highTo);
            }
        }
    }
    return facets;
}

/// The part's n for about `count` facets.
inline int getPartSize(std::int64_t count) {
    return std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(count) / 288))));
}

/// The ball's n for about `count` facets.
inline int getBallSize(std::int64_t count) {
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(count) / 12)));
}

}  // namespace Velk::benchmarks

// Counting replacements of the global allocation functions, one definition per program: include
// this header in exactly one source of each benchmark program.
void* operator new(std::size_t size) {
    std::size_t* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (block == nullptr) throw std::bad_alloc();
    *block = size;
    std::size_t const now = Velk::benchmarks::HeldMemory::current += size;
    std::size_t peak = Velk::benchmarks::HeldMemory::peak.load();
    while (now > peak && !Velk::benchmarks::HeldMemory::peak.compare_exchange_weak(peak, now)) {
    }
    return reinterpret_cast<std::byte*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    std::size_t* block = reinterpret_cast<std::size_t*>(static_cast<std::byte*>(p) - sizeof(std::max_align_t));
    Velk::benchmarks::HeldMemory::current -= *block;
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
