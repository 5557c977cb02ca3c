/*
 * Runs the OBJ writer through complete runs of open, facets and close, and checks the text it
 * leaves in a memory stream or a temporary file. Most tests share one small strip of facets and
 * two helpers, one producing the whole output as a string and one picking the face lines out of
 * it. Vertex numbers show whether state carries correctly between batches and past refused calls.
 * The last test feeds the output to the library's own reader and, where installed, to assimp.
 */
#include <geometry/io/WavefrontObjectReader.h>
#include <geometry/io/WavefrontObjectWriter.h>
#include <platform/text/Messages.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/OutsidePrograms.h>
#include <support/TemporaryFiles.h>
#include <support/TextImport.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace Velk;

namespace {

std::vector<Facet> const STRIP = test::makeStrip(3);

std::string write(std::vector<std::vector<Facet>> const& batches, bool normals = false, bool filter = false) {
    test::MemoryOutputStream out;
    WavefrontObjectWriter writer(&out);
    writer.setIncludeNormals(normals);
    writer.setFilterDegenerateFacets(filter);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(writer.onOpen());
    for (auto const& batch : batches)
        EXPECT_TRUE(writer.onFacets(batch.data(), batch.size()));
    EXPECT_TRUE(writer.onClose());
    return out.bytes;
}

// A match begins at the newline before "f ", so a face on the very first line would be missed;
// vertex lines come first in this output. For "\nf 1 2 3\n" the cut starts one past the match and
// stops before the next newline, giving "f 1 2 3".
std::vector<std::string> faceLines(std::string const& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = text.find("\nf ", at)) != std::string::npos; ++at) {
        lines.push_back(text.substr(at + 1, text.find('\n', at + 1) - at - 1));
    }
    return lines;
}

}  // namespace

TEST(WavefrontObjectWriter, NumbersVerticesAcrossBatchesAndSkipsDegenerateFacets) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(faceLines(write({STRIP})), (Lines{"f 1 2 3", "f 4 5 6", "f 7 8 9"}));
    // Batch boundaries, even an empty batch, must leave no trace in the bytes.
    EXPECT_EQ(write({STRIP}), write({{STRIP[0]}, {}, {STRIP[1], STRIP[2]}}));
    EXPECT_EQ(faceLines(write({STRIP}, true)), (Lines{"f 1//1 2//2 3//3", "f 4//4 5//5 6//6", "f 7//7 8//8 9//9"}));
    // Its corners all lie on the x axis, so it has no area. Skipping it must use up no vertex
    // numbers: the next facet gets 4 5 6, not 7 8 9.
    Facet const flat = test::makeFacet({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(faceLines(write({{STRIP[0], flat, STRIP[1]}}, false, true)), (Lines{"f 1 2 3", "f 4 5 6"}));
}

TEST(WavefrontObjectWriter, PrintsTinyValuesAsZero) {
    // 1e-9 still prints as zero while 2e-9 survives, and the negative value must give "0", not
    // "-0".
    Facet const f = test::makeFacet({5e-10, -5e-10, 2e-9}, {1e-9, 1, 0}, {0, 0, 1});
    EXPECT_EQ(write({{f}}).substr(0, 30), "v 0 0 2e-09\nv 0 1 0\nv 0 0 1\nf ");
}

TEST(WavefrontObjectWriter, KeepsItsNumberingWhenASecondOpenIsRefused) {
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"part.obj");
    WavefrontObjectWriter writer(path);
    ASSERT_TRUE(writer.onOpen());
    EXPECT_TRUE(writer.onNumberOfFacets(3));
    EXPECT_TRUE(writer.onFacets(STRIP.data(), 1));
    // The refused call must not reset the running count, so the next facet continues at 4.
    EXPECT_FALSE(writer.onOpen());
    EXPECT_TRUE(writer.onFacets(STRIP.data() + 1, 1));
    EXPECT_TRUE(writer.onClose());
    EXPECT_FALSE(writer.onClose()) << "no run is open";
    std::ifstream in(test::toFilesystemPath(path), std::ios::binary);
    std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.substr(0, 27), "# Wavefront object format\n\n");
    EXPECT_EQ(faceLines(text), (std::vector<std::string>{"f 1 2 3", "f 4 5 6"}));
    ASSERT_TRUE(writer.onOpen()) << "opens again after close";
    EXPECT_TRUE(writer.onFacets(STRIP.data(), 1));
    EXPECT_TRUE(writer.onClose());
    EXPECT_FALSE(WavefrontObjectWriter().onOpen());
}

TEST(WavefrontObjectWriter, AnswersFalseWhenTheOutputFallsShort) {
    test::MemoryOutputStream out;
    // Three facets need at least 96 bytes, 32 each, so the batch cannot fit.
    out.capacity = 40;
    WavefrontObjectWriter writer(&out);
    ASSERT_TRUE(writer.onOpen());
    EXPECT_TRUE(writer.onNumberOfFacets(3));
    EXPECT_FALSE(writer.onFacets(STRIP.data(), STRIP.size()));
    test::ExpectedChecks checks;
    // The cast picks one of the pointer overloads of `onFacets`.
    EXPECT_FALSE(writer.onFacets(static_cast<Facet const*>(nullptr), 1));
    EXPECT_TRUE(
        checks.saw("facets && \"Must be a valid facets pointer\"", "geometry/geometry/io/WavefrontObjectWriter"));
}

TEST(WavefrontObjectWriter, IsReadBackByTheReaderAndByAssimp) {
    std::vector<Facet> const box = test::makeBox({-1.25, 0, 3}, {2, 4.5, 7.75});
    for (bool normals : {false, true}) {
        std::string const text = write({box}, normals);
        WavefrontObjectReader reader;
        reader.setRecalculateNormals(false);
        test::TextImport const run = test::importText(text, reader);
        ASSERT_TRUE(run.result);
        // Fatal, since the memcmp below would otherwise read past a shorter result.
        ASSERT_EQ(run.sink.facets.size(), box.size());
        // A bytewise match is possible because these coordinates are exact in binary and short in
        // decimal.
        EXPECT_EQ(std::memcmp(run.sink.facets.data(), box.data(), box.size() * sizeof(Facet)), 0) << normals;
    }
    if (!test::hasProgram("assimp")) GTEST_SKIP() << "assimp is not installed";
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"box.obj");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before assimp opens it.
    std::ofstream(test::toFilesystemPath(path), std::ios::binary) << write({box}, true);
    int status = 0;
    std::string const info = test::runProgram("assimp info '" + Messages::getAsUTF8String(path) + "'", status);
    ASSERT_EQ(status, 0) << info;
    // Six sides of two triangles each.
    EXPECT_NE(info.find("Faces:              12\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Minimum point      (-1.250000 0.000000 3.000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Maximum point      (2.000000 4.500000 7.750000)"), std::string::npos) << info;
}
