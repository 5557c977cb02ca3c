/*
 * Builds small chunk files in memory and checks which events, facets and errors
 * BrenvashPelluridReader makes of them. The helpers nest from the inside out: vertices and faces
 * give the children of a mesh, file wraps them in the object, model and main chunks, and chunk
 * puts the header on each level. import then runs a fresh reader into a RecordingStream and hands
 * back its answer with what was recorded. An exception would lose that record, so the test of
 * parse errors sets up its reader and sink itself.
 */
#include <geometry/io/BrenvashPelluridReader.h>
#include <platform/io/FileOutputStream.h>
#include <platform/system/Exception.h>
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

// The length counts the six header bytes, two of id and four of length, as well as the payload:
// chunk(0x0002, "v3") is 8 bytes long and says 8. The offsets and sizes in the tests below rest on
// this.
std::string chunk(std::uint16_t id, std::string const& payload) {
    return Bytes().u16(id).u32(std::uint32_t(6 + payload.size())).raw(payload).data;
}

std::string vertices(std::vector<Vertex3D> const& points) {
    Bytes b;
    b.u16(std::uint16_t(points.size()));
    for (Vertex3D const& p : points)
        b.f32(p.x).f32(p.y).f32(p.z);
    return chunk(0x4110, b.data);
}

// A face takes 8 bytes: three indices and a fourth word that is no index. Taken for a corner, the
// 7 would lie outside the four vertices of the square and end the import.
std::string faces(std::vector<std::array<std::uint16_t, 3>> const& list) {
    Bytes b;
    b.u16(std::uint16_t(list.size()));
    for (auto const& f : list)
        b.u16(f[0]).u16(f[1]).u16(f[2]).u16(7);
    return chunk(0x4120, b.data);
}

std::string file(std::string const& meshChildren) {
    // The length 5 takes in the zero that ends the name; without it the name would run on into the
    // header of the mesh chunk.
    std::string const object = chunk(0x4000, std::string("part", 5) + chunk(0x4100, meshChildren));
    return chunk(0x4D4D, chunk(0x0002, "v3") + chunk(0x3D3D, object));
}

// The last corner is lifted to z = 2, so that it shows both in the box and in the facet {0, 2, 3}.
std::vector<Vertex3D> const square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 2}};

struct Import {
    bool result;
    RecordingStream sink;
};

Import import(std::string const& bytes) {
    Import run{false, {}};
    BrenvashPelluridReader reader;
    reader.setStream(&run.sink);
    test::MemoryInputStream input(bytes, 5);
    run.result = reader.import(&input);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(run.sink.faults.empty()) << run.sink.faults.front();
    return run;
}

}  // namespace

TEST(BrenvashPelluridReader, DeliversTheFacetsOfEachMesh) {
    // Read as twelve floats these bytes are all tiny, so applying them would pull the corners to
    // almost zero.
    std::string const matrix = chunk(0x4160, std::string(48, '\x11'));
    std::string const unknown = chunk(0x4700, "skip me");
    Import const run = import(file(vertices(square) + matrix + unknown + faces({{0, 1, 2}, {0, 2, 3}})));
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.sink.events, (Events{"open", "progress 0", "facets 2", "box", "progress 1", "close"}));
    // The file holds no normals; this one follows from the corners (0,0,0), (1,0,0), (1,1,0).
    EXPECT_EQ(run.sink.facets[0].b.normal.z, 1.0f);
    EXPECT_EQ(run.sink.facets[1].c.vertex.z, 2.0f) << "the matrix chunk changes no position";
    EXPECT_EQ(run.sink.lastBox.getMaximum().getZ(), 2.0);
    EXPECT_EQ(run.sink.lastBox.getMaximum().getX(), 1.0);
}

TEST(BrenvashPelluridReader, PassesOverTheRestOfAParentAfterAnEmptyChild) {
    std::string const mesh = chunk(0x4100, vertices(square) + faces({{0, 1, 2}}));
    // The last child claims length 0, less than its own header, so no next chunk can be found from
    // it. The reader goes on where the object ends, past "junk", and the second object still gives
    // its facet.
    std::string const first = chunk(0x4000, std::string("a", 2) + mesh + Bytes().u16(0x4100).u32(0).data + "junk");
    std::string const second = chunk(0x4000, std::string("b", 2) + mesh);
    Import const run = import(chunk(0x4D4D, chunk(0x3D3D, first + second)));
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.sink.facets.size(), 2u);
}

TEST(BrenvashPelluridReader, DeliversBatchesOf909) {
    std::vector<std::array<std::uint16_t, 3>> many(2000, {0, 1, 2});
    Import const run = import(file(vertices(square) + faces(many)));
    ASSERT_TRUE(run.result);
    // 2000 = 909 + 909 + 182; the last batch carries the rest.
    EXPECT_EQ(run.sink.batchSizes, (std::vector<std::uint64_t>{909, 909, 182}));
    EXPECT_EQ(run.sink.count("progress"), 2u) << "no progress after a batch";
}

TEST(BrenvashPelluridReader, ThrowsParseExceptionNamingItsCauseAfterTheClosingEvents) {
    std::string const good = file(vertices(square) + faces({{0, 1, 2}}));
    std::string longChild = good;
    // The main header fills bytes 0 to 5 and the 0x0002 chunk 6 to 13, so the model's length
    // stands at 16 to 19. A 1 in byte 18 adds 65536 to the true 95, which gives the 65631 of the
    // message.
    longChild[6 + 8 + 4] = '\x01';  // The model chunk claims more than the main chunk holds.
    struct Case {
        char const* why;
        std::string bytes;
        std::size_t facets;
        char const* message;
    };
    // Facets before the fault still go out: with the faces {0, 1, 2} and {1, 2, 4} the first is
    // delivered. In the last case nine vertices need 108 bytes, while 20 less header and count
    // leave 12.
    for (auto const& [why, bytes, facets, message] : {
             Case{"index equal to the vertex count", file(vertices(square) + faces({{0, 1, 2}, {1, 2, 4}})), 1,
                  "Parse error: vertex index 4 outside the 4 vertices of its mesh"},
             Case{"faces before vertices", file(faces({{0, 1, 2}}) + vertices(square)), 0,
                  "Parse error: vertex index 0 outside the 0 vertices of its mesh"},
             Case{"not a main chunk", chunk(0x4D4E, ""), 0,
                  "Parse error: a first chunk of id 0x4d4e where the main chunk 0x4d4d belongs"},
             Case{"child longer than the rest of its parent", longChild, 0,
                  "Parse error: chunk 0x3d3d of 65631 bytes where 95 remain in its parent"},
             Case{"more vertices than their chunk holds", file(chunk(0x4110, Bytes().u16(9).zeros(12).data)), 0,
                  "Parse error: 9 vertices in a chunk of 20 bytes"},
         }) {
        Import run{false, {}};
        BrenvashPelluridReader reader;
        reader.setStream(&run.sink);
        test::MemoryInputStream input(bytes);
        try {
            reader.import(&input);
            ADD_FAILURE() << why;
        } catch (ParseException const& e) {
            EXPECT_STREQ(e.what(), message) << why;
        }
        EXPECT_EQ(run.sink.facets.size(), facets) << why;
        EXPECT_EQ(run.sink.events.back(), "close") << why;
        EXPECT_EQ(run.sink.count("box"), 1u) << why;
    }
}

TEST(BrenvashPelluridReader, FailsAnInputCutInsideAList) {
    std::string const full = file(vertices(square) + faces({{0, 1, 2}, {0, 2, 3}}));
    // Three bytes less leave 5 of the second face's 8, so only the first facet goes out. A cut
    // gives false, not an exception.
    Import const cutInFaces = import(full.substr(0, full.size() - 3));
    EXPECT_FALSE(cutInFaces.result);
    EXPECT_EQ(cutInFaces.sink.events, (Events{"open", "progress 0", "facets 1", "box", "progress 1", "close"}));
    // Headers, name and count take 45 bytes, so 15 remain: one vertex and a quarter of the next.
    Import const cutInVertices = import(full.substr(0, 60));
    EXPECT_FALSE(cutInVertices.result);
    EXPECT_EQ(cutInVertices.sink.events.back(), "close");
    // Cut between chunks: the normal end.
    std::string const more =
        chunk(0x4D4D,
              chunk(0x3D3D, chunk(0x4000, std::string("p", 2) + chunk(0x4100, vertices(square) + faces({{0, 1, 2}})))) +
                  chunk(0x0005, "tail"));
    // Drops the whole "tail" chunk, 6 + 4 bytes, though the length of the main chunk still counts
    // them.
    Import const cutBetween = import(more.substr(0, more.size() - 10));
    EXPECT_TRUE(cutBetween.result);
    EXPECT_EQ(cutBetween.sink.facets.size(), 1u);
}

TEST(BrenvashPelluridReader, TellsAFileByItsMainChunk) {
    test::TemporaryFolder folder;
    std::wstring const good = folder.getPath(L"good.bin");
    std::wstring const bad = folder.getPath(L"bad.bin");
    {
        std::string const bytes = file(vertices(square));
        FileOutputStream(good).write(bytes.data(), bytes.size());
        // The size is given because the text holds zeros. The second byte differs from the "MM"
        // that 0x4D4D is stored as.
        FileOutputStream(bad).write("MN\0\0\0\0", 6);
    }
    BrenvashPelluridReader reader;
    EXPECT_TRUE(reader.isValid(good));
    EXPECT_FALSE(reader.isValid(bad));
    EXPECT_FALSE(reader.isValid(folder.getPath(L"none.bin")));
    RecordingStream sink;
    reader.setStream(&sink);
    EXPECT_TRUE(reader.import(good));
}
