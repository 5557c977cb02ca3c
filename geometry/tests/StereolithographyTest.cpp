/*
 * Checks the conversions between facet records and the geometry derived from them: normals, areas
 * and bounding boxes. Most tests run a table of small triangles whose results can be worked out by
 * hand. Where a conversion must lose nothing, the records are compared byte by byte. The edge part
 * relies on a FacetVertex holding two points, with the first end of the edge in the normal.
 */
#include <geometry/Stereolithography.h>
#include <support/Checks.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Velk;

namespace {

// A byte comparison is stricter than ==: it tells -0.0 from 0.0, which compare equal as floats.
bool isSameBits(void const* a, void const* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

Vector3D getNormal(Vertex3D const& n) { return Stereolithography::getAsVector(n); }

}  // namespace

TEST(Stereolithography, FloatPathNormalFollowsTheWindingAndIsZeroForCollapsedTriangles) {
    struct Case {
        char const* why;
        Vertex3D a, b, c;
        Vector3D normal;
    };
    // For the first case the edges (2, 0, 0) and (0, 2, 0) have the cross product (0, 0, 4), which
    // becomes (0, 0, 1) at unit length. Swapping two corners flips the sign. Equal or collinear
    // points give a zero cross product, which has no direction, so the normal must be zero and not
    // NaN.
    for (auto const& [why, a, b, c, normal] : {Case{"counterclockwise", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}},
                                               Case{"clockwise", {0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0, 0, -1}},
                                               Case{"three equal points", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}},
                                               Case{"collinear points", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {0, 0, 0}}}) {
        Facet facet;
        Stereolithography::setFacet(facet, Stereolithography::TinyFacet{a, b, c});
        for (FacetVertex const* corner : {&facet.a, &facet.b, &facet.c})
            EXPECT_EQ(getNormal(corner->normal), normal) << why;
        EXPECT_EQ(getNormal(Stereolithography::getDerivedFacetNormal(facet)), normal) << why;

        // An indexed facet reaches the last vertex a batch can address.
        std::vector<Vertex3D> vertices(65536, Vertex3D{9, 9, 9});
        vertices[0] = a;
        vertices[1] = b;
        vertices[65535] = c;
        Facet indexed;
        Stereolithography::setFacet(indexed, vertices.data(), Stereolithography::ReferenceFacet{0, 1, 65535});
        EXPECT_TRUE(isSameBits(&indexed, &facet, sizeof(Facet))) << why;
    }
}

TEST(Stereolithography, DegenerateMeansAnAreaBelowOneBillionth) {
    struct Case {
        char const* why;
        float height;
        bool degenerate;
    };
    // A right triangle with legs 1 and `height` has the area height / 2.
    for (auto const& [why, height, degenerate] :
         {Case{"area 1.1e-9", 2.2e-9f, false}, Case{"area 0.9e-9", 1.8e-9f, true}, Case{"area 0.5e-9", 1e-9f, true},
          Case{"no area", 0.0f, true}, Case{"area 0.5", 1.0f, false}}) {
        Facet facet;
        Stereolithography::setFacet(facet, Stereolithography::TinyFacet{{0, 0, 0}, {1, 0, 0}, {0, height, 0}});
        // The expected area widens the stored float rather than using the decimal literal, which a
        // float cannot hold exactly.
        EXPECT_DOUBLE_EQ(Stereolithography::getFacetArea(facet), 0.5 * static_cast<double>(height)) << why;
        EXPECT_EQ(Stereolithography::isFacetDegenerate(facet), degenerate) << why;
    }
}

TEST(Stereolithography, BoundingBoxCoversPositionsOnly) {
    Facet facet;
    // The first vector is the normal. It lies far outside the corners, so a box that took it in
    // would reach 100 or -100. The corners alone span x from -1 to 2, y from 0 to 5 and z from 0
    // to 4.
    Stereolithography::setFacet(facet, Vector3D(100, -100, 50), Vector3D(1, 2, 3), Vector3D(-1, 5, 0),
                                Vector3D(2, 0, 4));
    // A null array gives the empty box even with a count of 5, as does a count of 0 with a real
    // array.
    EXPECT_TRUE(Stereolithography::getBoundingBox(nullptr, 5).isEmpty());
    EXPECT_TRUE(Stereolithography::getBoundingBox(&facet, 0).isEmpty());
    BoundingBox3D const box = Stereolithography::getBoundingBox(&facet, 1);
    EXPECT_EQ(box.getMinimum(), Vector3D(-1, 0, 0));
    EXPECT_EQ(box.getMaximum(), Vector3D(2, 5, 4));
}

TEST(Stereolithography, DoublePrecisionRecordsRoundTripExactly) {
    Stereolithography::ColorFacet colored;
    // Every float has an exact double, so widening and narrowing must return the same bits. The
    // values include a tiny one, a large one, a negative zero and a rounded fraction.
    Stereolithography::setFacet(colored, 0xDEADBEEFu, Vector3Df(0.1f, 0.2f, 0.3f), Vector3Df(1e-30f, 3.5f, -7.25f),
                                Vector3Df(1e10f, -0.0f, 2.0f / 3.0f));
    Stereolithography::ColorFacetD wide;
    Stereolithography::setFacetD(wide, colored);
    Stereolithography::ColorFacet back;
    Stereolithography::setFacet(back, wide);
    EXPECT_TRUE(isSameBits(&back, &colored, sizeof(colored)));

    // An edge keeps its first end in `normal` and its second in `vertex`, through doubles too.
    FacetVertex edge;
    Stereolithography::setEdge(edge, Vector3D(1, 2, 3), Vector3D(4, 5, 6));
    Stereolithography::EdgeD edgeD;
    Stereolithography::setEdgeD(edgeD, edge);
    FacetVertex edgeBack;
    Stereolithography::setEdge(edgeBack, edgeD);
    Stereolithography::ConstEdge const view = Stereolithography::getConstEdge(edgeBack);
    EXPECT_EQ(view.getNormal(), Vector3D(1, 2, 3));
    EXPECT_EQ(view.getVertex(), Vector3D(4, 5, 6));
}
