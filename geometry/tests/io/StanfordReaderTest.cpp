/*
 * Checks StanfordReader by building PLY texts and binary bodies in memory, importing them and
 * comparing the delivered facets, events, box and error messages. Headers are assembled from
 * string pieces, while Bytes appends binary values in a chosen byte order, so one mesh can be read
 * as ascii, little-endian and big-endian. Malformed input must end in a ParseException with an
 * exact message, whereas input that merely stops early must end in a closed sink and the answer
 * false. The larger tests work out the expected facets separately from the reader, and damage one
 * face to see that exactly the faces before it arrive.
 */
#include <geometry/io/StanfordReader.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/TemporaryFiles.h>
#include <support/TextImport.h>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

using namespace Velk;
using test::importText;
using test::TextImport;

namespace {

std::string const TRIANGLE_HEAD =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
std::string const TRIANGLE_BODY = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

// The property strings must bring their own line ends. `between` is a whole extra element declared
// after the vertices, so its rows must also stand between the vertices and the face in the body.
std::string squareHead(char const* format, std::string const& vertexProperties, std::string const& faceProperties,
                       std::string const& between = "") {
    return std::string("ply\nformat ") + format + " 1.0\ncomment test\nelement vertex 4\n" + vertexProperties +
           between + "element face 1\n" + faceProperties + "end_header\n";
}

/// Binary values in one byte order.
struct Bytes {
    bool bigEndian;
    std::string data;

    // The width written is the width of T, so an argument must have exactly the declared property
    // type: put(0) appends four bytes, put(std::uint8_t(0)) one.
    template <class T>
    Bytes& put(T value) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        // The two flags are equal just when the wanted order is not the native one: big wanted on
        // a little-endian machine (both true), or little wanted on a big-endian one (both false).
        if (bigEndian == (std::endian::native == std::endian::little)) std::reverse(raw, raw + sizeof(T));
        data.append(reinterpret_cast<char const*>(raw), sizeof(T));
        return *this;
    }
};

/// The text of the ParseException that reading `text` ends with.
std::string parseErrorOf(std::string const& text) {
    // Only ParseException is caught; another exception type passes through and fails the calling
    // test.
    try {
        importText<StanfordReader>(text);
    } catch (ParseException const& e) {
        return e.what();
    }
    // Matches none of the expected messages, so a text that is read without complaint shows up as
    // a failed comparison.
    return "nothing thrown";
}

// Three values per facet in delivery order. The meshes here have telling x values, which makes
// this a short way to check which corners were taken and how a quad was split.
std::vector<float> xsOf(std::vector<Facet> const& facets) {
    std::vector<float> xs;
    for (Facet const& f : facets)
        xs.insert(xs.end(), {f.a.vertex.x, f.b.vertex.x, f.c.vertex.x});
    return xs;
}

}  // namespace

TEST(StanfordReader, ReadsAnAsciiTriangleWithTheEventsOfARun) {
    TextImport const run = importText<StanfordReader>(TRIANGLE_HEAD + TRIANGLE_BODY);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.sink.events,
              (std::vector<std::string>{"open", "progress 0", "facets 1", "progress 1", "box", "progress 1", "close"}));
    // The file declares no normals, so this one comes from the order of the corners: (1, 0, 0)
    // cross (0, 1, 0) points along +z.
    EXPECT_EQ(run.sink.facets[0].a.normal.z, 1.0f);
    TextImport const quad =
        importText<StanfordReader>(squareHead("ascii", "property float x\nproperty float y\nproperty float z\n",
                                              "property list uchar int vertex_indices\n") +
                                   "0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n");
    // Corners 0 1 2 3 become the facets 0 1 2 and 0 2 3. With x values 0, 1, 1, 0 that gives 0, 1,
    // 1 and 0, 1, 0.
    EXPECT_EQ(xsOf(quad.sink.facets), (std::vector<float>{0, 1, 1, 0, 1, 0}));
}

TEST(StanfordReader, RefusesMalformedHeadersAndFacesWithTheirLinesAndCauses) {
    struct Case {
        char const* why;
        std::string text;
        char const* message;
    };
    std::string const vertices = "0 0 0\n1 0 0\n0 1 0\n";
    // Replaces the first occurrence only, so `from` has to be chosen with the earlier lines in
    // mind. If it does not occur, replace gets npos and throws std::out_of_range, so a mistyped
    // case cannot pass unnoticed.
    auto const withHead = [](std::string const& from, std::string const& to) {
        std::string head = TRIANGLE_HEAD;
        return head.replace(head.find(from), from.size(), to);
    };
    std::string const colours = "float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n";
    for (auto const& [why, text, message] : {
             Case{"five corners", TRIANGLE_HEAD + vertices + "5 0 1 2 0 1\n",
                  "Parse error at line 13: a face of 5 corners (3 or 4 are read)"},
             Case{"two corners", TRIANGLE_HEAD + vertices + "2 0 1\n",
                  "Parse error at line 13: a face of 2 corners (3 or 4 are read)"},
             Case{"index not yet read", TRIANGLE_HEAD + vertices + "3 0 1 3\n",
                  "Parse error at line 13: vertex index 3 outside the 3 vertices read above it"},
             Case{"index missing", TRIANGLE_HEAD + vertices + "3 0 1\n",
                  "Parse error at line 13: expected a vertex index, found the end of the line"},
             Case{"index beyond 32 bits", TRIANGLE_HEAD + vertices + "3 0 1 4294967296\n",
                  "Parse error at line 13: a vertex index beyond 32 bits: \"4294967296\""},
             Case{"corner count no number", TRIANGLE_HEAD + vertices + "x 0 1 2\n",
                  "Parse error at line 13: expected a corner count, found \"x 0 1 2\""},
             Case{"count no number", withHead("element face 1", "element face many"),
                  "Parse error at line 7: expected an element count, found \"many\""},
             Case{"count beyond 32 bits", withHead("element vertex 3", "element vertex 99999999999"),
                  "Parse error at line 3: an element count beyond 32 bits: \"99999999999\""},
             Case{"not ply", "plx\n", "Parse error at line 1: expected \"ply\", found \"plx\""},
             Case{"version", withHead("1.0", "1.1"), "Parse error at line 2: expected version \"1.0\", found \"1.1\""},
             Case{"format word", withHead("ascii", "text"),
                  "Parse error at line 2: expected \"ascii\", \"binary_little_endian\" or \"binary_big_endian\", "
                  "found \"text 1.0\""},
             Case{"comment before format", withHead("ply\n", "ply\ncomment x\n"),
                  "Parse error at line 2: expected \"format\" on the second line, found \"comment x\""},
             Case{"double", withHead("float x", "double x"), "Parse error at line 4: unknown property type \"double\""},
             Case{"list count of floats", withHead("list uchar int", "list float int"),
                  "Parse error at line 8: list count type \"float\" is no integer type"},
             Case{"vertex_index", withHead("list uchar int vertex_indices", "list uint8 int32 vertex_index"),
                  "Parse error at line 8: unknown property name \"vertex_index\""},
             Case{"texture coordinate", withHead("float z\n", "float z\nproperty float s\n"),
                  "Parse error at line 7: unknown property name \"s\""},
             Case{"alpha", withHead("float z\n", colours + "property uchar alpha\n"),
                  "Parse error at line 10: unknown property name \"alpha\""},
             Case{"diffuse colour", withHead("float z\n", "float z\nproperty uchar diffuse_red\n"),
                  "Parse error at line 7: unknown property name \"diffuse_red\""},
             Case{"r and red",
                  withHead("property float z\n", "property float z\nproperty uchar r\nproperty uchar red\n"),
                  "Parse error at line 8: property \"red\" declared twice in one element"},
             Case{"only some normals", withHead("property float z\n", "property float z\nproperty float nx\n"),
                  "Parse error at line 8: a vertex element with only some of nx, ny and nz"},
             Case{"only some colours", withHead("property float z\n", "property float z\nproperty uchar red\n"),
                  "Parse error at line 8: a vertex element with only some of red, green and blue"},
             Case{"no z", withHead("property float z\n", ""),
                  "Parse error at line 6: a vertex element without all of x, y and z"},
             Case{"a list where one value belongs", withHead("float x", "list uchar float x"),
                  "Parse error at line 4: a list property \"x\" where one value belongs"},
             Case{"property first", "ply\nformat ascii 1.0\nproperty float x\n",
                  "Parse error at line 3: \"property\" before any \"element\""},
             Case{"other names", withHead("element face", "element marker 1\nproperty float vertex1\nelement face"),
                  "Parse error at line 8: unknown property name \"vertex1\""},
         }) {
        EXPECT_EQ(parseErrorOf(text), message) << why;
    }
    // Keywords, type names and property names are accepted in any mixture of cases.
    TextImport const folded = importText<StanfordReader>(
        "PLY\nFORMAT ASCII 1.0\nELEMENT VERTEX 3\nPROPERTY FLOAT X\nproperty Float y\n"
        "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
        "END_HEADER\n" +
        vertices + "3 0 1 2\n");
    EXPECT_EQ(folded.sink.facets.size(), 1u);
}

TEST(StanfordReader, ReadsPropertiesInTheDeclaredOrder) {
    std::string const normalsFirst =
        "property float nx\nproperty float ny\nproperty float nz\nproperty float x\n"
        "property float y\nproperty float z\n";
    // The list stands between single values, so the reader has to step over the colours before it
    // and the intensity after it to stay in place.
    std::string const facesWithColour =
        "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty list uchar int vertex_indices\n"
        "property float intensity\n";
    // The marker borrows the names x, y and z, with rows of 9 in the body. Had they been taken for
    // vertices, 9 could turn up among the x values.
    std::string const marker = "element marker 2\nproperty float x\nproperty float y\nproperty float z\n";
    std::string const ascii = squareHead("ascii", normalsFirst, facesWithColour, marker) +
                              "0 0 2 0 0 0\n0 0 2 1 0 0\n0 0 2 1 1 0\n0 0 2 0 1 0\n9 9 9\n9 9 9\n"
                              "255 0 0 4 0 1 2 3 0.5\n";
    // The normals in the file have length 2. Recalculated ones come out with z = 1, kept ones with
    // z = 2, so they are not normalised on the way.
    for (bool recalculate : {true, false}) {
        StanfordReader reader;
        reader.setRecalculateNormals(recalculate);
        TextImport const run = importText(ascii, reader);
        ASSERT_TRUE(run.result);
        EXPECT_EQ(xsOf(run.sink.facets), (std::vector<float>{0, 1, 1, 0, 1, 0}));
        EXPECT_EQ(run.sink.facets[1].c.normal.z, recalculate ? 1.0f : 2.0f);
    }
}

TEST(StanfordReader, ReadsBinaryBodiesInEitherByteOrderAfterAnyLineEnd) {
    // The body begins with the byte 0x0A, which must not be taken for a line end.
    std::string const vertexProperties =
        "property uchar confidence\nproperty float x\nproperty float y\nproperty float z\nproperty int8 nx\n"
        "property int8 ny\nproperty uint8 nz\n";
    std::string const faceProperties = "property uchar intensity\nproperty list uchar int vertex_indices\n";
    // The marker rows differ in length: the first has a list of two values, the second an empty
    // list. Their size has to be found from each count before the face can be located.
    std::string const marker = "element marker 2\nproperty list uchar uint16 x\nproperty float y\n";
    std::vector<Facet> reference;
    for (bool bigEndian : {false, true}) {
        Bytes body{bigEndian, ""};
        float const corners[4][2] = {{10, 0}, {11, 0}, {11, 1}, {10, 1}};
        for (auto const& c : corners)
            body.put(std::uint8_t(10))
                .put(c[0])
                .put(c[1])
                .put(0.0f)
                .put(std::int8_t(-128))
                .put(std::int8_t(0))
                .put(std::uint8_t(255));
        // A passed-over element whose bytes include line ends.
        body.put(std::uint8_t(2)).put(std::uint16_t(0x0A0D)).put(std::uint16_t(10)).put(10.0f);
        body.put(std::uint8_t(0)).put(10.0f);
        // The plain int arguments are written as four bytes each, as the declared index type int
        // requires.
        body.put(std::uint8_t(10)).put(std::uint8_t(4)).put(0).put(1).put(2).put(3);
        char const* const format = bigEndian ? "binary_big_endian" : "binary_little_endian";
        std::string const head = squareHead(format, vertexProperties, faceProperties, marker);
        for (std::string const eol : {"\n", "\r\n"}) {
            // The chunk sizes 1, 5 and the largest 64-bit value are handed on with the input; the
            // facets must not depend on them.
            for (std::uint64_t chunk : {std::uint64_t(1), std::uint64_t(5), ~std::uint64_t(0)}) {
                StanfordReader reader;
                reader.setRecalculateNormals(false);
                // Only the head gets the other line end. Converting the body too would alter its
                // 0x0A bytes, which are data there.
                TextImport const run = importText(test::withLineEnds(head, eol) + body.data, reader, chunk);
                ASSERT_TRUE(run.result) << format << " " << chunk;
                ASSERT_EQ(run.sink.facets.size(), 2u);
                // The first of the twelve runs (two byte orders, two line ends, three chunk sizes)
                // sets the reference and the others must equal it byte for byte. Its own values
                // are checked once after the loops.
                if (reference.empty()) reference = run.sink.facets;
                EXPECT_EQ(std::memcmp(run.sink.facets.data(), reference.data(), 2 * sizeof(Facet)), 0) << format;
            }
        }
    }
    EXPECT_EQ(xsOf(reference), (std::vector<float>{10, 11, 11, 10, 11, 10}));
    EXPECT_EQ(reference[0].a.normal.x, -1.0f) << "int8 -128 scales to -1";
    EXPECT_EQ(reference[0].a.normal.z, 255.0f) << "uint8 is not scaled";
}

TEST(StanfordReader, RefusesBadBinaryFacesWithoutALine) {
    std::string const head =
        squareHead("binary_little_endian", "property float x\nproperty float y\nproperty float z\n",
                   "property list uchar int vertex_indices\n");
    Bytes body{false, ""};
    // Four vertices, so valid indices are 0 to 3 and the index 4 in the cases below is the first
    // one outside.
    for (int i = 0; i < 4; ++i)
        body.put(float(i)).put(float(i * i)).put(1.0f);
    struct Case {
        char const* why;
        Bytes face;
        char const* message;
    };
    for (auto const& [why, face, message] :
         {Case{"negative index", Bytes{false, ""}.put(std::uint8_t(3)).put(0).put(1).put(-1),
               "Parse error: a negative count or index: -1"},
          Case{"index not read", Bytes{false, ""}.put(std::uint8_t(3)).put(0).put(1).put(4),
               "Parse error: vertex index 4 outside the 4 vertices read above it"},
          Case{"five corners", Bytes{false, ""}.put(std::uint8_t(5)),
               "Parse error: a face of 5 corners (3 or 4 are read)"}}) {
        try {
            importText<StanfordReader>(head + body.data + face.data);
            ADD_FAILURE() << why;
        } catch (ParseException const& e) {
            EXPECT_EQ(e.getLine(), 0u) << why;
            EXPECT_STREQ(e.what(), message) << why;
        }
    }
}

// Running out of data is not a ParseException here: the import returns, the sink has been closed
// and only the result tells that something is lacking. This holds even when the header itself is
// incomplete.
TEST(StanfordReader, ClosesAFileCutShortButAnswersFalse) {
    std::string const whole = TRIANGLE_HEAD + TRIANGLE_BODY;
    struct Case {
        char const* why;
        std::string text;
        std::size_t facets;
        bool result;
    };
    for (auto const& [why, text, facets, result] : {
             Case{"whole", whole, 1, true},
             Case{"ends after the header", TRIANGLE_HEAD, 0, false},
             Case{"ends among the vertices", TRIANGLE_HEAD + "0 0 0\n", 0, false},
             Case{"ends inside the header", "ply\nformat ascii 1.0\n", 0, false},
             Case{"declares more than it holds",
                  "ply\nformat binary_little_endian 1.0\nelement vertex 4294967295\n"
                  "property float x\nproperty float y\nproperty float z\nend_header\n",
                  0, false},
         }) {
        TextImport const run = importText<StanfordReader>(text);
        EXPECT_EQ(run.result, result) << why;
        EXPECT_EQ(run.sink.facets.size(), facets) << why;
        EXPECT_EQ(run.sink.events.back(), "close") << why;
    }
}

TEST(StanfordReader, IsValidReadsTheFirstLine) {
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"mesh.ply");
    // Blanks before the word are accepted, a longer word is not, and an empty first line is
    // refused although "ply" stands on the second.
    for (auto [text, valid] : {std::pair{"  ply\n", true}, std::pair{"plyx\n", false}, std::pair{"\nply\n", false}}) {
        // The temporary stream is destroyed at the end of the statement, which closes the file
        // before isValid opens it. Each round replaces the previous content.
        std::ofstream(test::toFilesystemPath(path), std::ios::binary) << text;
        EXPECT_EQ(StanfordReader().isValid(path), valid) << text;
    }
    // A file that cannot be found gives false, not an exception.
    EXPECT_FALSE(StanfordReader().isValid(folder.getPath(L"missing.ply")));
}

TEST(StanfordReader, RefusesAPositionDeclaredAsAList) {
    // Each vertex row of the body below gives x as a list of one value, such as "1 5" for x = 5,
    // so the rows agree with the declaration. It is the declaration that must be refused.
    std::string const head =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty list uchar float x\nproperty float y\nproperty float z\n"
        "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    EXPECT_THROW(importText<StanfordReader>(head + "1 5 0 0\n1 6 1 0\n1 7 0 1\n3 0 1 2\n"), ParseException)
        << "a listed x would be read as 0";
}

TEST(StanfordReader, PassesOverBinaryElementsWithoutPropertiesAtOnce) {
    // Rows without properties take no bytes. Stepping through them one at a time would mean about
    // 8.6 billion empty rounds, while the count can simply be passed over.
    std::string const head =
        "ply\nformat binary_little_endian 1.0\nelement junk 4294967295\nelement junk2 4294967295\n"
        "element vertex 0\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
    TextImport const run = importText<StanfordReader>(head);
    EXPECT_TRUE(run.result);
    EXPECT_TRUE(run.sink.facets.empty());
}

TEST(StanfordReader, GivesEveryDeliveredFacetItsNormalAndTheBoxItsCorners) {
    // 1,000 vertices on a helix 1 km out, each with a normal of its own, the lowest at +0 and -0;
    // 900 faces, every third a quad, one collapsed to a point, one (when asked) with an index
    // beyond the vertices. The facets, normals and box are worked out here from the corners.
    constexpr std::uint32_t VERTICES = 1000, FACES = 900, BAD_FACE = 850, COLLAPSED = 40;
    std::vector<std::array<float, 6>> vertices;
    for (std::uint32_t i = 0; i < VERTICES; ++i) {
        double const t = 0.37 * i;
        // z is +0 where i % 57 is 0 and -0 where it is 1, so both zeros compete for the lower
        // bound of the box.
        vertices.push_back({float(1000 + 10 * std::cos(t)), float(10 * std::sin(t)),
                            i % 57 == 1 ? -0.0f : float(0.125 * (i % 57)), float(i % 7) - 3, float(i % 5) * 0.5f,
                            float(i) / 1000 + 0.25f});
    }
    // Face 899 uses the highest index, 901. Vertices 902 to 999 belong to no face, so they must
    // not widen the box. The 300 quads and 600 triangles make 1,200 facets.
    std::vector<std::vector<std::uint32_t>> faces;
    for (std::uint32_t j = 0; j < FACES; ++j) {
        if (j == COLLAPSED)
            faces.push_back({j, j, j});
        else if (j % 3 == 0)
            faces.push_back({j, j + 3, j + 1, j + 2});
        else
            faces.push_back({j + 2, j, j + 1});
    }
    // `faceCount` cuts the expectation short for a damaged file: facets and box then cover just
    // the faces before the bad one.
    auto const expectedFacets = [&](bool keepNormals, std::uint32_t faceCount) {
        std::vector<Facet> facets;
        BoundingBox3D box;
        auto const position = [&](std::uint32_t v) { return Vector3D(vertices[v][0], vertices[v][1], vertices[v][2]); };
        auto const add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            Vector3D const pa = position(a), pb = position(b), pc = position(c);
            Vertex3D const n = test::getPlainUnitNormal(pa, pb, pc);
            Facet f{};
            std::uint32_t const corner[3] = {a, b, c};
            for (int k = 0; k < 3; ++k) {
                FacetVertex& v = k == 0 ? f.a : (k == 1 ? f.b : f.c);
                auto const& s = vertices[corner[k]];
                v.vertex = {s[0], s[1], s[2]};
                v.normal = keepNormals ? Vertex3D{s[3], s[4], s[5]} : n;
            }
            facets.push_back(f);
        };
        Vector3D lo = Vector3D::getInfinity(), hi = -Vector3D::getInfinity();
        for (std::uint32_t j = 0; j < faceCount; ++j) {
            std::vector<std::uint32_t> const& c = faces[j];
            // Corners enter in file order because +0 and -0 compare equal, so which of them stays
            // can depend on the order. The infinite starting bounds give way to the first corner.
            for (std::uint32_t v : c) {
                lo = Vector3D::getMinimum(position(v), lo);
                hi = Vector3D::getMaximum(position(v), hi);
            }
            add(c[0], c[1], c[2]);
            if (c.size() == 4) add(c[0], c[2], c[3]);
        }
        return std::pair{facets, BoundingBox3D(lo, hi)};
    };
    // The ascii branch writes no intensity values, so `withIntensity` may only be combined with
    // the binary formats, as the cases below do.
    auto const file = [&](char const* format, bool withIntensity, bool badFace) {
        bool const ascii = std::string(format) == "ascii";
        std::string text = std::string("ply\nformat ") + format +
                           " 1.0\nelement vertex 1000\nproperty float x\nproperty float y\nproperty float z\n"
                           "property float nx\nproperty float ny\nproperty float nz\nelement face 900\n" +
                           (withIntensity ? "property uint16 intensity\n" : "") +
                           "property list uint8 uint32 vertex_indices\nend_header\n";
        Bytes body{std::string(format) == "binary_big_endian", ""};
        char line[200];
        for (auto const& v : vertices) {
            if (ascii) {
                // Nine significant digits are enough to bring any float back exactly, and -0 is
                // printed with its sign, so ascii input can meet the same exact expectation as
                // binary.
                std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g\n", v[0], v[1], v[2], v[3], v[4], v[5]);
                text += line;
            } else {
                for (float value : v)
                    body.put(value);
            }
        }
        for (std::uint32_t j = 0; j < FACES; ++j) {
            std::vector<std::uint32_t> c = faces[j];
            // 1000 is the first index outside. It replaces the second corner, so a valid corner
            // precedes it; that one must not reach the box, which is expected to end with face
            // 849.
            if (badFace && j == BAD_FACE) c[1] = VERTICES;
            if (ascii) {
                text += std::to_string(c.size());
                for (std::uint32_t v : c)
                    text.append(" ").append(std::to_string(v));
                text += "\n";
            } else {
                if (withIntensity) body.put(std::uint16_t(j));
                body.put(std::uint8_t(c.size()));
                for (std::uint32_t v : c)
                    body.put(v);
            }
        }
        return text + body.data;
    };
    struct Case {
        char const* format;
        bool withIntensity;
        bool keepNormals;
        bool badFace;
        int refuseAt;  // event index; the run's events are open, progress 0, facets, progress, ...
    };
    // A refuseAt of 2 refuses the first batch of facets and 3 the progress report after it; -1
    // matches no event.
    for (Case const& k :
         {Case{"binary_little_endian", false, false, false, -1}, Case{"binary_big_endian", false, true, false, -1},
          Case{"binary_little_endian", true, false, false, -1}, Case{"binary_big_endian", true, true, false, -1},
          Case{"ascii", false, false, false, -1}, Case{"ascii", false, true, false, -1},
          Case{"binary_little_endian", false, false, true, -1}, Case{"ascii", false, false, true, -1},
          Case{"binary_big_endian", true, false, false, 2}, Case{"binary_little_endian", false, false, false, 3}}) {
        std::string const why = std::string(k.format) + (k.withIntensity ? " intensity" : "") +
                                (k.keepNormals ? " file normals" : "") + (k.badFace ? " bad face" : "") + " refuse " +
                                std::to_string(k.refuseAt);
        StanfordReader reader;
        reader.setRecalculateNormals(!k.keepNormals);
        auto const [facets, box] = expectedFacets(k.keepNormals, k.badFace ? BAD_FACE : FACES);
        test::expectFacetsAndBox(reader, file(k.format, k.withIntensity, k.badFace), k.refuseAt, k.badFace, facets, box,
                                 why);
    }
}

TEST(StanfordReader, DeliversTheBinaryFacesBeforeADamagedOneForEveryIndexType) {
    // 200 faces over 100 vertices at x = 0 .. 99, every fifth a quad; face 70 is damaged or the
    // file is cut inside it. Exactly the facets of the faces before it arrive, in order.
    constexpr std::uint32_t VERTICES = 100, FACES = 200, DAMAGED = 70;
    // j % 97 keeps v at 96 or below, so even the fourth corner of a quad, v + 3, stays within the
    // 100 vertices.
    auto const cornersOf = [](std::uint32_t j) {
        std::uint32_t const v = j % (VERTICES - 3);
        return j % 5 == 0 ? std::vector<std::uint32_t>{v, v + 1, v + 2, v + 3}
                          : std::vector<std::uint32_t>{v + 2, v, v + 1};
    };
    // The 70 faces before the damage include 14 quads, which makes 84 facets and 252 values. Each
    // vertex has its own index as x, so these values show directly which indices were read.
    std::vector<float> expectedXs;
    for (std::uint32_t j = 0; j < DAMAGED; ++j) {
        std::vector<std::uint32_t> const c = cornersOf(j);
        expectedXs.insert(expectedXs.end(), {float(c[0]), float(c[1]), float(c[2])});
        if (c.size() == 4) expectedXs.insert(expectedXs.end(), {float(c[0]), float(c[2]), float(c[3])});
    }
    enum Damage { CUT_AFTER_COUNT, CUT_INSIDE_INDICES, FIVE_CORNERS, INDEX_BEYOND, NEGATIVE_INDEX };
    struct IndexType {
        char const* name;
        bool isSigned;
        // Narrows the value to the type under test. With 100 vertices both the valid indices and
        // the bad one, 100, fit into int8, whose limit is 127.
        std::function<void(Bytes&, std::int64_t)> put;
    };
    for (IndexType const &type :
         {IndexType{"int8", true, [](Bytes&b, std::int64_t v) { b.put(std::int8_t(v)); }},
          IndexType{"uint8", false, [](Bytes&b, std::int64_t v) { b.put(std::uint8_t(v)); }},
          IndexType{"int16", true, [](Bytes&b, std::int64_t v) { b.put(std::int16_t(v)); }},
          IndexType{"uint16", false, [](Bytes&b, std::int64_t v) { b.put(std::uint16_t(v)); }},
          IndexType{"int32", true, [](Bytes&b, std::int64_t v) { b.put(std::int32_t(v)); }},
          IndexType{"uint32", false, [](Bytes&b, std::int64_t v) { b.put(std::uint32_t(v)); }}}) {
        for (Damage damage : {CUT_AFTER_COUNT, CUT_INSIDE_INDICES, FIVE_CORNERS, INDEX_BEYOND, NEGATIVE_INDEX}) {
            // An unsigned type cannot hold -1: as uint8 it would become 255 and be reported as an
            // index outside the vertices.
            if (damage == NEGATIVE_INDEX && !type.isSigned) continue;
            for (bool bigEndian : {false, true}) {
                std::string const why = std::string(type.name) + " damage " + std::to_string(damage) +
                                        (bigEndian ? " big-endian" : " little-endian");
                std::string head = "ply\nformat ";
                head += bigEndian ? "binary_big_endian" : "binary_little_endian";
                head +=
                    " 1.0\nelement vertex 100\nproperty float x\nproperty float y\nproperty float z\n"
                    "element face 200\nproperty list uint16 ";
                head += type.name;
                head += " vertex_indices\nend_header\n";
                Bytes body{bigEndian, ""};
                for (std::uint32_t i = 0; i < VERTICES; ++i)
                    body.put(float(i)).put(float(i % 7)).put(float(i % 3));
                bool cut = false;
                for (std::uint32_t j = 0; j < FACES && !cut; ++j) {
                    std::vector<std::uint32_t> const c = cornersOf(j);
                    if (j != DAMAGED) {
                        body.put(std::uint16_t(c.size()));
                        for (std::uint32_t v : c)
                            type.put(body, v);
                        continue;
                    }
                    // FIVE_CORNERS gets no indices of its own; the faces that follow supply the
                    // next bytes. The count alone has to stop the reader, before it takes those
                    // bytes for corners.
                    body.put(std::uint16_t(damage == FIVE_CORNERS ? 5 : 3));
                    cut = damage == CUT_AFTER_COUNT || damage == CUT_INSIDE_INDICES;
                    if (damage == CUT_INSIDE_INDICES) type.put(body, 1);
                    if (damage == INDEX_BEYOND || damage == NEGATIVE_INDEX) {
                        type.put(body, 0);
                        type.put(body, 1);
                        type.put(body, damage == INDEX_BEYOND ? std::int64_t(VERTICES) : -1);
                    }
                }
                // The cut falls inside a value, where a reader that took whole records would stop
                // a record early.
                if (damage == CUT_INSIDE_INDICES) body.data.pop_back();
                test::RecordingStream sink;
                StanfordReader reader;
                reader.setStream(&sink);
                test::MemoryInputStream input(head + body.data, 4093);
                if (cut) {
                    // A cut must come back as false without an exception, while the damaged values
                    // in the other branch must throw.
                    EXPECT_FALSE(reader.import(&input)) << why;
                    EXPECT_EQ(sink.events.back(), "close") << why;
                } else {
                    try {
                        reader.import(&input);
                        ADD_FAILURE() << why;
                    } catch (ParseException const& e) {
                        std::string const cause = damage == FIVE_CORNERS   ? "a face of 5 corners (3 or 4 are read)"
                                                  : damage == INDEX_BEYOND ? "vertex index 100 outside the 100 "
                                                                             "vertices read above it"
                                                                           : "a negative count or index: -1";
                        std::string message = "Parse error: ";
                        message += cause;
                        EXPECT_EQ(e.what(), message) << why;
                    }
                }
                // Checked for cuts and errors alike: no facet of face 70 or later may arrive, and
                // none of the earlier ones may be lost while still pending.
                EXPECT_EQ(xsOf(sink.facets), expectedXs) << why;
                // The reader's own count must agree with what was delivered, 252 / 3 = 84.
                EXPECT_EQ(reader.getNumberOfFacets(), expectedXs.size() / 3) << why;
            }
        }
    }
}

TEST(StanfordReader, RefusesAnAsciiFaceIndexOnItsOwnLineAmongManyFaces) {
    // Faces read ahead of their checks: the bad index of face 70 is refused with its own line,
    // before the malformed line after it, and the 70 faces above it are delivered.
    std::string text =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 200\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n";
    // The number of the last line written before the faces: nine of header and three of vertices.
    std::uint32_t line = 12;
    for (int j = 0; j < 200; ++j) {
        if (j == 10) {
            text += "# a comment among the faces\n";
            // The comment takes a line in the file without being a face, so leaving it out of the
            // count would make the reported line one too small.
            ++line;
        }
        // Face 75 is malformed as text, which reading ahead could notice first. The error for face
        // 70 must still win because it comes earlier in the file.
        text += j == 70 ? "3 0 3 1\n" : (j == 75 ? "3 0 x 1\n" : "3 0 1 2\n");
        if (j < 70) ++line;
    }
    test::RecordingStream sink;
    StanfordReader reader;
    reader.setStream(&sink);
    test::MemoryInputStream input(text);
    try {
        reader.import(&input);
        ADD_FAILURE() << "nothing thrown";
    } catch (ParseException const& e) {
        EXPECT_EQ(e.getLine(), line + 1);
        std::string message = "Parse error at line ";
        message += std::to_string(line + 1);
        message += ": vertex index 3 outside the 3 vertices read above it";
        EXPECT_EQ(e.what(), message);
    }
    EXPECT_EQ(sink.facets.size(), 70u);
}
