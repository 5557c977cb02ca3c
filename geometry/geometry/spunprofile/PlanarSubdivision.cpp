// The subdivision's data: its tolerances, the curves it is given, its edges, and its construction,
// copy and destruction.
//
// Every element lives in one of four owning lists, from its creation until the subdivision goes;
// everything else refers to it through handles that count nothing. So an element that leaves the
// arrangement is only unlinked, handles into the subdivision stay valid as long as it lives, and its
// destruction frees the lists one element after another, however the elements are linked. A copy
// builds elements of its own, linked as the source's are.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace Velk {

double PlanarSubdivision::minDist = 1.0000000000000002e-06;
double const PlanarSubdivision::minDistSq = PlanarSubdivision::minDist * PlanarSubdivision::minDist;
std::pair<const void*, int> const PlanarSubdivision::emptyBases{nullptr, 0};

namespace {

/// The square root of the machine epsilon: how far the ends of an arc may lie at different distances
/// from its centre before the centre is adjusted.
double const SQRT_EPSILON = std::sqrt(std::numeric_limits<double>::epsilon());

}  // namespace

PlanarSubdivision::InputCurve::InputCurve(Vector2D const& a_, Vector2D const& b_, Vector2D const& center_,
                                          bool adjust) noexcept
    : a(a_), b(b_), center(center_), arc(true) {
    // Ends that lie at different distances from the centre, as rounded ends do, get one both lie at.
    if (adjust && !hasConsistentRadii() && a != b) center = PlanarSubdivision::getAdjustedCenter(a, b, center);
}

Vector2D const& PlanarSubdivision::InputCurve::getCenter() const noexcept {
    static Vector2D const zero;
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    return arc ? center : zero;
}

bool PlanarSubdivision::InputCurve::hasConsistentRadii() const noexcept {
    return std::fabs((a - center).getModulus() - (b - center).getModulus()) < SQRT_EPSILON;
}

void PlanarSubdivision::InputCurve::adjustCenter() noexcept {
    if (hasConsistentRadii()) return;
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    if (arc && a != b) center = PlanarSubdivision::getAdjustedCenter(a, b, center);
}

double PlanarSubdivision::InputCurve::getSweep() const noexcept {
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    if (!arc) return 0.0;
    double const alphaA = std::atan2(a.getY() - center.getY(), a.getX() - center.getX());
    double const alphaB = std::atan2(b.getY() - center.getY(), b.getX() - center.getX());
    return alphaA > alphaB ? alphaB + 2 * Math::PI - alphaA : alphaB - alphaA;
}

bool PlanarSubdivision::InputCurve::containsPoint(Vector2D const& x, double tolSq) const noexcept {
    return arc ? arcContainsPoint(a, b, center, x, tolSq, true) : segmentContainsPoint(a, b, x, tolSq, true);
}

void PlanarSubdivision::InputCurve::setStart(Vector2D const& a_, bool canBeFarAway) noexcept {
    VELK_CHECK_TEXT(canBeFarAway || containsPoint(a_, 4 * minDistSq),
                    "canBeFarAway || containsPoint(_a, 4 * minDistSq)");
    a = a_;
}

void PlanarSubdivision::InputCurve::setEnd(Vector2D const& b_, bool canBeFarAway) noexcept {
    VELK_CHECK_TEXT(canBeFarAway || containsPoint(b_, 4 * minDistSq),
                    "canBeFarAway || containsPoint(_b, 4 * minDistSq)");
    b = b_;
}

Vector2D PlanarSubdivision::InputCurve::getDirectionAt(Vector2D const& p, bool forward) const noexcept {
    if (arc) {
        Vector2D const spoke = p - center;
        return forward ? spoke.getPerpendicular() : -spoke.getPerpendicular();
    }
    if (forward) return p == b ? b - a : b - p;
    return p == a ? a - b : a - p;
}

/// A piece of a curve or a segment: from `from` to `to`, an arc about `center` or straight.
struct PlanarSubdivision::CurvePiece {
    Vector2D from;
    Vector2D to;
    Vector2D center;
    bool arc = false;

    /// The piece of a curve from a to x, or from x to b. A piece without length is a point, whatever
    /// the curve: an arc from a point to itself would be its whole circle.
    CurvePiece(Vector2D const& a, Vector2D const& b, Vector2D const& center_, bool arc_, bool fromA,
               Vector2D const& x) noexcept
        : from(fromA ? a : x), to(fromA ? x : b), center(center_), arc(arc_ && from != to) {}

    /// The largest distance of the telling points of this piece from `other`.
    double distanceTo(CurvePiece const& other) const noexcept {
        if (arc && other.arc) return distArcArc(from, to, center, other.from, other.to, other.center);
        if (other.arc) return distSegmentArc(from, to, other.from, other.to, other.center);
        if (arc) return distArcSegment(from, to, center, other.from, other.to);
        return std::max(distPointSegment(from, other.from, other.to), distPointSegment(to, other.from, other.to));
    }
};

bool PlanarSubdivision::InputCurve::coincidesWith(R<Segment> const& s, Vector2D const& x, bool icFromA,
                                                  bool segFromStart) const {
    VELK_CHECK(s->containsPoint(x));
    VELK_CHECK(containsPoint(x));
    CurvePiece const curve(a, b, center, arc, icFromA, x);
    CurvePiece const segment(s->start->p, s->end->p, s->center, s->arc, segFromStart, x);
    return segment.distanceTo(curve) < minDist;
}

void PlanarSubdivision::Intersections::add(Vector2D const& p) noexcept {
    VELK_CHECK(numberOfIntersections < SIZE);
    if (numberOfIntersections < SIZE) points[numberOfIntersections++] = p;
}

PlanarSubdivision::Vertex::~Vertex() = default;
PlanarSubdivision::Box::~Box() = default;
PlanarSubdivision::Face::~Face() = default;
PlanarSubdivision::Segment::~Segment() = default;

PlanarSubdivision::Segment::Segment(R<Vertex> start_, R<Vertex> end_) : start(start_), end(end_) {
    VELK_CHECK(start->p != end->p);
}

PlanarSubdivision::Segment::Segment(R<Vertex> start_, R<Vertex> end_, Vector2D const& center_)
    : center(center_), start(start_), end(end_), arc(true) {
    VELK_CHECK(start->p != end->p);
    VELK_CHECK(Math::isImproper((start->p - center).getModulus() - (end->p - center).getModulus()));
}

Vector2D PlanarSubdivision::Segment::getCenter() const {
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    return arc ? center : Vector2D();
}

double PlanarSubdivision::Segment::getRadius() const {
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    return arc ? (start->p - center).getModulus() : 0.0;
}

double PlanarSubdivision::Segment::getRadiusSq() const {
    VELK_CHECK_TEXT(arc, "!\"Straight line segment treated as circular arc!\"");
    return arc ? (start->p - center).getSquareModulus() : 0.0;
}

bool PlanarSubdivision::Segment::containsPoint(Vector2D const& p, double tolSq) const {
    return arc ? arcContainsPoint(start->p, end->p, center, p, tolSq, true)
               : segmentContainsPoint(start->p, end->p, p, tolSq, true);
}

Vector2D PlanarSubdivision::Segment::getStartDirection() const {
    Vector2D const& p = start->p;
    VELK_CHECK(containsPoint(p));
    return arc ? (p - center).getPerpendicular() : end->p - p;
}

Vector2D PlanarSubdivision::Segment::getEndDirection() const {
    Vector2D const& p = end->p;
    VELK_CHECK(containsPoint(p));
    return arc ? -(p - center).getPerpendicular() : start->p - p;
}

Vector2D PlanarSubdivision::Segment::getDirectionAt(Vector2D const& p, bool forward) const {
    VELK_CHECK(containsPoint(p));
    if (arc) return forward ? (p - center).getPerpendicular() : -(p - center).getPerpendicular();
    return forward ? end->p - start->p : start->p - end->p;
}

bool PlanarSubdivision::Segment::coincidesWith(InputCurve const& ic, bool icFromA, bool segFromStart,
                                               Vector2D const& x) const {
    VELK_CHECK(ic.containsPoint(x, 4 * minDistSq));
    VELK_CHECK(containsPoint(x));
    CurvePiece curve(ic.a, ic.b, ic.center, ic.arc, icFromA, x);
    if (curve.arc) {
        // The piece of the input gets a centre of its own that both its ends lie at.
        Vector2D const& icStart = curve.from;
        Vector2D const& icEnd = curve.to;
        Vector2D const adjustedCenter = getAdjustedCenter(icStart, icEnd, ic.center);
        VELK_CHECK(Math::isImproper((icStart - adjustedCenter).getModulus() - (icEnd - adjustedCenter).getModulus()));
        curve.center = adjustedCenter;
    }
    CurvePiece const segment(start->p, end->p, center, arc, segFromStart, x);
    return curve.distanceTo(segment) < minDist;
}

bool PlanarSubdivision::Segment::isTangentTo(InputCurve const& ic, bool icFromA, bool segFromStart,
                                             Vector2D const& x) const {
    VELK_CHECK(ic.containsPoint(x));
    VELK_CHECK(containsPoint(x));
    // Both directions point from x along the pieces.
    Vector2D const ds = getDirectionAt(x, !segFromStart);
    Vector2D const dc = ic.getDirectionAt(x, !icFromA);
    double const oneDegree = 0.017453292519943295;
    double const theta = std::fabs(std::atan2(ds.getY(), ds.getX()) - std::atan2(dc.getY(), dc.getX()));
    if (theta > oneDegree && std::fabs(theta - 2 * Math::PI) > oneDegree) return false;
    if (coincidesWith(ic, icFromA, segFromStart, x)) return true;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): the curve's test only reads the segment.
    return ic.coincidesWith(R<Segment>(const_cast<Segment*>(this)), x, icFromA, segFromStart);
}

PlanarSubdivision::PlanarSubdivision(Region const& region, double tolerance_, bool removeInnerSegments_)
    : removeInnerSegments(removeInnerSegments_), snapToArcs(removeInnerSegments_), tolerance(tolerance_) {
    VELK_CHECK(region.isSquare());
    Vector2D const& begin = region.getBegin();
    Vector2D const& end = region.getEnd();
    root = createBox(begin.getX(), end.getX(), begin.getY(), end.getY(), R<Box>(), 0, 0);
    outerFace = makeNewFace(R<Segment>());
}

namespace {

/// The copy of each element of a source subdivision.
template <class T>
class Copies {
public:
    void add(T const* from, T* copy) { copyOf.emplace(from, copy); }
    PlanarSubdivision::R<T> operator()(PlanarSubdivision::R<T> const& from) const {
        auto const found = copyOf.find(from.getPointer());
        return found == copyOf.end() ? PlanarSubdivision::R<T>() : PlanarSubdivision::R<T>(found->second);
    }
    /// A set ordered by position, its elements replaced by their copies in the same order.
    template <class Set>
    Set operator()(Set const& from) const {
        Set to;
        for (auto const& h : from)
            to.emplace_hint(to.end(), (*this)(h));
        return to;
    }

private:
    std::unordered_map<T const*, T*> copyOf;
};

}  // namespace

PlanarSubdivision::PlanarSubdivision(PlanarSubdivision const& other)
    : ReferenceCountable(other),
      removeInnerSegments(other.removeInnerSegments),
      snapToArcs(other.snapToArcs),
      columns(other.columns),
      rows(other.rows),
      tolerance(other.tolerance),
      pendingBridges(other.pendingBridges) {
    // The elements first, in the source's order, then the links between them, in the source's order.
    Copies<Vertex> vertexCopies;
    Copies<Segment> segmentCopies;
    Copies<Box> boxCopies;
    Copies<Face> faceCopies;
    ownedVertices.reserve(other.ownedVertices.size());
    for (Owned<Vertex> const& v : other.ownedVertices)
        vertexCopies.add(v.get(), createVertex(v.get()->p));
    ownedSegments.reserve(other.ownedSegments.size());
    for (Owned<Segment> const& o : other.ownedSegments) {
        Segment const& s = *o.get();
        R<Vertex> const start = vertexCopies(s.start), end = vertexCopies(s.end);
        segmentCopies.add(&s, s.arc ? createArcSegment(start, end, s.center) : createStraightSegment(start, end));
    }
    ownedBoxes.reserve(other.ownedBoxes.size());
    for (Owned<Box> const& o : other.ownedBoxes) {
        Box const& b = *o.get();
        boxCopies.add(&b, createBox(b.minX, b.maxX, b.minY, b.maxY, R<Box>(), b.row, b.column));
    }
    ownedFaces.reserve(other.ownedFaces.size());
    for (Owned<Face> const& f : other.ownedFaces) {
        Owned<Face> face(new Face());
        ownedFaces.push_back(std::move(face));
        faceCopies.add(f.get(), ownedFaces.back().get());
    }

    for (Owned<Vertex> const& o : other.ownedVertices) {
        R<Vertex> const v = vertexCopies(R<Vertex>(o.get()));
        v->rank = o.get()->rank;
        v->parent = vertexCopies(o.get()->parent);
        // Stored in the source's order, which is the copies' own: each goes in at the end.
        for (R<Segment> const& s : o.get()->segments) {
            R<Segment> const copy = segmentCopies(s);
            copy->consideredVertex = v;
            v->segments.emplace_hint(v->segments.end(), copy);
            copy->consideredVertex = R<Vertex>();
        }
    }
    for (Owned<Segment> const& o : other.ownedSegments) {
        Segment const& s = *o.get();
        R<Segment> const copy = segmentCopies(R<Segment>(o.get()));
        copy->leftFace = faceCopies(s.leftFace);
        copy->rightFace = faceCopies(s.rightFace);
        copy->boxes = boxCopies(s.boxes);
        copy->bases = s.bases;
        copy->orientation = s.orientation;
    }
    for (Owned<Box> const& o : other.ownedBoxes) {
        Box const& b = *o.get();
        R<Box> const copy = boxCopies(R<Box>(o.get()));
        copy->parent = boxCopies(b.parent);
        copy->segments = segmentCopies(b.segments);
        copy->children.reserve(b.children.size());
        for (std::vector<R<Box>> const& column : b.children) {
            copy->children.emplace_back();
            for (R<Box> const& child : column)
                copy->children.back().push_back(boxCopies(child));
        }
    }
    for (Owned<Face> const& o : other.ownedFaces) {
        Face const& f = *o.get();
        R<Face> const copy = faceCopies(R<Face>(o.get()));
        copy->indexInFaces = f.indexInFaces;
        copy->containedComponents = segmentCopies(f.containedComponents);
        copy->segment = segmentCopies(f.segment);
    }

    for (auto const& [v, entry] : other.components)
        components.emplace_hint(components.end(), vertexCopies(v), entry);
    faces.reserve(other.faces.size());
    for (R<Face> const& f : other.faces)
        faces.push_back(faceCopies(f));
    root = boxCopies(other.root);
    outerFace = faceCopies(other.outerFace);
    arcs = segmentCopies(other.arcs);
}

PlanarSubdivision::~PlanarSubdivision() = default;

namespace {

/// Takes a new element into its owning list: a counted temporary first, so that nothing leaks should
/// the list fail to grow.
template <class List, class T>
PlanarSubdivision::R<T> own(List& list, T* element) {
    typename List::value_type owned(element);
    list.push_back(std::move(owned));
    return PlanarSubdivision::R<T>(element);
}

}  // namespace

PlanarSubdivision::R<PlanarSubdivision::Vertex> PlanarSubdivision::createVertex(Vector2D const& p) {
    return own(ownedVertices, new Vertex(p));
}

PlanarSubdivision::R<PlanarSubdivision::Segment> PlanarSubdivision::createStraightSegment(R<Vertex> const& start,
                                                                                          R<Vertex> const& end) {
    return own(ownedSegments, new Segment(start, end));
}

PlanarSubdivision::R<PlanarSubdivision::Segment> PlanarSubdivision::createArcSegment(R<Vertex> const& start,
                                                                                     R<Vertex> const& end,
                                                                                     Vector2D const& center) {
    return own(ownedSegments, new Segment(start, end, center));
}

PlanarSubdivision::R<PlanarSubdivision::Box> PlanarSubdivision::createBox(double minX, double maxX, double minY,
                                                                          double maxY, R<Box> const& parent, int row,
                                                                          int column) {
    return own(ownedBoxes, new Box(minX, maxX, minY, maxY, parent, row, column));
}

namespace {

/// Names v as the segment's considered vertex for as long as it lives, also when the set throws.
class Considering {
public:
    Considering(PlanarSubdivision::R<PlanarSubdivision::Segment> const& s_,
                PlanarSubdivision::R<PlanarSubdivision::Vertex> const& v)
        : s(s_) {
        s->consideredVertex = v;
    }
    ~Considering() { s.getPointer()->consideredVertex = PlanarSubdivision::R<PlanarSubdivision::Vertex>(); }
    Considering(Considering const&) = delete;
    Considering& operator=(Considering const&) = delete;

private:
    PlanarSubdivision::R<PlanarSubdivision::Segment> s;
};

}  // namespace

void PlanarSubdivision::insertAt(R<Vertex> const& v, R<Segment> const& s) {
    Considering const considering(s, v);
    v->segments.insert(s);
}

void PlanarSubdivision::eraseAt(R<Vertex> const& v, R<Segment> const& s) {
    Considering const considering(s, v);
    v->segments.erase(s);
}

}  // namespace Velk
