/*
 * Sends facets, edges and coloured facets through converting, filtering and buffering streams and
 * compares what reaches the sink at the end. The usual order is open, then records, then close,
 * and a false result from the sink has to travel back to the caller. Batch sizes matter as much as
 * contents, because they show when a buffer was flushed and when a batch was passed on whole.
 * Several cases sit right at a buffer or chunk limit.
 */
#include <geometry/BufferedColorFacetStream.h>
#include <geometry/BufferedEdgeStream.h>
#include <geometry/BufferedFacetStream.h>
#include <geometry/FacetSinks.h>
#include <geometry/MergeFacetStream.h>
#include <geometry/StreamFilters.h>
#include <support/Checks.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Velk;
using test::RecordingStream;

TEST(FacetStream, ConvertsOtherRecordKindsInChunks) {
    struct Case {
        std::uint64_t count;
        std::vector<std::uint64_t> batches;
    };
    // Chunks hold up to 1024 records: 1500 arrive as 1024 + 476, 1025 leave a last chunk of 1, and
    // 0 records make no call.
    for (auto const& [count, batches] :
         {Case{0, {}}, Case{1024, {1024}}, Case{1025, {1024, 1}}, Case{2048, {1024, 1024}}, Case{1500, {1024, 476}}}) {
        std::vector<Stereolithography::TinyFacet> tiny(count, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        RecordingStream sink;
        FacetStreamFilter filter(&sink);
        ASSERT_TRUE(sink.onOpen());
        EXPECT_TRUE(filter.onFacets(tiny.data(), count));
        EXPECT_EQ(sink.batchSizes, batches) << count;
        if (count > 0) {
            // The source records carry positions only, so this normal was computed during the
            // conversion.
            EXPECT_EQ(sink.facets[0].b.normal.z, 1.0f);
        }
    }
}

TEST(FacetStream, IndexedBatchesArriveWholeAndCollapsedFacetsGetTheZeroNormal) {
    std::vector<Vertex3D> const vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<Stereolithography::ReferenceFacet> indices(5000, {0, 1, 2});
    // Three equal indices collapse facet 7 to a point, which must not stop the batch.
    indices[7] = {1, 1, 1};
    RecordingStream sink;
    ASSERT_TRUE(sink.onOpen());
    // The qualified name runs the base class conversion, which then calls the sink's own onFacets.
    // Indexed facets are not cut into chunks, so 5000 arrive at once, and an empty indexed batch
    // is passed on as a batch of 0.
    EXPECT_TRUE(sink.FacetStream::onFacets(vertices.data(), 3, indices.data(), indices.size()));
    EXPECT_EQ(sink.batchSizes, std::vector<std::uint64_t>{5000});
    Vertex3D const zero = sink.facets[7].c.normal;
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    EXPECT_TRUE(sink.FacetStream::onFacets(vertices.data(), 3, indices.data(), 0));
    EXPECT_EQ(sink.batchSizes.back(), 0u);
}

TEST(FacetStream, RefusedChunkEndsTheConversion) {
    std::vector<Stereolithography::FacetD> facets(3000, Stereolithography::FacetD{});
    RecordingStream sink;
    // Event 0 is the open and event 1 the first chunk. 3000 records would need three chunks, but
    // after the refusal of the first no other is sent. The refused one is still recorded.
    sink.refuseAt = 1;
    ASSERT_TRUE(sink.onOpen());
    EXPECT_FALSE(sink.onHighPrecisionFacets(facets.data(), facets.size()));
    EXPECT_EQ(sink.batchSizes.size(), 1u);
}

// A conversion reads every record before the main batch sees any, so a batch without an array must
// be refused there; an empty one stays a batch like any other.
TEST(FacetStream, ConversionsRefuseABatchWithoutAnArrayAndMakeNoCall) {
    Vertex3D const vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Stereolithography::ReferenceFacet const indices[1] = {{0, 1, 2}};
    RecordingStream sink;
    ASSERT_TRUE(sink.onOpen());
    // The cast picks the overload, as a bare nullptr does not name a record type.
    EXPECT_FALSE(sink.FacetStream::onFacets(static_cast<Stereolithography::TinyFacet const*>(nullptr), 2));
    EXPECT_FALSE(sink.FacetStream::onHighPrecisionFacets(nullptr, 2000));
    EXPECT_FALSE(sink.ColorFacetStream::onHighPrecisionFacets(nullptr, 1));
    EXPECT_FALSE(sink.FacetStream::onFacets(nullptr, 3, indices, 1));
    EXPECT_FALSE(sink.FacetStream::onFacets(vertices, 3, nullptr, 1));
    // A null vertex array with a vertex count of 0 is refused too, because there are still 2000
    // indices to read.
    EXPECT_FALSE(sink.FacetStream::onFacets(nullptr, 0, nullptr, 2000));
    EXPECT_TRUE(sink.batchSizes.empty());
    EXPECT_EQ(sink.events, std::vector<std::string>{"open"});

    EXPECT_TRUE(sink.FacetStream::onFacets(static_cast<Stereolithography::TinyFacet const*>(nullptr), 0));
    EXPECT_TRUE(sink.FacetStream::onHighPrecisionFacets(nullptr, 0));
    EXPECT_TRUE(sink.ColorFacetStream::onHighPrecisionFacets(nullptr, 0));
    EXPECT_TRUE(sink.FacetStream::onFacets(nullptr, 0, nullptr, 0));
    // The single batch of 0 comes from the indexed call; the other empty conversions succeed
    // without calling the sink.
    EXPECT_EQ(sink.batchSizes, std::vector<std::uint64_t>{0});
    EXPECT_TRUE(sink.faults.empty());
}

TEST(FacetStreamFilter, KeepsGroupsAndFaceIdsBackAndThrowsWithoutASink) {
    RecordingStream sink;
    FacetStreamFilter filter(&sink);
    EXPECT_TRUE(filter.onOpen());
    // Groups and face ids are accepted with true but not passed on, so a producer that sends them
    // can go on although the sink hears nothing of them.
    EXPECT_TRUE(filter.onGroup(7));
    EXPECT_TRUE(filter.onFaceId(3));
    EXPECT_TRUE(filter.onClose());
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "close"}));

    test::ExpectedChecks checks;
    FacetStreamFilter unset;
    EXPECT_THROW(unset.onOpen(), NullPointerException);
}

TEST(EdgeToFacetStreamBinder, TakesEdgeTriplesAsFacets) {
    RecordingStream sink;
    EdgeToFacetStreamBinder binder(&sink);
    std::vector<FacetVertex> edges(7);
    for (std::size_t i = 0; i < edges.size(); ++i)
        edges[i] = {{float(i), 0, 0}, {0, float(i), 0}};
    ASSERT_TRUE(binder.onOpen());
    // Seven edges do not divide into triples, so the whole batch is refused and nothing is sent,
    // not even the two complete triples.
    EXPECT_FALSE(binder.onEdges(edges.data(), 7));
    EXPECT_EQ(sink.count("facets"), 0u);
    EXPECT_TRUE(binder.onEdges(edges.data(), 6));
    ASSERT_EQ(sink.facets.size(), 2u);
    // Edges 3, 4 and 5 make up the second facet, so its corner c holds edge 5, with the first end
    // in the normal.
    EXPECT_EQ(sink.facets[1].c.normal.x, 5.0f);
    // The count, unlike a batch, is rounded down: 7 / 3 gives 2 facets.
    EXPECT_TRUE(binder.onNumberOfEdges(7));
    EXPECT_EQ(sink.events.back(), "count 2");
}

TEST(MergeFacetStream, GivesTheSinkOneRun) {
    RecordingStream sink;
    MergeFacetStream merge(&sink);
    std::vector<Facet> const facets = test::makeStrip(3);
    // The manual open and close are what the sink sees. Each producer's own onOpen and onClose
    // succeed without reaching it, so several producers can write one after the other into the
    // same run.
    EXPECT_TRUE(merge.onManualOpen());
    for (int producer = 0; producer < 2; ++producer) {
        EXPECT_TRUE(merge.onOpen());
        EXPECT_TRUE(merge.onFacets(facets.data(), facets.size()));
        EXPECT_TRUE(merge.onClose());
    }
    EXPECT_TRUE(merge.onManualClose());
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "facets 3", "facets 3", "close"}));
    EXPECT_TRUE(sink.faults.empty());
}

TEST(AnalyzeFacetStream, GathersBoxCountAndAreas) {
    AnalyzeFacetStream analysis;
    // The first triangle has legs 3 and 4 and the area 6. The second is equilateral with side 2
    // and the area sqrt(3), about 1.732, so it lowers the minimum.
    std::vector<Facet> const facets = {test::makeFacet({0, 0, 0}, {3, 0, 0}, {0, 4, 0}),
                                       test::makeFacet({0, 0, 1}, {2, 0, 1}, {1, std::sqrt(3.0), 1})};
    ASSERT_TRUE(analysis.onOpen());
    ASSERT_TRUE(analysis.onFacets(facets.data(), 1));
    EXPECT_EQ(analysis.getAreaRange().minimum, 6.0);
    EXPECT_EQ(analysis.getNumberOfFacets(), 1u);
    ASSERT_TRUE(analysis.onFacets(facets.data() + 1, 1));
    // sqrt(3) is rounded when it is stored as a float coordinate, so this area is compared with a
    // tolerance.
    EXPECT_NEAR(analysis.getAreaRange().minimum, std::sqrt(3.0), 1e-6);
    EXPECT_EQ(analysis.getBoundingBox().getMaximum().getZ(), 1.0);
    // A sliver whose radicand rounds below zero has the area 0, not NaN.
    Facet const sliver = test::makeFacet({0, 0, 0}, {0.50085479, 0, 0}, {1.81293154, 2.41016256e-08, 0});
    ASSERT_TRUE(analysis.onOpen());
    ASSERT_TRUE(analysis.onFacets(&sliver, 1));
    EXPECT_EQ(analysis.getAreaRange().minimum, 0.0);
}

TEST(BufferedFacetStream, HandsOnLargeBatchesWholeAndBuffersSmallOnes) {
    std::vector<Facet> const facets = test::makeStrip(910);
    struct Case {
        std::uint64_t buffered, batch;
        std::vector<std::uint64_t> handedOn;
    };
    // A batch is handed on whole once buffered plus new facets reach 910, after what is buffered
    // has been flushed to keep the order: 900 + 10 gives the batches 900 and 10. With 909
    // everything stays in the buffer. A full buffer followed by an empty batch gives 910 and then
    // 0.
    for (auto const& [buffered, batch, handedOn] :
         {Case{0, 910, {910}}, Case{0, 909, {}}, Case{900, 10, {900, 10}}, Case{910, 0, {910, 0}}}) {
        RecordingStream sink;
        BufferedFacetStream buffer(&sink);
        ASSERT_TRUE(buffer.onOpen());
        for (std::uint64_t i = 0; i < buffered; ++i)
            ASSERT_TRUE(buffer.onFacet(facets[i]));
        EXPECT_TRUE(buffer.onFacets(facets.data(), batch));
        EXPECT_EQ(sink.batchSizes, handedOn) << buffered << " + " << batch;
        // Drops what is still buffered, such as the 909 facets of the second case, since these
        // runs end without onClose.
        buffer.discard();
    }
}

TEST(BufferedFacetStream, FlushesOnCloseAndSkipsTheSinksCloseAfterARefusal) {
    RecordingStream sink;
    BufferedFacetStream buffer(&sink);
    ASSERT_TRUE(buffer.onOpen());
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(buffer.onFacet(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0)));
    EXPECT_TRUE(buffer.onBoundingBox(BoundingBox3D()));
    EXPECT_TRUE(buffer.onClose());
    // The 911th facet forces the first flush. The box goes straight to the sink, ahead of the 90
    // facets still buffered, and onClose flushes those before it closes the sink.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "facets 910", "box", "facets 90", "close"}));
    EXPECT_EQ(buffer.getNumberOfWrittenFacets(), 1000u);

    RecordingStream refusing;
    refusing.refuseAt = 1;
    BufferedFacetStream second(&refusing);
    ASSERT_TRUE(second.onOpen());
    ASSERT_TRUE(second.onFacet(test::makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0})));
    // The flush inside onClose is event 1 and is refused. onClose then returns false and leaves
    // the sink open, so a sink is closed only after all facets have arrived.
    EXPECT_FALSE(second.onClose());
    EXPECT_EQ(refusing.count("close"), 0u);
}

TEST(BufferedFacetStream, ReserveFlushesOnlyWhenRoomIsShort) {
    RecordingStream sink;
    BufferedFacetStream buffer(&sink);
    ASSERT_TRUE(buffer.onOpen());
    std::vector<Facet> const facets = test::makeStrip(850);
    ASSERT_TRUE(buffer.onFacets(facets.data(), 850));
    // 850 + 50 = 900 still fits into 910, so nothing is sent. 850 + 100 would not fit, so the
    // buffered 850 go out first.
    EXPECT_TRUE(buffer.reserve(50));
    EXPECT_TRUE(sink.batchSizes.empty());
    EXPECT_TRUE(buffer.reserve(100));
    EXPECT_EQ(sink.batchSizes, std::vector<std::uint64_t>{850});
}

TEST(BufferedEdgeStream, PassesBatchesAheadOfBufferedEdges) {
    // A minimal sink that keeps just the size of each batch.
    struct Edges : EdgeStream {
        std::vector<std::uint64_t> batches;
        bool onOpen() override { return true; }
        bool onEdges(FacetVertex const*, std::uint64_t count) override {
            batches.push_back(count);
            return true;
        }
        bool onClose() override { return true; }
    } sink;
    BufferedEdgeStream buffer(&sink);
    FacetVertex const edge{{0, 0, 0}, {1, 1, 1}};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(buffer.onEdge(edge));
    std::vector<FacetVertex> const batch(5, edge);
    ASSERT_TRUE(buffer.onEdges(batch.data(), 5));
    ASSERT_TRUE(buffer.onClose());
    // The batch of 5 overtakes the 3 edges buffered before it, which go out on close. Callers that
    // need the order of edges kept must not mix the two calls. The count below covers the 3 single
    // edges, not the batch.
    EXPECT_EQ(sink.batches, (std::vector<std::uint64_t>{5, 3}));
    EXPECT_EQ(buffer.getNumberOfEdges(), 3u);
}

TEST(BufferedColorFacetStream, ChunksCopiesAndFlushesBothPrecisions) {
    RecordingStream sink;
    BufferedColorFacetStream buffer(&sink);
    std::vector<Stereolithography::ColorFacet> facets(2000, Stereolithography::ColorFacet{0xAABBCCDD, {}});
    ASSERT_TRUE(buffer.onOpen());
    EXPECT_TRUE(buffer.onFacets(facets.data(), facets.size()));
    // The buffer holds 862 records: 2000 fill it twice, and 2000 - 2 * 862 = 276 stay behind.
    EXPECT_EQ(sink.batchSizes, (std::vector<std::uint64_t>{862, 862}));
    ASSERT_TRUE(buffer.onHighPrecisionFacet(7, Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0)));
    // This flush sends the 276 single-precision records. The double-precision record is kept apart
    // and goes out with onClose, as the last batch of 1.
    EXPECT_TRUE(buffer.flush());
    EXPECT_EQ(sink.batchSizes.back(), 276u);
    EXPECT_TRUE(buffer.onClose());
    // The empty double-precision flush that follows reaches the sink but brings no batch.
    EXPECT_EQ(sink.batchSizes, (std::vector<std::uint64_t>{862, 862, 276, 1}));
    EXPECT_EQ(sink.colorFacets.back().color, 7u);
    EXPECT_EQ(buffer.getNumberOfWrittenFacets(), 2001u);
}

TEST(BufferedColorFacetStream, KeepsEveryRecordOfALongRangeAndOfAnUnsetSink) {
    RecordingStream sink;
    BufferedColorFacetStream buffer(&sink);
    std::vector<Stereolithography::ColorFacet> const facets(900, Stereolithography::ColorFacet{1, {}});
    {
        test::ExpectedChecks checks;
        // The range call expects fewer records than the buffer holds. 900 are too many, which is
        // reported, but all of them still arrive.
        EXPECT_TRUE(buffer.onFacets(facets.data(), facets.data() + facets.size()));
        EXPECT_TRUE(checks.saw("numberOfFacets < BUFFER_SIZE"));
    }
    EXPECT_TRUE(buffer.onClose());
    EXPECT_EQ(sink.colorFacets.size(), 900u);

    test::ExpectedChecks checks;
    BufferedColorFacetStream unset;
    // 862 records fill the buffer exactly, so they can all be added before a sink is set.
    for (int i = 0; i < 862; ++i)
        ASSERT_TRUE(unset.onFacet(facets[0]));
    // The flush throws before the buffer is emptied. Once a sink is set, onClose delivers the same
    // 862 records.
    EXPECT_THROW(unset.flush(), NullPointerException);
    unset.setStream(&sink);
    EXPECT_TRUE(unset.onClose());
    EXPECT_EQ(sink.colorFacets.size(), 900u + 862u) << "records stay buffered when the sink is unset";
}
