/*
 * Feeds facets to the VRML, Inventor and SVG writers and checks the text they produce, mostly
 * through an in-memory stream. The write helpers run the order onOpen, one onFacets per batch,
 * onClose, and hand back the bytes of the stream. One overload takes writer and stream from the
 * caller, so a test can set a writer up first or run it twice. Another test limits the stream's
 * capacity or leaves the stream out to see the writers answer false.
 */
#include <geometry/io/InventorWriter.h>
#include <geometry/io/SVGFacetWriter.h>
#include <geometry/io/VRMLWriter.h>
#include <platform/text/Messages.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/OutsidePrograms.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace Velk;

namespace {

Facet const CORNER = test::makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});

template <class Writer>
std::string write(std::vector<std::vector<Facet>> const& batches, Writer& writer, test::MemoryOutputStream& out) {
    // EXPECT reports a refusal but lets the run go on, so onClose is still called and the text can
    // be compared.
    EXPECT_TRUE(writer.onOpen());
    for (auto const& batch : batches)
        EXPECT_TRUE(writer.onFacets(batch.data(), batch.size()));
    EXPECT_TRUE(writer.onClose());
    return out.bytes;
}

template <class Writer>
std::string write(std::vector<std::vector<Facet>> const& batches) {
    // Declared before the writer that gets its address, so the stream is destroyed after it.
    test::MemoryOutputStream out;
    Writer writer(&out);
    return write(batches, writer, out);
}

bool contains(std::string const& text, std::string const& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(VRMLWriter, WritesOneFaceSetWithPointsOfEveryFacet) {
    std::string const text = write<VRMLWriter>({{CORNER}});
    EXPECT_EQ(text,
              "#VRML V2.0 utf8\n\nWorldInfo {\n}\n\nGroup {\n  children Shape {\n    appearance Appearance {\n"
              "      material Material {\n        diffuseColor 1 1 1\n      }\n    }\n\n"
              "    geometry IndexedFaceSet {\n      coord Coordinate {\n        point [\n"
              "          0 0 0,\n          1 0 0,\n          0 1 0,\n        ]\n      }\n      coordIndex [\n"
              "        0, 1, 2, -1,\n      ]\n    }\n  }\n}\n");
    std::vector<Facet> const strip = test::makeStrip(5);
    // Five facets split as 2 and 3. Numbering must run on across the batches: the second one
    // starts at point 6, and its last two faces read 9 to 11 and 12 to 14.
    std::string const five = write<VRMLWriter>({{strip.begin(), strip.begin() + 2}, {strip.begin() + 2, strip.end()}});
    EXPECT_TRUE(contains(five, "        9, 10, 11, -1,\n        12, 13, 14, -1,\n      ]"));
}

TEST(InventorWriter, WritesTheCornerNormalsOfEachRun) {
    Facet f = CORNER;
    // A component as small as 3e-10 is expected as a plain 0 in the text.
    f.b.normal = {3e-10f, 0.5f, 2};
    test::MemoryOutputStream out;
    InventorWriter writer(&out);
    std::string const first = write({{CORNER, CORNER}}, writer, out);
    EXPECT_TRUE(contains(first, "Coordinate3 {\n  point [\n    0 0 0,\n    1 0 0,\n    0 1 0,\n"));
    EXPECT_TRUE(contains(first, "IndexedFaceSet {\n  coordIndex [\n    0, 1, 2, -1,\n    3, 4, 5, -1,\n  ]\n}\n}\n"));
    // The same writer runs again on an emptied stream. The Normal block must then hold three rows
    // only; normals kept from the first run would add to them.
    out.bytes.clear();
    out.seek(0, OutputStream::START);
    std::string const second = write({{f}}, writer, out);
    EXPECT_TRUE(contains(second, "Normal {\n  vector [\n    0 0 1,\n    0 0.5 2,\n    0 0 1,\n  ]\n}\n")) << second;
    EXPECT_EQ(second.substr(0, 21), "#Inventor V2.1 ascii\n");
}

TEST(SceneWriters, AnswerFalseWhenTheOutputFallsShortAndRefuseWithoutAStream) {
    std::vector<Facet> const strip = test::makeStrip(100);
    test::MemoryOutputStream vrmlOut, inventorOut;
    // 400 bytes hold the opening but not 100 facets, so the first false comes from onFacets, and
    // onClose must still answer false afterwards.
    vrmlOut.capacity = inventorOut.capacity = 400;
    VRMLWriter vrml(&vrmlOut);
    InventorWriter inventor(&inventorOut);
    EXPECT_TRUE(vrml.onOpen());
    EXPECT_TRUE(inventor.onOpen());
    EXPECT_FALSE(vrml.onFacets(strip.data(), strip.size()));
    EXPECT_FALSE(inventor.onFacets(strip.data(), strip.size()));
    EXPECT_FALSE(vrml.onClose());
    EXPECT_FALSE(inventor.onClose());
    test::MemoryOutputStream svgOut;
    // With 100 bytes the SVG writer still opens; the shortfall shows at onClose.
    svgOut.capacity = 100;
    SVGFacetWriter svg(&svgOut);
    EXPECT_TRUE(svg.onOpen());
    EXPECT_FALSE(svg.onClose());
    EXPECT_FALSE(VRMLWriter().onOpen());
    EXPECT_FALSE(InventorWriter().onOpen());
    EXPECT_FALSE(SVGFacetWriter().onOpen());
}

TEST(SVGFacetWriter, WritesTheFrameOfItsViewport) {
    test::MemoryOutputStream out;
    SVGFacetWriter writer(&out);
    // Width and height are the differences of the corners, 110 - 10 = 100 and 70 - 20 = 50, and
    // the first corner becomes the viewBox origin.
    writer.setViewport(Region({10, 20}, {110, 70}));
    std::vector<Vector3D> points{{0, 0, 0}, {1, 1, 1}, {2, 0, 0}};
    // The const overload leaves the caller's points in place; the non-const one below empties the
    // vector.
    writer.addPolyline(std::as_const(points));
    EXPECT_EQ(points.size(), 3u);
    writer.addPolyline(points);
    EXPECT_TRUE(points.empty());
    std::string const frame = write({{CORNER}}, writer, out);
    EXPECT_EQ(frame,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"\n"
              "     xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
              "     width=\"100px\" height=\"50px\" viewBox=\"10 20 100 50\"\n     version=\"1.1\"\n"
              "     baseProfile=\"full\">\n\n<g stroke-width=\"1\">\n\n</g>\n</svg>\n");
    test::MemoryOutputStream empty;
    SVGFacetWriter none(&empty);
    none.setViewport(Region({10, 20}, {110, 70}));
    EXPECT_EQ(write({}, none, empty), frame) << "the facets do not enter the frame";

    // The skip comes after the text comparisons, so those are checked even where xmllint is
    // absent.
    if (!test::hasProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"frame.svg");
    SVGFacetWriter named(path);
    ASSERT_TRUE(named.onOpen());
    // Closing comes before xmllint opens the same file, so that it reads finished output.
    ASSERT_TRUE(named.onClose());
    int status = 0;
    std::string const report = test::runProgram("xmllint --noout '" + Messages::getAsUTF8String(path) + "'", status);
    EXPECT_EQ(status, 0) << report;
}
