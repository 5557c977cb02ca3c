#pragma once
// The planar arrangement in which a spun profile is built: a square region of the plane divided by
// straight segments and counterclockwise circular arcs of at most a half turn into vertices, edges,
// faces and connected components. In the spun profile x is the axial and y the radial coordinate; the
// subdivision knows of the axis (y = 0) only in that points nearer to it than `minDist` are put on it,
// and that two components touching it are joined along it from the least to the greatest x at which
// they touch it.
//
// The arrangement is kept up to date curve by curve. A tree of square boxes (a quadtree) tells which
// segments pass where; a curve is walked from its start through the leaves it crosses, cut at the
// first segment it meets, and linked in piece by piece. Components are a union-find forest over the
// vertices; faces keep one segment of their outer boundary and one of each island inside them.
//
// With `removeInnerSegments` only what bounds the unbounded face survives: whatever comes to lie
// inside a bounded face is dropped as soon as the face closes.

#include <geometry/Export.h>
#include <platform/math/Boundary2D.h>
#include <platform/math/Region.h>
#include <platform/math/Vector2D.h>
#include <platform/system/Memory.h>
#include <utility/SafePointer.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Velk {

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
    class Box;
    class Face;
    /// A handle to an element of the subdivision: null by default, counts nothing; use while null
    /// reports "object" and throws NullPointerException. Elements live as long as the subdivision.
    template <class T>
    using R = SafePointer<T>;

    /// Boxes by width, then by their lower left corner (x, then y).
    struct VELK_GEOMETRY_EXPORT LeftOfBox {
        bool operator()(R<Box> const& b1, R<Box> const& b2) const;
    };
    /// Vertices by position: smaller x first, at equal x smaller y (as `leftOf`).
    struct VELK_GEOMETRY_EXPORT LeftOfVertex {
        bool operator()(R<Vertex> const& v1, R<Vertex> const& v2) const;
    };
    /// Segments by their start, then by their end, each as `leftOf` orders points; at equal ends a
    /// straight segment comes before an arc, two arcs go by their centres as `leftOf` orders them, and
    /// two straight segments are equivalent.
    struct VELK_GEOMETRY_EXPORT LeftOfSegment {
        bool operator()(R<Segment> const& s1, R<Segment> const& s2) const;
    };
    /// The segments at a vertex by the direction in which they leave it, counterclockwise from the
    /// positive x axis. Exactly one of the two carries the vertex as its `consideredVertex`: the one
    /// being inserted, looked up or erased. At a common tangent they go by curvature: arcs that turn
    /// right first (the tighter first), then straight segments, then arcs that turn left (the wider
    /// first); equal straight directions go by `LeftOfSegment`.
    struct VELK_GEOMETRY_EXPORT AroundVertex {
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
        /// Whether a piece of segment `s`, from its start to x or from x to its end, lies along the piece
        /// of this curve from a to x (or from x to b) within `minDist`.
        bool coincidesWith(R<Segment> const& s, Vector2D const& x, bool icFromA, bool segFromStart) const;

        Vector2D a;
        Vector2D b;
        Vector2D center;
        bool arc = false;
    };

    /// A point where segments meet; the vertices of a component form a union-find tree.
    class VELK_GEOMETRY_EXPORT Vertex : public virtual ReferenceCountable {
    public:
        explicit Vertex(Vector2D const& p_) noexcept : p(p_) {}
        ~Vertex() override;
        Vector2D p;
        /// The segments that start or end here, counterclockwise around p.
        std::set<R<Segment>, AroundVertex> segments;
        int rank = 0;
        /// Null for the representative of a component.
        R<Vertex> parent;
    };

    /// An edge: a straight segment, or an arc counterclockwise from `start` to `end` about `center`. It
    /// runs in the direction of the curve it came from and carries that curve's tag and orientation.
    class VELK_GEOMETRY_EXPORT Segment : public virtual ReferenceCountable {
    public:
        /// A straight segment.
        Segment(R<Vertex> start_, R<Vertex> end_);
        /// An arc; its ends are expected at one distance from the centre.
        Segment(R<Vertex> start_, R<Vertex> end_, Vector2D const& center_);
        ~Segment() override;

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
        /// Whether the piece of `ic` from its start to x (or from x to its end) lies along the piece of
        /// this segment from its start to x (or from x to its end) within `minDist`.
        bool coincidesWith(InputCurve const& ic, bool icFromA, bool segFromStart, Vector2D const& x) const;
        /// Whether the two pieces leave x within one degree of each other and lie along one another.
        bool isTangentTo(InputCurve const& ic, bool icFromA, bool segFromStart, Vector2D const& x) const;

        /// (0, 0) for a straight segment.
        Vector2D center;
        /// The faces on the left and on the right going from `start` to `end`.
        R<Face> leftFace;
        R<Face> rightFace;
        /// The vertex whose `segments` this segment is being inserted into, looked up in or erased
        /// from; null otherwise.
        R<Vertex> consideredVertex;
        R<Vertex> start;
        R<Vertex> end;
        bool arc = false;
        /// The leaf boxes through which the segment passes.
        std::set<R<Box>, LeftOfBox> boxes;
        std::pair<const void*, int> bases{nullptr, 0};
        bool orientation = false;
    };

    /// A square cell of the box tree: lower bounds belong to it, upper bounds do not. Only leaves hold
    /// segments.
    class VELK_GEOMETRY_EXPORT Box : public virtual ReferenceCountable {
    public:
        Box(double minX_, double maxX_, double minY_, double maxY_, R<Box> parent_, int row_, int column_) noexcept;
        ~Box() override;

        /// minX - tol <= p.x < maxX + tol, and likewise in y.
        bool containsPoint(Vector2D const& p, double tol = 0) const noexcept;
        Vector2D getCorner(bool right, bool top) const noexcept;
        /// p on one of the four edges within `minDist`.
        bool boundaryContainsPoint(Vector2D const& p) const noexcept;
        /// Whether the counterclockwise arc (a, b, c) touches the cell.
        bool containsArc(Vector2D const& a, Vector2D const& b, Vector2D const& c) const noexcept;
        /// Whether the straight segment pq touches the cell grown by `minDist`.
        bool containsLineSegment(Vector2D const& p, Vector2D const& q) const noexcept;
        bool containsInputCurve(InputCurve const& ic) const noexcept;
        bool containsSegment(R<Segment> const& s) const;

        double minX;
        double maxX;
        double minY;
        double maxY;
        R<Box> parent;
        int row;
        int column;
        std::set<R<Segment>, LeftOfSegment> segments;
        /// Empty for a leaf, else children[column][row].
        std::vector<std::vector<R<Box>>> children;
    };

    /// A face of the subdivision.
    class VELK_GEOMETRY_EXPORT Face : public virtual ReferenceCountable {
    public:
        Face() noexcept = default;
        ~Face() override;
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
    PlanarSubdivision(Region const& region, double tolerance_, bool removeInnerSegments_);
    /// A copy with elements of its own, linked as the source's are.
    PlanarSubdivision(PlanarSubdivision const& other);
    PlanarSubdivision& operator=(PlanarSubdivision const&) = delete;
    ~PlanarSubdivision() override;

    bool isValid() const noexcept { return true; }

    /// Inserts a curve with a caller's tag and orientation. A curve with an end outside the region, not
    /// finite, or shorter than `minDist` is ignored; an arc that sweeps more than a half turn is split.
    /// Straight curves may come back with their ends snapped onto arcs.
    void addSegment(InputCurve& orgIC, std::pair<const void*, int> const& bases, bool orientation);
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
    /// Whether p lies in the unbounded face. The queries from a point throw NullPointerException when
    /// the point lies outside the region or on its upper or right edge.
    bool inExteriorFace(Vector2D const& p) const;
    /// The first point at which the straight probe from p to q meets a segment (of tag `base` when
    /// that is not null): a segment that the probe runs along from its start comes before crossings.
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
        std::uint32_t numberOfIntersections = 0;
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
    /// Reads what the public interface does not show, in the tests.
    friend struct PlanarSubdivisionInspector;

    /// A single-threaded counted reference: the only holders that keep elements alive.
    template <class T>
    class Owned {
    public:
        explicit Owned(T* object) noexcept : value(object) { ReferenceSTImpl::acquire(*value); }
        Owned(Owned const& other) noexcept : value(other.value) {
            if (value) ReferenceSTImpl::acquire(*value);
        }
        Owned(Owned&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
        Owned& operator=(Owned const&) = delete;
        Owned& operator=(Owned&&) = delete;
        ~Owned() { release(); }
        void release() noexcept {
            if (T* const object = std::exchange(value, nullptr); object && ReferenceSTImpl::release(*object))
                delete object;
        }
        T* get() const noexcept { return value; }

    private:
        T* value;
    };
    using BoxSet = std::set<R<Box>, LeftOfBox>;
    using SegmentSet = std::set<R<Segment>, LeftOfSegment>;
    using Meetings = std::vector<std::pair<R<Segment>, Vector2D>>;

    /// Counts of the arrangement as it stands.
    struct Counts {
        int vertices = 0;
        int edges = 0;
        /// Bounded faces and the unbounded one.
        int faces = 0;
        int components = 0;
    };
    Counts getCounts() const;

    // Creation of elements into their owning lists.
    R<Vertex> createVertex(Vector2D const& p);
    R<Segment> createStraightSegment(R<Vertex> const& start, R<Vertex> const& end);
    R<Segment> createArcSegment(R<Vertex> const& start, R<Vertex> const& end, Vector2D const& center);
    R<Box> createBox(double minX, double maxX, double minY, double maxY, R<Box> const& parent, int row, int column);
    /// Inserts s into, or erases it from, the segments of v, with v as s's considered vertex meanwhile.
    static void insertAt(R<Vertex> const& v, R<Segment> const& s);
    static void eraseAt(R<Vertex> const& v, R<Segment> const& s);

    // The geometry kernel.
    /// The meeting of a segment and an arc, of two arcs, and a piece of a curve: helpers of the kernel.
    struct SegmentArcMeeting;
    struct ArcMeeting;
    struct CurvePiece;
    static bool arcContainsPoint(Vector2D const& a, Vector2D const& b, Vector2D const& c, Vector2D const& p,
                                 double tolSq, bool radiusCheck) noexcept;
    static bool lineContainsPoint(Vector2D const& a, Vector2D const& b, Vector2D const& p, double tolSq) noexcept;
    static bool halflineContainsPoint(Vector2D const& o, Vector2D const& q, Vector2D const& p, double tolSq,
                                      bool checkLine) noexcept;
    static bool lineContainsSegment(Vector2D const& a, Vector2D const& b, Vector2D const& p,
                                    Vector2D const& q) noexcept;
    static bool segmentContainsSegment(Vector2D const& a, Vector2D const& b, Vector2D const& p,
                                       Vector2D const& q) noexcept;
    bool someArcContainsSegment(Vector2D const& p, Vector2D const& q) const;
    static double distPointHalfline(Vector2D const& p, Vector2D const& o, Vector2D const& q) noexcept;
    static double distPointArc(Vector2D const& p, Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept;
    static double distArcSegment(Vector2D const& a, Vector2D const& b, Vector2D const& c, Vector2D const& p,
                                 Vector2D const& q) noexcept;
    static double distArcArc(Vector2D const& a1, Vector2D const& b1, Vector2D const& c1, Vector2D const& a2,
                             Vector2D const& b2, Vector2D const& c2) noexcept;
    static bool intersectSegmentSegmentSimple(Vector2D const& p, Vector2D const& q, Vector2D const& a,
                                              Vector2D const& b, Vector2D& x, double tolSq) noexcept;
    static bool intersectSegmentSegmentSimple(Vector2D const& p, Vector2D const& q, Vector2D const& a,
                                              Vector2D const& b, double tolSq) noexcept;
    static bool intersectArcArc(Vector2D const& a1, Vector2D const& b1, Vector2D const& c1, Vector2D const& a2,
                                Vector2D const& b2, Vector2D const& c2, bool skipStart, Vector2D& x,
                                bool& overlap) noexcept;
    /// The centre on the left of the chord a to b at distance sqrt(radiusSq) from both; the centre that
    /// makes a and b equidistant at their mean distance from c.
    static Vector2D getAdjustedCenter(double radiusSq, Vector2D const& a, Vector2D const& b) noexcept;
    static Vector2D getAdjustedCenter(Vector2D const& a, Vector2D const& b, Vector2D const& c) noexcept;
    static double getAngleBetween(Vector2D const& p, Vector2D const& c, Vector2D const& q, bool clockwise) noexcept;
    static Vector2D getNormalizedStrict(Vector2D const& v) noexcept;

    // The box tree.
    /// Where a curve leaves a box: a helper of getNeighbour.
    struct BoxExit;
    R<Box> locateBox(Vector2D const& p, R<Box> hint) const;
    void splitBox(R<Box> b);
    R<Box> getAboveBelowNeighbour(R<Box> const& fromBox, bool above, Vector2D const& p) const;
    R<Box> getLeftRightNeighbour(R<Box> const& fromBox, bool right, Vector2D const& p) const;
    R<Box> getNeighbour(R<Box> const& b, InputCurve const& ic, Vector2D& nextBoxStart) const;

    // Insertion.
    /// One curve's walk through the arrangement, with the helpers that insertion shares.
    struct Walk;
    void findFirstIntersectingSegment(InputCurve const& ic, R<Vertex> const& aVertex, R<Box> const& aBox, Vector2D& x,
                                      R<Box>& xBox, R<Segment>& intersectingSeg, BoxSet& boxes, bool& following,
                                      const void* const& base) const;
    R<Segment> createSegment(R<Vertex>& start, R<Vertex>& end, InputCurve const& ic, BoxSet& boxes, R<Face> face,
                             bool handleFaces, bool checkArcs);
    R<Vertex> splitSegment(R<Segment>& s, Vector2D const& p);
    R<Face> decideFaceAtCross(InputCurve const& ic, R<Vertex> const& aVertex, Vector2D const& x,
                              R<Segment> const& intersectingSeg) const;
    R<Face> decideFaceAtCross(InputCurve const& ic, Vector2D const& x, R<Segment> const& intersectingSeg,
                              bool towardX) const;
    static bool inShadowOf(InputCurve const& ic, Vector2D const& x, R<Segment> const& s);

    // Faces and components.
    R<Vertex> findComponent(R<Vertex> v);
    R<Vertex> findComponentConst(R<Vertex> const& v) const;
    R<Vertex> makeNewComponent(Vector2D p);
    R<Face> makeNewFace(R<Segment> s);
    R<Vertex> makeUnionOfComponents(R<Vertex>& a, R<Vertex>& b);
    void makeUnionOfComponentsAndHandleExtremeRoots(R<Vertex>& c1, R<Vertex>& c2, R<Face>& face);
    void getNextSegment(R<Segment> s, R<Vertex> v, R<Segment>& next, R<Vertex>& vn, bool forward) const;
    bool isLeftSideOfSegmentInterior(R<Segment> const& s, R<Vertex> const& v) const;
    bool isRepresentativeContainedInCycle(R<Segment> const& s, R<Vertex> const& v, bool faceOnRightSide,
                                          R<Vertex> const& rep);
    void splitFaceAlongEdge(R<Segment>& fromSeg, R<Vertex>& v, bool faceOnRightSide);
    void redefineContainingFace(R<Segment> const& s, R<Vertex> const& v, bool faceOnRightSide, R<Face> const& newFace,
                                std::list<R<Segment>>& toCheck);
    void removeComponent(R<Vertex> v);
    void removeSegment(R<Segment> s, R<Vertex> newRep);
    void removeSegmentAndHandleFaces(R<Segment> s, R<Segment> notErase);
    void changeFaceSegmentPointerIfNecessary(R<Segment> oldSeg, R<Segment> newSegment, R<Face> face);
    void changeRepresentative(R<Vertex> const& rep, R<Vertex> const& newRep);
    void checkRedundantVertex(R<Vertex> v, double tolSq);
    void addNewRemoveOldSegments(SegmentSet& segments, R<Face> const& face, R<Segment> const& s,
                                 R<Vertex> const& v) const;
    /// The walks along face boundaries and the bookkeeping of islands that the operations above share.
    class FaceKeeping;

    // Mirroring and thinning.
    void addMirrorOfBox(R<Box> box);
    void thinComponent(R<Vertex> const& fromV, double dist);

    // Queries.
    Boundary2D* getProfileFromComponent(R<Segment> s, R<Vertex> v) const;
    void floodFillBadFaces(std::vector<std::pair<const void*, bool>> const& badSideBases,
                           std::vector<std::pair<const void*, bool>> const& spreadingBases, std::vector<bool>& badFace,
                           int f) const;
    void floodFillBadFacesConsiderFaceBoundary(std::vector<std::pair<const void*, bool>> const& badSideBases,
                                               std::vector<std::pair<const void*, bool>> const& spreadingBases,
                                               std::vector<bool>& badFace, int f, R<Segment> s, R<Vertex> v) const;
    void decideBadFace(std::vector<std::pair<const void*, bool>> const& badSideBases,
                       std::vector<std::pair<const void*, bool>> const& spreadingBases, std::vector<bool>& badFace,
                       int f, R<Segment> s, R<Vertex> v) const;
    void floodFill(std::vector<bool>& visited, int f, std::vector<int>& containedFaces) const;
    void floodFillConsiderFaceBoundary(std::vector<bool>& visited, int f, std::vector<int>& containedFaces,
                                       R<Segment> s, R<Vertex> v) const;
    /// A walk along one boundary cycle (detail/CycleWalk.h), and one along every cycle of a face in
    /// turn: the floods keep face walks on a stack of their own instead of recursing.
    struct CycleWalk;
    struct FaceWalk;
    /// Decides face f by each of its cycles in turn until one makes it bad; whether it is bad.
    bool decideBadFaceByItsCycles(std::vector<std::pair<const void*, bool>> const& badSideBases,
                                  std::vector<std::pair<const void*, bool>> const& spreadingBases,
                                  std::vector<bool>& badFace, int f) const;
    /// The first segment that the curve meets from its start (of tag `base` unless that is null), and
    /// where; a start outside the region, or on its upper or right edge, throws NullPointerException.
    R<Segment> findFirstMeeting(InputCurve const& ic, const void* const& base, Vector2D& x, bool& following) const;
    /// Whether the closed rectangle from low to high lies in a bounded face with no segment near it, so
    /// that anything inserted there is dropped. Outlines only; false where that is not cheap to tell.
    bool isEnclosed(Vector2D const& low, Vector2D const& high) const;

    std::map<R<Vertex>, ComponentEntry, LeftOfVertex> components;
    bool removeInnerSegments;
    std::vector<Owned<Face>> ownedFaces;
    std::vector<Owned<Box>> ownedBoxes;
    std::vector<Owned<Segment>> ownedSegments;
    std::vector<Owned<Vertex>> ownedVertices;
    std::vector<R<Face>> faces;
    R<Box> root;
    R<Face> outerFace;
    SegmentSet arcs;
    bool snapToArcs;
    /// Scratch lists of findFirstIntersectingSegment, kept with their storage from call to call.
    mutable Meetings followingSegments;
    mutable Meetings crossingSegments;
    int columns = 2;
    int rows = 2;
    double tolerance;
    /// Axis bridges that a union asks for while a curve is being inserted: inserted after it, in
    /// order, rather than from within it, so that no insertion nests in another.
    std::vector<InputCurve> pendingBridges;
    bool inserting = false;
    /// The vertices that the curve being inserted has made or reached, which checkRedundantVertex leaves
    /// alone until the curve is done.
    std::unordered_set<Vertex const*> heldVertices;
    /// The edge that a walk goes on from without a vertex: the walk does not meet it again.
    mutable R<Segment> passedSegment;
    /// The segment that stands for each component among the islands of its face, by the component's
    /// representative: a hint, checked on every use. A copy starts without hints and gathers them
    /// again when first asked.
    struct IslandHints {
        IslandHints() = default;
        IslandHints(IslandHints const&) {}
        IslandHints& operator=(IslandHints const&) {
            members.clear();
            gathered = false;
            return *this;
        }
        std::unordered_map<Vertex const*, R<Segment>> members;
        bool gathered = false;
    };
    IslandHints islandHints;
    /// Scratch of getBoundaries, one flag per face. A face once decided and found good has no bad-side
    /// entry pointing at it, so from then on only a bad face across a segment of a spreading entry that
    /// points at it can make it bad; the second flag tells that the badness flood, which walks every
    /// bad face's cycles, has crossed such a segment to it. So a face reached again is decided at once,
    /// not by walking its cycles anew; one that a bad face makes bad later is reached again from there.
    mutable std::vector<bool> facesFoundGood;
    mutable std::vector<bool> facesSpreadInto;
    /// Leaves without segments found to lie in a bounded face. With removeInnerSegments nothing is ever
    /// linked inside a bounded face, and what the outline encloses only grows, so they stay so. A copy
    /// starts without them, and without the segment last found near.
    struct EnclosedLeaves {
        EnclosedLeaves() = default;
        EnclosedLeaves(EnclosedLeaves const&) {}
        EnclosedLeaves& operator=(EnclosedLeaves const&) {
            leaves.clear();
            lastNear = R<Segment>();
            return *this;
        }
        std::unordered_set<Box const*> leaves;
        /// The segment that the last enclosure test found near its rectangle.
        R<Segment> lastNear;
    };
    mutable EnclosedLeaves enclosedLeaves;
    /// Segments unlinked so far; with the segments made, it changes whenever the arrangement does.
    std::size_t removedSegments = 0;
    /// Where the last curve that met nothing, and so lay in one bounded face, started and ended, and
    /// which face that was while the arrangement stood as `changes` says: a curve that starts at either
    /// end before anything changes starts in that face, which a probe would only find again. Polylines
    /// come so, chord by chord, where they lie wholly inside what the outline encloses.
    struct LastDropped {
        LastDropped() = default;
        LastDropped(LastDropped const&) {}
        LastDropped& operator=(LastDropped const&) {
            face = R<Face>();
            return *this;
        }
        Vector2D start;
        Vector2D end;
        R<Face> face;
        std::size_t changes = 0;
    };
    mutable LastDropped lastDropped;
    std::size_t getChanges() const noexcept { return ownedSegments.size() + removedSegments; }
};

}  // namespace Velk
