#include <geometry/io/WavefrontObjectReader.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/TemporaryFiles.h>
#include <support/TextImport.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace Velk;
using test::importText;
using test::TextImport;

namespace {

std::string const SQUARE = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

template <class E>
std::string messageOf(std::string const& text) {
    try {
        importText<WavefrontObjectReader>(text);
    } catch (E const& e) {
        return e.what();
    }
    return "nothing thrown";
}

}  // namespace

TEST(WavefrontObjectReader, ReadsTrianglesQuadsAndFans) {
    struct Case {
        char const* why;
        std::string face;
        std::vector<std::array<float, 3>> xs;  // x of the corners of each facet
    };
    std::string const hexagon = "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 2 0\nv -1 1 0\n";
    for (auto const& [why, text, xs] : {
             Case{"triangle with a comment", SQUARE + "f 1 2 3 # note\n", {{0, 1, 1}}},
             Case{"quad split from corner 1", SQUARE + "F 1 2 3 4\n", {{0, 1, 1}, {0, 1, 0}}},
             Case{"text after a quad", SQUARE + "f 1 2 3 4 smooth\n", {{0, 1, 1}, {0, 1, 0}}},
             Case{"hexagon as a fan", hexagon + "f 1 2 3 4 5 6\n", {{0, 1, 2}, {0, 2, 1}, {0, 1, 0}, {0, 0, -1}}},
             Case{"texture and normal forms", SQUARE + "vn 0 0 1\nf 1/1/1 2//1 3/7/1\n", {{0, 1, 1}}},
             Case{"other lines pass",
                  "g a\no b\ns 1\nusemtl wood\nusemap wood\nmtllib x\nvt 0.5\n" + SQUARE + "vt 0.5 0.5\nf 1 2 3\n",
                  {{0, 1, 1}}},
         }) {
        TextImport const run = importText<WavefrontObjectReader>(text);
        ASSERT_TRUE(run.result) << why;
        ASSERT_EQ(run.sink.facets.size(), xs.size()) << why;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            Facet const& f = run.sink.facets[i];
            EXPECT_EQ((std::array<float, 3>{f.a.vertex.x, f.b.vertex.x, f.c.vertex.x}), xs[i]) << why << " " << i;
            EXPECT_EQ(f.a.normal.z, 1.0f) << why;
        }
    }
}

TEST(WavefrontObjectReader, KeepsTheFileNormalsWhenAsked) {
    WavefrontObjectReader reader;
    reader.setRecalculateNormals(false);
    TextImport const run = importText(SQUARE + "vn 0 0 2\nf 1//1 2//1 3//1 4//1\n", reader);
    ASSERT_EQ(run.sink.facets.size(), 2u);
    for (Facet const& f : run.sink.facets) {
        for (FacetVertex const& v : {f.a, f.b, f.c})
            EXPECT_EQ(v.normal.z, 2.0f);
    }
}

TEST(WavefrontObjectReader, RefusesMalformedLinesWithTheirNumbersAndCauses) {
    struct Case {
        char const* why;
        std::string text;
        char const* message;
    };
    for (auto const& [why, text, message] : {
             Case{"fourth value on v", "v 1 2 3 1\n", "Parse error at line 1: \"v\" takes 3 values, found \"1\""},
             Case{"comment after v", "\nv 1 2 3 # note\n",
                  "Parse error at line 2: \"v\" takes 3 values, found \"# note\""},
             Case{"third value on vt", "vt 0.5 0.5 0\n", "Parse error at line 1: \"vt\" takes 2 values, found \"0\""},
             Case{"face before vertices", "f 1 2 3\n",
                  "Parse error at line 1: vertex index \"1\" outside the 0 vertices read above it"},
             Case{"index 0", SQUARE + "f 0 1 2\n",
                  "Parse error at line 5: vertex index \"0\" outside the 4 vertices read above it"},
             Case{"relative index", SQUARE + "f -1 -2 -3\n",
                  "Parse error at line 5: expected a vertex index, found \"-1 -2 -3\""},
             Case{"two corners", SQUARE + "f 1 2\n",
                  "Parse error at line 5: expected a vertex index, found the end of the line"},
             Case{"index beyond 32 bits", SQUARE + "f 1 2 4294967299\n",
                  "Parse error at line 5: vertex index \"4294967299\" outside the 4 vertices read above it"},
             Case{"normal beyond the list", SQUARE + "vn 0 0 1\nf 1//1 2//2 3//1\n",
                  "Parse error at line 6: normal index \"2\" outside the 1 normals read above it"},
             Case{"normals not all or none", SQUARE + "vn 0 0 1\nf 1 2//1 3//1\n",
                  "Parse error at line 6: corners with and without normals in one facet"},
             Case{"normals not all or none, first", SQUARE + "vn 0 0 1\nf 1//1 2 3\n",
                  "Parse error at line 6: corners with and without normals in one facet"},
             Case{"quad corner without normal", SQUARE + "vn 0 0 1\nf 1//1 2//1 3//1 4\n",
                  "Parse error at line 6: corners with and without normals in one facet"},
             Case{"fan folding over", "v 0 0 0\nv 2 0 0\nv 1 1 0\nv 2 2 0\nv 0 2 0\nv 3 1 0\nf 1 2 3 4 5 6\n",
                  "Parse error at line 7: a face of 6 corners whose fan folds over (concave or twisted)"},
             Case{"coordinate beyond the floats", "v 0 -1e39 0\n",
                  "Parse error at line 1: coordinate not finite as a float: -1e+39"},
         }) {
        EXPECT_EQ(messageOf<ParseException>(text), message) << why;
    }
    EXPECT_EQ(messageOf<IOException>("v 1,5 2 3\n"), "Invalid value");
    EXPECT_EQ(messageOf<IOException>("v 1e-400 0 0\n"), "Value out of range.");
    EXPECT_EQ(messageOf<IOException>(SQUARE + "f 1/1/1 2/2/2 3/3/3\n"), "Invalid format.");
    EXPECT_EQ(messageOf<IOException>(SQUARE + "f 1/1x 2 3\n"), "Invalid format.");
}

TEST(WavefrontObjectReader, TakesANumberOrAVertexLineAsTheCLibraryDoes) {
    TextImport const run = importText<WavefrontObjectReader>("V 1 2\nv +1e1 0x10 -.5\nv 0 0 1\nf 1 2 3\n");
    ASSERT_EQ(run.sink.facets.size(), 1u);
    EXPECT_EQ(run.sink.facets[0].a.vertex.z, 0.0f);
    EXPECT_EQ(run.sink.facets[0].b.vertex.x, 10.0f);
    EXPECT_EQ(run.sink.facets[0].b.vertex.y, 16.0f);
    EXPECT_EQ(run.sink.facets[0].b.vertex.z, -0.5f);
}

TEST(WavefrontObjectReader, DeliversBatchesOf909AndEndsAfterAnEmptyFile) {
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 1819; ++i)
        text += "f 1 2 3\n";
    TextImport const run = importText<WavefrontObjectReader>(text);
    EXPECT_EQ(run.sink.batchSizes, (std::vector<std::uint64_t>{909, 909, 1}));
    EXPECT_EQ(run.sink.count("progress"), 5u);
    for (std::string const empty : {"", "# only\n\n"}) {
        WavefrontObjectReader reader;
        TextImport const none = importText(empty, reader);
        EXPECT_TRUE(none.result);
        EXPECT_EQ(none.sink.events, (std::vector<std::string>{"open", "progress 0", "box", "progress 1", "close"}));
        EXPECT_EQ(reader.getNumberOfFacets(), 0u);
    }
}

TEST(WavefrontObjectReader, DeliversHeldFacetsBeforeAnErrorReachesTheCaller) {
    std::string const text = SQUARE + "f 1 2 3\nf 1 3 4\nf 1 2 9\n";
    test::RecordingStream sink;
    WavefrontObjectReader reader;
    reader.setStream(&sink);
    test::MemoryInputStream input(text);
    EXPECT_THROW(reader.import(&input), ParseException);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "progress 0", "facets 2", "box", "close"}));
}

TEST(WavefrontObjectReader, TakesAFaceOfManyCornersWholeOrNotAtAll) {
    std::string const pentagon = "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\nvn 0 0 1\n";
    test::RecordingStream sink;
    WavefrontObjectReader reader;
    reader.setStream(&sink);
    test::MemoryInputStream input(pentagon + "f 1//1 2//1 3//1 4//1 5\n");
    EXPECT_THROW(reader.import(&input), ParseException);
    EXPECT_TRUE(sink.facets.empty()) << "no triangle of a refused face";
}

TEST(WavefrontObjectReader, IsValidWhenAnyLineIsNotAComment) {
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"mesh.obj");
    for (auto [text, valid] : {std::pair{"# a\n\n  # note\n", true}, std::pair{"# a\n\n", false}}) {
        std::ofstream(test::toFilesystemPath(path), std::ios::binary) << text;
        EXPECT_EQ(WavefrontObjectReader().isValid(path), valid) << text;
    }
    EXPECT_FALSE(WavefrontObjectReader().isValid(folder.getPath(L"missing.obj")));
}
