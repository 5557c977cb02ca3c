/*
 * Tests drive stream binders that change coloured edges or facets into plain ones, or plain facets
 * into coloured ones, on the way to a recording sink. A binder collects converted records in a
 * buffer of fixed size, hands a full buffer on only when another record needs room, and sends the
 * remainder at close. The expected event lists therefore pin down batch sizes and order as well as
 * content. Further tests cover refusing and unset sinks, copied binders, and the vector sinks,
 * which append converted facets to a vector the caller owns.
 */
#include <geometry/ColorFacetVectorSinks.h>
#include <geometry/ColorStreamBinders.h>
#include <support/Checks.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velk;
using test::RecordingStream;
using ColorFacet = Stereolithography::ColorFacet;
using ColorFacetD = Stereolithography::ColorFacetD;
using ColorEdge = Stereolithography::ColorEdge;
using Events = std::vector<std::string>;

namespace {

// Logs each call as text and lets a test refuse exactly one of them by its position in the log.
// Only opening, edges and closing are overridden, so other notices leave no entry.
class RecordingEdgeStream : public EdgeStream {
public:
    Events events;
    std::vector<FacetVertex> edges;
    // Zero-based index into events of the call to refuse. The default of -1 equals no index, so
    // every call is accepted.
    int refuseAt = -1;

    bool onOpen() override { return record("open"); }
    bool onEdges(FacetVertex const* batch, std::uint64_t count) override {
        // The edges are stored before the verdict is known, so a refused batch still shows up
        // here.
        edges.insert(edges.end(), batch, batch + count);
        return record("edges " + std::to_string(count));
    }
    bool onClose() override { return record("close"); }

private:
    bool record(std::string event) {
        events.push_back(std::move(event));
        // The event just pushed has index size - 1, and it stays in the log even when refused.
        // With refuseAt = 1, "open" at index 0 passes and the call after it returns false.
        return static_cast<int>(events.size()) - 1 != refuseAt;
    }
};

// Edge i carries colour i and x = i in both its normal and its vertex, so a lost or shifted record
// shows up as a wrong x. The vertex has y = 1 and the normal y = 0, which tells the two apart.
std::vector<ColorEdge> makeColorEdges(std::uint64_t count) {
    std::vector<ColorEdge> edges(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        float const x = static_cast<float>(i);
        edges[i] = {static_cast<std::uint32_t>(i), {{x, 0, 0}, {x, 1, 0}}};
    }
    return edges;
}

// Uses the index as the colour, so a collected facet reveals its place in the input.
std::vector<ColorFacet> makeColorFacets(std::uint64_t count) {
    std::vector<Facet> const strip = test::makeStrip(count);
    std::vector<ColorFacet> facets(count);
    for (std::uint64_t i = 0; i < count; ++i)
        facets[i] = {static_cast<std::uint32_t>(i), strip[i]};
    return facets;
}

// Opens the protected hand-on for the tests.
struct FlushingBinder : ColorToColorlessFacetStreamBinder {
    using ColorToColorlessFacetStreamBinder::ColorToColorlessFacetStreamBinder;
    using ColorToColorlessFacetStreamBinder::flush;
    using ColorToColorlessFacetStreamBinder::getNumberOfAvailableFacets;
};

}  // namespace

// The input is one full buffer of 5460 edges plus 7. Filling the buffer exactly must not trigger a
// hand-on; the first edge that finds no room does.
TEST(ColorToColorlessEdgeStreamBinder, HoldsAFullBufferUntilTheNextBatchOrClose) {
    RecordingEdgeStream sink;
    ColorToColorlessEdgeStreamBinder binder(&sink);
    std::vector<ColorEdge> const edges = makeColorEdges(5460 + 7);
    EXPECT_TRUE(binder.onOpen());
    EXPECT_TRUE(binder.isRelevantRegion(BoundingBox3D()));
    EXPECT_TRUE(binder.onColorMode(true));
    EXPECT_TRUE(binder.onColors({1, 2}));
    EXPECT_TRUE(binder.onNumberOfEdges(5467));
    EXPECT_TRUE(binder.onEdges(edges.data(), 5460));
    EXPECT_EQ(sink.events, Events{"open"});
    // The buffer is full here, yet a count of zero needs no room, so the full buffer stays where
    // it is.
    EXPECT_TRUE(binder.onEdges(edges.data() + 5460, 0));
    EXPECT_EQ(sink.events, Events{"open"}) << "an empty batch hands nothing on";
    EXPECT_TRUE(binder.onEdges(edges.data() + 5460, 7));
    EXPECT_EQ(sink.events, (Events{"open", "edges 5460"}));
    EXPECT_TRUE(binder.onClose());
    EXPECT_EQ(sink.events, (Events{"open", "edges 5460", "edges 7", "close"}));
    ASSERT_EQ(sink.edges.size(), edges.size());
    // Index 5466 is the last edge, the seventh of the second batch, so this also checks that the
    // buffer is refilled from its start.
    EXPECT_EQ(sink.edges[5466].normal.x, edges[5466].edge.normal.x);
    EXPECT_EQ(sink.edges[5466].vertex.y, 1.0f);
}

// One call with 4000 facets overruns the buffer twice: 1820 + 1820 leaves 360, which waits for the
// close. The bounding box is accepted with true but does not appear among the sink's events.
TEST(ColorToColorlessFacetStreamBinder, HandsOnBuffersOf1820AndKeepsNoticesBack) {
    RecordingStream sink;
    ColorToColorlessFacetStreamBinder binder(&sink);
    std::vector<ColorFacet> const facets = makeColorFacets(4000);
    EXPECT_TRUE(binder.onOpen());
    EXPECT_TRUE(binder.onNumberOfFacets(4000));
    EXPECT_TRUE(binder.onBoundingBox(BoundingBox3D()));
    EXPECT_TRUE(binder.onFacetProgress(0.5));
    EXPECT_TRUE(binder.onFacets(facets.data(), 4000));
    EXPECT_TRUE(binder.onClose());
    EXPECT_EQ(sink.events, (Events{"open", "facets 1820", "facets 1820", "facets 360", "close"}));
    ASSERT_EQ(sink.facets.size(), 4000u);
    EXPECT_EQ(sink.facets[3999].c.vertex.x, facets[3999].facet.c.vertex.x);
    EXPECT_TRUE(sink.faults.empty());
}

// Double precision input shares the buffering of the float path: 3000 facets arrive as 1820 and
// 1180.
TEST(ColorToColorlessFacetStreamBinder, ConvertsDoublePrecisionBatchesIntoItsBuffer) {
    RecordingStream sink;
    ColorToColorlessFacetStreamBinder binder(&sink);
    std::vector<ColorFacetD> precise(3000);
    for (std::size_t i = 0; i < precise.size(); ++i)
        Stereolithography::setFacetD(precise[i], 5u, Vector3D(double(i), 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0));
    EXPECT_TRUE(binder.onOpen());
    EXPECT_TRUE(binder.onHighPrecisionFacets(precise.data(), precise.size()));
    EXPECT_TRUE(binder.onClose());
    EXPECT_EQ(sink.batchSizes, (std::vector<std::uint64_t>{1820, 1180}));
    // Whole numbers of this size are exact in a float, so the narrowed coordinate can be compared
    // for equality.
    EXPECT_EQ(sink.facets[2999].a.vertex.x, 2999.0f);
}

// An explicit flush passes on a batch of zero facets, while closing with an empty buffer goes
// straight to the sink's close. A subclass that calls flush must expect that empty batch to reach
// its sink.
TEST(ColorToColorlessFacetStreamBinder, FlushHandsOnEvenAnEmptyBufferWhileCloseDoesNot) {
    RecordingStream sink;
    FlushingBinder binder(&sink);
    EXPECT_TRUE(binder.onOpen());
    EXPECT_TRUE(binder.flush());
    EXPECT_TRUE(binder.onClose());
    EXPECT_EQ(sink.events, (Events{"open", "facets 0", "close"}));
    // With nothing buffered, the free room equals the whole capacity of 1820.
    EXPECT_EQ(binder.getNumberOfAvailableFacets(), 1820u);
}

// The buffer for coloured facets holds 1724. Of the first 2000 facets, 1724 are handed on and 276
// stay; the 10 tiny ones join them, which makes the closing batch 286. Unlike the binder that
// drops colours, this one passes the bounding box to its sink.
TEST(ColorlessToColorFacetStreamBinder, GivesEveryFacetTheColourOfANewFaceAndForwardsTheBox) {
    RecordingStream sink;
    ColorlessToColorFacetStreamBinder binder(&sink);
    std::vector<Facet> const facets = test::makeStrip(2000);
    std::vector<Stereolithography::TinyFacet> const tiny(10, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(binder.onOpen());
    EXPECT_TRUE(binder.onNumberOfFacets(2010));
    EXPECT_TRUE(binder.onGroup(2));
    EXPECT_TRUE(binder.onFaceId(3));
    EXPECT_TRUE(binder.onFacetProgress(0.1));
    EXPECT_TRUE(binder.onFacets(facets.data(), facets.size()));
    EXPECT_TRUE(binder.onBoundingBox(BoundingBox3D(Vector3D(0, 0, 0), Vector3D(1, 1, 1))));
    EXPECT_TRUE(binder.onFacets(tiny.data(), tiny.size()));
    EXPECT_TRUE(binder.onClose());
    // The box overtakes the facets still buffered.
    EXPECT_EQ(sink.events, (Events{"open", "color facets 1724", "box", "color facets 286", "close"}));
    ASSERT_EQ(sink.colorFacets.size(), 2010u);
    for (ColorFacet const& facet : sink.colorFacets)
        ASSERT_EQ(facet.color, 0xFFFFFFFFu);
    EXPECT_EQ(sink.colorFacets[1999].facet.b.vertex.x, facets[1999].b.vertex.x);
    // A tiny facet is given here as three points only, so the normal has to come from them: (1, 0,
    // 0) x (0, 1, 0) = (0, 0, 1).
    EXPECT_EQ(sink.colorFacets[2009].facet.a.normal.z, 1.0f);
}

// Each case refuses one event by index and expects the log to end there, since the binder passes
// on nothing after a refusal.
TEST(ColorStreamBinders, RefusedRecordsLeaveTheBufferAndARefusedCloseFlushSkipsTheSinksClose) {
    struct Case {
        char const* why;
        int refuseAt;
        Events events;
        bool batchAccepted;
        bool closed;
    };
    // Index 1 is the first full buffer, sent from within onFacets, so the batch itself fails.
    // Indices 3 and 4 are reached only in onClose, after the batch was accepted: first the
    // remaining 360 facets, then the sink's own close.
    for (auto const& [why, refuseAt, events, batchAccepted, closed] :
         {Case{"a full buffer refused", 1, {"open", "facets 1820"}, false, false},
          Case{"the last records refused at close",
               3,
               {"open", "facets 1820", "facets 1820", "facets 360"},
               true,
               false},
          Case{"the sink's close refused",
               4,
               {"open", "facets 1820", "facets 1820", "facets 360", "close"},
               true,
               false}}) {
        RecordingStream sink;
        sink.refuseAt = refuseAt;
        ColorToColorlessFacetStreamBinder binder(&sink);
        std::vector<ColorFacet> const facets = makeColorFacets(4000);
        ASSERT_TRUE(binder.onOpen()) << why;
        EXPECT_EQ(binder.onFacets(facets.data(), 4000), batchAccepted) << why;
        // Closing is tried only after an accepted batch; another call would add events to the list
        // expected for a refused one.
        if (batchAccepted) {
            EXPECT_EQ(binder.onClose(), closed) << why;
        }
        EXPECT_EQ(sink.events, events) << why;
    }
    // Refused edges are gone: the buffer takes the next batch from its start.
    RecordingEdgeStream edgeSink;
    // Index 1 is the hand-on of the full buffer, which happens during the second onEdges call, not
    // the first.
    edgeSink.refuseAt = 1;
    ColorToColorlessEdgeStreamBinder binder(&edgeSink);
    std::vector<ColorEdge> const edges = makeColorEdges(5461);
    EXPECT_TRUE(binder.onOpen());
    EXPECT_TRUE(binder.onEdges(edges.data(), 5460));
    // The refusal of the older 5460 edges is reported to the caller of this batch, whose single
    // edge is not taken in.
    EXPECT_FALSE(binder.onEdges(edges.data() + 5460, 1));
    // The same edge is offered again and now fits without a hand-on. The final "edges 1" proves
    // both that the refused edges left the buffer and that the failed call stored nothing.
    EXPECT_TRUE(binder.onEdges(edges.data() + 5460, 1));
    EXPECT_TRUE(binder.onClose());
    EXPECT_EQ(edgeSink.events, (Events{"open", "edges 5460", "edges 1", "close"}));
}

// The copy is made while 10 facets are buffered. The original then takes 3 more and closes with
// 13, while the copy still closes with its own 10.
TEST(ColorStreamBinders, CopyHasTheSameSinkAndItsOwnBufferedRecords) {
    RecordingStream sink;
    ColorlessToColorFacetStreamBinder binder(&sink);
    std::vector<Facet> const facets = test::makeStrip(10);
    EXPECT_TRUE(binder.onFacets(facets.data(), 10));
    ColorlessToColorFacetStreamBinder copy(binder);
    EXPECT_EQ(copy.getStream().getPointer(), &sink);
    // Opening comes after the first facets on purpose: it leaves the buffered records in place, or
    // the batch would be 3 instead of 13.
    EXPECT_TRUE(binder.onOpen());
    EXPECT_TRUE(binder.onFacets(facets.data(), 3));
    EXPECT_TRUE(binder.onClose());
    EXPECT_TRUE(copy.onOpen());
    EXPECT_TRUE(copy.onClose());
    EXPECT_EQ(sink.batchSizes, (std::vector<std::uint64_t>{13, 10}));
}

TEST(ColorStreamBinders, UnsetSinkThrowsAtTheFirstEventPassedOn) {
    test::ExpectedChecks checks;
    ColorToColorlessEdgeStreamBinder edges;
    ColorToColorlessFacetStreamBinder colorless;
    ColorlessToColorFacetStreamBinder colored;
    EXPECT_THROW(edges.onOpen(), NullPointerException);
    EXPECT_THROW(colorless.onOpen(), NullPointerException);
    // The box serves as the trigger here because this binder forwards it at once, without going
    // through the buffer.
    EXPECT_THROW(colored.onBoundingBox(BoundingBox3D()), NullPointerException);
    EXPECT_TRUE(checks.saw("object"));
}

// Two runs of 3 float facets and 1 double precision facet give 8 entries, so opening the sink
// again does not clear the vector. A caller who wants only the latest run has to empty it first.
TEST(ColorFacetStreamToVector, AppendsEveryRunAndNarrowsDoublePrecision) {
    std::vector<ColorFacet> collected;
    ColorFacetStreamToVector sink(&collected);
    std::vector<ColorFacet> const facets = makeColorFacets(3);
    ColorFacetD precise;
    Stereolithography::setFacetD(precise, 9u, Vector3D(0.1, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0));
    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(sink.onOpen());
        EXPECT_TRUE(sink.onFacets(facets.data(), 3));
        EXPECT_TRUE(sink.onHighPrecisionFacets(&precise, 1));
        EXPECT_TRUE(sink.onBoundingBox(BoundingBox3D()));
        EXPECT_TRUE(sink.onClose());
    }
    ASSERT_EQ(collected.size(), 8u);
    EXPECT_EQ(collected[2].color, 2u);
    EXPECT_EQ(collected[3].color, 9u);
    // The value 0.1 has no exact binary form; the stored coordinate must be the float nearest to
    // it.
    EXPECT_EQ(collected[3].facet.a.vertex.x, 0.1f);
}

// Widening cannot restore lost digits: a float 0.1 becomes double(0.1f), which differs from 0.1,
// while the facet delivered in double precision keeps 0.1 itself. Both batches are taken without a
// preceding onOpen.
TEST(ColorFacetStreamToVectorD, WidensColourFacetsAndKeepsDoublePrecision) {
    std::vector<ColorFacetD> collected;
    ColorFacetStreamToVectorD sink(&collected);
    ColorFacet facet = makeColorFacets(1)[0];
    facet.color = 0x12345678u;
    facet.facet.a.vertex.x = 0.1f;
    ColorFacetD precise;
    Stereolithography::setFacetD(precise, 9u, Vector3D(0.1, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0));
    EXPECT_TRUE(sink.onFacets(&facet, 1));
    EXPECT_TRUE(sink.onHighPrecisionFacets(&precise, 1));
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0].color, 0x12345678u);
    EXPECT_EQ(collected[0].facet.a.vertex.x, double(0.1f));
    EXPECT_EQ(collected[0].facet.c.normal.z, double(facet.facet.c.normal.z));
    EXPECT_EQ(collected[1].facet.a.vertex.x, 0.1);
}

TEST(ColorFacetVectorSinks, WithoutAVectorReportAndRefuseBatches) {
    test::ExpectedChecks checks;
    ColorFacetStreamToVector single(nullptr);
    ColorFacetStreamToVectorD wide(nullptr);
    // The missing vector is reported by the constructors, before any batch arrives; the batches
    // below then just return false.
    EXPECT_TRUE(checks.saw("m_buf", "geometry/geometry/ColorFacetVectorSinks"));
    ColorFacet const facet = makeColorFacets(1)[0];
    ColorFacetD precise{};
    EXPECT_FALSE(single.onFacets(&facet, 1));
    EXPECT_FALSE(wide.onFacets(&facet, 1));
    EXPECT_FALSE(wide.onHighPrecisionFacets(&precise, 1));
}

// A null array is refused only when the count says there is something to read. With a count of 0
// it is accepted, and in both cases the vectors stay empty.
TEST(ColorFacetVectorSinks, RefuseABatchWithoutAnArrayAndKeepNothingOfIt) {
    std::vector<ColorFacet> narrow;
    std::vector<ColorFacetD> wide;
    ColorFacetStreamToVector single(&narrow);
    ColorFacetStreamToVectorD precise(&wide);
    EXPECT_FALSE(single.onFacets(nullptr, 4));
    EXPECT_FALSE(single.onHighPrecisionFacets(nullptr, 4));
    EXPECT_FALSE(precise.onFacets(nullptr, 4));
    EXPECT_FALSE(precise.onHighPrecisionFacets(nullptr, 4));
    EXPECT_TRUE(single.onFacets(nullptr, 0));
    EXPECT_TRUE(precise.onHighPrecisionFacets(nullptr, 0));
    EXPECT_TRUE(narrow.empty());
    EXPECT_TRUE(wide.empty());
}

namespace {

// Buffers `count` records without a sink, then hands them on with none, at the next batch when the
// buffer is full and at `onClose`: each throws and keeps the records for the sink set afterwards.
template <class Binder, class Sink, class Deliver, class Received>
void expectRecordsKeptWithoutASink(char const* why, std::uint64_t count, Deliver deliver, Received received) {
    test::ExpectedChecks checks;
    Binder binder;
    EXPECT_TRUE(deliver(binder, count)) << why << ": a batch that fits needs no sink";
    // Only a full buffer must hand on to take one more record. With just 7 buffered, the extra
    // record would fit without a throw and raise the final count to 8.
    if (count == Binder::BUFFER_SIZE) {
        EXPECT_THROW(deliver(binder, 1), NullPointerException) << why;
    }
    // The throw must leave the buffer as it was, because the same records are expected at the
    // second close.
    EXPECT_THROW(binder.onClose(), NullPointerException) << why;
    Sink sink;
    binder.setStream(&sink);
    EXPECT_TRUE(binder.onClose()) << why;
    // Exactly count records arrive: none were lost in the throws, and the extra record offered to
    // the full buffer was not kept.
    EXPECT_EQ(received(sink), count) << why;
}

}  // namespace

// Inputs are sized by each binder's own BUFFER_SIZE, so the full case stays an exact fit if a
// capacity changes.
TEST(ColorStreamBinders, UnsetSinkKeepsTheBufferedRecords) {
    std::vector<ColorEdge> const edges = makeColorEdges(ColorToColorlessEdgeStreamBinder::BUFFER_SIZE);
    std::vector<ColorFacet> const colored = makeColorFacets(ColorToColorlessFacetStreamBinder::BUFFER_SIZE);
    std::vector<Facet> const plain = test::makeStrip(ColorlessToColorFacetStreamBinder::BUFFER_SIZE);
    for (bool full : {true, false}) {
        char const* const why = full ? "a full buffer" : "a few records";
        // The two lambdas hide what differs between binders: the record type delivered and the
        // vector in which the sink collects it.
        expectRecordsKeptWithoutASink<ColorToColorlessEdgeStreamBinder, RecordingEdgeStream>(
            why, full ? edges.size() : 7,
            [&](ColorToColorlessEdgeStreamBinder& b, std::uint64_t n) { return b.onEdges(edges.data(), n); },
            [](RecordingEdgeStream const& s) { return s.edges.size(); });
        expectRecordsKeptWithoutASink<ColorToColorlessFacetStreamBinder, RecordingStream>(
            why, full ? colored.size() : 7,
            [&](ColorToColorlessFacetStreamBinder& b, std::uint64_t n) { return b.onFacets(colored.data(), n); },
            [](RecordingStream const& s) { return s.facets.size(); });
        expectRecordsKeptWithoutASink<ColorlessToColorFacetStreamBinder, RecordingStream>(
            why, full ? plain.size() : 7,
            [&](ColorlessToColorFacetStreamBinder& b, std::uint64_t n) { return b.onFacets(plain.data(), n); },
            [](RecordingStream const& s) { return s.colorFacets.size(); });
    }
}
