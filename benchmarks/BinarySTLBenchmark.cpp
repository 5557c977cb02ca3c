// Binary STL read and written through files of 10,000, 100,000 and 1,000,000 facets. Reading and
// writing stream, so the peak of the memory held must stay the same at every size.

#include <geometry/FacetSinks.h>
#include <geometry/io/BinarySTLReader.h>
#include <geometry/io/BinarySTLWriter.h>

#include <filesystem>

#include "BenchmarkSupport.h"

using namespace Velk;
using benchmarks::getPath;
using benchmarks::HeldMemory;
using benchmarks::push;

namespace {

// The input file is written in an inner block, so the facets are freed before the baseline is
// taken and the reported peak covers only what reading adds.
void ReadBinarySTL(benchmark::State& state) {
    std::filesystem::path const path = getPath("-read.stl", state.range(0));
    {
        // The ball only approximates the count: 10,000 gives n = 29 and so 12 * 29 * 29 = 10,092
        // facets.
        std::vector<Facet> const facets = benchmarks::makeBall(benchmarks::getBallSize(state.range(0)));
        BinarySTLWriter writer(path.wstring());
        if (!push(facets, writer)) state.SkipWithError("the file could not be written");
    }
    std::size_t const before = HeldMemory::current;
    // Without this reset the peak would still include the ball that was just freed.
    HeldMemory::resetPeak();
    for (auto _ : state) {
        IgnoreFacetStream sink;
        BinarySTLReader reader;
        reader.setStream(&sink);
        if (!reader.import(path.wstring())) state.SkipWithError("the file could not be read");
    }
    HeldMemory::report(state, before);
    // Uses the real file size, so the rounded facet count does not distort the rate; it must be
    // read before the file is removed.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

void WriteBinarySTL(benchmark::State& state) {
    std::filesystem::path const path = getPath("-write.stl", state.range(0));
    // These facets live through the whole run, so they count in the baseline and report subtracts
    // them from the peak.
    std::vector<Facet> const facets = benchmarks::makeBall(benchmarks::getBallSize(state.range(0)));
    std::size_t const before = HeldMemory::current;
    HeldMemory::resetPeak();
    for (auto _ : state) {
        BinarySTLWriter writer(path.wstring());
        // push closes the writer within the timed loop, so closing is part of the measured time.
        if (!push(facets, writer)) state.SkipWithError("the file could not be written");
    }
    HeldMemory::report(state, before);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

}  // namespace

// The argument reaches state.range(0) and also names the file, so each size has its own.
BENCHMARK(ReadBinarySTL)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBinarySTL)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
