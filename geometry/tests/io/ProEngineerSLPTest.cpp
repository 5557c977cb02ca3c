/*
 * Checks the reader and writer of Pro/ENGINEER's SLP text format, each against fixed text and both
 * against each other. Texts put together from a common facet go through the reader, which has to
 * deliver facets or throw a ParseException with an exact message. The writer is driven as a facet
 * sink, from `onOpen` over optional counts and facets to `onClose`, and its output is compared
 * byte for byte and read back. Files in a temporary folder cover reopening and the search for the
 * format's opening word.
 */
#include <geometry/io/ProEngineerSLPReader.h>
#include <geometry/io/ProEngineerSLPWriter.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/TemporaryFiles.h>
#include <support/TextImport.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace Velk;
using test::importText;
using test::TextImport;

namespace {

// The three normals differ, and the first has length 2, so a test can tell which one a corner got
// and whether it was normalised. The corners themselves give (0, 0, 1).
std::string const FACET =
    "  facet\n    normal 0 0 2\n    normal 0 1 0\n    normal 1 0 0\n    outer loop\n      vertex 0 0 0\n"
    "      vertex 1 0 0\n      vertex 0 1 0\n    endloop\n  endfacet\n";

// Binary mode keeps line ends as written. A file that cannot be opened gives an empty string.
std::string readFile(std::wstring const& path) {
    std::ifstream in(test::toFilesystemPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(ProEngineerSLPReader, KeepsCornerNormalsOrComputesOne) {
    // Colour lines stand before, between and after the facets, and none of them may disturb the
    // facet that follows.
    std::string const text = "solid x\n  color 1 0 0\n" + FACET + "color 0 1 0\n" + FACET + "  color 1 1 1\nendsolid\n";
    for (bool recalculate : {false, true}) {
        ProEngineerSLPReader reader;
        reader.setRecalculateNormals(recalculate);
        TextImport const run = importText(text, reader);
        ASSERT_TRUE(run.result);
        ASSERT_EQ(run.sink.facets.size(), 2u);
        // The second facet is examined, since it comes after a colour line in the middle of the
        // text.
        Facet const& f = run.sink.facets[1];
        if (recalculate) {
            EXPECT_EQ(f.a.normal.z, 1.0f);
            EXPECT_EQ(f.c.normal.z, 1.0f);
        } else {
            EXPECT_EQ(f.a.normal.z, 2.0f) << "as written, not normalised";
            EXPECT_EQ(f.b.normal.y, 1.0f);
            EXPECT_EQ(f.c.normal.x, 1.0f);
        }
    }
}

TEST(ProEngineerSLPReader, RejectsWhatTheGrammarDoesNotNamingWhatItMet) {
    struct Case {
        char const* why;
        std::string text;
        // 0 stands for an error reported without a line number, in which case the message names no
        // line either.
        unsigned line;
        char const* message;
    };
    // `head` ends where the first vertex is due and `three` where "endloop" is due, so the line a
    // case adds is the first one wrong.
    std::string const head = "solid\nfacet\nnormal 0 0 1\nnormal 0 0 1\nnormal 0 0 1\nouter loop\n";
    std::string const three = head + "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";
    for (auto const& [why, text, line, message] : {
             Case{"fourth vertex", three + "vertex 1 1 0\n", 0,
                  "Parse error: expected \"endloop\", found \"vertex 1 1 0\""},
             Case{"two-word end loop", three + "end loop\n", 0,
                  "Parse error: expected \"endloop\", found \"end loop\""},
             Case{"other line between facets", "solid\n  colour 1 1 1\n", 2,
                  "Parse error at line 2: expected \"color\", \"facet\" or \"endsolid\", found \"colour 1 1 1\""},
             Case{"number run into text", "solid\ncolor 1 1 1a\n", 0, "Parse error: expected a number, found \"1a\""},
             Case{"missing normal", "solid\nfacet\nouter loop\n", 0,
                  "Parse error: expected \"normal\", found \"outer loop\""},
         }) {
        try {
            importText<ProEngineerSLPReader>(text);
            // Reached when nothing was thrown. An exception of another type is not caught here and
            // fails the test through gtest.
            ADD_FAILURE() << why;
        } catch (ParseException const& e) {
            EXPECT_EQ(e.getLine(), line) << why;
            EXPECT_STREQ(e.what(), message) << why;
        }
    }
}

TEST(ProEngineerSLPWriter, WritesTheOpeningLinesOnceInEveryRun) {
    Facet f = test::makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // The y part is small enough to be written as "0", and the length of 2 shows that normals go
    // out without being normalised.
    f.b.normal = {0, 4e-10f, 2};
    struct Case {
        char const* why;
        int counts;
    };
    for (auto [why, counts] : {Case{"no count", 0}, Case{"one count", 1}, Case{"two counts", 2}}) {
        test::MemoryOutputStream out;
        ProEngineerSLPWriter writer(&out);
        ASSERT_TRUE(writer.onOpen());
        // A count may be announced before the facets, left out or repeated; the opening lines
        // still have to appear once, ahead of the first facet.
        for (int i = 0; i < counts; ++i)
            EXPECT_TRUE(writer.onNumberOfFacets(1));
        EXPECT_TRUE(writer.onFacets(&f, 1));
        EXPECT_TRUE(writer.onClose());
        EXPECT_EQ(out.bytes,
                  "solid\n  color 1 1 1\n  facet\n    normal 0 0 1\n    normal 0 0 2\n    normal 0 0 1\n"
                  "    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n      vertex 0 1 0\n    endloop\n"
                  "  endfacet\nendsolid\n")
            << why;
        ProEngineerSLPReader reader;
        // Otherwise the reader would compute a normal of length 1 and the 2 written for corner b
        // could not be seen.
        reader.setRecalculateNormals(false);
        TextImport const run = importText(out.bytes, reader);
        ASSERT_TRUE(run.result) << why;
        ASSERT_EQ(run.sink.facets.size(), 1u);
        EXPECT_EQ(run.sink.facets[0].b.normal.z, 2.0f);
    }
    test::MemoryOutputStream empty;
    ProEngineerSLPWriter writer(&empty);
    // With neither a count nor a facet in between, the opening lines still have to be there by the
    // time the file is closed.
    ASSERT_TRUE(writer.onOpen());
    EXPECT_TRUE(writer.onClose());
    EXPECT_EQ(empty.bytes, "solid\n  color 1 1 1\nendsolid\n");
    EXPECT_TRUE(importText<ProEngineerSLPReader>(empty.bytes).result);
}

TEST(ProEngineerSLPWriter, OpensItsFileAgainAfterCloseAndReportsShortWrites) {
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"part.slp");
    ProEngineerSLPWriter writer(path);
    // Without a path or a stream there is nothing to open.
    EXPECT_FALSE(ProEngineerSLPWriter().onOpen());
    std::vector<Facet> const strip = test::makeStrip(3);
    // The second run is shorter than the first, so facets left over from the old content would
    // show in the count.
    for (std::size_t n : {3u, 1u}) {
        ASSERT_TRUE(writer.onOpen());
        // The refused open leaves the first one in force: the facets that follow are still
        // written.
        EXPECT_FALSE(writer.onOpen()) << "a second open without close";
        EXPECT_TRUE(writer.onFacets(strip.data(), n));
        EXPECT_TRUE(writer.onClose());
        TextImport const run = importText<ProEngineerSLPReader>(readFile(path));
        EXPECT_EQ(run.sink.facets.size(), n) << "written anew";
    }
    test::MemoryOutputStream out;
    // The opening lines take 20 bytes and fit; a facet needs at least 154 and does not. The
    // failure shows in `onFacets` and again in `onClose`.
    out.capacity = 100;
    ProEngineerSLPWriter shortWriter(&out);
    ASSERT_TRUE(shortWriter.onOpen());
    EXPECT_TRUE(shortWriter.onNumberOfFacets(3));
    EXPECT_FALSE(shortWriter.onFacets(strip.data(), 3));
    EXPECT_FALSE(shortWriter.onClose());
}

TEST(ProEngineerSLPReader, IsValidSearchesTheWholeFile) {
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"big.slp");
    // The word stands indented on a line of its own behind 2^20 other bytes, so a search of just
    // the start of the file would miss it.
    std::ofstream(test::toFilesystemPath(path), std::ios::binary) << std::string(1 << 20, 'x') << "\n solid\n";
    EXPECT_TRUE(ProEngineerSLPReader().isValid(path));
    // Opening for output empties the file, so this leaves one of length 0, which has to be
    // refused.
    std::ofstream(test::toFilesystemPath(path), std::ios::binary) << "";
    EXPECT_FALSE(ProEngineerSLPReader().isValid(path));
}
