// Every writer against what a producer may hand it: a batch without an array, corners that are not
// finite or lie beyond what its reader takes, and a run abandoned without `onClose` whose stream the
// host then releases. Whatever a writer reports as written, its reader reads back whole.

#include <geometry/io/ASCIISTLReader.h>
#include <geometry/io/ASCIISTLWriter.h>
#include <geometry/io/BinarySTLReader.h>
#include <geometry/io/BinarySTLWriter.h>
#include <geometry/io/ExtensibleBinarySurfaceReader.h>
#include <geometry/io/ExtensibleBinarySurfaceWriter.h>
#include <geometry/io/InventorWriter.h>
#include <geometry/io/ProEngineerSLPReader.h>
#include <geometry/io/ProEngineerSLPWriter.h>
#include <geometry/io/SVGFacetWriter.h>
#include <geometry/io/VRMLWriter.h>
#include <geometry/io/WavefrontObjectReader.h>
#include <geometry/io/WavefrontObjectWriter.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/TextImport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

using namespace Velk;

namespace {

float const INF = std::numeric_limits<float>::infinity();
float const NAN_VALUE = std::numeric_limits<float>::quiet_NaN();
float const FLOAT_MAX = std::numeric_limits<float>::max();

/// What the reader of a format makes of a file: its answer and the facets it delivered.
using ReadBack = std::function<test::TextImport(std::string const& bytes)>;

struct WriterCase {
    char const* name;
    std::function<std::unique_ptr<FacetStream>(OutputStream*)> make;
    /// Empty for the formats the library does not read.
    ReadBack read;
    /// The largest coordinate magnitude its reader takes.
    float limit = FLOAT_MAX;
};

template <class Writer>
std::unique_ptr<FacetStream> makeWriter(OutputStream* out) {
    return std::make_unique<Writer>(out);
}

template <class Reader>
test::TextImport readBack(std::string const& bytes) {
    return test::importText<Reader>(bytes);
}

/// The largest float that a binary STL reader takes: the last at or below 1e30.
float getSTLLimit() {
    float limit = 1e30f;
    while (static_cast<double>(limit) > 1e30)
        limit = std::nextafter(limit, 0.0f);
    return limit;
}

std::vector<WriterCase> const& writerCases() {
    static std::vector<WriterCase> const cases = {
        {"binary STL", makeWriter<BinarySTLWriter>, readBack<BinarySTLReader>, getSTLLimit()},
        {"ASCII STL", makeWriter<ASCIISTLWriter>, readBack<ASCIISTLReader>},
        {"SLP", makeWriter<ProEngineerSLPWriter>, readBack<ProEngineerSLPReader>},
        {"OBJ", makeWriter<WavefrontObjectWriter>, readBack<WavefrontObjectReader>},
        {"xbsrf", makeWriter<ExtensibleBinarySurfaceWriter>, readBack<ExtensibleBinarySurfaceReader>},
        {"SVG", makeWriter<SVGFacetWriter>, {}},
        {"VRML", makeWriter<VRMLWriter>, {}},
        {"Inventor", makeWriter<InventorWriter>, {}},
    };
    return cases;
}

/// A run of `batches`; the answer of each batch is checked against `accepted`.
std::string writeRun(WriterCase const& c, std::vector<std::vector<Facet>> const& batches,
                     std::vector<bool> const& accepted) {
    test::MemoryOutputStream out;
    std::unique_ptr<FacetStream> writer = c.make(&out);
    EXPECT_TRUE(writer->onOpen()) << c.name;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        EXPECT_EQ(writer->onFacets(batches[i].data(), batches[i].size()), accepted[i]) << c.name << ", batch " << i;
    }
    EXPECT_TRUE(writer->onClose()) << c.name;
    return out.bytes;
}

/// A facet with one corner coordinate replaced: `which` counts x, y, z of a, then of b, then of c.
Facet withCoordinate(Facet f, int which, float value) {
    Vertex3D* corners[3] = {&f.a.vertex, &f.b.vertex, &f.c.vertex};
    float* coordinate[3] = {&corners[which / 3]->x, &corners[which / 3]->y, &corners[which / 3]->z};
    *coordinate[which % 3] = value;
    return f;
}

}  // namespace

TEST(Writers, RefuseABatchWithoutAnArrayAndWriteNothingOfIt) {
    std::vector<Facet> const strip = test::makeStrip(3);
    for (WriterCase const& c : writerCases()) {
        test::MemoryOutputStream out;
        std::unique_ptr<FacetStream> writer = c.make(&out);
        ASSERT_TRUE(writer->onOpen()) << c.name;
        EXPECT_TRUE(writer->onFacets(static_cast<Facet const*>(nullptr), 0)) << c.name << ": an empty batch";
        {
            // The OBJ writer also reports the null array through its check.
            test::ExpectedChecks const checks;
            EXPECT_FALSE(writer->onFacets(static_cast<Facet const*>(nullptr), 3)) << c.name;
            EXPECT_FALSE(writer->onFacets(static_cast<Stereolithography::TinyFacet const*>(nullptr), 3)) << c.name;
            EXPECT_FALSE(writer->onHighPrecisionFacets(nullptr, 3)) << c.name;
            Vertex3D const vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            Stereolithography::ReferenceFacet const indices[1] = {{0, 1, 2}};
            EXPECT_FALSE(writer->onFacets(nullptr, 3, indices, 1)) << c.name << ": indexed, no vertices";
            EXPECT_FALSE(writer->onFacets(vertices, 3, nullptr, 1)) << c.name << ": indexed, no facets";
            if (auto* colored = dynamic_cast<ColorFacetStream*>(writer.get())) {
                EXPECT_FALSE(colored->onFacets(static_cast<Stereolithography::ColorFacet const*>(nullptr), 3))
                    << c.name;
                EXPECT_FALSE(colored->onHighPrecisionFacets(nullptr, 3)) << c.name;
            }
        }
        EXPECT_TRUE(writer->onFacets(strip.data(), strip.size())) << c.name;
        EXPECT_TRUE(writer->onClose()) << c.name;
        EXPECT_EQ(out.bytes, writeRun(c, {strip}, {true})) << c.name << ": the refused batch left bytes behind";
    }
}

// A corner is refused whichever coordinate carries the fault; the file is then that of the run
// without the refused batch, and reads back whole.
TEST(Writers, RefuseCornersThatAreNotFinite) {
    std::vector<Facet> const strip = test::makeStrip(4);
    for (WriterCase const& c : writerCases()) {
        std::string const clean = writeRun(c, {strip}, {true});
        for (float bad : {NAN_VALUE, INF, -INF}) {
            for (int which : {0, 4, 8}) {
                std::vector<Facet> batch = strip;
                batch[2] = withCoordinate(batch[2], which, bad);
                EXPECT_EQ(writeRun(c, {strip, batch}, {true, false}), clean)
                    << c.name << ", " << bad << " at " << which;
            }
        }
        test::MemoryOutputStream out;
        std::unique_ptr<FacetStream> writer = c.make(&out);
        ASSERT_TRUE(writer->onOpen());
        Stereolithography::FacetD wide{};
        wide.b.vertex.x = 1e39;
        EXPECT_FALSE(writer->onHighPrecisionFacets(&wide, 1)) << c.name << ": a double beyond float range";
        if (c.read) {
            test::TextImport const run = c.read(clean);
            EXPECT_TRUE(run.result) << c.name;
            EXPECT_EQ(run.sink.facets.size(), strip.size()) << c.name;
        }
    }
}

// A batch larger than a writer's own buffer is refused whole wherever its bad corner lies: on
// either side of the binary STL writer's 1,310-record buffer and at the batch's ends.
TEST(Writers, RefuseALargeBatchWhereverItsBadCornerLies) {
    std::vector<Facet> const strip = test::makeStrip(3000);
    for (WriterCase const& c : writerCases()) {
        std::string const clean = writeRun(c, {strip}, {true});
        for (std::size_t at : {std::size_t{0}, std::size_t{1309}, std::size_t{1310}, std::size_t{2999}}) {
            std::vector<Facet> batch = strip;
            batch[at] = withCoordinate(batch[at], 7, NAN_VALUE);
            EXPECT_EQ(writeRun(c, {strip, batch}, {true, false}), clean) << c.name << ", bad facet " << at;
        }
    }
}

// At its reader's limit a writer writes, and the reader takes it back; one float further on, the
// writer refuses. Both signs, in every coordinate.
TEST(Writers, WriteUpToTheirReadersLimitAndNoFurther) {
    std::vector<Facet> const strip = test::makeStrip(2);
    for (WriterCase const& c : writerCases()) {
        if (!c.read) continue;
        float const beyond = std::nextafter(c.limit, INF);
        for (int which = 0; which < 9; ++which) {
            for (float sign : {1.0f, -1.0f}) {
                std::vector<Facet> at = strip, past = strip;
                at[1] = withCoordinate(at[1], which, sign * c.limit);
                past[0] = withCoordinate(past[0], which, sign * beyond);
                std::string const bytes = writeRun(c, {strip, at, past}, {true, true, false});
                test::TextImport const run = c.read(bytes);
                EXPECT_TRUE(run.result) << c.name << " at " << which;
                ASSERT_EQ(run.sink.facets.size(), 4u) << c.name << " at " << which;
                Facet const& got = run.sink.facets[3];
                Vertex3D const corners[3] = {got.a.vertex, got.b.vertex, got.c.vertex};
                float const coordinate[3] = {corners[which / 3].x, corners[which / 3].y, corners[which / 3].z};
                // The text formats print six significant digits.
                EXPECT_NEAR(coordinate[which % 3] / c.limit, sign, 1e-5) << c.name << " at " << which;
            }
        }
    }
}

// The binary STL reader is the judge of its limit: one float beyond it, a file made by hand is
// refused, and a file marked as drawn in inches is read scaled when its reader honours the mark.
TEST(BinarySTLWriter, RefusesWhatItsReaderRefuses) {
    float const limit = getSTLLimit();
    Facet const past = test::makeFacet({0, 0, 0}, {std::nextafter(limit, INF), 0, 0}, {0, 1, 0});
    BinarySTLReader reader;
    EXPECT_FALSE(test::importText(test::makeBinarySTL({past}), reader).result);

    float inches = std::nextafter(std::nextafter(static_cast<float>(1e30 / 25.4), 0.0f), 0.0f);
    int outcomes[2] = {0, 0};
    for (int step = 0; step < 5; ++step, inches = std::nextafter(inches, INF)) {
        Facet const f = test::makeFacet({0, 0, 0}, {-inches, 0, 0}, {0, 1, 0});
        test::MemoryOutputStream out;
        BinarySTLWriter writer(&out);
        writer.setUnit(BinarySTLWriter::UNIT_INCHES);
        ASSERT_TRUE(writer.onOpen());
        bool const written = writer.onFacets(&f, 1);
        ASSERT_TRUE(writer.onClose());
        BinarySTLReader scaling;
        scaling.setAutoScale(true);
        bool const taken = test::importText(test::makeBinarySTL({f}, "application/sla;IN"), scaling).result;
        EXPECT_EQ(written, taken) << inches;
        if (written) {
            EXPECT_TRUE(test::importText(out.bytes, scaling).result) << inches;
        }
        ++outcomes[written ? 1 : 0];
    }
    EXPECT_GT(outcomes[0], 0) << "no value beyond the limit was tried";
    EXPECT_GT(outcomes[1], 0) << "no value within the limit was tried";
}

// The reader takes its unit from the words of the header text, the description's among them: a
// description that ends in the word for inches scales what the reader reads by 25.4.
TEST(BinarySTLWriter, JudgesCoordinatesByTheUnitItsHeaderTextGives) {
    float const limit = getSTLLimit();
    Facet const largest = test::makeFacet({0, 0, 0}, {limit, 0, 0}, {0, 1, 0});
    struct Case {
        char const* description;
        BinarySTLWriter::Unit unit;
        bool accepted;
    };
    for (Case const& c :
         {Case{"part;IN", BinarySTLWriter::UNIT_NONE, false}, Case{"IN", BinarySTLWriter::UNIT_NONE, false},
          Case{"IN;MM", BinarySTLWriter::UNIT_NONE, true}, Case{"MM", BinarySTLWriter::UNIT_INCHES, true},
          Case{"part IN", BinarySTLWriter::UNIT_NONE, true}, Case{"in", BinarySTLWriter::UNIT_NONE, true}}) {
        test::MemoryOutputStream out;
        BinarySTLWriter writer(&out);
        writer.setUnit(c.unit);
        writer.setDescription(c.description);
        ASSERT_TRUE(writer.onOpen());
        EXPECT_EQ(writer.onFacets(&largest, 1), c.accepted) << c.description;
        ASSERT_TRUE(writer.onClose());
        BinarySTLReader scaling;
        scaling.setAutoScale(true);
        test::TextImport const run = test::importText(out.bytes, scaling);
        EXPECT_TRUE(run.result) << c.description;
        EXPECT_EQ(run.sink.facets.size(), c.accepted ? 1u : 0u) << c.description;
    }
}

// On a seekable stream the head is written again at `onClose` from the unit and description as they
// stand then, and a unit set after the facets were written may put them beyond what the reader
// takes. Whatever `onClose` answers, the file reads back exactly when it answers true.
TEST(BinarySTLWriter, ClosesAsWrittenOnlyWhatItsReaderTakesUnderTheFinalHead) {
    using Unit = BinarySTLWriter::Unit;
    struct Case {
        char const* why;
        Unit first;
        float x;
        bool seekable;
        std::function<void(BinarySTLWriter&)> change;
        bool closed;
        char const* header;
    };
    auto const inches = [](BinarySTLWriter& w) { w.setUnit(BinarySTLWriter::UNIT_INCHES); };
    auto const none = [](BinarySTLWriter& w) { w.setUnit(BinarySTLWriter::UNIT_NONE); };
    Unit const mm = BinarySTLWriter::UNIT_NONE, in = BinarySTLWriter::UNIT_INCHES;
    for (auto const& [why, first, x, seekable, change, closed, header] : {
             Case{"inches after a facet beyond their limit", mm, 1e29f, true, inches, false, "application/sla;IN"},
             Case{"a description that says inches", mm, 1e29f, true,
                  [](BinarySTLWriter& w) { w.setDescription(";IN"); }, false, "application/sla;;IN"},
             Case{"inches after facets within their limit", mm, 3.9e28f, true, inches, true, "application/sla;IN"},
             Case{"a description after the facets", mm, 1e29f, true,
                  [](BinarySTLWriter& w) { w.setDescription("part"); }, true, "application/sla;part"},
             Case{"inches dropped after facets", in, 3.9e28f, true, none, true, "application/sla "},
             Case{"inches on a stream that cannot seek", mm, 1e29f, false, inches, true, "application/sla "},
         }) {
        Facet const f = test::makeFacet({0, 0, 0}, {x, 0, 0}, {0, 1, 0});
        test::MemoryOutputStream out;
        out.seekable = seekable;
        BinarySTLWriter writer(&out);
        writer.setUnit(first);
        ASSERT_TRUE(writer.onOpen());
        ASSERT_TRUE(writer.onFacets(&f, 1)) << why;
        change(writer);
        EXPECT_EQ(writer.onClose(), closed) << why;
        EXPECT_EQ(out.bytes.substr(0, std::strlen(header)), header) << why;
        BinarySTLReader scaling;
        scaling.setAutoScale(true);
        test::TextImport const run = test::importText(out.bytes, scaling);
        EXPECT_EQ(run.result, closed) << why;
        EXPECT_EQ(run.sink.facets.size(), closed ? 1u : 0u) << why;
    }
}

// A run abandoned without `onClose` (as when a reader refuses a batch) is followed by the host
// releasing its stream and then the writer: the writer must not touch the stream after the run's
// last event. The second half shows a use after free under AddressSanitizer.
TEST(Writers, LeaveTheStreamAloneWhenARunIsAbandoned) {
    std::vector<Facet> const strip = test::makeStrip(5);
    for (WriterCase const& c : writerCases()) {
        auto out = std::make_unique<test::MemoryOutputStream>();
        std::unique_ptr<FacetStream> writer = c.make(out.get());
        ASSERT_TRUE(writer->onOpen()) << c.name;
        ASSERT_TRUE(writer->onFacets(strip.data(), strip.size())) << c.name;
        std::string const seen = out->bytes;
        writer.reset();
        EXPECT_EQ(out->bytes, seen) << c.name << ": the writer's destructor wrote to the stream";

        writer = c.make(out.get());
        ASSERT_TRUE(writer->onOpen()) << c.name;
        ASSERT_TRUE(writer->onFacets(strip.data(), strip.size())) << c.name;
        out.reset();
        writer.reset();
    }
}
