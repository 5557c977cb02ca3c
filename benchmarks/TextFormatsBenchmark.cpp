// ASCII STL and OBJ read and written, and PLY read in binary and ASCII form, through files of
// 10,000, 100,000 and 1,000,000 facets. The readers and writers stream, so the peak of the memory
// held grows with the size only where a format needs it: an OBJ or PLY reader keeps the vertices.

#include <geometry/FacetSinks.h>
#include <geometry/io/ASCIISTLReader.h>
#include <geometry/io/ASCIISTLWriter.h>
#include <geometry/io/StanfordReader.h>
#include <geometry/io/WavefrontObjectReader.h>
#include <geometry/io/WavefrontObjectWriter.h>
#include <platform/io/FileOutputStream.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchmarkSupport.h"

using namespace Velk;
using benchmarks::getPath;
using benchmarks::HeldMemory;
using benchmarks::push;

namespace {

// The benchmark's argument is the number of facets wanted; getBallSize turns it into the size that
// makeBall takes.
std::vector<Facet> makeFacets(benchmark::State const& state) {
    return benchmarks::makeBall(benchmarks::getBallSize(state.range(0)));
}

// The writer is declared after the stream it points to, so it is destroyed first, while the stream
// still exists.
bool writeASCIISTL(std::vector<Facet> const& facets, std::filesystem::path const& path) {
    FileOutputStream file(path.wstring());
    ASCIISTLWriter writer(&file);
    return push(facets, writer);
}

bool writeObject(std::vector<Facet> const& facets, std::filesystem::path const& path) {
    WavefrontObjectWriter writer(path.wstring());
    return push(facets, writer);
}

/// A PLY file of the facets, three vertices of its own to each, as a plain exporter writes one;
/// `withIntensity` gives each binary face a byte ahead of its corners, which the reader passes over.
bool writeStanford(std::vector<Facet> const& facets, std::filesystem::path const& path, bool binary,
                   bool withIntensity = false) {
    // Binary mode keeps a platform that translates line ends from adding a byte wherever a
    // coordinate or an index happens to contain 0x0A.
    std::ofstream file(path, std::ios::binary);
    // The header fixes the layout of all that follows: 10 facets declare 30 vertices and 10 faces.
    // The intensity is declared ahead of the list, so its byte must come ahead of the corner count
    // in each face. The binary values are copied as they lie in memory, so the byte order named
    // here holds on a little-endian host.
    file << "ply\nformat " << (binary ? "binary_little_endian" : "ascii") << " 1.0\nelement vertex "
         << 3 * facets.size() << "\nproperty float x\nproperty float y\nproperty float z\nelement face "
         << facets.size() << (withIntensity ? "\nproperty uchar intensity" : "")
         << "\nproperty list uchar int vertex_indices\nend_header\n";
    // Must hold the longest line: snprintf returns the length that the whole text needs, and that
    // length goes straight to write. The face lines need at most 35 characters.
    char line[96];
    for (Facet const& f : facets) {
        for (Vertex3D const& v : {f.a.vertex, f.b.vertex, f.c.vertex}) {
            if (binary) {
                // Four bytes to a coordinate, as the header's "property float" says; the fields
                // are written one by one, so no padding of the vertex type can get into the file.
                file.write(reinterpret_cast<char const*>(&v.x), 4).write(reinterpret_cast<char const*>(&v.y), 4);
                file.write(reinterpret_cast<char const*>(&v.z), 4);
            } else {
                file.write(line, std::snprintf(line, sizeof line, "%f %f %f\n", v.x, v.y, v.z));
            }
        }
    }
    // `i` is the index of a face's first corner. The vertices went out facet by facet above, so
    // the second facet has the corners 3, 4 and 5; both loops must keep the same order. The
    // largest run has 3,000,000 vertices, which fits the 32-bit indices.
    for (std::uint32_t i = 0; i < 3 * facets.size(); i += 3) {
        if (binary) {
            std::uint32_t const corners[3] = {i, i + 1, i + 2};
            if (withIntensity) file.put(7);
            // The count byte and three indices make 13 bytes a face, or 14 with the intensity.
            file.put(3).write(reinterpret_cast<char const*>(corners), sizeof corners);
        } else {
            file.write(line, std::snprintf(line, sizeof line, "3 %u %u %u\n", i, i + 1, i + 2));
        }
    }
    // Buffered bytes may fail only when they are flushed, so the state is tested after that; a
    // failure of an earlier write is still set in it.
    return static_cast<bool>(file.flush());
}

/// Times the import of a file that `write` made from the ball.
template <class Reader, class Write>
void runRead(benchmark::State& state, char const* name, Write write) {
    std::filesystem::path const path = getPath(name, state.range(0));
    // The facets are a temporary that is gone at the end of this statement, so they are not in the
    // memory measured next. After an error here the timed loop does not run.
    if (!write(makeFacets(state), path)) state.SkipWithError("the file could not be written");
    std::size_t const before = HeldMemory::current;
    HeldMemory::resetPeak();
    for (auto _ : state) {
        // Both are made anew in each pass, so their setup is timed too and the vertices kept by
        // one reader are released before the next begins. The sink comes first because it must
        // outlive the reader that points to it.
        IgnoreFacetStream sink;
        Reader reader;
        reader.setStream(&sink);
        if (!reader.import(path.wstring())) state.SkipWithError("the file could not be read");
    }
    HeldMemory::report(state, before);
    // The rates cover all passes: 10 passes over a file of 1,000,000 bytes count as 10,000,000
    // bytes. The items go by the number of facets asked for, not by a count of those in the ball.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(path);
}

// Times the writing of the ball's facets. They are made before the baseline is taken and live
// through the whole run, so they belong to the baseline and not to what the writer adds.
template <class Write>
void runWrite(benchmark::State& state, char const* name, Write write) {
    std::filesystem::path const path = getPath(name, state.range(0));
    std::vector<Facet> const facets = makeFacets(state);
    std::size_t const before = HeldMemory::current;
    HeldMemory::resetPeak();
    for (auto _ : state) {
        // Each pass includes opening and closing the file, because `write` makes its writer and
        // destroys it again within the call.
        if (!write(facets, path)) state.SkipWithError("the file could not be written");
    }
    HeldMemory::report(state, before);
    // The size is that of the file from the last pass, so it has to be read before the file is
    // removed.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(path);
}

// The reader is the first template parameter so that it can be named here while the type of
// `write` is deduced.
void ReadASCIISTL(benchmark::State& state) { runRead<ASCIISTLReader>(state, "-read.stl", writeASCIISTL); }
void WriteASCIISTL(benchmark::State& state) { runWrite(state, "-write.stl", writeASCIISTL); }
void ReadWavefrontObject(benchmark::State& state) { runRead<WavefrontObjectReader>(state, "-read.obj", writeObject); }
void WriteWavefrontObject(benchmark::State& state) { runWrite(state, "-write.obj", writeObject); }
void ReadBinaryStanford(benchmark::State& state) {
    // A lambda is needed because a pointer to writeStanford would not carry its default argument,
    // and runRead passes only the facets and the path.
    runRead<StanfordReader>(state, "-binary.ply", [](std::vector<Facet> const& facets, auto const& path) {
        return writeStanford(facets, path, true);
    });
}
/// Faces with a further property take the general road of binary faces.
void ReadBinaryStanfordWithFaceIntensity(benchmark::State& state) {
    runRead<StanfordReader>(state, "-intensity.ply", [](std::vector<Facet> const& facets, auto const& path) {
        return writeStanford(facets, path, true, true);
    });
}
void ReadASCIIStanford(benchmark::State& state) {
    runRead<StanfordReader>(state, "-ascii.ply", [](std::vector<Facet> const& facets, auto const& path) {
        return writeStanford(facets, path, false);
    });
}

}  // namespace

// The sizes rise by tenfold steps, so a time that also grows about tenfold from one to the next is
// linear.
BENCHMARK(ReadASCIISTL)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteASCIISTL)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWavefrontObject)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteWavefrontObject)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBinaryStanford)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBinaryStanfordWithFaceIntensity)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadASCIIStanford)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
