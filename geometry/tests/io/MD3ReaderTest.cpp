/*
 * Builds small MD3 models in memory, reads them through MD3Reader and compares what reaches a
 * recording sink. Tests describe surfaces as vertices and triangles, `make` lays them out as bytes
 * with matching offsets, and `import` runs a reader over the bytes and hands back the result with
 * the sink. Tests of damaged input start from such a well-formed model and overwrite single fields
 * at fixed positions, so the layout in `make` and those positions have to change together. The
 * last two tests go round the helper, to use a stream of their own or files on disk.
 */
#include <geometry/io/MD3Reader.h>
#include <platform/io/FileOutputStream.h>
#include <platform/system/Exception.h>
#include <support/BinaryFiles.h>
#include <support/MemoryStreams.h>
#include <support/RecordingStream.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace Velk;
using test::Bytes;
using test::RecordingStream;
using Events = std::vector<std::string>;

namespace {

// Positions count in sixty-fourths of a unit: an x of 64 arrives as 1.0, and -32768 as -512.0. The
// two bytes after them hold the packed normal and stay 0 where an initialiser gives just the three
// coordinates.
struct Vertex {
    std::int16_t x, y, z;
    std::uint8_t byte6 = 0, byte7 = 0;
};

struct Surface {
    std::vector<Vertex> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

// A right triangle with legs of one unit, wound anticlockwise seen from +z, so its computed normal
// is (0, 0, 1). `z` tells surfaces apart in the delivered facets.
Surface triangle(std::int16_t z = 0) { return {{{0, 0, z}, {64, 0, z}, {0, 64, z}}, {{0, 1, 2}}}; }

// Offsets and counts follow from the vector sizes, while the triangle indices are written as they
// come. A test can therefore give an index without a vertex and still get an otherwise well-formed
// file.
std::string make(std::vector<Surface> const& surfaces) {
    Bytes b;
    // The surface count lands at byte 84 and the offset of the first surface at byte 100, in a
    // header of 108 bytes; the tests patch the file by these positions.
    b.raw("IDP3").zeros(80).u32(std::uint32_t(surfaces.size())).zeros(12).u32(108).zeros(4);
    for (Surface const& s : surfaces) {
        // These offsets count from the start of the surface, not of the file. One triangle with
        // three vertices gives 108, 120 and 144, so a second surface after it starts at file byte
        // 108 + 144 = 252.
        std::uint32_t const triangles = 108;
        std::uint32_t const vertices = triangles + 12 * std::uint32_t(s.triangles.size());
        std::uint32_t const end = vertices + 8 * std::uint32_t(s.vertices.size());
        // Within the surface the triangle count stands at 84, the triangle offset at 88, the
        // vertex offset at 100 and the end at 104.
        b.raw("IDP3").zeros(80).u32(std::uint32_t(s.triangles.size())).u32(triangles).zeros(8).u32(vertices).u32(end);
        for (auto const& t : s.triangles)
            b.u32(t[0]).u32(t[1]).u32(t[2]);
        for (Vertex const& v : s.vertices)
            b.i16(v.x).i16(v.y).i16(v.z).u8(v.byte6).u8(v.byte7);
    }
    return b.data;
}

struct Import {
    bool result;
    RecordingStream sink;
};

// The sink lives in the returned value, not in the reader, so the stream is set anew on each call.
// A reader used again without this helper needs its own setStream first.
Import import(std::string const& bytes, MD3Reader& reader) {
    Import run{false, {}};
    reader.setStream(&run.sink);
    test::MemoryInputStream input(bytes, 100);
    run.result = reader.import(&input);
    // gtest evaluates the streamed message on failure alone, so `front()` is not reached while the
    // list is empty.
    EXPECT_TRUE(run.sink.faults.empty()) << run.sink.faults.front();
    return run;
}

Import import(std::string const& bytes) {
    MD3Reader reader;
    return import(bytes, reader);
}

}  // namespace

TEST(MD3Reader, DeliversEachTriangleOfEachSurfaceInOrder) {
    Surface wide = triangle(1);
    // Vertex 3 takes the smallest 16-bit value, which shows that coordinates are read as signed:
    // -32768 / 64 = -512.
    wide.vertices.push_back({-32768, 0, 64});
    wide.triangles.push_back({3, 1, 2});
    MD3Reader reader;
    Import const run = import(make({triangle(), wide}), reader);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.sink.events,
              (Events{"open", "progress 0", "facets 1", "facets 1", "facets 1", "box", "progress 1", "close"}));
    EXPECT_EQ(run.sink.facets[0].b.vertex.x, 1.0f);
    EXPECT_EQ(run.sink.facets[2].a.vertex.x, -512.0f);
    EXPECT_EQ(run.sink.facets[1].a.vertex.z, 1.0f / 64);
    EXPECT_EQ(run.sink.facets[0].a.normal.z, 1.0f) << "corners in the file's order";
    EXPECT_EQ(run.sink.lastBox.getMinimum().getX(), -512.0);

    import(make({triangle(), wide}), reader);
    // The count runs on over imports with the same reader, 3 + 3 here, whereas the reader's own
    // box is empty again once an import is over.
    EXPECT_EQ(reader.getNumberOfFacets(), 6u);
    EXPECT_TRUE(reader.getBoundingBox().isEmpty());
}

// A surface without triangles, whose triangle, vertex and end offsets may all coincide, adds nothing
// and the surfaces after it are read.
TEST(MD3Reader, PassesOverSurfacesWithoutTriangles) {
    // With no vertices and no triangles all three offsets are 108, so the next surface starts
    // right behind this one's header. `unused` keeps its vertices, and its end is 108 + 24 = 132.
    Surface const none;
    Surface const unused{triangle().vertices, {}};
    struct Case {
        char const* why;
        std::vector<Surface> surfaces;
        std::size_t facets;
        float lastZ;  // of the last facet delivered
    };
    for (auto const& [why, surfaces, facets, lastZ] : {
             Case{"empty first", {none, triangle(), triangle(2)}, 2, 2.0f / 64},
             Case{"empty between", {triangle(), none, triangle(2)}, 2, 2.0f / 64},
             Case{"empty last", {triangle(2), none}, 1, 2.0f / 64},
             Case{"vertices without triangles", {unused, triangle(2)}, 1, 2.0f / 64},
             Case{"empty only", {none, none}, 0, 0},
         }) {
        Import const run = import(make(surfaces));
        EXPECT_TRUE(run.result) << why;
        ASSERT_EQ(run.sink.facets.size(), facets) << why;
        // The case without facets has no last facet to look at.
        if (facets > 0) {
            EXPECT_EQ(run.sink.facets.back().a.vertex.z, lastZ) << why;
        }
        EXPECT_EQ(run.sink.events.back(), "close") << why;
    }
}

TEST(MD3Reader, DecodesPackedNormalsWithTheAngleFromTheAxisInByte6) {
    struct Case {
        std::uint8_t byte6, byte7;
        float x, y, z;
    };
    // A full turn is 255 steps, not 256, so byte 64 means 90.35 degrees and its cosine is about
    // -0.0062. The tolerance of 1e-6 tells that from the 0 which 256 steps would give.
    double const b = 64 * 6.283185307179586 / 255.0;
    double const a = 32 * 6.283185307179586 / 255.0;
    // With byte6 at 0 the sine of its angle is 0, so byte7 has no influence: {0, 64} still gives
    // (0, 0, 1).
    for (auto [byte6, byte7, x, y, z] :
         {Case{0, 0, 0, 0, 1}, Case{0, 64, 0, 0, 1}, Case{64, 0, float(std::sin(b)), 0, float(std::cos(b))},
          Case{64, 32, float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::sin(b)), float(std::cos(b))}}) {
        Surface s = triangle();
        for (Vertex& v : s.vertices) {
            v.byte6 = byte6;
            v.byte7 = byte7;
        }
        MD3Reader reader;
        // Computed from the corners, the normal would be (0, 0, 1) in each case, whatever the
        // bytes say.
        reader.setRecalculateNormals(false);
        Import const run = import(make({s}), reader);
        ASSERT_TRUE(run.result);
        EXPECT_NEAR(run.sink.facets[0].c.normal.x, x, 1e-6) << int(byte6) << " " << int(byte7);
        EXPECT_NEAR(run.sink.facets[0].c.normal.y, y, 1e-6);
        EXPECT_NEAR(run.sink.facets[0].c.normal.z, z, 1e-6);
    }
}

TEST(MD3Reader, RefusesWhatReachesBeyondTheBytesRead) {
    Surface outside = triangle();
    // The file has three vertices and ends with them, so index 3 points just behind the last byte.
    outside.triangles[0][2] = 3;
    std::string const good = make({triangle(), triangle()});
    std::string stuck = good;
    stuck.replace(108 + 104, 4, std::string(4, '\0'));  // The first surface's end does not advance.
    std::string farSurface = good;
    farSurface.replace(100, 4, Bytes().u32(0x7FFFFFF0).data);
    std::string farTriangles = good;
    // Added to the surface's start in 32 bits, this offset would wrap: 108 + 0xFFFFFFF0 gives 92,
    // a place inside the file. The refusal thus depends on a sum that does not wrap.
    farTriangles.replace(108 + 88, 4, Bytes().u32(0xFFFFFFF0).data);
    std::string marked = good;
    marked.replace(108, 4, Bytes().u32(0x51806873).data);
    struct Case {
        char const* why;
        std::string bytes;
        Events events;
    };
    // The events show how far a read got: a bad ident or short header stops it before "progress
    // 0", and the cut file still delivers its intact first surface. None of the refused files gets
    // a box or a "close".
    for (auto const& [why, bytes, events] : {
             Case{"index beyond the vertices and the file", make({outside}), {"open", "progress 0"}},
             Case{"end offset of 0: the triangles lie outside the surface", stuck, {"open", "progress 0"}},
             Case{"surface beyond the file", farSurface, {"open", "progress 0"}},
             Case{"triangles beyond the file", farTriangles, {"open", "progress 0"}},
             Case{"cut file", good.substr(0, good.size() - 4), {"open", "progress 0", "facets 1"}},
             Case{"refused surface mark", marked, {"open", "progress 0"}},
             Case{"wrong ident", "IDP4" + good.substr(4), {"open"}},
             Case{"short header", good.substr(0, 100), {"open"}},
         }) {
        Import const run = import(bytes);
        EXPECT_FALSE(run.result) << why;
        EXPECT_EQ(run.sink.events, events) << why;
    }
}

TEST(MD3Reader, ReadsAModelBeyondTheBufferWhenItsFirstFrameLiesWithin) {
    // The later frames of a surface follow its first: 150,000 vertices take 1.2 MB.
    Surface animated = triangle();
    // The added vertices belong to no triangle at first; they just push the end of the surface
    // beyond the buffer.
    animated.vertices.resize(150003, Vertex{0, 0, 0});
    std::string const near = make({animated});
    ASSERT_GT(near.size(), MD3Reader::HEADER_SIZE + MD3Reader::BUFFER_SIZE);
    Import const whole = import(near);
    EXPECT_TRUE(whole.result);
    EXPECT_EQ(whole.sink.facets.size(), 1u);
    EXPECT_EQ(whole.sink.facets[0].b.vertex.x, 1.0f);

    // The buffer starts at the surface: vertex n ends at 108 + 12 + 8 n + 8, within 2^20 up to 131,056.
    for (auto [index, result] : {std::pair{131056u, true}, std::pair{131057u, false}, std::pair{150002u, false}}) {
        Surface far = animated;
        far.triangles[0][2] = index;
        Import const run = import(make({far}));
        EXPECT_EQ(run.result, result) << index;
        EXPECT_EQ(run.sink.facets.size(), result ? 1u : 0u) << index;
    }
}

TEST(MD3Reader, TakesAnEndSignalledByExceptionAsTheEndOfTheData) {
    class Signalling : public test::MemoryInputStream {
    public:
        using MemoryInputStream::MemoryInputStream;
        // Turns a read that yields nothing into an exception. Reads that yield fewer bytes than
        // asked for still return normally.
        std::uint64_t read(void* buffer, std::uint64_t n) override {
            std::uint64_t const got = MemoryInputStream::read(buffer, n);
            if (got == 0) throw EndOfStreamException();
            return got;
        }
    };
    Signalling input(make({triangle(), triangle(3)}), 50);
    RecordingStream sink;
    MD3Reader reader;
    reader.setStream(&sink);
    EXPECT_TRUE(reader.import(&input));
    EXPECT_EQ(sink.facets.size(), 2u);
}

TEST(MD3Reader, TellsAModelByItsIdent) {
    test::TemporaryFolder folder;
    std::wstring const good = folder.getPath(L"a.md3");
    std::wstring const bad = folder.getPath(L"b.md3");
    std::string const bytes = make({triangle()});
    // The unnamed stream is destroyed at the end of the statement, before the reader opens the
    // path.
    FileOutputStream(good).write(bytes.data(), bytes.size());
    std::string const other = "IDP2" + bytes.substr(4);
    FileOutputStream(bad).write(other.data(), other.size());
    MD3Reader reader;
    EXPECT_TRUE(reader.isValid(good));
    EXPECT_FALSE(reader.isValid(bad));
    RecordingStream sink;
    reader.setStream(&sink);
    EXPECT_TRUE(reader.import(good));
}
