/*
 * Converts facet and edge records between 32-bit floats, doubles and the vector classes, and fills
 * facets from corner positions with given or derived normals. Nothing is kept between calls: a
 * builder overwrites the record passed as its first argument, and the two view classes hold just a
 * pointer to a record owned elsewhere. The `setFacet` overloads lead into one another: the colour
 * forms copy the colour and pass the rest to the plain forms, and the plain forms with one normal
 * per facet end in `setCorners`. Float and double records are turned into each other corner by
 * corner through `narrow` and `widen`.
 */
#pragma once
// The further record kinds, and static helpers that build records and compute facet normals,
// areas and boxes.
//
// Two precisions meet here. The double path widens positions and normalises with the platform
// vector; the float path stays in 32-bit floats and leaves a zero or undefined cross product
// unchanged, so a collapsed triangle gets the zero normal.

#include <geometry/Export.h>
#include <geometry/Facet.h>
#include <platform/math/BoundingBox3D.h>
#include <platform/math/Vector3D.h>

#include <cmath>
#include <cstdint>

namespace Velk {

class VELK_GEOMETRY_EXPORT Stereolithography {
public:
    /// Three positions without normals.
    struct TinyFacet {
        Vertex3D a, b, c;
    };
    /// Three indices into the vertex array of the same batch; one batch addresses 65,536 vertices.
    struct ReferenceFacet {
        // The indices are used without a range check, so the vertex array must be longer than the
        // largest of them.
        std::uint16_t a, b, c;
    };
    struct VertexD {
        double x, y, z;
    };
    struct FacetVertexD {
        // The normal comes before the vertex, as in the float record. The brace initialisers below
        // fill both by position, so swapping the fields would exchange normals and positions
        // without a compile error.
        VertexD normal;
        VertexD vertex;
    };
    /// The `Facet` layout in doubles.
    struct FacetD {
        FacetVertexD a, b, c;
    };
    /// A colour word, opaque to the core, then a facet.
    struct ColorFacet {
        std::uint32_t color;
        Facet facet;
    };
    struct ColorFacetD {
        std::uint32_t color;
        FacetD facet;
    };
    struct ColorEdge {
        std::uint32_t color;
        // Here too the first end point sits in `normal` and the second in `vertex`; neither is a
        // direction.
        FacetVertex edge;
    };
    /// Two positions in doubles: the first in `normal`, the second in `vertex`.
    struct EdgeD {
        VertexD normal;
        VertexD vertex;
    };

    /// A read-only view of one facet.
    class VELK_GEOMETRY_EXPORT ConstFacet {
    public:
        // The getters dereference the pointer without testing it, so a view that may be null has
        // to be asked here first.
        bool isValid() const noexcept { return facet != nullptr; }
        // `getAsVector` is declared further down; this compiles because member bodies, those of
        // nested classes included, are compiled once the outer class is complete.
        Vector3D getA() const noexcept { return getAsVector(facet->a.vertex); }
        Vector3D getB() const noexcept { return getAsVector(facet->b.vertex); }
        Vector3D getC() const noexcept { return getAsVector(facet->c.vertex); }
        Vector3D getNormalA() const noexcept { return getAsVector(facet->a.normal); }
        Vector3D getNormalB() const noexcept { return getAsVector(facet->b.normal); }
        Vector3D getNormalC() const noexcept { return getAsVector(facet->c.normal); }
        /// The normalised mean of the corner normals.
        Vector3D getNormal() const noexcept { return (getNormalA() + getNormalB() + getNormalC()).getNormalized(); }

    private:
        friend class Stereolithography;
        // Private, so that views are made through `getConstFacet`, which takes a reference and
        // therefore has an object to point at.
        explicit ConstFacet(Facet const* facet_) noexcept : facet(facet_) {}
        Facet const* facet;
    };

    /// A read-only view of one edge record.
    class VELK_GEOMETRY_EXPORT ConstEdge {
    public:
        bool isValid() const noexcept { return edge != nullptr; }
        /// The first end point.
        Vector3D getNormal() const noexcept { return getAsVector(edge->normal); }
        /// The second end point.
        Vector3D getVertex() const noexcept { return getAsVector(edge->vertex); }

    private:
        friend class Stereolithography;
        explicit ConstEdge(FacetVertex const* edge_) noexcept : edge(edge_) {}
        FacetVertex const* edge;
    };

    // The view stores the address and copies nothing. The facet must outlive it; a view of a
    // temporary dangles as soon as the full expression ends.
    static ConstFacet getConstFacet(Facet const& facet) noexcept { return ConstFacet(&facet); }
    // The same lifetime rule holds as for `getConstFacet`: the edge record has to outlive the
    // view.
    static ConstEdge getConstEdge(FacetVertex const& edge) noexcept { return ConstEdge(&edge); }

    // Accessors.
    static Vector3D getAsVector(Vertex3D const& v) noexcept { return {v.x, v.y, v.z}; }
    static Vector3D getNormal(FacetVertex const& v) noexcept { return getAsVector(v.normal); }
    static Vector3D getVertex(FacetVertex const& v) noexcept { return getAsVector(v.vertex); }
    static Vector3D getVertexA(Facet const& f) noexcept { return getAsVector(f.a.vertex); }
    static Vector3D getVertexB(Facet const& f) noexcept { return getAsVector(f.b.vertex); }
    static Vector3D getVertexC(Facet const& f) noexcept { return getAsVector(f.c.vertex); }
    // Each coordinate is rounded to a float, which carries 24 significant bits: 16777217.0 becomes
    // 16777216.0f. The casts are explicit because brace initialisation rejects an implicit
    // narrowing from double.
    static Vertex3D getAsVertex(Vector3D const& v) noexcept {
        return {static_cast<float>(v.getX()), static_cast<float>(v.getY()), static_cast<float>(v.getZ())};
    }
    static Vertex3D getAsVertex(double x, double y, double z) noexcept {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    static Vertex3D getAsVertex(Vector3Df const& v) noexcept { return {v.getX(), v.getY(), v.getZ()}; }
    static Vertex3D getAsVertex(float x, float y, float z) noexcept { return {x, y, z}; }
    // The vector is stored as given; a caller that needs unit length must normalise it first.
    static void setNormal(FacetVertex& v, Vector3D const& n) noexcept { v.normal = getAsVertex(n); }
    static void setNormal(FacetVertex& v, Vector3Df const& n) noexcept { v.normal = getAsVertex(n); }
    static void setVertex(FacetVertex& v, Vector3D const& p) noexcept { v.vertex = getAsVertex(p); }
    static void setVertex(FacetVertex& v, Vector3Df const& p) noexcept { v.vertex = getAsVertex(p); }

    // Facet normals.
    static Vector3D getFacetNormal(Vector3D const& a, Vector3D const& b, Vector3D const& c) noexcept {
        return Vector3D::cross(b - a, c - a).getNormalized();
    }
    // The normal is derived from the three positions; the normals stored in the corners are not
    // read.
    static Vector3D getFacetNormal(Facet const& f) noexcept {
        return getFacetNormal(getVertexA(f), getVertexB(f), getVertexC(f));
    }
    static Vector3D getFacetNormal(ColorFacet const& f) noexcept { return getFacetNormal(f.facet); }
    /// The float path.
    static Vertex3D getFacetNormal(Vertex3D const& a, Vertex3D const& b, Vertex3D const& c) noexcept {
        // Both edges start at `a`, so their cross product follows the right-hand rule: corners
        // that run counterclockwise towards the viewer give a normal pointing at the viewer.
        float const d1x = b.x - a.x, d1y = b.y - a.y, d1z = b.z - a.z;
        float const d2x = c.x - a.x, d2y = c.y - a.y, d2z = c.z - a.z;
        // For a = (0,0,0), b = (2,0,0) and c = (0,3,0) the edges are (2,0,0) and (0,3,0). The
        // product is (0,0,6), its length is 6, and the result is (0,0,1).
        float const x = d1y * d2z - d1z * d2y;
        float const y = d1z * d2x - d1x * d2z;
        float const z = d1x * d2y - d1y * d2x;
        float const length = std::sqrt(x * x + y * y + z * z);
        // The negated test also catches NaN, for which `length <= 0` would be false. It has to
        // come before the division, since 1 / 0 gives infinity and infinity times 0 gives NaN.
        if (!(length > 0)) return {x, y, z};
        float const reciprocal = 1.0f / length;
        return {x * reciprocal, y * reciprocal, z * reciprocal};
    }
    // The float path with its result repacked as a vector, so a collapsed triangle gives the zero
    // vector here as well.
    static Vector3Df getFacetNormalf(Facet const& f) noexcept {
        Vertex3D const n = getFacetNormal(f.a.vertex, f.b.vertex, f.c.vertex);
        return {n.x, n.y, n.z};
    }
    static Vector3Df getFacetNormalf(ColorFacet const& f) noexcept { return getFacetNormalf(f.facet); }
    // The same calculation as `getFacetNormalf`, returned as a record vertex that can be stored in
    // a corner without conversion.
    static Vertex3D getDerivedFacetNormal(Facet const& f) noexcept {
        return getFacetNormal(f.a.vertex, f.b.vertex, f.c.vertex);
    }
    static Vertex3D getDerivedFacetNormal(ColorFacet const& f) noexcept { return getDerivedFacetNormal(f.facet); }
    // Stays in floats but normalises with the vector class, so it does not pass the length test of
    // the `Vertex3D` overload. What a collapsed triangle yields here is decided by
    // `getNormalized`.
    static Vector3Df getFacetNormal(Vector3Df const& a, Vector3Df const& b, Vector3Df const& c) noexcept {
        return Vector3Df::cross(b - a, c - a).getNormalized();
    }

    // Record builders.
    static void setFacet(Facet& f, Vector3D const& normalA, Vector3D const& a, Vector3D const& normalB,
                         Vector3D const& b, Vector3D const& normalC, Vector3D const& c) noexcept {
        // The three normals are taken over as given, neither normalised nor compared with the
        // winding of the corners.
        f.a = {getAsVertex(normalA), getAsVertex(a)};
        f.b = {getAsVertex(normalB), getAsVertex(b)};
        f.c = {getAsVertex(normalC), getAsVertex(c)};
    }
    static void setFacet(Facet& f, Vector3D const& normal, Vector3D const& a, Vector3D const& b,
                         Vector3D const& c) noexcept {
        setCorners(f, getAsVertex(normal), getAsVertex(a), getAsVertex(b), getAsVertex(c));
    }
    // The normal is computed from the unrounded doubles and narrowed afterwards, so it can differ
    // in the last digits from one derived later from the stored floats.
    static void setFacet(Facet& f, Vector3D const& a, Vector3D const& b, Vector3D const& c) noexcept {
        setFacet(f, getFacetNormal(a, b, c), a, b, c);
    }
    static void setFacet(Facet& f, Vector3Df const& normalA, Vector3Df const& a, Vector3Df const& normalB,
                         Vector3Df const& b, Vector3Df const& normalC, Vector3Df const& c) noexcept {
        f.a = {getAsVertex(normalA), getAsVertex(a)};
        f.b = {getAsVertex(normalB), getAsVertex(b)};
        f.c = {getAsVertex(normalC), getAsVertex(c)};
    }
    static void setFacet(Facet& f, Vector3Df const& normal, Vector3Df const& a, Vector3Df const& b,
                         Vector3Df const& c) noexcept {
        setCorners(f, getAsVertex(normal), getAsVertex(a), getAsVertex(b), getAsVertex(c));
    }
    // With `Vector3Df` arguments the call picks the float overload of `getFacetNormal`, and
    // nothing is widened on the way.
    static void setFacet(Facet& f, Vector3Df const& a, Vector3Df const& b, Vector3Df const& c) noexcept {
        setFacet(f, getFacetNormal(a, b, c), a, b, c);
    }
    // The positions are copied unchanged, and the missing normal comes from the float path.
    static void setFacet(Facet& f, TinyFacet const& t) noexcept {
        setCorners(f, getFacetNormal(t.a, t.b, t.c), t.a, t.b, t.c);
    }
    // `vertices` must be the array that the indices were made for. Two equal indices give a
    // collapsed triangle, which is still written, with the zero normal.
    static void setFacet(Facet& f, Vertex3D const* vertices, ReferenceFacet const& r) noexcept {
        Vertex3D const& a = vertices[r.a];
        Vertex3D const& b = vertices[r.b];
        Vertex3D const& c = vertices[r.c];
        setCorners(f, getFacetNormal(a, b, c), a, b, c);
    }
    // Resolves the indices into positions and derives no normal, as the target has no place for
    // one.
    static void setFacet(TinyFacet& t, Vertex3D const* vertices, ReferenceFacet const& r) noexcept {
        t = {vertices[r.a], vertices[r.b], vertices[r.c]};
    }
    // The stored normals are rounded like the positions and not derived again, so normals that
    // differ between corners survive.
    static void setFacet(Facet& f, FacetD const& d) noexcept {
        f.a = narrow(d.a);
        f.b = narrow(d.b);
        f.c = narrow(d.c);
    }
    // The colour word is copied bit for bit; just the facet changes precision.
    static void setFacet(ColorFacet& f, ColorFacetD const& d) noexcept {
        f.color = d.color;
        setFacet(f.facet, d.facet);
    }
    static void setFacet(ColorFacet& f, std::uint32_t color, Vector3D const& normalA, Vector3D const& a,
                         Vector3D const& normalB, Vector3D const& b, Vector3D const& normalC,
                         Vector3D const& c) noexcept {
        f.color = color;
        setFacet(f.facet, normalA, a, normalB, b, normalC, c);
    }
    static void setFacet(ColorFacet& f, std::uint32_t color, Vector3D const& normal, Vector3D const& a,
                         Vector3D const& b, Vector3D const& c) noexcept {
        f.color = color;
        setFacet(f.facet, normal, a, b, c);
    }
    // Without a normal argument the plain overload derives one from the positions; the colour has
    // no part in it.
    static void setFacet(ColorFacet& f, std::uint32_t color, Vector3D const& a, Vector3D const& b,
                         Vector3D const& c) noexcept {
        f.color = color;
        setFacet(f.facet, a, b, c);
    }
    static void setFacet(ColorFacet& f, std::uint32_t color, Vector3Df const& normalA, Vector3Df const& a,
                         Vector3Df const& normalB, Vector3Df const& b, Vector3Df const& normalC,
                         Vector3Df const& c) noexcept {
        f.color = color;
        setFacet(f.facet, normalA, a, normalB, b, normalC, c);
    }
    static void setFacet(ColorFacet& f, std::uint32_t color, Vector3Df const& normal, Vector3Df const& a,
                         Vector3Df const& b, Vector3Df const& c) noexcept {
        f.color = color;
        setFacet(f.facet, normal, a, b, c);
    }
    static void setFacet(ColorFacet& f, std::uint32_t color, Vector3Df const& a, Vector3Df const& b,
                         Vector3Df const& c) noexcept {
        f.color = color;
        setFacet(f.facet, a, b, c);
    }
    // Widening a float to a double is exact, so taking the result back through `setFacet` restores
    // the same float values.
    static void setFacetD(FacetD& d, Facet const& f) noexcept {
        d.a = widen(f.a);
        d.b = widen(f.b);
        d.c = widen(f.c);
    }
    static void setFacetD(ColorFacetD& d, ColorFacet const& f) noexcept {
        d.color = f.color;
        setFacetD(d.facet, f.facet);
    }
    // Unlike the overload that widens a stored facet, this one keeps the full double precision of
    // the positions and of the normal derived from them. All three corners share that normal.
    static void setFacetD(ColorFacetD& d, std::uint32_t color, Vector3D const& a, Vector3D const& b,
                          Vector3D const& c) noexcept {
        d.color = color;
        VertexD const n = toVertexD(getFacetNormal(a, b, c));
        d.facet.a = {n, toVertexD(a)};
        d.facet.b = {n, toVertexD(b)};
        d.facet.c = {n, toVertexD(c)};
    }
    // `p` lands in the `normal` slot and `q` in the `vertex` slot. The order carries the direction
    // of the edge, so swapping the arguments reverses it.
    static void setEdge(FacetVertex& e, Vertex3D const& p, Vertex3D const& q) noexcept { e = {p, q}; }
    static void setEdge(FacetVertex& e, Vector3Df const& p, Vector3Df const& q) noexcept {
        e = {getAsVertex(p), getAsVertex(q)};
    }
    static void setEdge(FacetVertex& e, Vector3D const& p, Vector3D const& q) noexcept {
        e = {getAsVertex(p), getAsVertex(q)};
    }
    // `EdgeD` has the same two fields as `FacetVertexD` but is a separate type, so it is repacked
    // to reach the `narrow` overload for corners.
    static void setEdge(FacetVertex& e, EdgeD const& d) noexcept { e = narrow(FacetVertexD{d.normal, d.vertex}); }
    static void setEdgeD(EdgeD& d, FacetVertex const& e) noexcept {
        FacetVertexD const w = widen(e);
        d = {w.normal, w.vertex};
    }
    static void setEdgeD(EdgeD& d, Vector3D const& p, Vector3D const& q) noexcept { d = {toVertexD(p), toVertexD(q)}; }

    // Measures.
    /// Half the length of the cross product of the float edges, widened.
    static double getFacetArea(Facet const& f) noexcept;
    static double getFacetArea(ColorFacet const& f) noexcept { return getFacetArea(f.facet); }
    /// The area lies strictly between -1e-9 and 1e-9.
    static bool isFacetDegenerate(Facet const& f) noexcept;
    /// The box of the positions; empty for no facets.
    static BoundingBox3D getBoundingBox(Facet const* facets, std::uint64_t count) noexcept;

private:
    // The arguments are references and are read between the writes, so they must not refer into
    // `f`. Passing `f.b.vertex` as `a` and `f.a.vertex` as `b` would leave both corners with the
    // old position of b, because `f.a` is overwritten first.
    static void setCorners(Facet& f, Vertex3D const& n, Vertex3D const& a, Vertex3D const& b,
                           Vertex3D const& c) noexcept {
        f.a = {n, a};
        f.b = {n, b};
        f.c = {n, c};
    }
    static VertexD toVertexD(Vector3D const& v) noexcept { return {v.getX(), v.getY(), v.getZ()}; }
    // The counterpart of `widen`, and the one of the two that loses digits, through the rounding
    // in `getAsVertex`.
    static Vertex3D narrow(VertexD const& v) noexcept { return getAsVertex(v.x, v.y, v.z); }
    static FacetVertex narrow(FacetVertexD const& v) noexcept { return {narrow(v.normal), narrow(v.vertex)}; }
    static VertexD widen(Vertex3D const& v) noexcept { return {v.x, v.y, v.z}; }
    static FacetVertexD widen(FacetVertex const& v) noexcept { return {widen(v.normal), widen(v.vertex)}; }
};

// Batches travel as plain arrays of these records, so padding or a new field would change the
// stride. Nine floats make 36 bytes, and three 16-bit indices make 6.
static_assert(sizeof(Stereolithography::TinyFacet) == 36 && sizeof(Stereolithography::ReferenceFacet) == 6);
// Eighteen doubles make 144 bytes. The colour word adds 4 to the 72 of a facet without padding, as
// floats need an alignment of 4 only.
static_assert(sizeof(Stereolithography::FacetD) == 144 && sizeof(Stereolithography::ColorFacet) == 76);
// With doubles the facet must start on a multiple of 8, so 4 unused bytes follow the colour: 4 + 4
// + 144 = 152. The float edge needs none: 4 + 24 = 28.
static_assert(sizeof(Stereolithography::ColorFacetD) == 152 && sizeof(Stereolithography::ColorEdge) == 28);
static_assert(sizeof(Stereolithography::EdgeD) == 48);

}  // namespace Velk
