/*
 * Checks the writer and the reader of the format against each other and against bytes assembled by
 * hand. Most tests run a writer into memory, hand the bytes to a reader and compare what reaches a
 * recording sink, as a list of events and as collected geometry. Files that a writer would not
 * produce are put together from the text and block helpers. Writer options are set before the
 * open, data follows, and the close completes the file; a reader needs its output stream before an
 * import.
 */
#include <geometry/io/ExtensibleBinarySurfaceReader.h>
#include <geometry/io/ExtensibleBinarySurfaceStream.h>
#include <geometry/io/ExtensibleBinarySurfaceWriter.h>
#include <platform/io/FileOutputStream.h>
#include <platform/system/Exception.h>
#include <support/BinaryFiles.h>
#include <support/Checks.h>
#include <support/DamagedInput.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Velk;
using test::Bytes;
using test::MemoryInputStream;
using test::MemoryOutputStream;

namespace {

/// Everything the reader can deliver, as events in order.
class Everything : public ExtensibleBinarySurfaceStream {
public:
    // One string for each callback in arrival order, so a single comparison covers the order, the
    // number and the arguments of the calls.
    std::vector<std::string> events;
    std::vector<Facet> facets;
    // Batches stay separate, because the indices of a batch count from the start of its own
    // vertices.
    std::vector<test::IndexedRecorder::Batch> indexed;
    std::vector<TrimmedNURBSSurface> surfaces;
    std::vector<NURBSCurve> curves;

    bool onOpen() override { return note("open"); }
    using FacetStream::onFacets;
    bool onFacets(Facet const* batch, std::uint64_t n) override {
        // Facets of successive batches run together here; the batch limits survive only in the
        // events.
        facets.insert(facets.end(), batch, batch + n);
        return note("facets " + std::to_string(n));
    }
    bool onFacets(Vertex3D const* v, std::uint64_t nv, Stereolithography::ReferenceFacet const* f,
                  std::uint64_t nf) override {
        indexed.push_back({{v, v + nv}, {f, f + nf}});
        return note("indexed " + std::to_string(nv) + " " + std::to_string(nf));
    }
    bool onGroup(std::uint32_t g) override { return note("group " + std::to_string(g)); }
    bool onFaceId(std::uint32_t id) override { return note("face " + std::to_string(id)); }
    bool onSurface(TrimmedNURBSSurface const& s) override {
        surfaces.push_back(s);
        return note("surface");
    }
    bool onCurve(NURBSCurve const& c) override {
        curves.push_back(c);
        return note("curve");
    }
    bool onSubformat(xbsrf::Subformat s) override { return note("subformat " + std::to_string(s)); }
    bool onSubformatVersion(unsigned v) override { return note("version " + std::to_string(v)); }
    bool onBeginEntity(unsigned id) override { return note("begin " + std::to_string(id)); }
    bool onEndEntity() override { return note("end"); }
    bool onClose() override { return note("close"); }

private:
    // Answers true to each event, so a failed import can't be put down to a refusal by this sink.
    bool note(std::string e) {
        events.push_back(std::move(e));
        return true;
    }
};

Facet makeFacet(Vertex3D a, Vertex3D b, Vertex3D c) {
    // Only the corners are set. The normals keep what the initialisation gives them, so tests that
    // look at normals look at those the reader delivers.
    Facet f{};
    f.a.vertex = a;
    f.b.vertex = b;
    f.c.vertex = c;
    return f;
}

/// A writer run over `body`, as bytes.
template <class Body>
std::string writeFile(Body&& body, bool compact = true) {
    MemoryOutputStream out;
    ExtensibleBinarySurfaceWriter writer(&out);
    // Has to come before the open, since the open fixes the batch size for the mode in force at
    // that time.
    writer.setCompactFacets(compact);
    // An ASSERT can't be used in a function that returns a value; a failure is recorded and the
    // run goes on.
    EXPECT_TRUE(writer.onOpen());
    body(writer);
    EXPECT_TRUE(writer.onClose());
    return out.bytes;
}

struct Read {
    bool result;
    Everything sink;
};

// Each call has its own sink and sets it on the reader, so a reader used for several imports
// doesn't mix their events. The settings and counts of the reader do carry over from call to call.
Read readFile(std::string const& bytes, ExtensibleBinarySurfaceReader& reader) {
    Read run{false, {}};
    reader.setOutputStream(&run.sink);
    MemoryInputStream input(bytes, 7);
    run.result = reader.import(&input);
    return run;
}

Read readFile(std::string const& bytes) {
    ExtensibleBinarySurfaceReader reader;
    // Surfaces are skipped by default. Tests that want the default, or want to ask the reader
    // something afterwards, pass their own reader.
    reader.setCollectSurfaces(true);
    return readFile(bytes, reader);
}

/// A text block as the format lays it out.
std::string text(char const* tag, std::string const& value) {
    Bytes b;
    // The block size covers the length word and the padded value, while the length word holds the
    // unpadded size. For "VERSION=1", 9 bytes, that gives 4 + 12 = 16 and then 9.
    b.raw(tag).u32(static_cast<std::uint32_t>(4 + (value.size() + 3) / 4 * 4)).u32(std::uint32_t(value.size()));
    // The outer remainder turns a padding of 4 into 0 when the value already fills whole words: 9
    // bytes get 3 zeros, 12 bytes get none.
    b.raw(value).zeros((4 - value.size() % 4) % 4);
    return b.data;
}

// The two texts every file from the writer starts with, so the size of this string is also the
// place where a test can insert further texts. It names no subformat.
std::string header() { return text("TEXT", std::string(xbsrf::NAMESPACE_URI)) + text("TEXT", "VERSION=1"); }

// Takes the payload as it is, with no padding and no check, which lets tests build blocks whose
// content contradicts their size.
std::string block(char const* tag, std::string const& payload) {
    Bytes b;
    return b.raw(tag).u32(std::uint32_t(payload.size())).raw(payload).data;
}

// Nine corners with seven different positions: the origin three times and six others once each.
// The vertex counts expected by the tests follow from this.
std::vector<Facet> threeSharingOneCorner() {
    Vertex3D const o{0, 0, 0};
    return {makeFacet(o, {1, 0, 0}, {1, 1, 0}), makeFacet(o, {0, 1, 0}, {-1, 1, 0}),
            makeFacet(o, {-1, -1, 0}, {0, -1, 0})};
}

TrimmedNURBSSurface makeSurface() {
    TrimmedNURBSSurface s;
    std::vector<double> points;
    // Four values for each of the 2 x 3 control points, all 24 different, so points that change
    // places don't go unnoticed.
    for (int i = 0; i < 2 * 3 * 4; ++i)
        points.push_back(0.5 * i);
    s.setPackedRationalControlPoints(points.data(), 2, 3);
    // The number of knots is points + degree + 1: 4 knots for 2 points make degree 1 in U, and 6
    // knots for 3 points make degree 2 in V.
    double const u[] = {0, 0, 1, 1};
    double const v[] = {0, 0, 0, 1, 1, 1};
    s.setUKnots(u, 4);
    s.setVKnots(v, 6);
    s.setUInterval(0, 1);
    // Differs from the knot range of 0 to 1, so an interval taken from the knots instead of the
    // file would not match.
    s.setVInterval(-2, 3);
    for (int c = 0; c < 2; ++c) {
        NURBSCurve2D curve;
        // The second point depends on c: one curve ends at (1, 0), the other at (1, 1). Swapped
        // curves therefore compare unequal.
        double const p[] = {0, 0, 1, 1, double(c), 1};
        double const k[] = {0, 0, 1, 1};
        curve.setPackedRationalControlPoints(p, 2);
        curve.setKnots(k, 4);
        s.getTrimmingCurves().push_back(curve);
    }
    // Loops and the flag are what the legacy layout does not carry. The round trip removes both
    // from its expectation for that layout.
    s.getLoops().emplace_back(0, 1);
    s.setFlag(true);
    return s;
}

}  // namespace

TEST(ExtensibleBinarySurfaceWriter, WritesTheBytesTheFormatLaysDown) {
    std::string const bytes =
        writeFile([](auto& w) { w.onFacets(threeSharingOneCorner().data(), 1); }, /*compact=*/false);
    // Worked out by hand: the namespace text is 62 bytes, 2 of padding; every text has its
    // length word; the facet list has its count and 9 floats; "ENDM" has no payload.
    std::string const expected = std::string("TEXT\x44\0\0\0\x3e\0\0\0", 12) + std::string(xbsrf::NAMESPACE_URI) +
                                 std::string("\0\0", 2) + std::string("TEXT\x10\0\0\0\x09\0\0\0VERSION=1\0\0\0", 24) +
                                 std::string("TEXT\x10\0\0\0\x0b\0\0\0SUBFORMAT=0\0", 24) +
                                 std::string("TEXT\x18\0\0\0\x13\0\0\0SUBFORMAT_VERSION=0\0", 32) +
                                 std::string("TEXT\x10\0\0\0\x0c\0\0\0CLOSED=FALSE", 24) +
                                 std::string(
                                     "FACT\x28\0\0\0\x01\0\0\0"
                                     "\0\0\0\0\0\0\0\0\0\0\0\0"
                                     "\0\0\x80\x3f\0\0\0\0\0\0\0\0"
                                     "\0\0\x80\x3f\0\0\x80\x3f\0\0\0\0",
                                     48) +
                                 std::string("ENDM\0\0\0\0", 8);
    // The expected pieces give their lengths because a literal without one would stop at its first
    // zero byte. Numbers have the low byte first: 0x44 is 68 = 4 + 62 + 2, and 0x28 is 40, a count
    // of 4 bytes and 36 bytes of coordinates.
    EXPECT_EQ(bytes, expected);
}

TEST(ExtensibleBinarySurfaceWriter, WritesTheHeaderTextsInOrder) {
    MemoryOutputStream out;
    ExtensibleBinarySurfaceWriter writer(&out);
    writer.setUnit(xbsrf::UNIT_INCHES);
    writer.setWriter("mill");
    writer.setSubformat(static_cast<xbsrf::Subformat>(3), 2);
    writer.setUsername("ann");
    writer.setSourcePath("/parts/a");
    writer.setWriteDateTime(true);
    // One day and 3661 seconds after the start of 1970, which is 1 hour, 1 minute and 1 second
    // into 2 January.
    writer.setGenerationTime(Date(86400 + 3661));
    writer.setClosed(true);
    writer.addText("NOTE=x");
    writer.addComment("by hand");
    ASSERT_TRUE(writer.onOpen());
    ASSERT_TRUE(writer.onClose());
    ExtensibleBinarySurfaceReader reader;
    Read const run = readFile(out.bytes, reader);
    ASSERT_TRUE(run.result);
    // The namespace text is not listed, the subformat takes up two texts, and a text added by the
    // caller comes after the writer's own.
    EXPECT_EQ(reader.getTexts(), (std::list<std::string>{"VERSION=1", "UNIT=IN", "WRITER=mill", "SUBFORMAT=3",
                                                         "SUBFORMAT_VERSION=2", "USER=ann", "SOURCE=/parts/a",
                                                         "DATETIME=1970-01-02 01:01:01", "CLOSED=TRUE", "NOTE=x"}));
    EXPECT_EQ(reader.getComments(), (std::list<std::string>{"by hand"}));
    EXPECT_TRUE(reader.isClosed());
    EXPECT_EQ(reader.getUnit(), xbsrf::UNIT_INCHES);
}

TEST(ExtensibleBinarySurfaceWriter, MergesSharedCornersOfACompactBatch) {
    std::string const bytes = writeFile([](auto& w) { w.onFacets(threeSharingOneCorner().data(), 3); });
    std::size_t const at = bytes.find("CFAC");
    // Stops the test here, because substr would throw for a position of npos.
    ASSERT_NE(at, std::string::npos);
    Bytes lead;
    lead.raw("CFAC").u32(112).u32(7).u32(3);  // 8 + 7 x 12 + 3 x 6 = 110, padded to 112.
    EXPECT_EQ(bytes.substr(at, 16), lead.data);
    EXPECT_EQ(bytes.substr(at + 8 + 110, 2), std::string("\0\0", 2));

    Read const run = readFile(bytes);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.sink.indexed.size(), 1u);
    auto const& batch = run.sink.indexed[0];
    // Corners are looked up through the indices, so the test leaves the order of the stored
    // vertices open. The order of the facets and of the corners within each must stay, and the
    // coordinates must match bit for bit.
    std::vector<Facet> const facets = threeSharingOneCorner();
    for (std::size_t i = 0; i < 3; ++i) {
        auto const& f = batch.facets[i];
        Vertex3D const corners[] = {batch.vertices[f.a], batch.vertices[f.b], batch.vertices[f.c]};
        Vertex3D const wanted[] = {facets[i].a.vertex, facets[i].b.vertex, facets[i].c.vertex};
        EXPECT_EQ(std::memcmp(corners, wanted, sizeof corners), 0) << i;
    }
}

TEST(ExtensibleBinarySurfaceWriter, MergesWithinTheToleranceAgainstTheLastKeptVertexOnly) {
    struct Case {
        char const* why;
        std::vector<Vertex3D> corners;
        std::uint32_t vertices;
    };
    // In the first case the corners sort to 0, 0, 0.005 and all fall within 0.01 of the first. In
    // the second they sort by x to 0, 0.006, 0.009: the last lies within 0.01 of the first, but is
    // compared with the middle one, whose y is 5, and so all three are kept.
    for (auto const& [why, corners, vertices] : {
             Case{"close corners merge", {{0, 0, 0}, {0.005f, 0, 0}, {0, 0, 0}}, 1},
             Case{"a vertex between them in sorted order", {{0, 0, 0}, {0.006f, 5, 0}, {0.009f, 0, 0}}, 3},
         }) {
        MemoryOutputStream out;
        ExtensibleBinarySurfaceWriter writer(&out);
        writer.setMergingTolerance(0.01);
        ASSERT_TRUE(writer.onOpen());
        Facet const f = makeFacet(corners[0], corners[1], corners[2]);
        ASSERT_TRUE(writer.onFacets(&f, 1));
        ASSERT_TRUE(writer.onClose());
        std::size_t const at = out.bytes.find("CFAC");
        Bytes count;
        count.u32(vertices);
        // Skipping 8 bytes passes the tag and the block size; the vertex count is the first word
        // of the payload.
        EXPECT_EQ(out.bytes.substr(at + 8, 4), count.data) << why;
    }
}

TEST(ExtensibleBinarySurface, RoundTripsFacetsCompactAndPlain) {
    std::vector<Facet> const mesh = test::makeBumpyBall(Vector3D(0, 0, 0), 10, 30, 7);
    for (bool compact : {true, false}) {
        std::string const bytes = writeFile([&](auto& w) { w.onFacets(mesh.data(), mesh.size()); }, compact);
        Read const run = readFile(bytes);
        ASSERT_TRUE(run.result) << compact;
        // Plain facets arrive in this list and compact ones as indexed batches, so one of the two
        // sources is empty in each run and appending keeps the order of the mesh.
        std::vector<Facet> got = run.sink.facets;
        for (auto const& batch : run.sink.indexed) {
            for (auto const& r : batch.facets) {
                Facet f;
                Stereolithography::setFacet(f, batch.vertices.data(), r);
                got.push_back(f);
            }
        }
        ASSERT_EQ(got.size(), mesh.size()) << compact;
        for (std::size_t i = 0; i < mesh.size(); ++i) {
            // 12 bytes are the three floats of a vertex. Comparing them as bytes admits no
            // rounding on the way through the file.
            EXPECT_EQ(std::memcmp(&got[i].a.vertex, &mesh[i].a.vertex, 12), 0) << i;
            EXPECT_EQ(std::memcmp(&got[i].c.vertex, &mesh[i].c.vertex, 12), 0) << i;
        }
        // A plain block has nine floats a facet and no room for normals. Those delivered have to
        // come from the corners, one direction for all three.
        if (!compact) {
            Vector3D const n = Stereolithography::getFacetNormal(mesh[5]);
            EXPECT_NEAR(got[5].b.normal.x, n.getX(), 1e-6);
            EXPECT_EQ(std::memcmp(&got[5].a.normal, &got[5].c.normal, 12), 0);
        }
    }
}

TEST(ExtensibleBinarySurface, RoundTripsGroupsFaceIdsAndEntitiesInOrder) {
    std::vector<Facet> const facets = threeSharingOneCorner();
    std::string const bytes = writeFile([&](ExtensibleBinarySurfaceWriter& w) {
        w.onGroup(0);  // The current group: not written.
        w.onFacets(facets.data(), 1);
        // A change of group writes the facets still waiting first, since they belong to the group
        // before. That is why "indexed 3 1" comes ahead of "group 4".
        w.onGroup(4);
        w.onGroup(4);
        // The facet batch is empty here, so the entity follows the group directly.
        w.onBeginEntity(9);
        w.onFaceId(2);
        w.onFaceId(2);
        // These two facets have six corners and share the origin, which leaves the 5 vertices of
        // "indexed 5 2".
        w.onFacets(facets.data() + 1, 2);
        EXPECT_TRUE(w.onEndEntity());
        // No entity is open any more. The call fails and leaves nothing in the file, so the events
        // hold a single "end".
        EXPECT_FALSE(w.onEndEntity());
    });
    Read const run = readFile(bytes);
    ASSERT_TRUE(run.result);
    using Events = std::vector<std::string>;
    EXPECT_EQ(run.sink.events, (Events{"open", "subformat 0", "version 0", "indexed 3 1", "group 4", "begin 9",
                                       "face 2", "indexed 5 2", "end", "close"}));
}

TEST(ExtensibleBinarySurfaceWriter, WritesAFirstGroupZeroOnlyWhenAsked) {
    for (bool ignore : {true, false}) {
        std::string const bytes = writeFile([ignore](ExtensibleBinarySurfaceWriter& w) {
            w.setIgnoreWrittenGroup(ignore);
            w.onGroup(0);
            w.onGroup(0);
        });
        // With the option on, group 0 counts as already current and is left out; with it off, the
        // first call is written and only the repeat is dropped.
        EXPECT_EQ(bytes.find("GRUP") != std::string::npos, !ignore);
        // Holds in both modes: without any such block the two searches both return npos.
        EXPECT_EQ(bytes.find("GRUP"), bytes.rfind("GRUP")) << "a repeated group is not written";
        EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("ENDM\0\0\0\0", 8));
    }
}

TEST(ExtensibleBinarySurface, RoundTripsCurvesAndSurfacesInBothLayouts) {
    NURBSCurve curve;
    // Four values a point, the last being the weight; the weights 1 and 2 differ, so a lost weight
    // shows.
    double const points[] = {1, 2, 3, 1, 4, 5, 6, 2};
    double const knots[] = {0, 0, 1, 1};
    curve.setPackedRationalControlPoints(points, 2);
    curve.setKnots(knots, 4);
    TrimmedNURBSSurface const surface = makeSurface();
    for (bool legacy : {true, false}) {
        MemoryOutputStream out;
        ExtensibleBinarySurfaceWriter writer(&out);
        writer.setUseLegacyNURBS(legacy);
        ASSERT_TRUE(writer.onOpen());
        ASSERT_TRUE(writer.onCurves(&curve, 1));
        ASSERT_TRUE(writer.onSurfaces(&surface, 1));
        ASSERT_TRUE(writer.onClose());
        // The layout shows in the tag of the surface block.
        EXPECT_NE(out.bytes.find(legacy ? "NSRF" : "NSRP"), std::string::npos);

        ExtensibleBinarySurfaceReader reader;
        reader.setCollectSurfaces(true);
        Read const run = readFile(out.bytes, reader);
        ASSERT_TRUE(run.result) << legacy;
        ASSERT_EQ(run.sink.curves.size(), 1u);
        EXPECT_EQ(run.sink.curves[0], curve);
        ASSERT_EQ(reader.getTrimmedSurfaces().size(), 1u);
        TrimmedNURBSSurface expected = surface;
        if (legacy) {
            expected.getLoops().clear();
            expected.setFlag(false);
        }
        // A surface reaches the caller in two ways, kept by the reader and passed to the sink, and
        // both must give the same result.
        EXPECT_EQ(*reader.getTrimmedSurfaces()[0], expected) << legacy;
        EXPECT_EQ(run.sink.surfaces.at(0), expected);
    }
}

TEST(ExtensibleBinarySurfaceWriter, SizesBatchesFromTheCompressionLevelAtOpen) {
    struct Case {
        unsigned level;
        bool compact;
        std::size_t capacity;
    };
    std::vector<Facet> const mesh = test::makeStrip(20000);
    // A batch holds at least 128 facets, even for level 50. A compact batch stops at 16384, whose
    // 49152 corners still fit 16-bit indices without any merging; a plain batch takes the level as
    // it is.
    for (auto [level, compact, capacity] :
         {Case{50, true, 128}, Case{100000, true, 16384}, Case{100000, false, 100000}}) {
        MemoryOutputStream out;
        ExtensibleBinarySurfaceWriter writer(&out);
        writer.setCompressionLevel(level);
        writer.setCompactFacets(compact);
        ASSERT_TRUE(writer.onOpen());
        // Switching mode after the open must not reach a batch sized for the other mode.
        writer.setCompactFacets(!compact);
        ASSERT_TRUE(writer.onFacets(mesh.data(), mesh.size()));
        // Before the close only full batches are counted. For 20000 facets that is 156 x 128 =
        // 19968, then 16384, then 0, because 100000 is never reached; the close writes the
        // remaining 32, 3616 and 20000.
        EXPECT_EQ(writer.getNumberOfFacets(), mesh.size() / capacity * capacity) << level;
        ASSERT_TRUE(writer.onClose());
        EXPECT_EQ(writer.getNumberOfFacets(), mesh.size());
        Read const run = readFile(out.bytes);
        ASSERT_TRUE(run.result) << level;
        // A plain run has a single block here, so the whole list of facets is its first batch.
        std::size_t const first = compact ? run.sink.indexed.at(0).facets.size() : run.sink.facets.size();
        EXPECT_EQ(first, std::min(capacity, mesh.size())) << level;
    }
}

TEST(ExtensibleBinarySurfaceWriter, WritesIndexedBatchesTheReaderTakes) {
    // One facet uses 3 of these 100 vertices. The reader refuses more than three vertices a facet,
    // so passing them all on would give a file it doesn't take.
    std::vector<Vertex3D> vertices(100, Vertex3D{0, 0, 0});
    vertices[10] = {1, 0, 0};
    vertices[20] = {0, 1, 0};
    vertices[99] = {0, 0, 1};
    Stereolithography::ReferenceFacet const facets[] = {{10, 20, 99}};
    MemoryOutputStream out;
    ExtensibleBinarySurfaceWriter writer(&out);
    EXPECT_FALSE(writer.onFacets(vertices.data(), vertices.size(), facets, 1)) << "before onOpen";
    ASSERT_TRUE(writer.onOpen());
    // More vertices than three a facet: the unused ones are left out.
    ASSERT_TRUE(writer.onFacets(vertices.data(), vertices.size(), facets, 1));
    // Valid indices run from 0 to 99, so 100 is the first one outside.
    Stereolithography::ReferenceFacet const outside[] = {{0, 1, 100}};
    EXPECT_FALSE(writer.onFacets(vertices.data(), vertices.size(), outside, 1));
    EXPECT_FALSE(writer.onCompactFacets(vertices.data(), 0, facets, 1));
    // No facets is a success that writes no block, unlike facets without vertices, which are
    // refused. The reader therefore finds just one batch below.
    ASSERT_TRUE(writer.onCompactFacets(vertices.data(), 3, facets, 0));
    ASSERT_TRUE(writer.onClose());
    Bytes lead;
    lead.raw("CFAC").u32(8 + 36 + 6).u32(3).u32(1);  // Unpadded.
    EXPECT_NE(out.bytes.find(lead.data), std::string::npos);

    Read const run = readFile(out.bytes);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.sink.indexed.size(), 1u);
    auto const& batch = run.sink.indexed[0];
    // The stored vertices are renumbered, so the check goes through the indices: corner c was
    // vertex 99 with z 1, corner a was vertex 10 with x 1.
    EXPECT_EQ(batch.vertices[batch.facets[0].c].z, 1.0f);
    EXPECT_EQ(batch.vertices[batch.facets[0].a].x, 1.0f);
}

TEST(ExtensibleBinarySurfaceWriter, RefusesWhatItCannotWrite) {
    MemoryOutputStream out;
    ExtensibleBinarySurfaceWriter writer(&out);
    Facet const f = threeSharingOneCorner()[0];
    EXPECT_FALSE(writer.onFacets(&f, 1)) << "before onOpen";
    EXPECT_FALSE(writer.onCurve(NURBSCurve())) << "no control points";
    EXPECT_FALSE(writer.onSurface(TrimmedNURBSSurface())) << "no control points";
    ASSERT_TRUE(writer.onOpen());
    EXPECT_FALSE(writer.onOpen()) << "opened once";

    ExtensibleBinarySurfaceWriter manual(&out);
    // In this mode the caller has to flush. A full batch makes onFacets fail instead of being
    // written, and a new group is refused while facets wait, since they would otherwise end up in
    // the wrong group.
    manual.setManualFacetBatching(true);
    manual.setCompressionLevel(1);
    ASSERT_TRUE(manual.onOpen());
    // One facet more than the smallest batch of 128 holds.
    std::vector<Facet> const strip = test::makeStrip(129);
    EXPECT_FALSE(manual.onFacets(strip.data(), 129)) << "full batch";
    EXPECT_FALSE(manual.onGroup(3)) << "facets pending";
    EXPECT_TRUE(manual.flushFacets());
    EXPECT_TRUE(manual.onGroup(3));

    MemoryOutputStream shortStream;
    // The namespace block alone takes 8 + 68 = 76 bytes, so the stream runs full during the open.
    shortStream.capacity = 20;
    ExtensibleBinarySurfaceWriter cut(&shortStream);
    EXPECT_FALSE(cut.onOpen());

    ExtensibleBinarySurfaceWriter none;
    test::ExpectedChecks checks;
    // Opening without a stream throws, whereas the other refusals in this test return false.
    EXPECT_THROW(none.onOpen(), NullPointerException);
}

TEST(ExtensibleBinarySurfaceWriter, WritesColoursAsGroups) {
    std::vector<Stereolithography::ColorFacet> facets(4);
    for (std::size_t i = 0; i < facets.size(); ++i) {
        facets[i].facet = threeSharingOneCorner()[0];
        facets[i].color = i % 2 == 0 ? 7 : 8;
    }
    std::string const bytes = writeFile([&](ExtensibleBinarySurfaceWriter& w) {
        w.setUseColorAsGroup(true);
        // Calling through the base picks the overload for coloured facets among the several
        // onFacets of the writer.
        ColorFacetStream& colour = w;
        EXPECT_TRUE(colour.onFacets(facets.data(), facets.size()));
    });
    Read const run = readFile(bytes);
    using Events = std::vector<std::string>;
    // The colour changes with each facet, so each one closes the batch before it. Four equal
    // facets become four batches, and no corners are shared between them.
    EXPECT_EQ(run.sink.events, (Events{"open", "subformat 0", "version 0", "group 7", "indexed 3 1", "group 8",
                                       "indexed 3 1", "group 7", "indexed 3 1", "group 8", "indexed 3 1", "close"}));
}

TEST(ExtensibleBinarySurfaceReader, RefusesMalformedFiles) {
    Bytes fact;
    fact.u32(0xFFFFFFFF).zeros(36);  // A count far beyond the block.
    // Three vertices allow the indices 0 to 2; the last index, 3, is one too many.
    Bytes cfac;
    cfac.u32(3).u32(1).zeros(36).u16(0).u16(1).u16(3);
    Bytes noVertices;
    noVertices.u32(0).u32(1).u16(0).u16(0).u16(0);
    // Four vertices for one facet, with indices that are all in range, so only the ratio of
    // vertices to facets is wrong.
    Bytes tooMany;
    tooMany.u32(4).u32(1).zeros(48).u16(0).u16(1).u16(2);
    // A well-formed block of 48 bytes. Its first 20 hold the lead and 12 of the 40 payload bytes
    // announced.
    std::string const facet = block("FACT", Bytes().u32(1).zeros(36).data);
    struct Case {
        char const* why;
        std::string bytes;
    };
    for (auto const& [why, bytes] : {
             Case{"another first text", text("TEXT", "http://elsewhere.example/")},
             Case{"first block not a text", block("COMT", "") + header()},
             Case{"version 2", text("TEXT", std::string(xbsrf::NAMESPACE_URI)) + text("TEXT", "VERSION=2")},
             Case{"unknown unit", header() + text("TEXT", "UNIT=CM")},
             Case{"closed neither true nor false", header() + text("TEXT", "CLOSED=MAYBE")},
             Case{"scale not a number", header() + text("TEXT", "SCALE=big")},
             Case{"scale NaN", header() + text("TEXT", "SCALE=nan")},
             Case{"scale 0", header() + text("TEXT", "SCALE=0")},
             Case{"text size disagrees", header() + block("TEXT", Bytes().u32(2).raw("ab").zeros(6).data)},
             Case{"cut lead", header() + "FAC"},
             Case{"cut payload", header() + facet.substr(0, 20)},
             Case{"count beyond the block", header() + block("FACT", fact.data)},
             Case{"index equal to the vertex count", header() + block("CFAC", cfac.data)},
             Case{"no vertices", header() + block("CFAC", noVertices.data)},
             Case{"more than three vertices a facet", header() + block("CFAC", tooMany.data)},
             Case{"group of the wrong size", header() + block("GRUP", Bytes().u64(1).data)},
             Case{"curve without knots", header() + block("NCUR", Bytes().u32(0).u32(1).u32(0).zeros(32).data)},
             Case{"surface too short", header() + block("NSRF", Bytes().u32(1).u32(1).zeros(40).data)},
         }) {
        Read const run = readFile(bytes);
        EXPECT_FALSE(run.result) << why;
        // A sink may take "close" as the sign of a complete file, so a refused one must not send
        // it.
        EXPECT_EQ(run.sink.events.back() == "close", false) << why;
    }
}

TEST(ExtensibleBinarySurfaceReader, TakesAnEndSignalledByExceptionAtABlockBoundaryAsTheEnd) {
    // None of the files below has an "ENDM" block: a file may also end right after a complete
    // block, but not within one.
    std::string const facet = block("FACT", Bytes().u32(1).zeros(36).data);
    struct Case {
        char const* why;
        std::string bytes;
        bool result;
    };
    for (auto const& [why, bytes, result] :
         {Case{"end after a block", header() + facet, true}, Case{"end inside a lead", header() + facet + "FAC", false},
          Case{"end inside a payload", header() + facet.substr(0, 20), false}}) {
        // The small value is less than the 8 bytes of a block lead, the other is the largest there
        // is; the outcome must not depend on it.
        for (std::uint64_t chunk : {~std::uint64_t(0), std::uint64_t(5)}) {
            test::HostileInputStream input(bytes);
            input.chunk = chunk;
            input.signalsEnd = true;
            Everything sink;
            ExtensibleBinarySurfaceReader reader;
            reader.setOutputStream(&sink);
            EXPECT_EQ(reader.import(&input), result) << why;
            EXPECT_EQ(!sink.events.empty() && sink.events.back() == "close", result) << why;
        }
    }
}

TEST(ExtensibleBinarySurfaceReader, StartsEachImportFromTheCallersScale) {
    Vertex3D const one{1, 2, 3};
    std::string const plain = writeFile([&](auto& w) {
        // Three equal corners merge into one vertex, so vertex 0 is the one to look at after the
        // import.
        Facet const f = makeFacet(one, one, one);
        w.onFacets(&f, 1);
    });
    // The unit goes in straight after the two header texts, ahead of the facets it has to scale.
    std::string const inches =
        plain.substr(0, header().size()) + text("TEXT", "UNIT=IN") + plain.substr(header().size());
    std::string const scaled = plain.substr(0, header().size()) + text("TEXT", "UNIT=IN") + text("TEXT", "SCALE=2") +
                               plain.substr(header().size());
    ExtensibleBinarySurfaceReader reader;
    struct Case {
        std::string const& bytes;
        float x;
        double scale;
    };
    // The order matters: a plain file after a scaled one must return to 1. SCALE=2 replaces the
    // factor of the unit, so x becomes 2 and not 2 x 25.4 = 50.8.
    for (auto const& [bytes, x, scale] :
         {Case{inches, 25.4f, 25.4}, Case{plain, 1.0f, 1.0}, Case{scaled, 2.0f, 2.0}, Case{plain, 1.0f, 1.0}}) {
        Read const run = readFile(bytes, reader);
        ASSERT_TRUE(run.result);
        EXPECT_EQ(run.sink.indexed.at(0).vertices.at(0).x, x);
        EXPECT_EQ(reader.getScale(), scale);
    }
    // Unlike the scale, the count adds up over the four imports of one facet each, and the unit
    // stays as last read, although the last file names none.
    EXPECT_EQ(reader.getNumberOfFacets(), 4u);
    EXPECT_EQ(reader.getUnit(), xbsrf::UNIT_INCHES);
}

TEST(ExtensibleBinarySurfaceReader, TestsTheSubformatAndItsVersion) {
    auto const file = [](unsigned subformat, unsigned version, bool end) {
        MemoryOutputStream out;
        ExtensibleBinarySurfaceWriter writer(&out);
        writer.setSubformat(static_cast<xbsrf::Subformat>(subformat), version);
        writer.onOpen();
        writer.onClose();
        return end ? out.bytes : out.bytes.substr(0, out.bytes.size() - 8);
    };
    std::string const noSubformat = header();
    struct Case {
        char const* why;
        std::string bytes;
        bool exact;
        bool result;
    };
    // The exact test takes version 3 only, the minimum test 3 and later, both only within
    // subformat 5. For a file that names no subformat, the "ENDM" block decides between success
    // and failure.
    for (auto const& [why, bytes, exact, result] : {
             Case{"same version", file(5, 3, true), true, true},
             Case{"later version, exact", file(5, 4, true), true, false},
             Case{"later version, minimum", file(5, 4, true), false, true},
             Case{"earlier version, minimum", file(5, 2, true), false, false},
             Case{"other subformat", file(6, 3, true), false, false},
             Case{"missing, no end", noSubformat, false, false},
             Case{"missing, with end", noSubformat + block("ENDM", ""), false, true},
         }) {
        ExtensibleBinarySurfaceReader reader;
        if (exact) {
            reader.expectExactSubformatVersion(static_cast<xbsrf::Subformat>(5), 3);
        } else {
            reader.expectMinimumSubformatVersion(static_cast<xbsrf::Subformat>(5), 3);
        }
        Read const run = readFile(bytes, reader);
        EXPECT_EQ(run.result, result) << why;
    }
}

TEST(ExtensibleBinarySurfaceReader, DeliversSurfacesAndCurvesOnlyToStreamsThatAreSet) {
    TrimmedNURBSSurface const surface = makeSurface();
    NURBSCurve curve;
    double const p[] = {0, 0, 0, 1};
    curve.setPackedRationalControlPoints(p, 1);
    // The first two values, both 0, serve as the knots: one point with two knots is a curve of
    // degree 0.
    curve.setKnots(p, 2);
    std::string const bytes = writeFile([&](auto& w) {
        // The newer layout keeps the loops and the flag, so the copy can be compared with the full
        // surface further down.
        w.setUseLegacyNURBS(false);
        w.onSurface(surface);
        w.onCurve(curve);
    });
    test::RecordingStream facets;
    ExtensibleBinarySurfaceReader reader;
    reader.setStream(&facets);
    reader.setCollectSurfaces(true);
    MemoryInputStream input(bytes);
    ASSERT_TRUE(reader.import(&input));
    // The stream set above takes facets; surfaces and curves are still collected in the reader.
    EXPECT_EQ(reader.getTrimmedSurfaces().size(), 1u);
    EXPECT_EQ(reader.getCurves().size(), 1u);

    ExtensibleBinarySurfaceReader copy(reader);
    ASSERT_EQ(copy.getTrimmedSurfaces().size(), 1u);
    // The pointers differ and the values agree: a copied reader has surfaces of its own and
    // doesn't share those of the first.
    EXPECT_NE(copy.getTrimmedSurfaces()[0], reader.getTrimmedSurfaces()[0]);
    EXPECT_EQ(*copy.getTrimmedSurfaces()[0], surface);

    ExtensibleBinarySurfaceReader skipping;
    Read const run = readFile(bytes, skipping);
    ASSERT_TRUE(run.result);
    EXPECT_TRUE(skipping.getTrimmedSurfaces().empty()) << "surfaces are skipped by default";
}

TEST(ExtensibleBinarySurfaceReader, ValidatesAndImportsFiles) {
    test::TemporaryFolder folder;
    std::wstring const good = folder.getPath(L"good.xbsrf");
    std::wstring const bad = folder.getPath(L"bad.xbsrf");
    {
        // Both output streams end with this block, before any of the files is opened for reading.
        FileOutputStream out(good);
        std::string const bytes = writeFile([](auto& w) { w.onFacets(threeSharingOneCorner().data(), 3); });
        out.write(bytes.data(), bytes.size());
        FileOutputStream other(bad);
        // A well-formed text, but not the namespace text that has to come first.
        std::string const wrong = text("TEXT", "VERSION=1");
        other.write(wrong.data(), wrong.size());
    }
    EXPECT_TRUE(ExtensibleBinarySurfaceReader::isValid(good));
    EXPECT_FALSE(ExtensibleBinarySurfaceReader::isValid(bad));
    // A file that doesn't exist gives false, not an exception.
    EXPECT_FALSE(ExtensibleBinarySurfaceReader::isValid(folder.getPath(L"missing.xbsrf")));
    ExtensibleBinarySurfaceReader reader;
    test::RecordingStream sink;
    reader.setStream(&sink);
    EXPECT_TRUE(reader.import(good));
    EXPECT_EQ(reader.getNumberOfFacets(), 3u);
    // A reader without a stream reports false, where a writer without one throws at the open.
    EXPECT_FALSE(ExtensibleBinarySurfaceReader().import(good)) << "no stream";
}
