/*
 * Builds small mesh files in memory and checks what the reader reports about them to a recording
 * stream. `grid` describes a view, `make` lays the views out behind a 96-byte header, and `import`
 * returns the reader's answer together with the recorded events. A good import ends with one box
 * and a close after the facets of its views, a failed one with neither. Some tests patch or cut
 * the bytes at positions that `make` fixes, so its layout cannot change alone.
 */
#include <geometry/io/GOM3DReader.h>
#include <platform/io/FileOutputStream.h>
#include <support/BinaryFiles.h>
#include <support/MemoryStreams.h>
#include <support/RecordingStream.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <array>

using namespace Velk;
using test::Bytes;
using test::RecordingStream;
using Events = std::vector<std::string>;

namespace {

struct View {
    std::uint32_t type = 0;
    std::vector<Vector3D> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    /// Where the next view starts, relative to this one's end; a negative value points back.
    std::int64_t nextShift = 0;
};

// Needs at least three vertices, as `vertices - 2` is a divisor. Each x equals the vertex index,
// so a delivered corner tells which vertex was read. With 4 vertices the triangles start at 0, 1,
// 0, 1 and so on.
View grid(std::uint32_t type, int vertices, int triangles) {
    View view;
    view.type = type;
    for (int i = 0; i < vertices; ++i)
        view.vertices.emplace_back(i, i % 3, 0.5 * i);
    for (int i = 0; i < triangles; ++i) {
        std::uint32_t const a = std::uint32_t(i % (vertices - 2));
        view.triangles.push_back({a, a + 1, a + 2});
    }
    return view;
}

std::string make(std::vector<View> const& views) {
    Bytes b;
    b.raw("%GOM-3DH").u16(1).u16(0).u32(96).zeros(8).u32(0).u32(96).zeros(96 - 32);
    for (std::size_t v = 0; v < views.size(); ++v) {
        View const& view = views[v];
        std::size_t const start = b.size();
        bool const mesh = view.type == 0 || view.type == 6;
        std::uint32_t const record = view.type == 0 ? 28 : 32;
        std::uint32_t const size = mesh ? 168 : 40;
        b.u32(0).u32(size).u32(0).u32(view.type);
        if (mesh) {
            // Offsets count from the start of the file. For a first view of type 0 with 4 vertices
            // they are 96 + 168 = 264 and 264 + 4 * 28 = 376.
            std::uint32_t const vertexOffset = std::uint32_t(start + 168);
            std::uint32_t const triangleOffset = vertexOffset + record * std::uint32_t(view.vertices.size());
            // These zeros put the vertex count 144 bytes into the view, where a later test
            // overwrites it.
            b.zeros(144 - 16).u32(std::uint32_t(view.vertices.size())).u32(vertexOffset).u32(record);
            b.u32(std::uint32_t(view.triangles.size())).u32(triangleOffset).u32(12);
            for (Vector3D const& p : view.vertices)
                b.f64(p.getX()).f64(p.getY()).f64(p.getZ()).zeros(record - 24);
            for (auto const& t : view.triangles)
                b.u32(t[0]).u32(t[1]).u32(t[2]);
        } else {
            b.zeros(24);
        }
        // The last view keeps 0 as its next offset, which ends the chain. Signed arithmetic lets a
        // negative shift point back.
        if (v + 1 < views.size()) b.setU32(start, std::uint32_t(std::int64_t(b.size()) + view.nextShift));
    }
    return b.data;
}

struct Import {
    bool result;
    RecordingStream sink;
};

Import import(std::string const& bytes, GOM3DReader& reader) {
    Import run{false, {}};
    reader.setStream(&run.sink);
    test::SeekableInputStream input(bytes);
    run.result = reader.import(&input);
    EXPECT_TRUE(run.sink.faults.empty()) << run.sink.faults.front();
    return run;
}

Import import(std::string const& bytes) {
    GOM3DReader reader;
    return import(bytes, reader);
}

}  // namespace

TEST(GOM3DReader, DeliversTheMeshViews) {
    Import const run = import(make({grid(0, 4, 2)}));
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.sink.events, (Events{"open", "facets 2", "box", "close"}));
    EXPECT_EQ(run.sink.facets[1].c.vertex.x, 3.0f);
    EXPECT_EQ(run.sink.lastBox.getMaximum().getZ(), 1.5);

    View many = grid(6, 5000, 2000);
    // The last triangle needs vertices from far apart: 4500 is 4096 + 404, in the second chunk,
    // and 0 is in the first.
    many.triangles[1999] = {4500, 4501, 0};
    Import const large = import(make({many}));
    EXPECT_TRUE(large.result);
    EXPECT_EQ(large.sink.batchSizes, (std::vector<std::uint64_t>{910, 910, 180}));
    EXPECT_EQ(large.sink.facets[1999].a.vertex.x, 4500.0f) << "record 404 of the second chunk";
    EXPECT_EQ(large.sink.facets[1999].b.vertex.z, 2250.5f);
}

TEST(GOM3DReader, FollowsTheChainOfViews) {
    View other;
    other.type = 3;
    Import const skipped = import(make({grid(0, 4, 2), other, grid(6, 3, 1)}));
    EXPECT_TRUE(skipped.result);
    EXPECT_EQ(skipped.sink.events, (Events{"open", "facets 2", "facets 1", "box", "close"}));

    View back = grid(0, 4, 2);
    back.nextShift = -608;  // Each view takes 304 bytes after the 96 of the header: back to the first.
    // The second view is still delivered before its backward link fails the import, and the third
    // is not reached.
    Import const looping = import(make({grid(0, 4, 2), back, grid(0, 4, 2)}));
    EXPECT_FALSE(looping.result);
    EXPECT_EQ(looping.sink.events, (Events{"open", "facets 2", "facets 2"}));
}

TEST(GOM3DReader, FailsWithoutClosingOnAFault) {
    View outside = grid(0, 4, 1000);
    // Triangle 950 falls into the second batch, so the first 910 are delivered before the fault.
    // Index 4 is the first one outside 4 vertices.
    outside.triangles[950] = {0, 1, 4};
    std::string const twoViews = make({grid(0, 4, 2), grid(0, 4, 3)});
    std::string hugeCount = make({grid(0, 4, 2)});
    Bytes count;
    count.u32(0x7FFFFFFF);
    // A count of 2147483647 records of 28 bytes asks for about 60 GB. The replacement is as long
    // as what it replaces, so the offsets still hold.
    hugeCount.replace(96 + 144, 4, count.data);
    struct Case {
        char const* why;
        std::string bytes;
        Events events;
    };
    for (auto const& [why, bytes, events] : {
             Case{"index equal to the vertex count", make({outside}), {"open", "facets 910"}},
             Case{"triangles cut short", twoViews.substr(0, twoViews.size() - 6), {"open", "facets 2"}},
             Case{"shorter than the header", make({}).substr(0, 95), {"open"}},
             Case{"wrong mark", "%GOM-3DX" + make({}).substr(8), {"open"}},
             Case{"vertices the file does not hold", hugeCount, {"open"}},
         }) {
        Import const run = import(bytes);
        EXPECT_FALSE(run.result) << why;
        EXPECT_EQ(run.sink.events, events) << why;
    }
    RecordingStream sink;
    GOM3DReader reader;
    reader.setStream(&sink);
    // An input that cannot seek is refused before `open` is sent, while the faulty files above are
    // refused after it.
    test::MemoryInputStream unseekable(make({grid(0, 4, 2)}));
    EXPECT_FALSE(reader.import(&unseekable));
    EXPECT_TRUE(sink.events.empty());
}

TEST(GOM3DReader, AddsUpOverImports) {
    GOM3DReader reader;
    import(make({grid(0, 4, 2)}), reader);
    View far = grid(0, 4, 3);
    far.vertices[0] = Vector3D(-100, 0, 0);
    Import const second = import(make({far}), reader);
    // The count runs on over both imports: 2 + 3 = 5.
    EXPECT_EQ(reader.getNumberOfFacets(), 5u);
    EXPECT_EQ(second.sink.lastBox.getMinimum().getX(), -100.0);
    EXPECT_EQ(second.sink.lastBox.getMaximum().getX(), 3.0);

    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"mesh.g3d");
    std::string const bytes = make({}).substr(0, 96);
    // The temporary stream is destroyed at the end of this statement, before `isValid` opens the
    // file. A header without views is enough for it.
    FileOutputStream(path).write(bytes.data(), bytes.size());
    EXPECT_TRUE(reader.isValid(path));
    EXPECT_FALSE(reader.isValid(folder.getPath(L"missing.g3d")));
}
