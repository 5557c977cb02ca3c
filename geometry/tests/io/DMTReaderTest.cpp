/*
 * Writes DMT files of a chosen byte order, precision and version in memory and checks the indexed
 * batches DMTReader delivers from them. A File describes the content, make turns it into bytes,
 * and read passes these through a seekable input into a recorder. The nodes of strip have their
 * own index as x, so a delivered corner shows which node it came from. make writes what File says
 * without asking whether it agrees with itself, which lets tests build damaged files; others patch
 * the bytes at offsets that follow from its layout.
 */
#include <geometry/io/DMTReader.h>
#include <support/BinaryFiles.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace Velk;
using test::Bytes;
using test::IndexedRecorder;
using test::SeekableInputStream;

namespace {

struct Block {
    std::vector<Vertex3D> nodes;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    bool normals = false;
};

struct File {
    bool big = false;
    std::uint32_t flags = 1;  // Single precision.
    std::uint16_t version = 1010;
    // The version word after a block's triangles, kept apart from the header's so that the two can
    // disagree.
    std::uint16_t blockVersion = 1010;
    std::vector<Block> blocks;
    // make writes the section by this field alone and does not look at the colour bit, 4, in
    // flags. A test can so announce a section that is not there.
    bool colourSection = false;
};

std::string make(File const& file) {
    Bytes b;
    b.big = file.big;
    // With the two words after it the header is 33 bytes long: 14 of text, a zero, 2 of version
    // and four words of 4. The first block starts there.
    b.raw("DMT mesh in MM").u8(0).u16(file.version).u32(file.flags).u32(std::uint32_t(file.blocks.size()));
    b.u32(7).u32(8);
    bool const single = (file.flags & 1) != 0;
    for (Block const& block : file.blocks) {
        b.u32(block.normals ? 1 : 0).u32(std::uint32_t(block.nodes.size())).u32(std::uint32_t(block.triangles.size()));
        for (Vertex3D const& v : block.nodes) {
            // The second pass writes 0.5 three times as the normal. Mistaken for a node it would
            // give an x that no strip has.
            for (int k = 0; k < (block.normals ? 2 : 1); ++k) {
                float const values[] = {v.x, v.y, v.z};
                for (float value : values)
                    single ? b.f32(k == 0 ? value : 0.5f) : b.f64(k == 0 ? value : 0.5);
            }
        }
        // With 65536 nodes the highest index is 65535 and fits two bytes; one node more and all
        // indices of the block take four.
        for (auto const& t : block.triangles) {
            for (std::uint32_t i : t)
                block.nodes.size() <= 65536 ? b.u16(std::uint16_t(i)) : b.u32(i);
        }
        // Without triangles there is no version word, and the next block follows the nodes
        // directly.
        if (!block.triangles.empty()) b.u16(file.blockVersion);
    }
    if (file.colourSection) {
        // Must be taken before the section is written: the footer, the last 10 bytes of the file,
        // ends with this offset.
        std::uint32_t const start = std::uint32_t(b.size());
        b.u16(1010).u32(4);
        for (std::size_t i = 0; i < file.blocks.size(); ++i)
            b.u32(0xFF00FF);
        b.u16(1010).u32(4).u32(start);
    }
    return b.data;
}

// n triangles need n + 2 nodes: strip(3) has 5 nodes and {0,1,2}, {1,2,3}, {2,3,4}; strip(0) has
// two nodes and no triangle.
Block strip(int n, float z = 0) {
    Block block;
    for (int i = 0; i < n + 2; ++i)
        block.nodes.push_back({float(i), float(i % 2), z});
    for (int i = 0; i < n; ++i)
        block.triangles.push_back({std::uint32_t(i), std::uint32_t(i + 1), std::uint32_t(i + 2)});
    return block;
}

struct Read {
    bool result;
    IndexedRecorder sink;
};

Read read(std::string const& bytes) {
    Read run{false, {}};
    SeekableInputStream input(bytes);
    DMTReader reader;
    run.result = reader.read(input, run.sink);
    return run;
}

}  // namespace

TEST(DMTReader, ReadsBothByteOrdersAndPrecisionsAlike) {
    Block withNormals = strip(3, 2);
    withNormals.normals = true;
    std::vector<Block> const blocks = {strip(4), withNormals};
    Read const reference = read(make({false, 1, 1010, 1010, blocks, false}));
    ASSERT_TRUE(reference.result);
    EXPECT_EQ(reference.sink.events, (std::vector<std::string>{"indexed 6 4", "indexed 5 3"}));
    EXPECT_EQ(reference.sink.indexed[1].vertices[4].x, 4.0f);
    EXPECT_EQ(reference.sink.indexed[1].vertices[4].z, 2.0f);
    EXPECT_EQ(reference.sink.indexed[0].facets[3].c, 5);
    for (bool big : {false, true}) {
        for (std::uint32_t flags : {1u, 0u}) {
            Read const run = read(make({big, flags, 1010, 1010, blocks, false}));
            ASSERT_TRUE(run.result) << big << flags;
            ASSERT_EQ(run.sink.indexed.size(), 2u);
            for (std::size_t i = 0; i < 2; ++i) {
                auto const& got = run.sink.indexed[i];
                auto const& want = reference.sink.indexed[i];
                ASSERT_EQ(got.vertices.size(), want.vertices.size());
                // 12 bytes are the three floats of a vertex, and 6 below the three 16-bit corners
                // of a facet. Bytes can be compared across precisions because the small whole
                // numbers used are exact in both.
                EXPECT_EQ(std::memcmp(got.vertices.data(), want.vertices.data(), 12 * got.vertices.size()), 0);
                EXPECT_EQ(std::memcmp(got.facets.data(), want.facets.data(), 6 * got.facets.size()), 0);
            }
        }
    }
}

TEST(DMTReader, DeliversLargeBlocksAsSeveralBatchesWithTheRightCorners) {
    // The sizes lie on both sides of the limit for 16-bit corners. The triangles use all the
    // nodes, so 65536 fit one batch and 65537 do not; there the first triangle is {0, 65536, 1}.
    for (int nodes : {65536, 65537, 140000}) {
        Block block;
        for (int i = 0; i < nodes; ++i)
            block.nodes.push_back({float(i), float(i % 7), 1});
        // Triangles that join far ends of the node list, so that no batch can take them in order.
        for (int i = 0; i + 1 < nodes / 2 + 1; ++i) {
            block.triangles.push_back({std::uint32_t(i), std::uint32_t(nodes - 1 - i), std::uint32_t(i + 1)});
        }
        for (bool big : {false, true}) {
            Read const run = read(make({big, 1, 1010, 1010, {block}, false}));
            ASSERT_TRUE(run.result) << nodes;
            // Runs on across the batches, so the triangles must arrive in the order of the file.
            std::size_t facets = 0;
            for (auto const& batch : run.sink.indexed) {
                ASSERT_LE(batch.vertices.size(), 65536u);
                for (auto const& f : batch.facets) {
                    auto const& want = block.triangles[facets++];
                    EXPECT_EQ(batch.vertices[f.a].x, float(want[0]));
                    EXPECT_EQ(batch.vertices[f.b].x, float(want[1]));
                    EXPECT_EQ(batch.vertices[f.c].x, float(want[2]));
                }
            }
            EXPECT_EQ(facets, block.triangles.size());
            EXPECT_EQ(run.sink.indexed.size() > 1, nodes > 65536) << nodes;
        }
    }
}

TEST(DMTReader, StopsAtTheFirstFault) {
    Block outside = strip(2);
    outside.triangles[1][2] = 4;  // Equal to the node count.
    Block huge;
    huge.nodes = {{0, 0, 0}};
    struct Case {
        char const* why;
        std::string bytes;
        std::size_t delivered;
    };
    std::string const bigCount = [&] {
        std::string bytes = make({false, 1, 1010, 1010, {strip(1), huge}, false});
        Bytes count;
        count.u32(0xFFFFFFFF);
        // The block is 24 bytes: flag word, node count, triangle count and one node of 12. The
        // node count starts 4 bytes in, hence 20 from the end.
        std::size_t const at = bytes.size() - 20;  // The second block's node count.
        return bytes.replace(at, 4, count.data);
    }();
    // delivered counts the blocks before the fault. The wrong version word leaves 0, so a block
    // goes out only after its closing word is read. The cut at 140 falls in the second block,
    // since header and first block take 33 + 92 = 125 bytes. The missing colour section is noticed
    // before any block is delivered.
    for (auto const& [why, bytes, delivered] : {
             Case{"index equal to the node count", make({false, 1, 1010, 1010, {strip(3), outside}, false}), 1},
             Case{"later version word", make({false, 1, 1010, 1011, {strip(3)}, false}), 0},
             Case{"header version out of range both ways", make({false, 1, 999, 999, {strip(3)}, false}), 0},
             Case{"cut file", make({false, 1, 1010, 1010, {strip(3), strip(3)}, false}).substr(0, 140), 1},
             Case{"node count the file does not hold", bigCount, 1},
             Case{"colour flag without a section", make({false, 5, 1010, 1010, {strip(3)}, false}), 0},
         }) {
        Read const run = read(bytes);
        EXPECT_FALSE(run.result) << why;
        EXPECT_EQ(run.sink.indexed.size(), delivered) << why;
    }
}

TEST(DMTReader, FindsSectionsFromTheEndAndGoesBack) {
    for (bool big : {false, true}) {
        Read const run = read(make({big, 5, 1010, 1010, {strip(3), strip(2)}, true}));
        EXPECT_TRUE(run.result) << big;
        EXPECT_EQ(run.sink.events, (std::vector<std::string>{"indexed 5 3", "indexed 4 2"}));
    }
    // A footer that points forward would send a backward search round in a circle.
    std::string looping = make({false, 5, 1010, 1010, {strip(3)}, false});
    Bytes footer;
    // The file so far is 125 bytes and the footer 10, so the offset named is 135, the end of the
    // file behind the footer itself.
    footer.u16(1010).u32(8).u32(std::uint32_t(looping.size() + 10));
    looping += footer.data;
    EXPECT_FALSE(read(looping).result);

    // The bytes are a whole file with its section, so only the missing seek can make this read
    // fail.
    test::MemoryInputStream unseekable(make({false, 5, 1010, 1010, {strip(3)}, true}));
    IndexedRecorder sink;
    test::ExpectedChecks checks;
    EXPECT_FALSE(DMTReader().read(unseekable, sink));
    EXPECT_TRUE(checks.saw("input.isSeekable()", "geometry/geometry/io/DMTReader"));
}

TEST(DMTReader, DeliversBlocksWithoutTrianglesAndFilesWithoutBlocks) {
    // Two nodes and no version word: a reader that expected one would start the next block two
    // bytes late.
    Block nodesOnly = strip(0);
    Read const run = read(make({false, 1, 1010, 1010, {nodesOnly, strip(1)}, false}));
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.sink.events, (std::vector<std::string>{"indexed 2 0", "indexed 3 1"}));
    Read const empty = read(make({false, 1, 1010, 1010, {}, false}));
    EXPECT_TRUE(empty.result);
    EXPECT_TRUE(empty.sink.events.empty());
}
