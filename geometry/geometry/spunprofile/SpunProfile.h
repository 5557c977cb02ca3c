#pragma once
// The outline of the solid that a set of triangles sweeps when revolved about an axis. Every point is
// mapped to the half-plane of (axial, radial) coordinates: x the signed distance along the axis from
// the origin, y the distance from the axis. Each triangle becomes a few short segments there that bound
// its image; they are inserted into a planar subdivision, which keeps the outline. At the end the
// outline is mirrored across the axis when a complete section is wanted, and read back as closed
// counterclockwise outlines of lines and arcs.
//
// The host calls setBoundingBox, pushes facets through the stream operations, and reads getProfiles().

#include <geometry/ColorFacetStream.h>
#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/math/Boundary2D.h>
#include <platform/math/BoundingBox3D.h>
#include <platform/math/Vector2D.h>
#include <platform/math/Vector3D.h>
#include <platform/system/Memory.h>

#include <list>
#include <memory>
#include <vector>

namespace Velk {

class PlanarSubdivision;

class VELK_GEOMETRY_EXPORT SpunProfile : public FacetStream, public ColorFacetStream {
public:
    /// About the z axis through the origin, tolerance 0.001, complete profile, avoiding hyperbolas.
    SpunProfile();
    /// The axis runs through `origin` along `axis`, of any length but not null; `tolerance` is the
    /// chordal tolerance of the outline (see setTolerance).
    SpunProfile(Vector3D const& origin, Vector3D const& axis, double tolerance, bool completeProfile,
                bool avoidHyperbolas);
    /// Shares the source's subdivision and pending segments.
    SpunProfile(SpunProfile const& other);
    SpunProfile& operator=(SpunProfile const&) = delete;
    ~SpunProfile() override;

    void setOrigin(Vector3D const& origin) noexcept { m_origin = origin; }
    /// Only the direction counts: the axis is kept at unit length. A null or non-finite one leaves
    /// setBoundingBox without a subdivision.
    void setAxis(Vector3D const& axis) noexcept { m_axis = axis.getNormalized(); }
    /// The chordal tolerance of the outline, from 1e-5 up. The chords follow an edge's image to within
    /// a tenth of it, but never more finely than 32-bit corners in the box resolve: 2^-24 (about 6e-8)
    /// of the box's largest coordinate. So far from the origin a finer tolerance is served at that
    /// rounding (0.006 at 1e5), and the work stays proportional to the facets. A corner within a tenth
    /// of it of the axis goes onto the axis, and so does the point where an edge comes that near it.
    void setTolerance(double tolerance) noexcept { m_tolerance = tolerance; }
    void setCompleteProfile(bool completeProfile) noexcept { m_completeProfile = completeProfile; }
    void setAvoidHyperbolas(bool avoidHyperbolas) noexcept { m_avoidHyperbolas = avoidHyperbolas; }

    /// Starts a new subdivision for what lies in `box`, dropping the old one and any refusal. The box
    /// must hold every facet and every curve given to addProfile: the region spans at least its axial
    /// range and its largest radius (for a complete profile that radius on either side of the axis),
    /// each widened by one unit of the coordinates. Input that reaches beyond the region is refused:
    /// that batch's onFacets answers false, and from then on every onFacets and onClose answers false
    /// and getProfiles is empty, until the next setBoundingBox. The region is laid out for the origin,
    /// axis and kind of profile set now; input after a change of them is held to it all the same, and
    /// onClose refuses a complete profile whose mirror image has no room in it. A box that is empty or
    /// not finite, an axis that is not finite or null, or a tolerance below 1e-5 (ten times
    /// PlanarSubdivision::minDist, the finest that is computed right) leaves the profile without a
    /// subdivision.
    void setBoundingBox(BoundingBox3D const& box);

    using ColorFacetStream::onFacets;
    using FacetStream::onFacets;
    bool onOpen() override { return true; }
    bool onNumberOfFacets(std::uint64_t) override { return true; }
    bool onGroup(std::uint32_t) override { return true; }
    /// Adds every triangle; false once input has reached beyond the region (see setBoundingBox). Throws
    /// NullPointerException when a segment is to be inserted and there is no subdivision; those
    /// segments then stay queued.
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    bool onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) override;
    bool onFacetProgress(double) override { return true; }
    bool onBoundingBox(BoundingBox3D const&) override { return true; }
    bool onFaceId(std::uint32_t) override { return true; }
    /// Mirrors (for a complete profile) and thins the outline; false when there is no subdivision or
    /// input was refused.
    bool onClose() override;

    /// Queues the segments of one triangle; a triangle with a corner that is not finite adds nothing.
    void addTriangle(Vector3D const& p0, Vector3D const& p1, Vector3D const& p2);
    /// Inserts the queued segments and empties the queue.
    void addSegmentsToAdd();
    /// Inserts an existing 2D outline, folded into y >= 0. Nothing without a subdivision; a curve that
    /// reaches beyond the region refuses the whole outline and fails the profile (see setBoundingBox).
    void addProfile(Boundary2D const& profile);
    void addProfiles(std::list<Boundary2D> const& profiles);

    /// One closed counterclockwise outline per separate part; empty without a subdivision or once
    /// input was refused.
    std::list<std::shared_ptr<Boundary2D>> getProfiles() const;

    /// A piece of the outline of a triangle's image, from `a` to `b`, the smaller end (as `leftOf` orders
    /// points: x first, then y) first. Its ends must differ (reported otherwise).
    class VELK_GEOMETRY_EXPORT Segment : public virtual ReferenceCountable {
    public:
        Segment(Vector2D const& a_, Vector2D const& b_) noexcept;
        ~Segment() override;
        Segment(Segment const&) = default;
        Segment& operator=(Segment const&) = default;

        Vector2D a;
        Vector2D b;
    };

private:
    /// (distance along the axis, distance from the axis).
    Vector2D getProjectedPoint(Vector3D const& p) const noexcept;
    struct Snaps;
    struct ImagePoint;
    /// The ends of a queued segment, ordered as those of a Segment; plain, as a batch queues many.
    struct Piece {
        Vector2D a;
        Vector2D b;
        /// The number of the batch's triangle edge it lies along, or -1.
        int edge = -1;
    };

    void linearizeAndRotateSegment(Vector3D const& p, Vector3D const& q);
    /// Chords along the image of the edge from `p` to `q`, from the images given for its ends.
    void linearizeImage(ImagePoint const& p, ImagePoint const& q);
    void addRawSegment(Vector2D const& a, Vector2D const& b);
    void addArcToPS(Vector2D const& a, Vector2D const& b, Vector2D center);
    /// An arc of a circle that only touches the axis: on its centre's side, cut at the touching point.
    void addTouchingArcToPS(Vector2D const& a, Vector2D const& b, Vector2D const& center, double radius);
    void addLineToPS(Vector2D const& S, Vector2D const& E);
    /// Notes edge k of a triangle, from corner k to the next, as the edge the pieces to come lie along;
    /// `images` are the corners' images.
    void noteEdge(Vector3D const (&corners)[3], Vector2D const (&images)[3], int k);
    /// Whether the triangle's image lies in the region; notes whether its pieces need checking too.
    bool holdsTriangle(Vector3D const& p0, Vector3D const& p1, Vector3D const& p2);
    /// Whether the triangle's image lies where the outline already encloses it, so that its pieces would
    /// all be dropped.
    bool isEnclosed(Vector3D const& p0, Vector3D const& p1, Vector3D const& p2);
    /// Drops what is queued and fails the profile until the next setBoundingBox.
    void refuse();
    static bool leftOf(Vector2D const& a, Vector2D const& b) noexcept;

    std::shared_ptr<PlanarSubdivision> ps;
    Vector3D m_origin;
    Vector3D m_axis = Vector3D::getForward();
    double m_tolerance = 0.001;
    bool m_completeProfile = true;
    bool m_avoidHyperbolas = true;
    /// Segments of the current batch not yet inserted; a copy holds its own.
    std::vector<Piece> m_segmentsToAdd;
    /// Axial and radial coordinates in use: a new one within a tenth of the tolerance takes their value.
    std::shared_ptr<Snaps> m_snaps;
};

}  // namespace Velk
