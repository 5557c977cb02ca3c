#pragma once
// Function objects applied to one record at a time, for instance over a container's stored blocks
// through a FacetModificationStream or over a vector of records. The measuring ones gather a box
// or a height range; the editing ones change a facet in place. Arithmetic is done in doubles on
// widened values; edited values are narrowed back to floats.

#include <geometry/Export.h>
#include <geometry/Stereolithography.h>
#include <platform/math/BoundingBox3D.h>
#include <platform/math/Matrix3x3.h>
#include <platform/math/Matrix4x4.h>
#include <utility/Range.h>

namespace Velk {

/// The box of positions mapped by a transform. Each position is turned by the transform's rotation
/// part as it comes; the translation is added once, by `getBox`.
class VELK_GEOMETRY_EXPORT FacetBoundingBox {
public:
    explicit FacetBoundingBox(Matrix4x4 const& transform);

    void operator()(Facet const& facet);
    void operator()(Stereolithography::ColorFacet const& facet);
    /// The `vertex` position only.
    void operator()(FacetVertex const& corner);
    /// The `vertex` position only; the `normal` field is not looked at.
    void operator()(Stereolithography::ColorEdge const& edge);

    /// The gathered box, offset by the translation; empty before any position.
    BoundingBox3D getBox() const;

private:
    void add(Vertex3D const& position);

    Matrix3x3 rotation;
    Vector3D translation;
    BoundingBox3D box;
    bool first = true;
};

/// The range of heights (z after the transform) of the positions seen. Before any position the
/// range is [1e99, -1e99], which is empty.
class VELK_GEOMETRY_EXPORT GetTransformedZRange {
public:
    explicit GetTransformedZRange(Matrix4x4 const& transform);

    void operator()(Facet const& facet);
    void operator()(Stereolithography::ColorFacet const& facet);
    /// The `vertex` position only.
    void operator()(FacetVertex const& corner);
    /// The `vertex` position only.
    void operator()(Stereolithography::ColorEdge const& edge);

    Range<double> const& getRange() const noexcept { return range; }

private:
    void add(Vertex3D const& position);

    Matrix4x4 transform;
    Range<double> range;
};

/// Scales positions per axis, and normals per axis by the scale normalised. Normals are not
/// renormalised, so unit normals come out shorter (by 1/sqrt(3) for an even scale), and under an
/// uneven scale they are not the normals of the scaled facet; `SetNormalFacet` recomputes them.
/// A negative factor mirrors positions and normals alike and leaves the corner order as it was, so
/// a mirrored facet's corners run clockwise seen from the side its normals face.
class VELK_GEOMETRY_EXPORT ScaleFacet {
public:
    explicit ScaleFacet(double s);
    explicit ScaleFacet(Vector3D const& scale);

    void operator()(Facet& facet) const;

private:
    Vector3D scale;
    Vector3D normalScale;
};

/// Writes the float facet normal of the corners into all three corner normals.
class VELK_GEOMETRY_EXPORT SetNormalFacet {
public:
    void operator()(Facet& facet) const;
};

/// Maps positions by the full transform and normals by its rotation part, without renormalising.
class VELK_GEOMETRY_EXPORT TransformFacet {
public:
    TransformFacet() = default;
    explicit TransformFacet(Matrix4x4 const& transform);

    void setTransformation(Matrix4x4 const& transform);

    void operator()(Facet& facet) const;
    /// The facet only; the colour word stays.
    void operator()(Stereolithography::ColorFacet& facet) const;

private:
    Matrix4x4 transform;
    Matrix3x3 rotation;
};

/// Adds an offset to the positions; normals stay.
class VELK_GEOMETRY_EXPORT TranslateFacet {
public:
    TranslateFacet() = default;

    void setTranslation(Vector3D const& offset_) noexcept { offset = offset_; }

    void operator()(Facet& facet) const;

private:
    Vector3D offset;
};

}  // namespace Velk
