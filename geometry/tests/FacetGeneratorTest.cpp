/*
 * Drives the generator against a RecordingStream and checks the facets, their batches and the
 * order of events that come out. Generated facets are staged on pages and reach the stream when a
 * page is full or on flush or close, so a failure of the stream can surface later than the call
 * that made the facet.
 */
#include <geometry/FacetGenerator.h>
#include <support/Checks.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

using namespace Velk;
using test::RecordingStream;

namespace {
Vector3D centroid(Facet const& f) {
    return (Stereolithography::getVertexA(f) + Stereolithography::getVertexB(f) + Stereolithography::getVertexC(f)) /
           3.0;
}
}  // namespace

TEST(FacetGenerator, BoxIsOneBatchFacingOutward) {
    RecordingStream sink;
    FacetGenerator generator;
    generator.setStream(&sink);
    Vector3D const a(-1, 0, 2), b(3, 5, 4);
    ASSERT_TRUE(generator.open());
    ASSERT_TRUE(generator.generateBox(a, b));
    ASSERT_TRUE(generator.close());
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "facets 12", "progress 1", "close"}));
    ASSERT_EQ(sink.facets.size(), 12u);
    // Faces in the order z = a.z, x = a.x, y = a.y, z = b.z, x = b.x, y = b.y; each pair starts at
    // a for the first three faces and at b for the last three.
    Vector3D const center = (a + b) / 2.0;
    Vector3D const outward[6] = {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (std::size_t i = 0; i < 12; ++i) {
        Facet const& f = sink.facets[i];
        // Two facets make a face, so i / 2 picks the face and an even i is the first of its pair.
        if (i % 2 == 0) {
            EXPECT_EQ(Stereolithography::getVertexA(f), i < 6 ? a : b) << "facet " << i;
        }
        EXPECT_EQ(Stereolithography::getNormal(f.b), outward[i / 2]) << "facet " << i;
        // The stored normal and the one computed from the corner order are checked apart, since
        // either could be wrong alone. The centroid check then ties the direction to the box:
        // facet 0 lies at z = 2, below the centre's 3, and (0, 0, -1) gives 1.
        EXPECT_EQ(Stereolithography::getFacetNormal(f), outward[i / 2]) << "facet " << i;
        EXPECT_GT(Vector3D::dot(outward[i / 2], centroid(f) - center), 0) << "facet " << i;
    }
    EXPECT_DOUBLE_EQ(test::getSignedVolume(sink.facets), 4.0 * 5.0 * 2.0);
}

TEST(FacetGenerator, HandsOnFullPagesBeforeWriting) {
    struct Case {
        char const* why;
        int facetsBefore;
        bool box;
        std::vector<std::uint64_t> batches;
    };
    for (auto const& [why, facetsBefore, box, batches] : {
             // A page holds 2,048 facets. A box is not kept together: after 2,047 facets its first
             // one fills the page and the other 11 form the next batch. With nothing staged, close
             // sends no empty batch.
             Case{"2,049 facets", 2049, false, {2048, 1}},
             Case{"box on a page with one place left", 2047, true, {2048, 11}},
             Case{"nothing", 0, false, {}},
         }) {
        RecordingStream sink;
        FacetGenerator generator;
        generator.setStream(&sink);
        ASSERT_TRUE(generator.open());
        for (int i = 0; i < facetsBefore; ++i)
            ASSERT_TRUE(generator.generateFacet({double(i), 0, 0}, {double(i) + 1, 0, 0}, {double(i), 1, 0}));
        if (box) {
            ASSERT_TRUE(generator.generateBox({0, 0, 0}, {1, 1, 1}));
        }
        ASSERT_TRUE(generator.close());
        EXPECT_EQ(sink.batchSizes, batches) << why;
    }
}

TEST(FacetGenerator, RefusalKeepsTheFacetsAndStopsTheClose) {
    RecordingStream sink;
    sink.refuseAt = 1;
    FacetGenerator generator;
    generator.setStream(&sink);
    ASSERT_TRUE(generator.open());
    ASSERT_TRUE(generator.generateFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_FALSE(generator.close());
    // Neither progress nor a close follows the refused batch.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "facets 1"}));
    EXPECT_TRUE(sink.faults.empty());

    // The refused facet is still staged and goes to the next stream.
    RecordingStream second;
    generator.setStream(&second);
    ASSERT_TRUE(generator.open());
    ASSERT_TRUE(generator.close());
    EXPECT_EQ(second.batchSizes, std::vector<std::uint64_t>{1});
}

TEST(FacetGenerator, CollinearCornersGetTheZeroNormal) {
    RecordingStream sink;
    FacetGenerator generator;
    generator.setStream(&sink);
    ASSERT_TRUE(generator.open());
    ASSERT_TRUE(generator.generateFacet({0, 0, 0}, {1, 1, 1}, {2, 2, 2}));
    ASSERT_TRUE(generator.close());
    EXPECT_EQ(Stereolithography::getNormal(sink.facets[0].c), Vector3D());
}

TEST(FacetGenerator, WithoutAStreamEveryCallThatReachesItFails) {
    FacetGenerator generator;
    EXPECT_FALSE(generator.open());
    // With nothing staged, flush has no need of a stream and succeeds. The same call fails two
    // lines later, once generateFacet, which only stages here, has left a facet to send.
    EXPECT_TRUE(generator.flush());
    EXPECT_TRUE(generator.generateFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_FALSE(generator.flush());
    EXPECT_FALSE(generator.close());
}

TEST(FacetGenerator, CopiesStageOnPagesOfTheirOwnAndKeepThePlacement) {
    RecordingStream sink;
    FacetGenerator generator;
    generator.setStream(&sink);
    generator.setTolerance(0.5);
    generator.translate({1, 2, 3});
    generator.scale({2, 2, 2});
    ASSERT_TRUE(generator.generateFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    FacetGenerator copy(generator);
    ASSERT_TRUE(copy.generateFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(copy.getTolerance(), 0.5);
    // The scale acts after the move: (1 + 1) * 2 = 4 along x, where the other order would give 1 *
    // 2 + 1 = 3. Calling transform with zeros then clears the move and leaves the scale, hence (2,
    // 2, 2).
    EXPECT_EQ(copy.getPlacement().transformPoint({1, 1, 1}), Vector3D(4, 6, 8));
    copy.transform({0, 0, 0});
    EXPECT_EQ(copy.getPlacement().transformPoint({1, 1, 1}), Vector3D(2, 2, 2));

    // Both generators write to this sink, so it is opened and closed directly, around the two
    // flushes. The copy took over one staged facet and added its own, which must not show up in
    // the original: batches of 1 and 2.
    ASSERT_TRUE(sink.onOpen());
    ASSERT_TRUE(generator.flush());
    ASSERT_TRUE(copy.flush());
    ASSERT_TRUE(sink.onClose());
    EXPECT_EQ(sink.batchSizes, (std::vector<std::uint64_t>{1, 2}));
}
