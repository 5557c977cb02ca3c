#pragma once
// The planar arrangement in which a spun profile is built: a square region of the plane divided by
// straight segments and counterclockwise circular arcs of at most a half turn into vertices, edges,
// faces and connected components. In the spun profile x is the axial and y the radial coordinate; the
// subdivision knows of the axis (y = 0) only in that points nearer to it than `minDist` are put on it,
// and that a component touching it at several places is closed along it from its least to its
// greatest such x.
//
// With `removeInnerSegments` only what bounds the unbounded face survives: whatever comes to lie
// inside a bounded face is dropped, and a curve known to lie deep inside is not inserted at all.
//
// The arrangement is built afresh from its curves whenever it settles, with the meetings of curves
// found on a uniform grid, rather than kept up to date in a tree of boxes and a union-find forest of
// components. So there is no box tree's `Box` (nor its order `LeftOfBox`), and a vertex has no
// union-find `rank` or `parent`.

#include <geometry/Export.h>
#include <platform/math/Boundary2D.h>
#include <platform/math/Region.h>
#include <platform/math/Vector2D.h>
#include <platform/system/Memory.h>
#include <utility/SafePointer.h>

#include <list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Velk {

namespace detail {
struct SubdivisionState;
}

class VELK_GEOMETRY_EXPORT PlanarSubdivision : public virtual ReferenceCountable {
public:
    /// The distance below which two points count as one (the double next above 1e-6). Writable; the
    /// square below is taken once, when the library loads.
    static double minDist;
    /// `minDist` squared at load time.
    static double const minDistSq;
    /// The tag of `addSegment` that tags nothing.
    static std::pair<const void*, int> const emptyBases;

    class Vertex;
    class Segment;
    class Face;
    /// A handle to an element of the subdivision: null by default, counts nothing; use while null
    /// throws NullPointerException. Elements handed out stay alive as long as the subdivision.
    template <class T>
    using R = SafePointer<T>;

    /// Vertices by position: smaller x first, at equal x smaller y (as `leftOf`).
    struct VELK_GEOMETRY_EXPORT LeftOfVertex {
        bool operator()(R<Vertex> const& v1, R<Vertex> const& v2) const;
    };
    /// Segments by their start, then by their end, each as `leftOf` orders points; at equal ends a
    /// straight segment comes before an arc, two arcs go by their centres as `leftOf` orders them, and
    /// two straight segments are equivalent. A strict weak order.
    struct VELK_GEOMETRY_EXPORT LeftOfSegment {
        bool operator()(R<Segment> const& s1, R<Segment> const& s2) const;
    };
    /// The segments at `vertex` by the direction in which they leave it: by its angle from the positive
    /// x axis, counterclockwise, in [0, 2 pi). Where an arc leaves in nearly the direction of another
    /// segment (within the turn that the snapping distance gives over its radius) the two count as
    /// tangent and go by curvature: arcs that turn right first (the tighter first), then straight
    /// segments, then arcs that turn left (the wider first). Otherwise equal directions go by
    /// `LeftOfSegment`. That window of tolerance keeps it from being a strict weak order: it need not be
    /// transitive. Each segment must start or end at `vertex`; another is reported.
    struct VELK_GEOMETRY_EXPORT AroundVertex {
        R<Vertex> vertex;
        bool operator()(R<Segment> const& s1, R<Segment> const& s2) const;
    };
    /// Where a component meets the x axis: when `rootsSet`, at its least x `minX` and its greatest x
    /// `maxX`; a component that does not meet it has {false, 1, 0}, an empty range.
    struct ComponentEntry {
        bool rootsSet = false;
        double minX = 1.0;
        double maxX = 0.0;
    };

    /// A curve to insert: the straight segment from `a` to `b`, or the arc from `a` counterclockwise to
    /// `b` about `center`.
    class VELK_GEOMETRY_EXPORT InputCurve {
    public:
        InputCurve(Vector2D const& a_, Vector2D const& b_) noexcept : a(a_), b(b_) {}
        /// An arc; with `adjust` a centre not equidistant from the ends is moved so that it is.
        InputCurve(Vector2D const& a_, Vector2D const& b_, Vector2D const& center_, bool adjust) noexcept;

        Vector2D const& getA() const noexcept { return a; }
        Vector2D const& getB() const noexcept { return b; }
        /// The centre of an arc; (0, 0) for a straight curve, which is reported.
        Vector2D const& getCenter() const noexcept;
        /// | |a - center| - |b - center| | below the square root of the machine epsilon.
        bool hasConsistentRadii() const noexcept;
        /// Moves the centre of an arc whose ends are not equidistant from it onto the left of the chord,
        /// equidistant from both. Reported for a straight curve, which stays as it is.
        void adjustCenter() noexcept;
        /// The counterclockwise angle from a to b about the centre, in [0, 2 pi); 0 for a straight curve.
        double getSweep() const noexcept;
        /// x on the curve within tolSq (squared).
        bool containsPoint(Vector2D const& x, double tolSq = minDistSq) const noexcept;
        /// Moves the start (or the end) to a point that is expected to lie on the curve unless
        /// `canBeFarAway`; the centre is not recomputed.
        void setStart(Vector2D const& a_, bool canBeFarAway) noexcept;
        void setEnd(Vector2D const& b_, bool canBeFarAway) noexcept;
        /// The direction along the curve at p, forward (toward b) or backward; not normalised.
        Vector2D getDirectionAt(Vector2D const& p, bool forward) const noexcept;

        Vector2D a;
        Vector2D b;
        Vector2D center;
        bool arc = false;
    };

    /// A point where segments meet.
    class VELK_GEOMETRY_EXPORT Vertex {
    public:
        explicit Vertex(Vector2D const& p_) noexcept : p(p_) {}
        Vector2D p;
        /// The segments that start or end here, counterclockwise around p as `AroundVertex` orders them.
        /// A sorted vector rather than an ordered set: `AroundVertex` keeps a window of tolerance at a
        /// common tangent and is no strict weak order, which an ordered set needs.
        std::vector<R<Segment>> segments;
    };

    /// An edge: a straight segment, or an arc counterclockwise from `start` to `end` about `center`. It
    /// runs in the direction of the curve it came from and carries that curve's tag and orientation.
    class VELK_GEOMETRY_EXPORT Segment {
    public:
        /// A straight segment.
        Segment(R<Vertex> start_, R<Vertex> end_);
        /// An arc; its ends are expected at one distance from the centre.
        Segment(R<Vertex> start_, R<Vertex> end_, Vector2D const& center_);

        /// The centre of an arc; (0, 0) for a straight segment, which is reported.
        Vector2D getCenter() const;
        /// The radius of an arc and its square; 0 for a straight segment, which is reported.
        double getRadius() const;
        double getRadiusSq() const;
        /// p on the segment within tolSq (squared).
        bool containsPoint(Vector2D const& p, double tolSq = minDistSq) const;
        /// The direction in which the segment leaves its start, and its end; not normalised.
        Vector2D getStartDirection() const;
        Vector2D getEndDirection() const;
        /// The direction along the segment at p, toward `end` when forward; not normalised.
        Vector2D getDirectionAt(Vector2D const& p, bool forward) const;

        /// (0, 0) for a straight segment.
        Vector2D center;
        /// The faces on the left and on the right going from `start` to `end`.
        R<Face> leftFace;
        R<Face> rightFace;
        R<Vertex> start;
        R<Vertex> end;
        bool arc = false;
        std::pair<const void*, int> bases{nullptr, 0};
        bool orientation = false;
    };

    /// A face of the subdivision.
    class VELK_GEOMETRY_EXPORT Face {
    public:
        /// The face's position among the faces, the unbounded face being 0; -1 when faces are not kept.
        int indexInFaces = -1;
        /// One segment of each component that lies inside the face as an island (for the unbounded face:
        /// of each top-level component).
        std::set<R<Segment>, LeftOfSegment> containedComponents;
        /// One segment of the face's outer boundary; null for the unbounded face.
        R<Segment> segment;
    };

    /// A subdivision of `region` (meant to be square). `tolerance` is the distance within which a
    /// straight curve counts as lying along an arc.
    PlanarSubdivision(Region const& region, double tolerance, bool removeInnerSegments);
    /// A copy with its own arrangement, equal to the source's.
    PlanarSubdivision(PlanarSubdivision const& other);
    PlanarSubdivision& operator=(PlanarSubdivision const&) = delete;
    ~PlanarSubdivision() override;

    bool isValid() const noexcept { return true; }

    /// Inserts a curve with a caller's tag and orientation. A curve with an end outside the region, not
    /// finite, or shorter than `minDist` is ignored; an arc that sweeps more than a half turn is split.
    void addSegment(InputCurve& curve, std::pair<const void*, int> const& bases, bool orientation);
    /// The arc from `a` counterclockwise to `b` about `center`, taken as given.
    void addSegment(Vector2D const& a, Vector2D const& b, Vector2D const& center,
                    std::pair<const void*, int> const& bases, bool orientation);
    /// The straight segment from `a` to `b`.
    void addSegment(Vector2D const& a, Vector2D const& b, std::pair<const void*, int> const& bases, bool orientation);

    /// (p.x, -p.y).
    static Vector2D mirrorPoint(Vector2D const& p) noexcept { return {p.getX(), -p.getY()}; }
    /// Inserts the mirror image of the counterclockwise arc from a to b about c.
    void addMirroredArc(Vector2D const& a, Vector2D const& b, Vector2D const& c);
    /// Inserts the mirror image of every segment across the x axis.
    void addMirroredSegments();
    /// Joins the two pieces at every outline vertex that only continues one line or one circle within
    /// `dist`. Only with `removeInnerSegments`.
    void thinComponents(double dist);

    /// One closed counterclockwise outline per top-level component: the boundary of the unbounded face
    /// around it, loops that touch at a vertex and dangling edges included.
    std::list<std::shared_ptr<Boundary2D>> getProfiles() const;
    /// The boundaries of the regions of faces that are not bad, for a subdivision without
    /// removeInnerSegments (empty otherwise). An entry (base, flag) points, across every segment tagged
    /// base, at the face on its right (start to end) when flag equals the segment's orientation, else
    /// at the face on its left. A face pointed at by an entry of `badSideBases` is bad; badness spreads
    /// from a bad face across a segment to the face that an entry of `spreadingBases` points at there.
    /// Regions are the largest sets of good faces connected across segments; each comes back as closed
    /// chains of the segments between it and bad faces, a chain starting with its first segment in
    /// (start, end) order travelled by that segment's orientation. A chain that cannot be closed is
    /// reported and comes back empty.
    std::vector<std::vector<std::pair<R<Segment>, bool>>> getBoundaries(
        std::vector<std::pair<const void*, bool>> const& badSideBases,
        std::vector<std::pair<const void*, bool>> const& spreadingBases) const;
    /// Whether p lies in the unbounded face (points on a segment do not). The queries from a point
    /// throw NullPointerException when the point lies outside the region or on its upper or right edge.
    bool inExteriorFace(Vector2D const& p) const;
    /// The first point at which the straight probe from p to q meets a segment (of tag `base` when
    /// that is not null).
    bool findFirstIntersectionWithLineSegment(Vector2D const& p, Vector2D const& q, Vector2D& x,
                                              const void* const& base) const;
    /// The same for the half-line from p along the unit vector dir.
    bool findFirstIntersectionWithHalfLine(Vector2D const& p, Vector2D const& dir, Vector2D& x,
                                           const void* const& base) const;
    /// The same for the counterclockwise arc from p to q about center.
    bool findFirstIntersectionWithArc(Vector2D const& p, Vector2D const& q, Vector2D const& center, Vector2D& x,
                                      const void* const& base) const;
    /// Always empty.
    static std::list<std::shared_ptr<Boundary2D>> findIntersection(std::list<std::shared_ptr<Boundary2D>> const& a,
                                                                   std::list<std::shared_ptr<Boundary2D>> const& b);

    /// a before b: smaller x, or equal x and smaller y.
    static bool leftOf(Vector2D const& a, Vector2D const& b) noexcept;
    /// c does not lie right of the line a to b.
    static bool leftTurn(Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept;
    /// p on segment ab within tolSq (squared); with checkLine false only "between a and b" is tested.
    static bool segmentContainsPoint(Vector2D const& a, Vector2D const& b, Vector2D const& p, double tolSq = minDistSq,
                                     bool checkLine = true) noexcept;
    static double distPointSegment(Vector2D const& p, Vector2D const& a, Vector2D const& b) noexcept;
    /// The largest distance of the ends of pq from segment ab.
    static double distSegmentSegment(Vector2D const& p, Vector2D const& q, Vector2D const& a,
                                     Vector2D const& b) noexcept;
    /// The directed distance from segment pq to the counterclockwise arc (a, b, c): the largest distance
    /// of its ends, and of its point nearest the centre, from the arc.
    static double distSegmentArc(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                 Vector2D const& c) noexcept;
    /// Whether segment pq meets the line through a and b (within tolSq of p to q); x is the crossing.
    static bool intersectSegmentLine(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                     Vector2D& x, double tolSq) noexcept;
    /// The crossing of lines ab and cd with its parameter on ab; false for exactly parallel lines.
    static std::pair<bool, std::pair<Vector2D, double>> intersectLineLine(Vector2D const& a, Vector2D const& b,
                                                                          Vector2D const& c,
                                                                          Vector2D const& d) noexcept;

    /// Up to two points.
    struct Intersections {
        static constexpr unsigned SIZE = 2;
        unsigned numberOfIntersections = 0;
        Vector2D points[SIZE];
        void add(Vector2D const& p) noexcept;
        unsigned size() const noexcept { return numberOfIntersections; }
    };
    /// All points where segment p1p2 meets the counterclockwise arc (a, b, c).
    static Intersections intersectSegmentArcSimple(Vector2D const& p1, Vector2D const& p2, Vector2D const& a,
                                                   Vector2D const& b, Vector2D const& c) noexcept;
    /// All points where two counterclockwise arcs meet (a touching pair gives its point twice).
    static Intersections intersectArcArcSimple(Vector2D const& a1, Vector2D const& b1, Vector2D const& c1,
                                               Vector2D const& a2, Vector2D const& b2, Vector2D const& c2) noexcept;
    /// Whether the existing segment pq and the input segment ab, traced from a, meet, and where (x).
    /// Meetings within `minDist` of an end of either snap to that end; `overlap` tells that ab starts on
    /// pq and runs along it; with `skipStart` a meeting other than a is preferred where there is one.
    static bool intersectSegmentSegment(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                        Vector2D& x, bool& overlap, bool skipStart) noexcept;
    static bool intersectSegmentSegment(Vector2D const& p, Vector2D const& q, Vector2D const& a,
                                        Vector2D const& b) noexcept;
    /// Whether segment pq and the counterclockwise arc (a, b, c) meet, and where (x). With `alongArc` the
    /// arc is traced from a past the fixed pq, else pq is traced from p past the fixed arc; meetings
    /// within `minDist` of an end of the fixed curve snap to it. With `skipStart` a meeting other than
    /// the traced curve's start is preferred where there is one.
    static bool intersectSegmentArc(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                    Vector2D const& c, bool alongArc, bool skipStart, Vector2D& x) noexcept;
    static bool intersectSegmentArc(Vector2D const& p, Vector2D const& q, Vector2D const& a, Vector2D const& b,
                                    Vector2D const& c) noexcept;

private:
    friend class SpunProfile;
    /// Reads counts of the arrangement in the tests.
    friend struct PlanarSubdivisionInspector;

    /// Counts of the arrangement as it stands.
    struct Counts {
        int vertices = 0;
        int edges = 0;
        /// Bounded faces and the unbounded one.
        int faces = 0;
        int components = 0;
    };
    Counts getCounts() const;

    /// The centre on the left of the chord a to b at distance sqrt(radiusSq) from both; the centre that
    /// makes a and b equidistant at their mean distance from c.
    static Vector2D getAdjustedCenter(double radiusSq, Vector2D const& a, Vector2D const& b) noexcept;
    static Vector2D getAdjustedCenter(Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept;
    /// p on the counterclockwise arc (a, b, c): at an end within tolSq, else on the arc's side of the
    /// chord and, with radiusCheck, within sqrt(tolSq) of the circle.
    static bool arcContainsPoint(Vector2D const& a, Vector2D const& b, Vector2D const& c, Vector2D const& p,
                                 double tolSq, bool radiusCheck) noexcept;
    /// p on the line through a and b, nearer than sqrt(tolSq); a line of two (nearly) equal points is its
    /// midpoint.
    static bool lineContainsPoint(Vector2D const& a, Vector2D const& b, Vector2D const& p, double tolSq) noexcept;
    static double distPointArc(Vector2D const& p, Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept;

    /// Whether everything in the box is known to lie inside a bounded face for good.
    bool isEnclosed(Vector2D const& low, Vector2D const& high) const noexcept;
    void addCurve(Vector2D const& a, Vector2D const& b, Vector2D const& c, bool arc,
                  std::pair<const void*, int> const& bases, bool orientation);
    void settle() const;

    std::unique_ptr<detail::SubdivisionState> state;
};

}  // namespace Velk
