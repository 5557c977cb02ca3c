/*
 * Tests the text form of STL in both directions. Text built by small helpers is run through the
 * reader, and the facets, events and error messages it produces are compared with fixed
 * expectations. The writer is run into memory streams, some of them too small or already gone, and
 * its text is compared byte for byte. The last test closes the circle: what the writer produces is
 * read back by the reader and, where it is installed, by admesh.
 */
#include <geometry/io/ASCIISTLReader.h>
#include <geometry/io/ASCIISTLWriter.h>
#include <platform/io/FileOutputStream.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/OutsidePrograms.h>
#include <support/TemporaryFiles.h>
#include <support/TextImport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

using namespace Velk;
using test::importText;
using test::TextImport;

namespace {

// Makes seven lines per facet; the numbers are passed as text, so that a test controls their exact
// spelling.
std::string facetText(char const* normal, char const* a, char const* b, char const* c) {
    return std::string("facet normal ") + normal + "\n outer loop\n  vertex " + a + "\n  vertex " + b + "\n  vertex " +
           c + "\n endloop\nendfacet\n";
}

// Facet i starts at x = i, so a lost, doubled or misplaced facet changes the result.
std::string strip(std::size_t n) {
    std::string text = "solid strip\n";
    for (std::size_t i = 0; i < n; ++i) {
        std::string const x = std::to_string(i);
        text += facetText("0 0 1", (x + " 0 0").c_str(), (x + ".5 0 0").c_str(), (x + " 1 0").c_str());
    }
    return text + "endsolid strip\n";
}

// The text is taken after onClose, because the writer holds it in a buffer until then.
std::string write(std::vector<Facet> const& facets) {
    test::MemoryOutputStream out;
    ASCIISTLWriter writer(&out);
    EXPECT_TRUE(writer.onOpen());
    EXPECT_TRUE(writer.onFacets(facets.data(), facets.size()));
    EXPECT_TRUE(writer.onClose());
    return out.bytes;
}

// Binary mode keeps the line ends as given. The temporary stream closes at the end of the
// statement, so the file is complete when the function returns.
void writeFile(std::wstring const& path, std::string const& bytes) {
    std::ofstream(test::toFilesystemPath(path), std::ios::binary) << bytes;
}

std::string oneFacet(std::string const& normal, std::string const& x) {
    return "solid\nfacet normal " + normal + "\nouter loop\nvertex " + x +
           " 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
}

}  // namespace

TEST(ASCIISTLReader, ReadsSolidsWithBothSpellingsAndFourVertexFacets) {
    std::string const text = "\n  solid a\n" + facetText("0 0 1", "0 0 0", "1 0 0", "0 1 0") +
                             "end solid a\nsolid b\nfacet normal 0 0 2\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                             "vertex 1 1 0\nvertex 0 1 0\nend loop\nend facet\nendsolid\n";
    ASCIISTLReader reader;
    // With recalculation off the facets carry the normal from the text, so the 0 0 2 of the second
    // solid must arrive as a unit vector.
    reader.setRecalculateNormals(false);
    TextImport const run = importText(text, reader);
    ASSERT_TRUE(run.result);
    using Events = std::vector<std::string>;
    // The first triangle of a four-vertex facet is delivered at once, with the facet before it.
    EXPECT_EQ(run.sink.events, (Events{"open", "progress 0", "facets 2", "progress 0.961702", "facets 1", "progress 1",
                                       "box", "progress 1", "close"}));
    ASSERT_EQ(run.sink.facets.size(), 3u);
    // The second triangle of the four-vertex facet takes its first, third and fourth vertices: b
    // is (1, 1, 0) and c is (0, 1, 0).
    EXPECT_EQ(run.sink.facets[2].c.vertex.x, 0.0f);
    EXPECT_EQ(run.sink.facets[2].b.vertex.y, 1.0f);
    EXPECT_EQ(run.sink.facets[1].a.normal.z, 1.0f) << "the file's normal, normalised";
    EXPECT_EQ(reader.getNumberOfFacets(), 3u);
}

TEST(ASCIISTLReader, RejectsMalformedLinesNamingWhatTheyMet) {
    struct Case {
        char const* why;
        std::string text;
        // Zero goes with the messages that name no line.
        unsigned line;
        char const* message;
    };
    std::string const head = "solid\nfacet normal 0 0 1\nouter loop\n";
    for (auto const& [why, text, line, message] : {
             Case{"keyword runs on", "solids x\n", 0, "Parse error: expected \"solid\", found \"solids x\""},
             Case{"letter after a number", "solid\nfacet normal 0 0 1x\n", 0,
                  "Parse error: expected a number, found \"1x\""},
             Case{"underflow", "solid\nfacet normal 1e-400 0 0\n", 0,
                  "Parse error: number too small for a double: \"1e-400\""},
             Case{"facet without normal", "solid\nfacet\n", 0,
                  "Parse error: expected \"facet normal\", found \"facet\""},
             Case{"other line between facets", "solid\nvertex 1 2 3\n", 2,
                  "Parse error at line 2: expected \"facet normal\" or \"endsolid\", found \"vertex 1 2 3\""},
             Case{"endloops", head + "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloops\n", 7,
                  "Parse error at line 7: expected \"endloop\", found \"endloops\""},
             Case{"fifth vertex", head + "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 1 0\nvertex 0 1 0\n", 8,
                  "Parse error at line 8: expected \"endloop\", found \"vertex 0 1 0\""},
             Case{"missing endfacet", head + "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nsolid\n", 8,
                  "Parse error at line 8: expected \"endfacet\", found \"solid\""},
             Case{"coordinate beyond the floats", head + "vertex 1e39 0 0\n", 4,
                  "Parse error at line 4: coordinate not finite as a float: 1e+39"},
             Case{"a long line is cut", "solid\n" + std::string(40, 'x') + "\n", 2,
                  "Parse error at line 2: expected \"facet normal\" or \"endsolid\", found "
                  "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
             Case{"a control byte is shown by its code", "solid\n\x01\n", 2,
                  "Parse error at line 2: expected \"facet normal\" or \"endsolid\", found \"\\x01\""},
         }) {
        try {
            importText<ASCIISTLReader>(text);
            // Reached only when the import throws nothing, which is a failure as well.
            ADD_FAILURE() << why;
        } catch (ParseException const& e) {
            EXPECT_EQ(e.getLine(), line) << why;
            EXPECT_STREQ(e.what(), message) << why;
            EXPECT_STREQ(e.getTypeName(), "Velk::ParseException") << why;
        }
    }
}

TEST(ASCIISTLReader, AcceptsEveryNumberFormTheCLibraryReads) {
    struct Case {
        char const* text;
        double value;
    };
    // The long integer does not fit in 64 bits, so its digits cannot simply be gathered in an
    // integer. 4.9e-324 is still a double and is accepted, then becomes 0 as a float, while the
    // smaller 1e-400 is an error.
    for (auto [text, value] :
         {Case{"+1.5", 1.5}, Case{"0x1p3", 8.0}, Case{"-0X1.8P1", -3.0}, Case{".5", 0.5}, Case{"5.", 5.0},
          Case{"1E2", 100.0}, Case{"123456789012345678901", 123456789012345678901.0}, Case{"4.9e-324", 4.9e-324},
          Case{"0.1000000000000000055511151231257827", 0.1}, Case{"3.4028235e38", 3.4028235e38}}) {
        TextImport const run = importText<ASCIISTLReader>(oneFacet("0 0 1", text));
        ASSERT_EQ(run.sink.facets.size(), 1u) << text;
        EXPECT_EQ(run.sink.facets[0].a.vertex.x, static_cast<float>(value)) << text;
        // The second check takes the C library's own reading, so the table's values and strtod
        // both have to agree with the reader.
        EXPECT_EQ(run.sink.facets[0].a.vertex.x, static_cast<float>(std::strtod(text, nullptr))) << text;
    }
    // Numbers beyond the float range stay numbers: a normal may hold them, a vertex may not, as
    // its facet would be dropped where it stands.
    for (char const* text : {"1e400", "-inf", "nan", "1e39", "-3.5e38"}) {
        // The same text is tried in both places: as part of a normal it is accepted and the facet
        // is kept, as a coordinate it is rejected.
        TextImport const normal = importText<ASCIISTLReader>(oneFacet(std::string(text) + " 0 1", "0"));
        EXPECT_TRUE(normal.result) << text;
        EXPECT_EQ(normal.sink.facets.size(), 1u) << text;
        try {
            importText<ASCIISTLReader>(oneFacet("0 0 1", text));
            ADD_FAILURE() << text;
        } catch (ParseException const& e) {
            EXPECT_EQ(e.getLine(), 4u) << text;
        }
    }
}

TEST(ASCIISTLReader, GivesTheSameFacetsWhateverTheLineEndsAndReads) {
    std::string const text = strip(1000);
    TextImport const reference = importText<ASCIISTLReader>(text);
    ASSERT_TRUE(reference.result);
    // More facets than one batch holds: 910 and then the remaining 90, so the runs below also
    // cross a batch boundary.
    EXPECT_EQ(reference.sink.batchSizes, (std::vector<std::uint64_t>{910, 90}));
    for (std::string const eol : {"\n", "\r\n", "\r"}) {
        // Reads of one byte split every "\r\n" and every number across two reads; the largest
        // value sets no practical limit.
        for (std::uint64_t chunk : {std::uint64_t(1), std::uint64_t(7), ~std::uint64_t(0)}) {
            std::string bytes = test::withLineEnds(text, eol);
            bytes.resize(bytes.size() - eol.size());  // a last line without an end
            TextImport const run = importText<ASCIISTLReader>(bytes, chunk);
            ASSERT_TRUE(run.result);
            // The count has to be certain before the comparison below, which reads 1000 facets
            // from memory.
            ASSERT_EQ(run.sink.facets.size(), 1000u);
            // Compares every bit, normals included, which is stricter than comparing numbers: 0
            // and -0 would differ.
            EXPECT_EQ(std::memcmp(run.sink.facets.data(), reference.sink.facets.data(), 1000 * sizeof(Facet)), 0)
                << eol.size() << " " << chunk;
        }
    }
}

TEST(ASCIISTLReader, FileCutShortGivesItsCompleteFacets) {
    std::string const text = strip(3);
    std::size_t const lastVertex = text.rfind("  vertex");
    // The cut comes after the third facet's last vertex line, so that facet has all its vertices
    // but no "endloop". It is left out, the two before it are delivered, and the import still ends
    // normally.
    TextImport const run = importText<ASCIISTLReader>(text.substr(0, text.find('\n', lastVertex) + 1));
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.sink.facets.size(), 2u);
    EXPECT_EQ(run.sink.events.back(), "close");
}

TEST(ASCIISTLReader, IsValidFindsASolidLineInPlainText) {
    test::TemporaryFolder folder;
    struct Case {
        char const* why;
        std::string bytes;
        bool valid;
    };
    // The explicit length of 10 is needed because a string built from the bare literal would end
    // at the NUL byte. Each case overwrites the same file.
    for (auto const& [why, bytes, valid] : {
             Case{"comment first", "; made by hand\nsolid part\n", true},
             Case{"NUL byte", std::string("x\0y\nsolid\n", 10), false},
             Case{"byte 0xE9", "caf\xE9\nsolid\n", false},
             Case{"20,000 bytes first", std::string(20000, 'x') + "\nsolid\n", false},
             Case{"empty", "", false},
         }) {
        std::wstring const path = folder.getPath(L"sniff.stl");
        writeFile(path, bytes);
        EXPECT_EQ(ASCIISTLReader::isValid(path), valid) << why;
    }
    // A file that cannot be opened is simply not valid; no exception is expected.
    EXPECT_FALSE(ASCIISTLReader::isValid(folder.getPath(L"missing.stl")));
}

TEST(ASCIISTLWriter, WritesOneSolidWithComputedNormals) {
    Facet f = test::makeFacet({0, 0, 0}, {12.5, 0, 0}, {0, 3e-10, 1e20});
    // With the stored normals cleared, the normal in the text can only come from the vertices. The
    // edges (12.5, 0, 0) and (0, 3e-10, 1e20) have a cross product that points along -y, with a z
    // part so small that it is written as 0.
    f.a.normal = f.b.normal = f.c.normal = {0, 0, 0};
    Facet const degenerate = test::makeFacet({1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    // The coordinate 3e-10 is written as 0 too. A facet without area is kept and gets a zero
    // normal.
    EXPECT_EQ(write({f, degenerate}),
              "solid\nfacet normal 0 -1 0\n  outer loop\n    vertex 0 0 0\n    vertex 12.5 0 0\n    vertex 0 0 1e+20\n"
              "  endloop\nendfacet\nfacet normal 0 0 0\n  outer loop\n    vertex 1 1 1\n    vertex 1 1 1\n"
              "    vertex 1 1 1\n  endloop\nendfacet\nendsolid\n");
    EXPECT_EQ(write({}), "solid\nendsolid\n");
    // A writer without an output stream refuses to open.
    EXPECT_FALSE(ASCIISTLWriter().onOpen());
}

TEST(ASCIISTLWriter, AnswersFalseWhenTheOutputFallsShort) {
    std::vector<Facet> const facets = test::makeStrip(2000);
    test::MemoryOutputStream out;
    out.capacity = 1000;
    ASCIISTLWriter writer(&out);
    EXPECT_TRUE(writer.onOpen());  // held in the buffer
    // The text of 2000 facets outgrows both the buffer and the 1000 bytes of room, so the failure
    // shows here, and onClose must go on reporting it.
    EXPECT_FALSE(writer.onFacets(facets.data(), facets.size()));
    EXPECT_FALSE(writer.onClose());

    test::MemoryOutputStream small;
    // Even an empty solid takes 15 bytes, 6 for "solid" and 9 for "endsolid" with their line ends,
    // so 10 are too few.
    small.capacity = 10;
    ASCIISTLWriter late(&small);
    EXPECT_TRUE(late.onOpen());
    EXPECT_FALSE(late.onClose()) << "the loss shows when the text is handed on";
}

// A writer given a new value drops the text of the run it abandoned, as its destructor does: the
// host may have released that run's stream. The released stream shows it under AddressSanitizer.
TEST(ASCIISTLWriter, AssignedOverLeavesTheAbandonedRunsStreamAlone) {
    std::vector<Facet> const strip = test::makeStrip(3);
    for (bool moved : {false, true}) {
        test::MemoryOutputStream kept;
        auto released = std::make_unique<test::MemoryOutputStream>();
        // One old stream survives, so that stray text can be seen in it; the other is destroyed,
        // so that any access to it is a use of freed memory.
        for (OutputStream* old : {static_cast<OutputStream*>(&kept), static_cast<OutputStream*>(released.get())}) {
            ASCIISTLWriter writer(old);
            ASSERT_TRUE(writer.onOpen());
            // Three facets fit in the writer's buffer, so their text is still pending when the
            // writer is assigned over.
            ASSERT_TRUE(writer.onFacets(strip.data(), strip.size()));
            // The stream goes before the assignment, leaving the writer with a dangling pointer
            // that it must not follow.
            if (old == released.get()) released.reset();
            test::MemoryOutputStream next;
            ASCIISTLWriter fresh(&next);
            // Copy and move assignment are separate operations, and both have to drop the pending
            // text.
            if (moved) {
                writer = std::move(fresh);
            } else {
                writer = fresh;
            }
            ASSERT_TRUE(writer.onOpen());
            ASSERT_TRUE(writer.onClose());
            // Only the new run's text may arrive; the three facets of the old one must not turn up
            // here either.
            EXPECT_EQ(next.bytes, "solid\nendsolid\n") << moved;
        }
        // Checked after the writers have been destroyed, so text sent by a destructor would be
        // seen as well.
        EXPECT_EQ(kept.bytes, "") << (moved ? "moved" : "copied") << ": the abandoned run's text reached its stream";
    }
}

TEST(ASCIISTLWriter, IsReadBackByTheReaderAndByAdmesh) {
    std::vector<Facet> const box = test::makeBox({-1.25, 0, 3}, {2, 4.5, 7.75});
    std::string const text = write(box);
    TextImport const run = importText<ASCIISTLReader>(text);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.sink.facets.size(), box.size());
    for (std::size_t i = 0; i < box.size(); ++i) {
        // The coordinates have short exact decimal forms and must survive the round trip
        // unchanged; the normals are allowed a small tolerance.
        EXPECT_EQ(run.sink.facets[i].b.vertex.y, box[i].b.vertex.y);
        EXPECT_NEAR(run.sink.facets[i].a.normal.z, box[i].a.normal.z, 1e-6);
    }
    // Placed after the reader's checks, so that these run on every machine.
    if (!test::hasProgram("admesh")) GTEST_SKIP() << "admesh is not installed";
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"box.stl");
    writeFile(path, text);
    int status = 0;
    // The quotes keep a path with spaces in one piece when the shell splits the command.
    std::string const report = test::runProgram("admesh '" + Messages::getAsUTF8String(path) + "'", status);
    ASSERT_EQ(status, 0) << report;
    // The spacing is part of the searched text, so the report has to match admesh's column layout
    // exactly.
    EXPECT_NE(report.find("Number of facets                 :    12                  12"), std::string::npos) << report;
    EXPECT_NE(report.find("Total disconnected facets        :     0                   0"), std::string::npos);
    EXPECT_NE(report.find("Degenerate facets     :     0"), std::string::npos);
    // The box measures 3.25 by 4.5 by 4.75, which makes 69.46875. A positive volume also needs the
    // facets to face outward.
    EXPECT_NE(report.find("Volume   :  69.468750"), std::string::npos);
}
