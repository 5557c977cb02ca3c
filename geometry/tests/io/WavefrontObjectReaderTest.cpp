/*
 * Tests the OBJ reader on texts held in memory: which faces it takes and how it splits them, which
 * lines it refuses and with what message, and in what order its events reach the stream. Larger
 * faces are split into a fan from corner 1, and a fan that folds over is refused. One test
 * generates a big file and works out the facets, normals and box on its own for comparison. The
 * last one places random polygons far from the origin to check that the fold test does not depend
 * on position.
 */
#include <geometry/io/WavefrontObjectReader.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/TemporaryFiles.h>
#include <support/TextImport.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

using namespace Velk;
using test::importText;
using test::TextImport;

namespace {

std::string const SQUARE = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// Catches only the type E. An exception of another type passes through and fails the test, so each
// expectation covers the type as well as the text.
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
    // A face with corners 1 to n gives the facets (1, 2, 3), (1, 3, 4) and so on. The hexagon has
    // x = 0, 1, 2, 1, 0, -1, so its third facet takes corners 1, 4 and 5: 0, 1, 0. The form
    // "3/7/1" names a texture point that does not exist and still passes, so texture indices are
    // not checked against a list.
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
            // The faces run counterclockwise seen from above, so a facet with its corners in the
            // wrong order would give -1.
            EXPECT_EQ(f.a.normal.z, 1.0f) << why;
        }
    }
}

TEST(WavefrontObjectReader, KeepsTheFileNormalsWhenAsked) {
    WavefrontObjectReader reader;
    reader.setRecalculateNormals(false);
    // The normal has length 2 so that a recalculated or normalised one, with z = 1, would be
    // noticed.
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
    // These errors carry the number of the line, counted from 1 with empty lines included, and the
    // text that was refused. 4294967299 is 2^32 + 3: cut to 32 bits it would become 3, a valid
    // vertex, so the range check must see the full number.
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
    // Faults in the spelling of a number or a corner come as IOException, with a fixed text and no
    // line number. 1e-400 is below the smallest double.
    EXPECT_EQ(messageOf<IOException>("v 1,5 2 3\n"), "Invalid value");
    EXPECT_EQ(messageOf<IOException>("v 1e-400 0 0\n"), "Value out of range.");
    EXPECT_EQ(messageOf<IOException>(SQUARE + "f 1/1/1 2/2/2 3/3/3\n"), "Invalid format.");
    EXPECT_EQ(messageOf<IOException>(SQUARE + "f 1/1x 2 3\n"), "Invalid format.");
}

TEST(WavefrontObjectReader, TakesANumberOrAVertexLineAsTheCLibraryDoes) {
    // The first vertex leaves out z, which then counts as 0. Upper-case keywords, a leading plus,
    // hexadecimal (0x10 = 16) and a missing digit before the point are all taken.
    TextImport const run = importText<WavefrontObjectReader>("V 1 2\nv +1e1 0x10 -.5\nv 0 0 1\nf 1 2 3\n");
    ASSERT_EQ(run.sink.facets.size(), 1u);
    EXPECT_EQ(run.sink.facets[0].a.vertex.z, 0.0f);
    EXPECT_EQ(run.sink.facets[0].b.vertex.x, 10.0f);
    EXPECT_EQ(run.sink.facets[0].b.vertex.y, 16.0f);
    EXPECT_EQ(run.sink.facets[0].b.vertex.z, -0.5f);
}

TEST(WavefrontObjectReader, DeliversBatchesOf909AndEndsAfterAnEmptyFile) {
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // 1819 = 2 * 909 + 1, so two batches fill up and one facet is left over.
    for (int i = 0; i < 1819; ++i)
        text += "f 1 2 3\n";
    TextImport const run = importText<WavefrontObjectReader>(text);
    EXPECT_EQ(run.sink.batchSizes, (std::vector<std::uint64_t>{909, 909, 1}));
    // The empty file below reports progress twice, at 0 and at 1, so the three batches account for
    // the other three.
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
    // The third face names vertex 9 of 4. The two facets read before it are still waiting in an
    // unfilled batch and must go out, with box and close, before import throws.
    std::string const text = SQUARE + "f 1 2 3\nf 1 3 4\nf 1 2 9\n";
    test::RecordingStream sink;
    WavefrontObjectReader reader;
    reader.setStream(&sink);
    test::MemoryInputStream input(text);
    EXPECT_THROW(reader.import(&input), ParseException);
    // A run that ends in an error sends no "progress 1", unlike the empty file above.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "progress 0", "facets 2", "box", "close"}));
}

TEST(WavefrontObjectReader, TakesAFaceOfManyCornersWholeOrNotAtAll) {
    std::string const pentagon = "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\nvn 0 0 1\n";
    test::RecordingStream sink;
    WavefrontObjectReader reader;
    reader.setStream(&sink);
    // Only the fifth corner lacks a normal. The triangles (1, 2, 3) and (1, 3, 4) need just the
    // first four corners, so a reader that passed them on while reading the line would deliver two
    // facets here.
    test::MemoryInputStream input(pentagon + "f 1//1 2//1 3//1 4//1 5\n");
    EXPECT_THROW(reader.import(&input), ParseException);
    EXPECT_TRUE(sink.facets.empty()) << "no triangle of a refused face";
}

TEST(WavefrontObjectReader, IsValidWhenAnyLineIsNotAComment) {
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"mesh.obj");
    // "  # note" counts as content because blanks stand before the sign; a comment must start in
    // the first column. Comments and empty lines alone do not make a file valid.
    for (auto [text, valid] : {std::pair{"# a\n\n  # note\n", true}, std::pair{"# a\n\n", false}}) {
        // The temporary stream closes the file at the end of this statement, before isValid opens
        // it.
        std::ofstream(test::toFilesystemPath(path), std::ios::binary) << text;
        EXPECT_EQ(WavefrontObjectReader().isValid(path), valid) << text;
    }
    EXPECT_FALSE(WavefrontObjectReader().isValid(folder.getPath(L"missing.obj")));
}

TEST(WavefrontObjectReader, GivesEveryDeliveredFacetItsNormalAndTheBoxItsCorners) {
    // Triangles, quads and pentagons, with and without file normals, in turn; 1,225 facets over
    // a helix 1 km out, one face collapsed to a point, one (when asked) with an index beyond the
    // vertices. The facets, normals and box are worked out here from the corners.
    constexpr std::size_t VERTICES = 720, FACES = 700, BAD_FACE = 650, COLLAPSED = 44;
    // Positions as a CAD export writes them, to four decimals; the reader works on the doubles
    // they spell.
    std::vector<std::array<double, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::string text;
    char line[160];
    for (std::size_t i = 0; i < VERTICES; ++i) {
        double const t = 0.37 * static_cast<double>(i);
        std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", 1000 + 10 * std::cos(t), 10 * std::sin(t),
                      0.125 * double(i % 57));
        text += line;
        std::array<double, 3> p{};
        // Reads back the line just printed, from behind "v ", so that the expected values are the
        // four-decimal numbers in the file and not the ones they were rounded from.
        char* end = line + 2;
        for (double& value : p)
            value = std::strtod(end, &end);
        positions.push_back(p);
        normals.push_back({float(i % 7) - 3, float(i % 5) * 0.5f, float(i) / 1000 + 0.25f});
        // Nine digits bring the floats back exactly, so file normals can be compared without a
        // tolerance.
        std::snprintf(line, sizeof line, "vn %.9g %.9g %.9g\n", normals[i][0], normals[i][1], normals[i][2]);
        text += line;
    }
    std::vector<std::vector<std::size_t>> faces;
    for (std::size_t j = 0; j < FACES; ++j) {
        // The last face starts at vertex 699 and no face reaches beyond j + 4 = 703, so the 720
        // vertices suffice. Triangles take their corners in the order j, j + 2, j + 1, the other
        // way round from quads and pentagons; the collapsed face repeats vertex j.
        std::size_t const corners = j == COLLAPSED ? 3 : std::vector<std::size_t>{3, 3, 5, 4}[j % 4];
        std::vector<std::size_t> face;
        for (std::size_t k = 0; k < corners; ++k)
            face.push_back(j == COLLAPSED ? j : j + (corners == 3 ? (k * 2) % 3 : k));
        faces.push_back(face);
    }
    auto const fileWith = [&](bool badFace) {
        std::string body = text;
        for (std::size_t j = 0; j < FACES; ++j) {
            body += "f";
            for (std::size_t v : faces[j]) {
                // Indices in the file count from 1, so VERTICES + 1 = 721 is the first one outside
                // the list.
                std::size_t const index = badFace && j == BAD_FACE ? VERTICES + 1 : v + 1;
                body += ' ';
                body += std::to_string(index);
                // Odd faces carry normals and even ones do not, with the normal's index equal to
                // the vertex's. The bad face, 650, is even and has none.
                if (j % 2 == 1) body.append("//").append(std::to_string(v + 1));
            }
            body += "\n";
        }
        return body;
    };
    // Works out the result without the reader: the fan of the first faceCount faces, one normal
    // per facet, and the box over their corners.
    auto const expectedFacets = [&](bool keepNormals, std::size_t faceCount) {
        std::vector<Facet> facets;
        // The limits start inside out, so the first corner replaces both.
        Vector3D lo = Vector3D::getInfinity(), hi = -Vector3D::getInfinity();
        auto const position = [&](std::size_t v) {
            return Vector3D(positions[v][0], positions[v][1], positions[v][2]);
        };
        for (std::size_t j = 0; j < faceCount; ++j) {
            std::vector<std::size_t> const& c = faces[j];
            for (std::size_t k = 1; k + 1 < c.size(); ++k) {
                std::size_t const corner[3] = {c[0], c[k], c[k + 1]};
                Vertex3D const n =
                    test::getPlainUnitNormal(position(corner[0]), position(corner[1]), position(corner[2]));
                Facet f{};
                for (int m = 0; m < 3; ++m) {
                    FacetVertex& v = m == 0 ? f.a : (m == 1 ? f.b : f.c);
                    auto const& p = positions[corner[m]];
                    auto const& q = normals[corner[m]];
                    v.vertex = {float(p[0]), float(p[1]), float(p[2])};
                    // Recalculated normals apply to even faces even when the file's are kept,
                    // since those faces have none in the file.
                    v.normal = keepNormals && j % 2 == 1 ? Vertex3D{q[0], q[1], q[2]} : n;
                    // The box is taken from the doubles, while the facet above holds them rounded
                    // to float; 1 km out the two differ.
                    lo = Vector3D::getMinimum(position(corner[m]), lo);
                    hi = Vector3D::getMaximum(position(corner[m]), hi);
                }
                facets.push_back(f);
            }
        }
        return std::pair{facets, BoundingBox3D(lo, hi)};
    };
    struct Case {
        bool keepNormals;
        bool badFace;
        int refuseAt;  // event index; the run's events are open, progress 0, facets, progress, ...
    };
    // Event 2 is the first batch and event 3 the progress after it, so refusals are tried at both
    // kinds of call.
    for (Case const& k : {Case{false, false, -1}, Case{true, false, -1}, Case{true, true, -1}, Case{false, true, -1},
                          Case{true, false, 2}, Case{false, false, 3}}) {
        std::string const why = std::string(k.keepNormals ? "file normals" : "computed normals") +
                                (k.badFace ? ", bad face" : "") + ", refuse " + std::to_string(k.refuseAt);
        WavefrontObjectReader reader;
        reader.setRecalculateNormals(!k.keepNormals);
        // With the bad face in the file only the faces before it count, for the box as well as for
        // the facets.
        auto const [facets, box] = expectedFacets(k.keepNormals, k.badFace ? BAD_FACE : FACES);
        test::expectFacetsAndBox(reader, fileWith(k.badFace), k.refuseAt, k.badFace, facets, box, why);
    }
}

namespace {

/// The facets the reader delivers for `text`, or -1 when it refuses a line as malformed.
int facetsOf(std::string const& text) {
    try {
        return static_cast<int>(importText<WavefrontObjectReader>(text).sink.facets.size());
    } catch (ParseException const&) {
        return -1;
    }
}

/// Facets of one face whose corners are given in the plane (x, y): an OBJ file that places that
/// plane at `offset` on every axis, tilted about (1, 2, 3) by `tilt`, corners to six decimals as a
/// CAD export writes them. The facet count, or -1 when the reader refuses the face as malformed.
int facetsOfPlacedFace(std::vector<std::array<double, 2>> const& corners, double offset, double tilt) {
    Vector3D const axis = Vector3D(1, 2, 3).getNormalized();
    // Rodrigues' rotation of the plane's two axes.
    auto const rotate = [&](Vector3D const& v) {
        return v * std::cos(tilt) + Vector3D::cross(axis, v) * std::sin(tilt) +
               axis * (Vector3D::dot(axis, v) * (1 - std::cos(tilt)));
    };
    // Both axes go through the same rotation, so they stay at right angles and of unit length, and
    // the polygon keeps its shape and direction of turn.
    Vector3D const u = rotate(Vector3D(1, 0, 0)), w = rotate(Vector3D(0, 1, 0));
    std::string text;
    char line[160];
    for (auto const& [x, y] : corners) {
        Vector3D const p = Vector3D(offset, offset, offset) + u * x + w * y;
        // Six decimals move a coordinate by at most 0.0000005, small against the radius of at
        // least 0.0005 that the test below uses.
        std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", p.getX(), p.getY(), p.getZ());
        text += line;
    }
    text += "f";
    for (std::size_t i = 1; i <= corners.size(); ++i) {
        text += ' ';
        text += std::to_string(i);
    }
    return facetsOf(text + "\n");
}

}  // namespace

// A polygon is refused only where its fan truly folds: a convex one is taken however far from the
// origin it lies, and one whose fan covers ground twice is refused as far out. Polygons of 1 mm
// and 1 cm, convex by construction (corners on a circle at least 0.35 radians apart) or with one
// corner moved across the diagonal from corner 1, so that its fan triangle turns over.
TEST(WavefrontObjectReader, RefusesAFanOnlyWhereItFoldsWhereverThePolygonLies) {
    std::string const pentagon =
        "v 9999999.999286 10000000.005747 9999999.991848\n"
        "v 9999999.998893 10000000.009479 10000000.002989\n"
        "v 10000000.000030 10000000.000111 10000000.009999\n"
        "v 10000000.001126 9999999.990590 10000000.003191\n"
        "v 10000000.000666 9999999.994073 9999999.991973\n"
        "f 1 2 3 4 5\n";
    // The same pentagon moved back by 10000000 on each axis: 9999999.999286 becomes -0.000714.
    // Both must give the 5 - 2 = 3 facets of a fan.
    std::string const atOrigin =
        "v -0.000714 0.005747 -0.008152\nv -0.001107 0.009479 0.002989\n"
        "v 0.000030 0.000111 0.009999\nv 0.001126 -0.009410 0.003191\n"
        "v 0.000666 -0.005927 -0.008027\nf 1 2 3 4 5\n";
    for (std::string const& text : {pentagon, atOrigin})
        EXPECT_EQ(facetsOf(text), 3) << text;

    // A fixed seed, so that runs with the same standard library try the same polygons.
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int refusedConvex = 0, takenFolding = 0, tried = 0;
    // Five offsets with 24 polygons each make 120 tries, each used once as convex and once folded.
    for (double const offset : {0.0, 1e3, 1e5, 1e6, 1e7}) {
        for (int i = 0; i < 24; ++i, ++tried) {
            int const n = 5 + i % 4;
            // The size goes by i % 2 and the corner count by i % 4, so the small polygons have 5
            // or 7 corners and the larger ones 6 or 8. The radius lies between one and two times
            // the base value.
            double const radius = (i % 2 == 0 ? 0.5e-3 : 0.5e-2) * (1 + unit(random));
            double const tilt = 6.283185307179586 * unit(random);
            // Angles spaced at least 0.35 radians apart: the rest of the turn spread at random.
            std::vector<double> gaps(n);
            double total = 0;
            for (double& gap : gaps)
                total += gap = unit(random);
            std::vector<std::array<double, 2>> corners;
            double angle = 6.283185307179586 * unit(random);
            for (double const gap : gaps) {
                corners.push_back({radius * std::cos(angle), radius * std::sin(angle)});
                // The shares add up to the whole turn: n times 0.35 plus the rest split by gap /
                // total. With 8 corners that rest is 6.283 - 2.8 = 3.483, still positive; 18 or
                // more corners would make it negative.
                angle += 0.35 + (6.283185307179586 - 0.35 * n) * gap / total;
            }
            if (facetsOfPlacedFace(corners, offset, tilt) != n - 2) {
                ++refusedConvex;
                ADD_FAILURE() << "convex, " << n << " corners, radius " << radius << " at " << offset;
            }
            // Corner k moves to the right of the diagonal from the first corner to corner k - 1,
            // half-way along it: the fan triangle over the first corner, k - 1 and k turns over.
            std::size_t const k = 3 + static_cast<std::size_t>(i) % static_cast<std::size_t>(n - 4);
            // These refer into the array. The write below goes to corner k, which is neither of
            // the two, so both keep their values.
            auto const& [x0, y0] = corners[0];
            auto const& [x1, y1] = corners[k - 1];
            double const dx = x1 - x0, dy = y1 - y0;
            // (dy, -dx) points to the right of the diagonal. For a diagonal from (0, 0) to (1, 0)
            // the corner lands at (0.5, -0.2), while the corners that follow k - 1 on a
            // counterclockwise circle lie to its left.
            corners[k] = {x0 + 0.5 * dx + 0.2 * dy, y0 + 0.5 * dy - 0.2 * dx};
            if (facetsOfPlacedFace(corners, offset, tilt) != -1) {
                ++takenFolding;
                ADD_FAILURE() << "folding, " << n << " corners, radius " << radius << " at " << offset;
            }
        }
    }
    // The failures above name single polygons; the totals show whether a few or most of the 120
    // are affected.
    EXPECT_EQ(refusedConvex, 0) << "of " << tried;
    EXPECT_EQ(takenFolding, 0) << "of " << tried;
}
