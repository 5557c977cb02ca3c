/*
 * Checks the functors that change or measure a facet, and the stream filter that applies the same
 * transform, against coordinates worked out by hand. Several cases share turnAndMove, which sends
 * (x, y, z) to (1 - y, x + 2, z + 3). The functors are called directly on facets, edges or
 * corners, while the filter writes to a RecordingStream whose events show which calls got through
 * and in what batches.
 */
#include <geometry/FacetFunctors.h>
#include <geometry/FacetTransform.h>
#include <support/Checks.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Velk;
using test::makeFacet;
using test::RecordingStream;

namespace {

// Fills the top three rows, row by row, so column 3 holds the move: values[4 * 1 + 3] is the 2 in
// turnAndMove, its step along y. The bottom row stays as the default constructor made it.
Matrix4x4 makeTransform(double const (&values)[12]) {
    Matrix4x4 m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            m(r, c) = values[4 * r + c];
    }
    return m;
}

// A quarter turn about z, then a move by (1, 2, 3).
Matrix4x4 const turnAndMove = makeTransform({0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3});

void expectVertex(Vertex3D const& v, double x, double y, double z) {
    EXPECT_FLOAT_EQ(v.x, float(x));
    EXPECT_FLOAT_EQ(v.y, float(y));
    EXPECT_FLOAT_EQ(v.z, float(z));
}

}  // namespace

TEST(FacetBoundingBox, TurnsEachPositionAndMovesTheBoxOnce) {
    FacetBoundingBox empty(turnAndMove);
    EXPECT_TRUE(empty.getBox().isEmpty());

    FacetBoundingBox lifted(Matrix4x4::getTranslation(Vector3D(0, 0, 10)));
    lifted(makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(lifted.getBox(), BoundingBox3D(Vector3D(0, 0, 10), Vector3D(1, 1, 10)));

    FacetBoundingBox box(turnAndMove);
    box(Stereolithography::ColorFacet{3, makeFacet({1, 0, 0}, {2, 0, 0}, {1, 1, 0})});
    // An edge record counts its second end only.
    box(Stereolithography::ColorEdge{0, {{100, 100, 100}, {0, 0, 5}}});
    // The first triple of a FacetVertex is its normal, which must not widen the box. The facet's
    // corners land on (1, 3, 3), (1, 4, 3) and (0, 3, 3), the edge's second end on (1, 2, 8), and
    // this vertex on (1, 3, 3) again.
    box(FacetVertex{{-100, -100, -100}, {1, 0, 0}});
    EXPECT_EQ(box.getBox(), BoundingBox3D(Vector3D(0, 2, 3), Vector3D(1, 4, 8)));
}

TEST(GetTransformedZRange, StartsEmptyAndGathersTransformedHeights) {
    GetTransformedZRange range(turnAndMove);
    EXPECT_EQ(range.getRange().getMinimum(), 1e99);
    EXPECT_EQ(range.getRange().getMaximum(), -1e99);
    range(FacetVertex{{0, 0, 0}, {7, 7, 2}});
    EXPECT_EQ(range.getRange(), Range<double>(5, 5));
    // Heights gain 3: this edge's second end gives the minimum -1 + 3 = 2, and the next facet's
    // corner b the maximum 4 + 3 = 7. Counting the first end would raise the maximum to 103.
    range(Stereolithography::ColorEdge{0, {{0, 0, 100}, {0, 0, -1}}});
    range(makeFacet({0, 0, 0.5}, {1, 0, 4}, {0, 1, 0}));
    EXPECT_EQ(range.getRange(), Range<double>(2, 7));
}

TEST(ScaleFacet, ScalesNormalsByTheNormalisedScaleAndKeepsTheWinding) {
    Facet facet = makeFacet({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    Vertex3D const normal = facet.a.normal;
    // The scale (2, 2, 2) has length 2 * sqrt(3), so the normal is multiplied by 2 / (2 * sqrt(3))
    // = 1 / sqrt(3) and does not keep unit length.
    ScaleFacet(2.0)(facet);
    expectVertex(facet.b.vertex, 0, 2, 0);
    double const shrink = 1 / std::sqrt(3.0);
    expectVertex(facet.c.normal, normal.x * shrink, normal.y * shrink, normal.z * shrink);

    Facet mirrored = makeFacet({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    // The stored normal flips to -z, but the corners keep their order, so a normal computed from
    // that order still points to +z.
    ScaleFacet(Vector3D(1, 1, -1))(mirrored);
    expectVertex(mirrored.a.vertex, 0, 0, -1);
    expectVertex(mirrored.b.vertex, 1, 0, -1);
    expectVertex(mirrored.a.normal, 0, 0, -1 / std::sqrt(3.0));
}

TEST(SetNormalFacet, WritesTheFacetNormalIntoEveryCorner) {
    Facet facet = makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    facet.a.normal = {1, 0, 0};
    facet.c.normal = {0, 0, -1};
    SetNormalFacet()(facet);
    for (FacetVertex const& corner : {facet.a, facet.b, facet.c})
        expectVertex(corner.normal, 0, 0, 1);
}

TEST(TransformFacet, MapsPositionsFullyAndNormalsByTheRotation) {
    Facet facet = makeFacet({1, 0, 0}, {2, 0, 0}, {1, 1, 0});
    facet.a.normal = {1, 0, 0};
    Facet moved = facet;
    TransformFacet(Matrix4x4::getTranslation(Vector3D(5, 6, 7)))(moved);
    expectVertex(moved.a.vertex, 6, 6, 7);
    expectVertex(moved.a.normal, 1, 0, 0);

    Stereolithography::ColorFacet colored{42, facet};
    TransformFacet transform;
    // The normal (1, 0, 0) takes the turn without the move and becomes (0, 1, 0); with the move it
    // would be (1, 3, 3).
    transform.setTransformation(turnAndMove);
    transform(colored);
    EXPECT_EQ(colored.color, 42u);
    expectVertex(colored.facet.a.vertex, 1, 3, 3);
    expectVertex(colored.facet.c.vertex, 0, 3, 3);
    expectVertex(colored.facet.a.normal, 0, 1, 0);

    Facet identity = facet;
    TransformFacet()(identity);
    expectVertex(identity.b.vertex, 2, 0, 0);
}

TEST(TranslateFacet, MovesPositionsAndLeavesNormals) {
    Facet facet = makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    TranslateFacet none;
    none(facet);
    expectVertex(facet.b.vertex, 1, 0, 0);
    TranslateFacet translate;
    translate.setTranslation(Vector3D(0.5, 0, -2));
    translate(facet);
    expectVertex(facet.b.vertex, 1.5, 0, -2);
    expectVertex(facet.b.normal, 0, 0, 1);
}

TEST(FacetTransform, SendsOneTransformedCallPerBatchAndKeepsNoticesBack) {
    RecordingStream sink;
    FacetTransform transform(&sink, turnAndMove);
    std::vector<Facet> const facets = test::makeStrip(2000);
    std::vector<Stereolithography::TinyFacet> const tiny(1500, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(transform.onOpen());
    EXPECT_TRUE(transform.onNumberOfFacets(2000));
    EXPECT_TRUE(transform.onGroup(1));
    EXPECT_TRUE(transform.onFaceId(1));
    EXPECT_TRUE(transform.onFacetProgress(0.5));
    EXPECT_TRUE(transform.onBoundingBox(BoundingBox3D()));
    // An empty batch succeeds without reaching the sink, so no "facets 0" is recorded. The five
    // notices before it are likewise answered with true and dropped.
    EXPECT_TRUE(transform.onFacets(facets.data(), 0));
    EXPECT_TRUE(transform.onFacets(facets.data(), 2000));
    // Tiny facets go on in pieces of at most 1,024, here 1,024 + 476, while the 2,000 full facets
    // arrive in one call.
    EXPECT_TRUE(transform.onFacets(tiny.data(), tiny.size()));
    EXPECT_TRUE(transform.onClose());
    EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "facets 2000", "facets 1024", "facets 476", "close"}));
    Facet expected = facets[1999];
    TransformFacet const expectedTransform(turnAndMove);
    expectedTransform(expected);
    expectVertex(sink.facets[1999].c.vertex, expected.c.vertex.x, expected.c.vertex.y, expected.c.vertex.z);
    expectVertex(sink.facets[1999].c.normal, expected.c.normal.x, expected.c.normal.y, expected.c.normal.z);
    // The producer's array is left as it was.
    EXPECT_EQ(facets[1999].c.vertex.x, test::makeStrip(2000)[1999].c.vertex.x);
}

TEST(FacetTransform, PassesRefusalsBackAndRefusesWithoutADestination) {
    RecordingStream sink;
    sink.refuseAt = 1;
    FacetTransform transform(&sink, Matrix4x4());
    std::vector<Facet> const facets = test::makeStrip(3);
    EXPECT_TRUE(transform.onOpen());
    EXPECT_FALSE(transform.onFacets(facets.data(), 3));

    test::ExpectedChecks checks;
    // The constructor itself reports the null destination, so the ExpectedChecks must already
    // exist here.
    FacetTransform unset(nullptr, Matrix4x4());
    EXPECT_TRUE(checks.saw("m_dest", "geometry/geometry/FacetTransform"));
    EXPECT_FALSE(unset.onOpen());
    EXPECT_FALSE(unset.onFacets(facets.data(), 3));
    EXPECT_FALSE(unset.onClose());
}
