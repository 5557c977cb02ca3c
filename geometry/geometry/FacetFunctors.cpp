/*
 * Measures or edits facet records one at a time. The measuring functors pass each position to
 * their `add`, which widens it to doubles, maps it and extends a box or height range kept between
 * calls. The editing functors run a lambda over the three corners through `editCorners` and write
 * floats back into the record, changing nothing in themselves, so one configured object can serve
 * many facets.
 */
#include <geometry/FacetFunctors.h>

namespace Velk {
namespace {

Vector3D widen(Vertex3D const& v) noexcept { return Stereolithography::getAsVector(v); }
Vertex3D narrow(Vector3D const& v) noexcept { return Stereolithography::getAsVertex(v); }

// The translation sits in the last column, so matrices act on column vectors.
Vector3D getTranslation(Matrix4x4 const& m) noexcept { return {m(0, 3), m(1, 3), m(2, 3)}; }

template <class Edit>
void editCorners(Facet& facet, Edit edit) {
    edit(facet.a);
    edit(facet.b);
    edit(facet.c);
}

}  // namespace

// ---- FacetBoundingBox

FacetBoundingBox::FacetBoundingBox(Matrix4x4 const& transform)
    : rotation(Matrix3x3::getRotation(transform)), translation(getTranslation(transform)) {}

void FacetBoundingBox::add(Vertex3D const& position) {
    Vector3D const p = rotation * widen(position);
    // The first position replaces the starting box, so the result does not depend on what a
    // default box holds.
    if (first) {
        box = BoundingBox3D(p, p);
        first = false;
    }
    box.add(p);
}

void FacetBoundingBox::operator()(Facet const& facet) {
    add(facet.a.vertex);
    add(facet.b.vertex);
    add(facet.c.vertex);
}
void FacetBoundingBox::operator()(Stereolithography::ColorFacet const& facet) { (*this)(facet.facet); }
void FacetBoundingBox::operator()(FacetVertex const& corner) { add(corner.vertex); }
void FacetBoundingBox::operator()(Stereolithography::ColorEdge const& edge) { add(edge.edge.vertex); }

BoundingBox3D FacetBoundingBox::getBox() const {
    if (box.isEmpty()) return box;
    // Adding one offset to every position moves both bounds by that offset, so it can wait until
    // here. With no rotation and a translation of 10 along x, positions at x 1 and 4 gather as 1
    // to 4 and return as 11 to 14.
    return {box.getMinimum() + translation, box.getMaximum() + translation};
}

// ---- GetTransformedZRange

GetTransformedZRange::GetTransformedZRange(Matrix4x4 const& transform_)
    : transform(transform_), range(Range<double>::getNone()) {
    range.minimum = 1e99;
    range.maximum = -1e99;
}

void GetTransformedZRange::add(Vertex3D const& position) {
    double const z = transform.transformPoint(widen(position)).getZ();
    // Two separate tests, because the first position must set both ends: z = 5 is below 1e99 and
    // above -1e99, giving [5, 5].
    if (range.minimum > z) range.minimum = z;
    if (z > range.maximum) range.maximum = z;
}

void GetTransformedZRange::operator()(Facet const& facet) {
    add(facet.a.vertex);
    add(facet.b.vertex);
    add(facet.c.vertex);
}
void GetTransformedZRange::operator()(Stereolithography::ColorFacet const& facet) { (*this)(facet.facet); }
void GetTransformedZRange::operator()(FacetVertex const& corner) { add(corner.vertex); }
void GetTransformedZRange::operator()(Stereolithography::ColorEdge const& edge) { add(edge.edge.vertex); }

// ---- ScaleFacet

ScaleFacet::ScaleFacet(double s) : ScaleFacet(Vector3D(s, s, s)) {}
// Only the proportions of the scale reach the normals: (1, 2, 2) has length 3, so a normal (0, 0,
// 1) becomes (0, 0, 2/3).
ScaleFacet::ScaleFacet(Vector3D const& scale_) : scale(scale_), normalScale(scale_.getNormalized()) {}

void ScaleFacet::operator()(Facet& facet) const {
    auto const times = [](Vertex3D const& v, Vector3D const& s) {
        Vector3D const w = widen(v);
        return narrow({w.getX() * s.getX(), w.getY() * s.getY(), w.getZ() * s.getZ()});
    };
    editCorners(facet, [&](FacetVertex& corner) {
        corner.vertex = times(corner.vertex, scale);
        corner.normal = times(corner.normal, normalScale);
    });
}

// ---- SetNormalFacet

void SetNormalFacet::operator()(Facet& facet) const {
    Vertex3D const n = Stereolithography::getDerivedFacetNormal(facet);
    editCorners(facet, [&](FacetVertex& corner) { corner.normal = n; });
}

// ---- TransformFacet

TransformFacet::TransformFacet(Matrix4x4 const& transform_) { setTransformation(transform_); }

void TransformFacet::setTransformation(Matrix4x4 const& transform_) {
    transform = transform_;
    // Derived from the same matrix in the same call; setting one without the other would map
    // positions and normals differently.
    rotation = Matrix3x3::getRotation(transform_);
}

void TransformFacet::operator()(Facet& facet) const {
    editCorners(facet, [&](FacetVertex& corner) {
        corner.vertex = narrow(transform.transformPoint(widen(corner.vertex)));
        // Normals are directions, so the translation is left out: a pure shift moves the corners
        // and keeps their normals.
        corner.normal = narrow(rotation * widen(corner.normal));
    });
}

void TransformFacet::operator()(Stereolithography::ColorFacet& facet) const { (*this)(facet.facet); }

// ---- TranslateFacet

void TranslateFacet::operator()(Facet& facet) const {
    editCorners(facet, [&](FacetVertex& corner) { corner.vertex = narrow(widen(corner.vertex) + offset); });
}

}  // namespace Velk
