#pragma once
// Turns simple geometric descriptions into facets: boxes, quadrilaterals, horizontal polygons by
// ear clipping, and vertical walls along polylines, sampled points or curves. The facets go through
// the inherited 910-facet buffer to the sink set with `setStream`; open and close the sink through
// the triangulator itself (`onClose` hands on what is left).

#include <geometry/BufferedFacetStream.h>
#include <geometry/Export.h>
#include <platform/math/BoundingBox3D.h>
#include <platform/math/Curve2D.h>
#include <platform/math/PointTangent2D.h>
#include <platform/math/Vector2D.h>
#include <platform/math/Vector3D.h>

#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT Triangulator : public BufferedFacetStream {
public:
    Triangulator() = default;
    Triangulator(Triangulator const&) = default;
    Triangulator& operator=(Triangulator const&) = default;
    ~Triangulator() override;

    /// The twelve facets of the box, two per side, all facing outward. They stay buffered until the
    /// next flush or `onClose`. False when a hand-on is refused.
    bool triangulate(BoundingBox3D const& box);
    /// The facets (a, b, c) and (a, c, d), each with its own facet normal; no flush.
    bool triangulate(Vector3D const& a, Vector3D const& b, Vector3D const& c, Vector3D const& d);
    /// The polygon at height `z`, cut into ears, then a flush. A last corner that repeats the first
    /// is ignored, repeated and collinear corners are dropped, and three corners give one facet in
    /// their given order. Every cut ear runs counterclockwise seen from +z whatever the polygon's own
    /// direction and whatever `downward` says: `downward` only turns the normal to (0, 0, -1), so a
    /// caller that wants facets facing down must reverse them itself.
    /// A polygon that cannot be cut (self-intersecting or degenerate) gives false and none of its
    /// facets; facets of earlier calls stay buffered.
    bool triangulate(double z, std::vector<Vector2D> const& polygon, bool downward);
    /// A vertical wall from min(z1, z2) to max(z1, z2) along the polyline, closed back to the first
    /// point unless the last point repeats it, then a flush. The facets face right of the walking
    /// direction (outward for a counterclockwise outline), left with `clockwise`.
    bool triangulateWall(double z1, double z2, std::vector<Vector2D> const& points, bool clockwise);
    /// The same wall; each corner carries the normal (-t.y, t.x, 0) of its point's tangent t, not
    /// normalised and not turned with `clockwise`.
    bool triangulateWall(double z1, double z2, std::vector<PointTangent2D> const& points, bool clockwise);
    /// The tangent wall along the curve sampled with `tolerance` over its whole parameter range;
    /// true and nothing written when the sampling gives no points.
    bool triangulateWall(double tolerance, double z1, double z2, Curve2D const& curve, bool clockwise);

private:
    bool addFacet(Vector3D const& a, Vector3D const& b, Vector3D const& c);
    bool addCWFacet(Vector3D const& a, Vector3D const& b, Vector3D const& c);
    bool addFacet(Vector3D const& a, Vector3D const& normalA, Vector3D const& b, Vector3D const& normalB,
                  Vector3D const& c, Vector3D const& normalC);
    bool addCWFacet(Vector3D const& a, Vector3D const& normalA, Vector3D const& b, Vector3D const& normalB,
                    Vector3D const& c, Vector3D const& normalC);
};

}  // namespace Velk
