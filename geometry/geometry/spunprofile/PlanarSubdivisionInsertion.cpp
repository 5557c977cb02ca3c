// Insertion of curves into the planar subdivision.
//
// A curve is walked from its start, one piece per turn. A turn looks through the leaf boxes along the
// rest of the curve for the first existing segment that the curve meets, cuts that segment there,
// links the piece up to the meeting point as an edge of the face it runs through, and goes on from
// the meeting point. Where the curve runs along an existing edge nothing is made: the walk jumps to
// the far end of the shared part. A curve that meets nothing becomes a component of its own, in the
// face that a ray from its start finds first.
//
// Every meeting is measured from the real start of the piece. The point at which the curve enters a
// box only tells which box comes next: taken as the start it loses pieces and doubles vertices where
// the curve runs along a box edge, the axis above all.
//
// Every new vertex also cuts the segments that pass within `minDist` of it: an edge that runs through
// a vertex without ending there crosses the edges of that vertex unseen and leaves faces that are not
// faces. A cut links the two pieces through the vertex first and only then takes the old edge out,
// so that each step is an ordinary insertion or removal. The pieces lie up to minDist beside the old
// edge, so each goes through the vertices on that side that it runs through or whose edges it would
// cross, never across an edge. Where only outlines are kept and the vertex lies on the bounded side, the old edge goes
// first, since pieces linked inside a bounded face would go again at once.
//
// Unions of components that must be bridged along the axis are queued while a curve is inserted and
// inserted after it, so insertions never nest; each walk is bounded and fails loudly rather than
// running on.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/detail/Curves.h>
#include <platform/system/Debug.h>
#include <platform/system/Exception.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace Velk {

namespace {

constexpr double TWO_PI = 2 * Math::PI;
constexpr double INF = std::numeric_limits<double>::infinity();
// Where an edge runs exactly through a vertex that it does not end at, cutting it there would make a
// second vertex at one place.
constexpr char const* FOREIGN_VERTEX = "PlanarSubdivision: a curve meets an edge at a vertex that the edge passes";

double angleOf(Vector2D const& v) noexcept {
    double const angle = std::atan2(v.getY(), v.getX());
    return angle < 0 ? angle + TWO_PI : angle;
}

/// Whether the counterclockwise sweep from angle `from` over `sweep` passes angle `at`.
bool sweepPasses(double from, double sweep, double at) noexcept {
    double turn = at - from;
    if (turn < 0) turn += TWO_PI;
    return turn <= sweep;
}

/// The lowest and highest corners of what a curve covers: its ends and, for an arc, the points of
/// its circle on the axis directions that it passes.
std::pair<Vector2D, Vector2D> extentOf(PlanarSubdivision::InputCurve const& curve) noexcept {
    Vector2D low = Vector2D::getMinimum(curve.a, curve.b), high = Vector2D::getMaximum(curve.a, curve.b);
    if (!curve.arc) return {low, high};
    double const r = std::max((curve.a - curve.center).getModulus(), (curve.b - curve.center).getModulus());
    double const from = angleOf(curve.a - curve.center);
    double const sweep = curve.getSweep();
    Vector2D const directions[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int k = 0; k < 4; ++k) {
        if (!sweepPasses(from, sweep, k * (Math::PI / 2))) continue;
        Vector2D const p = curve.center + directions[k] * r;
        low = Vector2D::getMinimum(low, p);
        high = Vector2D::getMaximum(high, p);
    }
    return {low, high};
}

/// Whether the whole curve lies in the half-open cell of `box`.
bool curveLiesIn(PlanarSubdivision::Box const& box, PlanarSubdivision::InputCurve const& curve) noexcept {
    if (!box.containsPoint(curve.a) || !box.containsPoint(curve.b)) return false;
    if (!curve.arc) return true;
    auto const [low, high] = extentOf(curve);
    return box.containsPoint(low) && box.containsPoint(high);
}

bool boxMeetsExtent(PlanarSubdivision::Box const& box, std::pair<Vector2D, Vector2D> const& extent,
                    double grow) noexcept {
    return box.minX - grow <= extent.second.getX() && extent.first.getX() <= box.maxX + grow &&
           box.minY - grow <= extent.second.getY() && extent.first.getY() <= box.maxY + grow;
}

/// How near, in units of minDist, the nearest segment may lie to a new component's start and still
/// be aimed at to find its face.
constexpr double NEAREST_LEAST = 16;
/// How far, in units of minDist, a crossing that the walk passes without a vertex keeps from every
/// other segment, from the crossed edge's ends and from the axis.
constexpr double PASSING_CLEARANCE = 16;

/// The point of segment s nearest to p.
Vector2D nearestPointOf(PlanarSubdivision::Segment const& s, Vector2D const& p) {
    Vector2D const& a = s.start->p;
    Vector2D const& b = s.end->p;
    auto nearerEnd = [&] { return (a - p).getSquareModulus() <= (b - p).getSquareModulus() ? a : b; };
    if (!s.arc) {
        Vector2D const d = b - a;
        double const lengthSq = d.getSquareModulus();
        if (lengthSq == 0) return a;
        double const t = Vector2D::dot(p - a, d) / lengthSq;
        return t <= 0 ? a : t >= 1 ? b : a + d * t;
    }
    Vector2D const toP = p - s.center;
    if (toP.getSquareModulus() == 0) return nearerEnd();
    Vector2D const onCircle = s.center + toP.getNormalized() * (a - s.center).getModulus();
    // The arc of at most a half turn lies on the right of its chord.
    return Vector2D::cross(a - b, onCircle - a) >= 0 ? onCircle : nearerEnd();
}

/// How far apart, in units of minDist, two curves may lie and still be found to meet: every meeting
/// that the intersections report lies within twice minDist of both curves.
constexpr double MEETING_REACH = 8;

/// The corners of a box that holds a curve from a to b: an arc is taken as its whole circle.
std::pair<Vector2D, Vector2D> roughExtentOf(Vector2D const& a, Vector2D const& b, Vector2D const& center,
                                            bool arc) noexcept {
    if (!arc) return {Vector2D::getMinimum(a, b), Vector2D::getMaximum(a, b)};
    double const r = std::max((a - center).getModulus(), (b - center).getModulus());
    return {center - Vector2D(r, r), center + Vector2D(r, r)};
}

/// Whether segment s lies too far from the curve to meet it: a test of boxes, cheaper than the
/// intersections it spares.
bool tooFarToMeet(PlanarSubdivision::Segment const& s, PlanarSubdivision::InputCurve const& ic,
                  std::pair<Vector2D, Vector2D> const& curveExtent) {
    Vector2D const reach(MEETING_REACH * PlanarSubdivision::minDist, MEETING_REACH * PlanarSubdivision::minDist);
    auto const [low, high] = roughExtentOf(s.start->p, s.end->p, s.center, s.arc);
    Vector2D const lo = low - reach, hi = high + reach;
    if (hi.getX() < curveExtent.first.getX() || curveExtent.second.getX() < lo.getX() ||
        hi.getY() < curveExtent.first.getY() || curveExtent.second.getY() < lo.getY())
        return true;
    return !ic.arc && !detail::segmentMeetsRectangle(ic.a, ic.b, lo, hi);
}

}  // namespace

/// The walk of one curve of at most a half turn, and the helpers that insertion shares.
struct PlanarSubdivision::Walk {
    using Bases = std::pair<const void*, int>;
    using VertexSet = std::set<R<Vertex>, LeftOfVertex>;

    /// What a turn leads to.
    enum class Next {
        link,     // link the piece up to the meeting point
        advance,  // move on to the meeting point without linking
        turn,     // take the next turn
        finish,   // the curve is done: look at the vertices it changed
        abandon,  // stop at once
    };

    // --- the curve as a whole

    static void insertCurve(PlanarSubdivision& ps, InputCurve& orgIC, Bases const& bases, bool orientation);
    static bool acceptsCurve(PlanarSubdivision const& ps, InputCurve const& orgIC, Bases const& bases);
    static void snapToArc(PlanarSubdivision const& ps, InputCurve& orgIC);
    static void walkHalfTurns(PlanarSubdivision& ps, InputCurve const& orgIC, Bases const& bases, bool orientation);

    // --- one walk

    void run();
    Next takeTurn();
    void checkPiece() const;
    void checkRadii() const;
    void locateStart();
    void findMeeting();
    Next startAtVertex();
    bool followEdgeAlong();
    Next startComponent();
    R<Face> faceAroundNewComponent() const;
    R<Face> faceAlong(InputCurve const& probe, bool& met) const;
    static bool findNearest(PlanarSubdivision const& ps, Vector2D const& p, R<Segment>& nearest, Vector2D& at);
    bool startsInEnclosedLeaf() const;
    void noteEnclosedLeaves(BoxSet const& passed, Vector2D const& met) const;
    bool faceAllowed() const;
    bool isDroppedInside() const;
    void keepRootOf(Vector2D const& p, R<Vertex> const& joined) const;
    Next linkPiece();
    Next advance();
    bool mayPassWithoutVertex(bool atEnd) const;
    Next passOn();
    void finish();
    void change(R<Vertex> const& v);
    R<Vertex> splitAndCut(R<Segment>& s, Vector2D const& p);
    void dropIfIsolated(R<Vertex> const& v) const;

    // --- cutting the segments that pass a new vertex

    void cutSegmentsNear(R<Vertex> const& v);
    bool cutSegmentsNearOne(R<Vertex> const& v);
    void addVerticesPassed(R<Vertex> const& v, std::vector<R<Vertex>>& pending) const;
    void cutAt(R<Segment> const& t, R<Vertex> v);
    /// A piece of a cut: the edge along `curve` from `from` to `to`.
    struct CutPiece {
        R<Vertex> from;
        R<Vertex> to;
        InputCurve curve;
    };
    using CutPieces = std::vector<CutPiece>;
    void addRoute(R<Segment> const& t, R<Vertex> const& from, R<Vertex> const& to, bool left, CutPieces& pieces) const;
    std::vector<R<Vertex>> verticesOnRoute(R<Segment> const& t, InputCurve const& piece, bool left,
                                           std::vector<R<Vertex>> const& known) const;
    static bool isOnRoute(R<Segment> const& t, InputCurve const& whole, bool left, R<Vertex> const& w);
    static bool hasEdgeAcross(InputCurve const& piece, R<Vertex> const& w);
    static double offsetFrom(R<Segment> const& t, Vector2D const& p);
    R<Face> faceBeside(R<Segment> const& t, bool left, bool tGone) const;
    bool openBoundedSide(R<Segment> const& t, bool left, std::span<CutPiece const> pieces, bool& tGone) const;
    void dropOpenEdge(R<Segment> const& t, bool aPieceIsAnEdge, bool& tGone) const;
    void relinkOpenedEdges(R<Segment> const& t, bool left, CutPieces const& edgesAlready);
    static CutPieces piecesThatAreEdges(CutPieces const& pieces);
    static R<Segment> otherEdgeAtEnds(R<Segment> const& t);
    bool renew(R<Vertex>& end) const;
    static bool wouldBeRefused(R<Vertex> const& from, R<Vertex> const& to, InputCurve const& curve);
    bool sideOf(R<Segment> const& t, R<Vertex> const& v, bool& left) const;
    static R<Segment> edgeAlong(R<Vertex> const& from, R<Vertex> const& to, InputCurve const& curve);
    R<Segment> linkCut(R<Vertex> from, R<Vertex> to, InputCurve const& curve, R<Face> const& inFace,
                       R<Segment> const& t) const;

    // --- shared helpers

    static void makeEquidistant(InputCurve& curve) noexcept;
    static InputCurve pieceOf(R<Segment> const& s, Vector2D const& p, Vector2D const& q);
    static bool isLinked(R<Segment> const& s);
    static std::vector<R<Box>> leavesNear(R<Box> const& root, Vector2D const& p);
    static BoxSet leavesAlong(R<Box> const& root, InputCurve const& curve);
    static bool meet(R<Segment> const& s, InputCurve const& ic, bool skipStart, Vector2D& x, bool& overlap);
    static void gatherMeetings(PlanarSubdivision const& ps, R<Box> const& box, InputCurve const& ic,
                               R<Vertex> const& aVertex, const void* base);
    static bool chooseMeeting(PlanarSubdivision const& ps, InputCurve const& ic, R<Vertex> const& aVertex, Vector2D& x,
                              R<Segment>& intersectingSeg, bool& following, double reachSq = INF);
    static bool isShadowed(PlanarSubdivision const& ps, InputCurve const& ic, std::size_t k);
    static void addBoxAcross(PlanarSubdivision const& ps, R<Box> const& box, Vector2D const& from,
                             Vector2D const& toward, BoxSet& boxes);
    static std::unique_ptr<Segment> makeProbe(R<Vertex> const& start, R<Vertex> const& end, InputCurve const& piece);
    static bool liesRightOf(R<Segment> const& s, Vector2D const& x, InputCurve const& piece, bool towardX);
    static Intersections shadowMeetings(InputCurve const& piece, R<Segment> const& s);
    static Intersections lineArcMeetings(Vector2D const& from, Vector2D const& to, Vector2D const& arcStart,
                                         Vector2D const& arcEnd, Vector2D const& c);
    static Intersections arcArcMeetings(Vector2D const& a1, Vector2D const& b1, Vector2D const& c1, Vector2D const& a2,
                                        Vector2D const& b2, Vector2D const& c2);

    PlanarSubdivision* ps = nullptr;
    Bases bases{};
    bool orientation = true;
    /// The rest of the curve, from the vertex reached.
    InputCurve ic;
    double radiusSq = 0;
    R<Box> aBox{};
    R<Vertex> aVertex{};
    VertexSet changedVertices{};
    // What the turn found.
    Vector2D x{};
    R<Box> xBox{};
    R<Segment> intersectingSeg{};
    BoxSet boxes{};
    bool following = false;
    bool aVertexWasRemoved = false;
    bool startIsNew = false;
    R<Face> face{};
    /// The walk goes on from a point of `passedEdge`, into a bounded face, with no vertex made there.
    bool passing = false;
    R<Segment> passedEdge{};
};

// ---------------------------------------------------------------------------------------------------
// The public entry points.

void PlanarSubdivision::addSegment(InputCurve& orgIC, std::pair<const void*, int> const& bases, bool orientation) {
    if (inserting) {
        // Only the axis bridges of unions are asked for while a curve goes in.
        pendingBridges.push_back(orgIC);
        return;
    }
    inserting = true;
    struct Done {
        explicit Done(PlanarSubdivision& subdivision) noexcept : ps(&subdivision) {}
        Done(Done const&) = delete;
        Done& operator=(Done const&) = delete;
        ~Done() {
            ps->inserting = false;
            ps->pendingBridges.clear();
        }
        PlanarSubdivision* ps;
    } const done(*this);
    Walk::insertCurve(*this, orgIC, bases, orientation);
    // A bridge may ask for further bridges; they queue behind it. Each joins two components, so there
    // are never more of them than vertices.
    std::size_t next = 0;
    while (next < pendingBridges.size()) {
        if (next > ownedVertices.size() + 64)
            throw Exception(std::string("PlanarSubdivision: the axis bridges of a curve do not come to an end"));
        InputCurve bridge = pendingBridges[next++];
        Walk::insertCurve(*this, bridge, emptyBases, true);
    }
}

void PlanarSubdivision::addSegment(Vector2D const& a, Vector2D const& b, Vector2D const& center,
                                   std::pair<const void*, int> const& bases, bool orientation) {
    InputCurve curve(a, b, center, false);
    addSegment(curve, bases, orientation);
}

void PlanarSubdivision::addSegment(Vector2D const& a, Vector2D const& b, std::pair<const void*, int> const& bases,
                                   bool orientation) {
    InputCurve curve(a, b);
    addSegment(curve, bases, orientation);
}

// ---------------------------------------------------------------------------------------------------
// The curve as a whole: refusals, snapping onto arcs, half turns.

void PlanarSubdivision::Walk::insertCurve(PlanarSubdivision& ps, InputCurve& orgIC, Bases const& bases,
                                          bool orientation) {
    if (!acceptsCurve(ps, orgIC, bases)) return;
    if (ps.snapToArcs && !orgIC.arc) {
        snapToArc(ps, orgIC);
        if (ps.someArcContainsSegment(orgIC.getA(), orgIC.getB())) return;
        // A point moved onto a circle may fall just beyond the region.
        if (!ps.root->containsPoint(orgIC.getA()) || !ps.root->containsPoint(orgIC.getB())) return;
    }
    if ((orgIC.getA() - orgIC.getB()).getSquareModulus() < minDistSq) return;
    walkHalfTurns(ps, orgIC, bases, orientation);
}

bool PlanarSubdivision::Walk::acceptsCurve(PlanarSubdivision const& ps, InputCurve const& orgIC, Bases const& bases) {
    VELK_CHECK_TEXT(!bases.first || !ps.removeInnerSegments, "!bases.first || !removeInnerSegments");
    // An arc whose bulge leaves the region would cross what lies beyond unseen, since no box holds it.
    bool const inside = orgIC.arc && orgIC.center.isFinite()
                            ? curveLiesIn(*ps.root, orgIC)
                            : ps.root->containsPoint(orgIC.getA()) && ps.root->containsPoint(orgIC.getB());
    VELK_CHECK_TEXT(inside, "root->containsPoint(orgIC.getA()) && root->containsPoint(orgIC.getB())");
    if (!inside) return false;
    if (!orgIC.arc) return true;
    if (!orgIC.center.isFinite()) return false;
    VELK_CHECK_TEXT(0 <= orgIC.getSweep() && orgIC.getSweep() <= Math::PI + Math::getEpsilon(),
                    "!orgIC.arc || (0 <= orgIC.getSweep() && orgIC.getSweep() <= Math::getPi() + Math::getEpsilon())");
    return true;
}

// Among the ends of the arc that lie along the curve, the nearest one to the curve's end is taken: a
// chord has both ends of its arc along it, and each of its ends belongs to its own.
void PlanarSubdivision::Walk::snapToArc(PlanarSubdivision const& ps, InputCurve& orgIC) {
    Vector2D const a = orgIC.getA(), b = orgIC.getB();
    for (R<Segment> const& s : ps.arcs) {
        double const distA = distPointArc(a, s->start->p, s->end->p, s->center);
        double const distB = distPointArc(b, s->start->p, s->end->p, s->center);
        bool const atA = distB >= distA && distA < ps.tolerance;
        if (!atA && !(distB < ps.tolerance)) continue;
        VELK_CHECK_TEXT(atA || distB < distA, "distB < distA");
        Vector2D const& end = atA ? a : b;
        Vector2D const* nearest = nullptr;
        for (Vector2D const* e : {&s->start->p, &s->end->p}) {
            if (distPointSegment(*e, a, b) < ps.tolerance &&
                (!nearest || (*e - end).getSquareModulus() < (*nearest - end).getSquareModulus()))
                nearest = e;
        }
        Vector2D const snapped =
            nearest ? *nearest : s->getCenter() + (end - s->getCenter()).getNormalized() * s->getRadius();
        if (atA)
            orgIC.setStart(snapped, true);
        else
            orgIC.setEnd(snapped, true);
        return;
    }
}

// An arc of more than a half turn goes in as two halves. Ends that lie at different distances from
// the centre, as rounded ends do, give each piece a centre of its own.
void PlanarSubdivision::Walk::walkHalfTurns(PlanarSubdivision& ps, InputCurve const& orgIC, Bases const& bases,
                                            bool orientation) {
    std::vector<InputCurve> pieces;
    if (!orgIC.arc || orgIC.getSweep() <= Math::PI) {
        pieces.push_back(orgIC);
    } else {
        double const r = ((orgIC.a - orgIC.center).getModulus() + (orgIC.b - orgIC.center).getModulus()) / 2;
        double const middle = angleOf(orgIC.a - orgIC.center) + orgIC.getSweep() / 2;
        Vector2D const m = orgIC.center + Vector2D(std::cos(middle), std::sin(middle)) * r;
        pieces.emplace_back(orgIC.a, m, orgIC.center, false);
        pieces.emplace_back(m, orgIC.b, orgIC.center, false);
    }
    for (InputCurve& piece : pieces) {
        makeEquidistant(piece);
        if ((piece.getA() - piece.getB()).getSquareModulus() < minDistSq) continue;
        Walk{.ps = &ps, .bases = bases, .orientation = orientation, .ic = piece}.run();
    }
}

// ---------------------------------------------------------------------------------------------------
// One walk.

void PlanarSubdivision::Walk::run() {
    // However the walk ends, the vertices it held are free again.
    struct Release {
        explicit Release(PlanarSubdivision& subdivision) noexcept : sub(&subdivision) {}
        Release(Release const&) = delete;
        Release& operator=(Release const&) = delete;
        ~Release() { sub->heldVertices.clear(); }
        PlanarSubdivision* sub;
    } const release(*ps);
    radiusSq = ic.arc ? (ic.getA() - ic.getCenter()).getSquareModulus() : 0.0;
    aBox = ps->locateBox(ic.getA(), R<Box>());
    VELK_CHECK_TEXT(aBox->children.empty(), "aBox->children.empty()");
    // Each turn meets another segment or a later point of one, so a walk takes at most a few turns
    // for each segment there is; a turn that stands still may repeat only while a start is settled.
    std::size_t const mostTurns = 4 * ps->ownedSegments.size() + 64;
    int standing = 0;
    for (std::size_t turn = 0;; ++turn) {
        if (turn > mostTurns || standing > 3)
            throw Exception(std::string("PlanarSubdivision: the insertion of a curve makes no progress"));
        Vector2D const from = ic.getA();
        Next const next = takeTurn();
        if (next == Next::abandon) return;
        if (next == Next::finish) break;
        standing = ic.getA() == from ? standing + 1 : 0;
    }
    finish();
}

PlanarSubdivision::Walk::Next PlanarSubdivision::Walk::takeTurn() {
    checkPiece();
    locateStart();
    if (passing) return passOn();
    findMeeting();
    aVertexWasRemoved = false;
    startIsNew = false;
    Next next = aVertex ? startAtVertex() : startComponent();
    if (next == Next::link) next = linkPiece();
    if (next == Next::advance) next = advance();
    return next;
}

void PlanarSubdivision::Walk::checkPiece() const {
    checkRadii();
    VELK_CHECK_TEXT(!aVertex || aVertex->p == ic.getA(), "!aVertex || aVertex->p == ic.getA()");
    VELK_CHECK_TEXT(aBox.isValid(), "aBox.isValid()");
    VELK_CHECK_TEXT((ic.getA() - ic.getB()).getSquareModulus() >= minDistSq,
                    "(ic.getA() - ic.getB()).getSquareModulus() >= minDistSq");
}

void PlanarSubdivision::Walk::checkRadii() const {
    VELK_CHECK_TEXT(!ic.arc || (std::fabs((ic.getA() - ic.center).getModulus() - std::sqrt(radiusSq)) < 1e-6 &&
                                std::fabs((ic.getB() - ic.center).getModulus() - std::sqrt(radiusSq)) < 1e-6),
                    "!ic.arc || (abs((ic.getA() - ic.getCenter()).getModulus() - sqrt(radiusSq)) < 1e-6 && "
                    "abs((ic.getB() - ic.getCenter()).getModulus() - sqrt(radiusSq)) < 1e-6)");
}

void PlanarSubdivision::Walk::locateStart() {
    if (aBox->children.empty() && aBox->containsPoint(ic.getA())) return;
    aBox = ps->locateBox(ic.getA(), aBox);
    VELK_CHECK_TEXT(aBox->children.empty(), "aBox->children.empty()");
    VELK_CHECK_TEXT(aBox->containsPoint(ic.getA()), "aBox->containsPoint(ic.getA())");
}

// Curves of different tags meet like any others: one that passed through another tag's edges without
// a vertex would leave faces that are not faces, and would find its face by a ray that sees only its
// own tag.
void PlanarSubdivision::Walk::findMeeting() {
    boxes.clear();
    intersectingSeg = R<Segment>();
    following = false;
    ps->findFirstIntersectingSegment(ic, aVertex, aBox, x, xBox, intersectingSeg, boxes, following, nullptr);
    VELK_CHECK_TEXT(!following || intersectingSeg, "!following || intersectingSeg");
    if (!intersectingSeg) return;
    VELK_CHECK_TEXT(intersectingSeg->containsPoint(x, 4 * minDistSq),
                    "!intersectingSeg || intersectingSeg->containsPoint(x, 4 * minDistSq)");
    VELK_CHECK_TEXT(ic.containsPoint(x, 4 * minDistSq), "!intersectingSeg || ic.containsPoint(x, 4 * minDistSq)");
    VELK_CHECK_TEXT(xBox->containsPoint(x, minDist), "!intersectingSeg || xBox->containsPoint(x, minDist)");
    VELK_CHECK_TEXT(!following || !aVertex || aVertex == intersectingSeg->start || aVertex == intersectingSeg->end,
                    "!following || !aVertex || aVertex == intersectingSeg->start || aVertex == intersectingSeg->end");
    aBox = xBox;
    VELK_CHECK_TEXT(aBox->children.empty(), "aBox->children.empty()");
}

PlanarSubdivision::Walk::Next PlanarSubdivision::Walk::startAtVertex() {
    VELK_CHECK_TEXT(!aVertex->segments.empty(), "!aVertex->segments.empty()");
    if (following) return Next::advance;
    face = intersectingSeg ? ps->decideFaceAtCross(ic, aVertex, x, intersectingSeg)
                           : ps->decideFaceAtCross(ic, aVertex->p, *aVertex->segments.begin(), false);
    if (!face && followEdgeAlong()) return Next::advance;
    return Next::link;
}

// A piece that leaves the vertex along one of its edges runs along it only as far as that edge goes.
// Arcs of one circle whose centres, taken from rounded ends, lie a hair more than minDist apart are
// not seen to follow one another where they meet; going on to the next meeting from here would leave
// out the part of the curve beyond the edge's far end.
bool PlanarSubdivision::Walk::followEdgeAlong() {
    Vector2D const until = intersectingSeg ? x : ic.getB();
    InputCurve piece = ic;
    piece.setEnd(until, false);
    makeEquidistant(piece);
    for (R<Segment> const& s : aVertex->segments) {
        R<Vertex> const far = s->start == aVertex ? s->end : s->start;
        double const reachSq = (far->p - aVertex->p).getSquareModulus();
        if (reachSq >= (until - aVertex->p).getSquareModulus() || !ic.containsPoint(far->p, 4 * minDistSq) ||
            !s->isTangentTo(piece, false, s->end == aVertex, aVertex->p))
            continue;
        intersectingSeg = s;
        x = far->p;
        aBox = ps->locateBox(x, R<Box>());
        following = true;
        return true;
    }
    return false;
}

PlanarSubdivision::Walk::Next PlanarSubdivision::Walk::startComponent() {
    if (intersectingSeg) {
        if ((ic.getA() - x).getSquareModulus() > minDistSq && !following) {
            face = ps->decideFaceAtCross(ic, x, intersectingSeg, true);
        } else {
            face = R<Face>();
            if (following) return Next::advance;
        }
    } else if (startsInEnclosedLeaf()) {
        // In a bounded face, as the ray would tell: with outlines only, nothing goes in there.
        return Next::advance;
    } else {
        LastDropped& last = ps->lastDropped;
        bool const known = ps->removeInnerSegments && last.face && (last.start == ic.getA() || last.end == ic.getA()) &&
                           last.changes == ps->getChanges();
        face = known ? last.face : faceAroundNewComponent();
        // With outlines only, a bounded face drops the whole curve, as it meets nothing on the way.
        if (ps->removeInnerSegments && face && face != ps->outerFace) {
            last.start = ic.getA();
            last.end = ic.getB();
            last.face = face;
            last.changes = ps->getChanges();
        }
    }
    if (!faceAllowed()) {
        if (intersectingSeg && isDroppedInside()) keepRootOf(ic.getA(), intersectingSeg->start);
        return Next::advance;
    }
    aVertex = ps->makeNewComponent(ic.getA());
    if (!aVertex) {
        VELK_CHECK_TEXT(changedVertices.empty(), "changedVertices.empty()");
        return Next::abandon;
    }
    startIsNew = true;
    if (aVertex->p != ic.getA()) {
        VELK_CHECK_TEXT(aVertex->p.getX() == ic.getA().getX(), "aVertex->p.getX() == ic.getA().getX()");
        VELK_CHECK_TEXT(std::fabs(aVertex->p.getY() - ic.getA().getY()) < minDist,
                        "abs(aVertex->p.getY() - ic.getA().getY()) < minDist");
        ic.setStart(aVertex->p, false);
        if (ic.arc) makeEquidistant(ic);
    }
    return Next::link;
}

// A curve that meets nothing lies in the face that a probe from its start finds at the first segment it
// meets. Aimed at the nearest segment, the probe passes only the leaves around the curve; where that
// segment is too near to aim at, or the probe does not meet it, a ray along the curve's chord, long
// enough to leave the region, tells.
PlanarSubdivision::R<PlanarSubdivision::Face> PlanarSubdivision::Walk::faceAroundNewComponent() const {
    Vector2D const& a = ic.getA();
    R<Segment> nearest;
    Vector2D at;
    if (!findNearest(*ps, a, nearest, at)) return ps->outerFace;
    double const distance = (at - a).getModulus();
    // Nothing crosses the way from a to the nearest point of the nearest segment, or it would be
    // nearer: where that point lies inside the segment, clear of its ends, the probe would meet it
    // there first and find the face on a's side of it.
    double const clear = NEAREST_LEAST * minDist;
    if (distance > clear && (at - nearest->start->p).getModulus() > clear &&
        (at - nearest->end->p).getModulus() > clear) {
        bool const onLeft = nearest->arc
                                ? (a - nearest->center).getSquareModulus() < nearest->getRadiusSq()
                                : Vector2D::cross(nearest->end->p - nearest->start->p, a - nearest->start->p) > 0;
        return onLeft ? nearest->leftFace : nearest->rightFace;
    }
    Vector2D const beyond = at + (at - a) * 0.5;
    if (distance > NEAREST_LEAST * minDist && ps->root->containsPoint(beyond)) {
        bool met = false;
        R<Face> const found = faceAlong(InputCurve(a, beyond), met);
        if (met) return found;
    }
    double const diagonal = (ps->root->getCorner(true, true) - ps->root->getCorner(false, false)).getModulus();
    bool met = false;
    R<Face> const found = faceAlong(InputCurve(a, ic.getB() + (ic.getB() - a).getNormalized() * diagonal), met);
    return met ? found : ps->outerFace;
}

/// The face in which the probe runs up to the first segment it meets; whether it meets one.
PlanarSubdivision::R<PlanarSubdivision::Face> PlanarSubdivision::Walk::faceAlong(InputCurve const& probe,
                                                                                 bool& met) const {
    InputCurve const& fakeIC = probe;
    Vector2D xx;
    R<Box> xxBox;
    R<Segment> intersectingSegx;
    BoxSet scratch;
    bool followingX = false;
    ps->findFirstIntersectingSegment(fakeIC, R<Vertex>(), aBox, xx, xxBox, intersectingSegx, scratch, followingX,
                                     nullptr);
    VELK_CHECK_TEXT(!followingX, "!followingX");
    met = intersectingSegx.isValid();
    if (!intersectingSegx) return {};
    VELK_CHECK_TEXT(intersectingSegx->containsPoint(xx), "!intersectingSegx || intersectingSegx->containsPoint(xx)");
    VELK_CHECK_TEXT(fakeIC.containsPoint(xx, 4 * minDistSq),
                    "!intersectingSegx || fakeIC.containsPoint(xx, 4 * minDistSq)");
    VELK_CHECK_TEXT(xxBox->containsPoint(xx, minDist), "!intersectingSegx || xxBox->containsPoint(xx, minDist)");
    R<Face> const found = ps->decideFaceAtCross(fakeIC, xx, intersectingSegx, true);
    if (ps->removeInnerSegments && found && found != ps->outerFace) {
        noteEnclosedLeaves(boxes, xx);
        noteEnclosedLeaves(scratch, xx);
    }
    return found;
}

/// The segment nearest to p, and its point nearest to p: the leaves are searched nearest first, until
/// the next lies farther than the nearest segment found. False when there is no segment.
bool PlanarSubdivision::Walk::findNearest(PlanarSubdivision const& ps, Vector2D const& p, R<Segment>& nearest,
                                          Vector2D& at) {
    struct Entry {
        double distSq;
        std::size_t order;
        Box const* box;
    };
    auto farther = [](Entry const& l, Entry const& r) {
        return l.distSq > r.distSq || (l.distSq == r.distSq && l.order > r.order);
    };
    auto cellDistSq = [&p](Box const& b) {
        double const dx = std::max({b.minX - p.getX(), 0.0, p.getX() - b.maxX});
        double const dy = std::max({b.minY - p.getY(), 0.0, p.getY() - b.maxY});
        return dx * dx + dy * dy;
    };
    std::vector<Entry> heap{{0.0, 0, ps.root.getPointer()}};
    std::size_t order = 1;
    double best = INF;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), farther);
        Entry const entry = heap.back();
        heap.pop_back();
        if (entry.distSq > best) break;
        Box const& box = *entry.box;
        for (auto const& column : box.children)
            for (R<Box> const& child : column) {
                heap.push_back({cellDistSq(*child), order++, child.getPointer()});
                std::push_heap(heap.begin(), heap.end(), farther);
            }
        for (R<Segment> const& s : box.segments) {
            Vector2D const q = nearestPointOf(*s, p);
            double const d = (q - p).getSquareModulus();
            if (d < best) {
                best = d;
                nearest = s;
                at = q;
            }
        }
    }
    return nearest.isValid();
}

// Outlines only: a leaf without segments that the curve starts or ends in lies wholly in the curve's
// face, and one found before to lie in a bounded face stays there, as nothing is linked inside one.
bool PlanarSubdivision::Walk::startsInEnclosedLeaf() const {
    if (!ps->removeInnerSegments) return false;
    for (R<Box> const& box : boxes) {
        if (!box->segments.empty() || !box->children.empty()) continue;
        if (!box->containsPoint(ic.getA()) && !box->containsPoint(ic.getB())) continue;
        if (ps->enclosedLeaves.leaves.contains(box.getPointer())) return true;
    }
    return false;
}

/// The leaves without segments that the curve or its ray passed before the ray met a segment at `met`
/// lie in the face the ray found; a leaf by the meeting may lie beyond it.
void PlanarSubdivision::Walk::noteEnclosedLeaves(BoxSet const& passed, Vector2D const& met) const {
    for (R<Box> const& box : passed)
        if (box->segments.empty() && box->children.empty() && !box->containsPoint(met, 16 * minDist))
            ps->enclosedLeaves.leaves.insert(box.getPointer());
}

/// Outlines only: a piece may go in only where it faces the unbounded face.
bool PlanarSubdivision::Walk::faceAllowed() const {
    return ps->removeInnerSegments ? face == ps->outerFace : face.isValid();
}

/// Outlines only: the piece lies in a bounded face and goes in as nothing.
bool PlanarSubdivision::Walk::isDroppedInside() const {
    return ps->removeInnerSegments && face && face != ps->outerFace;
}

// Outlines only. A piece dropped inside a bounded face that reaches the axis at p still tells where the
// component it would have joined meets the axis: linked, as without outlines only, it would have
// brought that root into the component. So the component's range takes p in, and where the range
// grows, the axis is bridged over it as a union bridges it.
void PlanarSubdivision::Walk::keepRootOf(Vector2D const& p, R<Vertex> const& joined) const {
    if (std::fabs(p.getY()) >= minDist || !joined) return;
    R<Vertex> const rep = ps->findComponent(joined);
    auto const entry = ps->components.find(rep);
    if (entry == ps->components.end() || entry->first != rep) return;
    ComponentEntry& range = entry->second;
    double const at = p.getX();
    if (!range.rootsSet) {
        range = {true, at, at};
        return;
    }
    if (range.minX <= at && at <= range.maxX) return;
    range = {true, std::min(range.minX, at), std::max(range.maxX, at)};
    ps->pendingBridges.emplace_back(Vector2D(range.minX, 0.0), Vector2D(range.maxX, 0.0));
}

PlanarSubdivision::Walk::Next PlanarSubdivision::Walk::linkPiece() {
    if (!faceAllowed()) {
        if (!intersectingSeg && isDroppedInside()) keepRootOf(ic.getB(), aVertex);
        return Next::advance;
    }
    VELK_CHECK_TEXT(aVertex.isValid(), "aVertex.isValid()");
    if (!aVertex) return Next::finish;
    std::size_t const verticesBefore = ps->ownedVertices.size();
    R<Vertex> newCrossVertex;
    if (intersectingSeg) {
        newCrossVertex = ps->splitSegment(intersectingSeg, x);
        VELK_CHECK_TEXT(newCrossVertex.isValid(), "newCrossVertex.isValid()");
        if (!newCrossVertex) throw Exception(std::string(FOREIGN_VERTEX));
        VELK_CHECK_TEXT((x - newCrossVertex->p).getSquareModulus() < minDistSq,
                        "(x - newCrossVertex->p).getSquareModulus() < minDistSq");
        x = newCrossVertex->p;
    } else {
        newCrossVertex = ps->makeNewComponent(ic.getB());
        if (!newCrossVertex) {
            VELK_CHECK_TEXT(changedVertices.empty(), "changedVertices.empty()");
            return Next::abandon;
        }
    }
    bool const crossIsNew = ps->ownedVertices.size() > verticesBefore;
    change(aVertex);
    change(newCrossVertex);
    R<Segment> const newS = ps->createSegment(aVertex, newCrossVertex, ic, boxes, face, true, ps->snapToArcs);
    if (newS) {
        newS->bases = bases;
        newS->orientation = orientation;
    }
    R<Vertex> const from = aVertex;
    aVertex = newCrossVertex;
    if (startIsNew && !from->segments.empty()) cutSegmentsNear(from);
    if (crossIsNew && !aVertex->segments.empty()) cutSegmentsNear(aVertex);
    // A refused edge leaves no vertex of its own behind; the removal of what a closed face holds may
    // leave the vertex reached bare as well.
    if (from->segments.empty()) dropIfIsolated(from);
    if (aVertex->segments.empty()) {
        dropIfIsolated(aVertex);
        aVertex = R<Vertex>();
        aVertexWasRemoved = true;
    }
    return Next::advance;
}

PlanarSubdivision::Walk::Next PlanarSubdivision::Walk::advance() {
    VELK_CHECK_TEXT(!aVertex || !aVertex->segments.empty(), "!aVertex || !aVertex->segments.empty()");
    if (!intersectingSeg) return Next::finish;
    bool const reachedEnd = (x - ic.getB()).getSquareModulus() < minDistSq;
    if (!(aVertex && aVertex->p == x) && !aVertexWasRemoved) {
        if (mayPassWithoutVertex(reachedEnd)) {
            // Where the curve ends, the vertex would only be joined away again when it is done.
            if (reachedEnd) return Next::finish;
            passing = true;
            passedEdge = intersectingSeg;
            aVertex = R<Vertex>();
        } else {
            aVertex = splitAndCut(intersectingSeg, x);
            if (!aVertex) throw Exception(std::string(FOREIGN_VERTEX));
            change(aVertex);
            VELK_CHECK_TEXT((aVertex->p - x).getSquareModulus() < minDistSq,
                            "(aVertex->p - x).getSquareModulus() < minDistSq");
            x = aVertex->p;
        }
    }
    if (reachedEnd) return Next::finish;
    if (aVertex && aVertex->segments.empty()) {
        dropIfIsolated(aVertex);
        aVertex = R<Vertex>();
        aVertexWasRemoved = true;
    }
    VELK_CHECK_TEXT(!aVertex || aVertex->p == x, "!aVertex || aVertex->p == x");
    if (!passing) VELK_CHECK_TEXT(aVertexWasRemoved || aVertex, "aVertexWasRemoved || aVertex");
    ic.setStart(x, false);
    if (ic.arc && !ic.hasConsistentRadii()) {
        // A start moved onto a curve beside a half turn may leave the chord a hair longer than the
        // diameter; the centre is then the chord's middle, as the kernel makes it, without a report.
        double const halfChordSq = (ic.getA() - ic.getB()).getSquareModulus() / 4;
        ic.center = getAdjustedCenter(std::max(radiusSq, halfChordSq), ic.getA(), ic.getB());
        checkRadii();
    } else {
        // Radii that pass as consistent may still differ by more than the arc tests of the kernel and
        // of the box walk accept; the piece takes the centre that its edge will have.
        makeEquidistant(ic);
    }
    VELK_CHECK_TEXT(aBox->containsPoint(x, minDist), "aBox->containsPoint(x, minDist)");
    VELK_CHECK_TEXT(!aVertex || aBox->containsPoint(aVertex->p, minDist),
                    "!aVertex || aBox->containsPoint(aVertex->p, minDist)");
    VELK_CHECK_TEXT(aBox->containsPoint(ic.getA(), minDist), "aBox->containsPoint(ic.getA(), minDist)");
    return Next::turn;
}

// Outlines only. A straight curve that meets a straight edge without linking a piece up to it, and
// ends there or goes on into a bounded face, needs no vertex there: nothing is linked to it, and the
// vertex only joins the edge's two pieces, to be joined away again when the curve is done. So the walk
// ends there, or goes on as from a point of no vertex, where no other segment comes near.
bool PlanarSubdivision::Walk::mayPassWithoutVertex(bool atEnd) const {
    R<Segment> const& s = intersectingSeg;
    if (!ps->removeInnerSegments || (following && !atEnd) || ic.arc || s->arc) return false;
    double const nearSq = PASSING_CLEARANCE * PASSING_CLEARANCE * minDistSq;
    if ((x - s->start->p).getSquareModulus() < nearSq || (x - s->end->p).getSquareModulus() < nearSq ||
        std::fabs(x.getY()) < PASSING_CLEARANCE * minDist)
        return false;
    for (R<Box> const& leaf : leavesNear(ps->root, x))
        for (R<Segment> const& t : leaf->segments)
            if (t != s && t->containsPoint(x, nearSq)) return false;
    if (atEnd) return true;
    R<Face> const beyond = ps->decideFaceAtCross(ic, x, s, false);
    return beyond && beyond != ps->outerFace;
}

/// A turn from a point of the passed edge: up to the next segment met, all in a bounded face. The
/// passed edge is not met again, as a straight curve that has left a straight edge cannot meet it.
PlanarSubdivision::Walk::Next PlanarSubdivision::Walk::passOn() {
    passing = false;
    aVertexWasRemoved = false;
    startIsNew = false;
    boxes.clear();
    intersectingSeg = R<Segment>();
    following = false;
    Vertex tip(ic.getA());
    {
        struct Passing {
            Passing(PlanarSubdivision& subdivision, R<Segment> const& s) noexcept : sub(&subdivision) {
                sub->passedSegment = s;
            }
            Passing(Passing const&) = delete;
            Passing& operator=(Passing const&) = delete;
            ~Passing() { sub->passedSegment = R<Segment>(); }
            PlanarSubdivision* sub;
        } const guard(*ps, passedEdge);
        ps->findFirstIntersectingSegment(ic, R<Vertex>(&tip), aBox, x, xBox, intersectingSeg, boxes, following,
                                         nullptr);
    }
    passedEdge = R<Segment>();
    if (!intersectingSeg) return Next::finish;
    VELK_CHECK_TEXT(intersectingSeg->containsPoint(x, 4 * minDistSq),
                    "!intersectingSeg || intersectingSeg->containsPoint(x, 4 * minDistSq)");
    VELK_CHECK_TEXT(ic.containsPoint(x, 4 * minDistSq), "!intersectingSeg || ic.containsPoint(x, 4 * minDistSq)");
    VELK_CHECK_TEXT(xBox->containsPoint(x, minDist), "!intersectingSeg || xBox->containsPoint(x, minDist)");
    aBox = xBox;
    return advance();
}

void PlanarSubdivision::Walk::finish() {
    ps->heldVertices.clear();
    if (!ps->removeInnerSegments) return;
    for (R<Vertex> const& v : changedVertices)
        ps->checkRedundantVertex(v, 0.01 * minDistSq);
}

// A vertex that the walk made or stands on is looked at when the curve is done: joined away while the
// walk goes on, as the cuts around a vertex just made may join it, the walk would lose its footing and
// cut the same segment at the same place again.
void PlanarSubdivision::Walk::change(R<Vertex> const& v) {
    changedVertices.insert(v);
    ps->heldVertices.insert(v.getPointer());
}

PlanarSubdivision::R<PlanarSubdivision::Vertex> PlanarSubdivision::Walk::splitAndCut(R<Segment>& s, Vector2D const& p) {
    std::size_t const before = ps->ownedVertices.size();
    R<Vertex> const v = ps->splitSegment(s, p);
    if (!v || ps->ownedVertices.size() <= before) return v;
    change(v);
    cutSegmentsNear(v);
    return v;
}

void PlanarSubdivision::Walk::dropIfIsolated(R<Vertex> const& v) const {
    if (!v->segments.empty() || v->parent) return;
    auto const entry = ps->components.find(v);
    if (entry != ps->components.end() && entry->first == v) ps->components.erase(entry);
}

// ---------------------------------------------------------------------------------------------------
// Cutting the segments that pass within minDist of a new vertex.

// The pieces of a cut lie up to minDist beside the segment they replace, so they may come within minDist
// of a vertex that the segment kept clear of, or pass it; each such vertex then cuts them in turn, as a
// new vertex does, until no piece passes one.
void PlanarSubdivision::Walk::cutSegmentsNear(R<Vertex> const& v) {
    std::vector<R<Vertex>> pending{v};
    // Each cut adds an edge end at a vertex; the bound only keeps rounding from cycling.
    std::size_t budget = 4 * ps->ownedVertices.size() + 64;
    while (!pending.empty() && budget-- > 0) {
        R<Vertex> const u = pending.back();
        pending.pop_back();
        if (u->segments.empty()) continue;
        if (cutSegmentsNearOne(u)) addVerticesPassed(u, pending);
    }
}

void PlanarSubdivision::Walk::addVerticesPassed(R<Vertex> const& v, std::vector<R<Vertex>>& pending) const {
    for (R<Segment> const& s : v->segments) {
        for (R<Box> const& box : s->boxes) {
            for (R<Segment> const& t : box->segments) {
                for (R<Vertex> const& w : {t->start, t->end}) {
                    if (w == s->start || w == s->end || w->segments.empty() ||
                        std::find(pending.begin(), pending.end(), w) != pending.end())
                        continue;
                    if ((s->start->p - w->p).getSquareModulus() <= minDistSq ||
                        (s->end->p - w->p).getSquareModulus() <= minDistSq || !s->containsPoint(w->p))
                        continue;
                    pending.push_back(w);
                }
            }
        }
    }
}

/// Cuts the segments that pass within minDist of v; whether any was cut.
bool PlanarSubdivision::Walk::cutSegmentsNearOne(R<Vertex> const& v) {
    std::vector<R<Segment>> near;
    for (R<Box> const& leaf : leavesNear(ps->root, v->p)) {
        for (R<Segment> const& s : leaf->segments) {
            if (s->start == v || s->end == v || std::find(near.begin(), near.end(), s) != near.end()) continue;
            // Within minDist of an end the two would be one vertex, which a cut cannot make.
            if ((s->start->p - v->p).getSquareModulus() <= minDistSq ||
                (s->end->p - v->p).getSquareModulus() <= minDistSq || !s->containsPoint(v->p))
                continue;
            near.push_back(s);
        }
    }
    // Nearest first: a segment that passes between v and a farther one is cut before it, so that the
    // pieces of the farther one never cross it.
    auto distance = [&](R<Segment> const& s) {
        return s->arc ? distPointArc(v->p, s->start->p, s->end->p, s->center)
                      : distPointSegment(v->p, s->start->p, s->end->p);
    };
    std::stable_sort(near.begin(), near.end(),
                     [&](R<Segment> const& a, R<Segment> const& b) { return distance(a) < distance(b); });
    bool cut = false;
    for (R<Segment> const& s : near) {
        if (!isLinked(s) || v->segments.empty()) continue;
        cutAt(s, v);
        cut = true;
    }
    return cut;
}

// The pieces from t's start to v and from v to t's end go in as edges of the face on v's side of t;
// then t goes, and the thin face between it and the pieces merges into the face beyond t. The face is
// taken for each piece as it then stands.
void PlanarSubdivision::Walk::cutAt(R<Segment> const& t, R<Vertex> v) {
    bool left = false;
    if (!sideOf(t, v, left)) return;
    R<Vertex> A = t->start, B = t->end;
    CutPieces pieces;
    addRoute(t, A, v, left, pieces);
    std::size_t const firstHalf = pieces.size();
    addRoute(t, v, B, left, pieces);
    // Arcs of one radius leaving a vertex along one tangent are one edge to the vertex's order.
    if (t->arc && std::any_of(pieces.begin(), pieces.end(), [&](CutPiece const& piece) {
            return (piece.from->p - piece.curve.center).getSquareModulus() == t->getRadiusSq();
        }))
        return;
    bool tGone = false;
    dropOpenEdge(t,
                 std::any_of(pieces.begin(), pieces.end(),
                             [](CutPiece const& piece) { return edgeAlong(piece.from, piece.to, piece.curve); }),
                 tGone);
    // An end that only t held is no longer part of anything: its piece starts a component anew.
    if (tGone) {
        if (!renew(A) || !renew(B)) return;
        pieces.front().from = A;
        pieces.back().to = B;
    }
    bool linkedAll = true;
    R<Segment> firstLinked;
    CutPieces const edgesAlready = piecesThatAreEdges(pieces);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // A vertex of the route whose edges went with what an earlier piece closed is passed by.
        while (pieces[k].to != v && k + 1 < pieces.size() && pieces[k].to->segments.empty()) {
            R<Vertex> const from = pieces[k].from;
            ++k;
            pieces[k] = {from, pieces[k].to, pieceOf(t, from->p, pieces[k].to->p)};
        }
        CutPiece const& piece = pieces[k];
        // What a piece closed may have taken the next one's vertex with its other edges as inner
        // ones, where the piece then only continued the one edge left.
        if (k > 0 && ((!tGone && !isLinked(t)) || piece.from->segments.empty())) return;
        // Where the vertex already has an edge along the piece, as where t and the edge cut at v meet
        // at an end of t, the edge is that piece.
        R<Segment> edge = edgeAlong(piece.from, piece.to, piece.curve);
        if (!edge) {
            if (!openBoundedSide(t, left, std::span<CutPiece const>(pieces).subspan(k), tGone)) return;
            edge = linkCut(piece.from, piece.to, piece.curve, faceBeside(t, left, tGone), t);
        }
        if (!edge) {
            if (k < firstHalf) return;
            linkedAll = false;
            break;
        }
        if (!firstLinked) firstLinked = edge;
        change(piece.from);
        change(piece.to);
    }
    change(A);
    change(B);
    change(v);
    if (tGone || !linkedAll || !isLinked(t)) return;
    R<Segment> notErase = firstLinked;
    for (std::size_t k = 0; k < pieces.size() && !isLinked(notErase); ++k)
        if (R<Segment> const edge = edgeAlong(pieces[k].from, pieces[k].to, pieces[k].curve)) notErase = edge;
    if (!isLinked(notErase)) return;
    ps->removeSegmentAndHandleFaces(t, notErase);
    relinkOpenedEdges(t, left, edgesAlready);
}

/// The pieces of a cut along which an edge is linked already.
PlanarSubdivision::Walk::CutPieces PlanarSubdivision::Walk::piecesThatAreEdges(CutPieces const& pieces) {
    CutPieces edges;
    std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(edges),
                 [](CutPiece const& piece) { return edgeAlong(piece.from, piece.to, piece.curve).isValid(); });
    return edges;
}

// Outlines only: a piece that was an edge already bounded a face beyond it; the thin face that the
// other pieces closed with t took it for an inner segment between two bounded faces, and merged that
// face into the thin one, which went into the unbounded face with t. Linked again, the piece closes
// that face anew.
void PlanarSubdivision::Walk::relinkOpenedEdges(R<Segment> const& t, bool left, CutPieces const& edgesAlready) {
    if (!ps->removeInnerSegments) return;
    for (CutPiece const& piece : edgesAlready) {
        if (piece.from->segments.empty() || piece.to->segments.empty() ||
            edgeAlong(piece.from, piece.to, piece.curve) || wouldBeRefused(piece.from, piece.to, piece.curve))
            continue;
        if (!linkCut(piece.from, piece.to, piece.curve, faceBeside(t, left, true), t)) continue;
        change(piece.from);
        change(piece.to);
    }
}

// A piece that passes within minDist of a vertex may cross, the moment it is linked, an edge that
// leaves the vertex to the piece's far side, and the cut of the piece there would come too late for
// the faces it closed. So the piece goes through every vertex it passes on v's side of t with such an
// edge, or that it runs through exactly, in their order along it. A vertex whose edges all stay on its own side is left
// to the cuts that follow: going through it would close faces of its edges that a cut never meant to close. A vertex on
// the other side of t is t's own to be cut at.
void PlanarSubdivision::Walk::addRoute(R<Segment> const& t, R<Vertex> const& from, R<Vertex> const& to, bool left,
                                       CutPieces& pieces) const {
    std::vector<R<Vertex>> route{from};
    for (R<Vertex> const& w : verticesOnRoute(t, pieceOf(t, from->p, to->p), left, route))
        route.push_back(w);
    route.push_back(to);
    // A piece between two vertices of the route turns off t by up to minDist and may so pass, within a
    // hair, a vertex that the whole kept clear of, with an edge across it: the piece goes through that
    // one too, until no piece passes one. The bound only keeps rounding from cycling.
    std::size_t budget = 4 * route.size() + 64;
    for (std::size_t k = 0; route.size() > 2 && k + 1 < route.size() && budget > 0;) {
        std::vector<R<Vertex>> const more = verticesOnRoute(t, pieceOf(t, route[k]->p, route[k + 1]->p), left, route);
        if (more.empty()) {
            ++k;
            continue;
        }
        std::size_t const taken = std::min(more.size(), budget);
        route.insert(route.begin() + static_cast<std::ptrdiff_t>(k + 1), more.begin(),
                     more.begin() + static_cast<std::ptrdiff_t>(taken));
        budget -= taken;
    }
    for (std::size_t k = 0; k + 1 < route.size(); ++k)
        pieces.push_back({route[k], route[k + 1], pieceOf(t, route[k]->p, route[k + 1]->p)});
}

/// The vertices that `piece`, a piece of t, goes through, other than those `known`, in their order along it.
std::vector<PlanarSubdivision::R<PlanarSubdivision::Vertex>> PlanarSubdivision::Walk::verticesOnRoute(
    R<Segment> const& t, InputCurve const& piece, bool left, std::vector<R<Vertex>> const& known) const {
    std::vector<std::pair<double, R<Vertex>>> passed;
    auto along = [&](Vector2D const& p) {
        if (!t->arc) return Vector2D::dot(p - piece.a, piece.b - piece.a);
        double turn = angleOf(p - piece.center) - angleOf(piece.a - piece.center);
        return turn < 0 ? turn + TWO_PI : turn;
    };
    for (R<Box> const& box : leavesAlong(ps->root, piece)) {
        for (R<Segment> const& s : box->segments) {
            for (R<Vertex> const& w : {s->start, s->end}) {
                if (!isOnRoute(t, piece, left, w) || std::find(known.begin(), known.end(), w) != known.end() ||
                    std::any_of(passed.begin(), passed.end(), [&](auto const& e) { return e.second == w; }))
                    continue;
                passed.emplace_back(along(w->p), w);
            }
        }
    }
    std::stable_sort(passed.begin(), passed.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    std::vector<R<Vertex>> found;
    found.reserve(passed.size());
    for (auto const& entry : passed)
        found.push_back(entry.second);
    return found;
}

/// Whether the piece `whole` of t goes through w: w lies within minDist of it but not of its ends, on
/// v's side of t, and on the piece or with an edge across it.
bool PlanarSubdivision::Walk::isOnRoute(R<Segment> const& t, InputCurve const& whole, bool left, R<Vertex> const& w) {
    if (w == t->start || w == t->end || w->segments.empty()) return false;
    if ((whole.a - w->p).getSquareModulus() <= minDistSq || (whole.b - w->p).getSquareModulus() <= minDistSq ||
        !whole.containsPoint(w->p))
        return false;
    double const side = offsetFrom(t, w->p);
    if ((left && side < 0) || (!left && side > 0)) return false;
    return hasEdgeAcross(whole, w);
}

/// Whether w lies on the piece exactly, or an edge of w, taken as its chord, crosses the piece from
/// w's side of it to the other.
bool PlanarSubdivision::Walk::hasEdgeAcross(InputCurve const& piece, R<Vertex> const& w) {
    auto sideOf = [&](Vector2D const& p) {
        return piece.arc ? (piece.a - piece.center).getSquareModulus() - (p - piece.center).getSquareModulus()
                         : Vector2D::cross(piece.b - piece.a, p - piece.a);
    };
    double const own = sideOf(w->p);
    if (own == 0) return true;
    for (R<Segment> const& e : w->segments) {
        Vector2D const& u = e->start == w ? e->end->p : e->start->p;
        if (u == piece.a || u == piece.b || !(own * sideOf(u) < 0)) continue;
        if (Vector2D::cross(u - w->p, piece.a - w->p) * Vector2D::cross(u - w->p, piece.b - w->p) < 0) return true;
    }
    return false;
}

/// How far p lies to the left of t, in a measure of its own sign: a cross product for a straight t, the
/// difference of squared radii for an arc.
double PlanarSubdivision::Walk::offsetFrom(R<Segment> const& t, Vector2D const& p) {
    return t->arc ? t->getRadiusSq() - (p - t->center).getSquareModulus()
                  : Vector2D::cross(t->end->p - t->start->p, p - t->start->p);
}

// The face on v's side of t as it stands: linking the first piece may have split it, or merged it
// with what lay beyond an edge that the piece made inner.
PlanarSubdivision::R<PlanarSubdivision::Face> PlanarSubdivision::Walk::faceBeside(R<Segment> const& t, bool left,
                                                                                  bool tGone) const {
    if (tGone) return ps->outerFace;
    return left ? t->leftFace : t->rightFace;
}

// Outlines only: a piece linked on the bounded side of t would lie between two bounded faces and go
// again at once as an inner segment, and take with it what it was to join. So where v's side of t is
// bounded, t goes first, its face opening into the unbounded one beyond t, and the pieces close the
// outline again from there. That is refused where the pieces could not all be linked afterwards.
bool PlanarSubdivision::Walk::openBoundedSide(R<Segment> const& t, bool left, std::span<CutPiece const> pieces,
                                              bool& tGone) const {
    if (tGone || !ps->removeInnerSegments || faceBeside(t, left, false) == ps->outerFace) return true;
    if ((left ? t->rightFace : t->leftFace) != ps->outerFace) return false;
    for (CutPiece const& piece : pieces)
        if (!edgeAlong(piece.from, piece.to, piece.curve) && wouldBeRefused(piece.from, piece.to, piece.curve))
            return false;
    // t lies on a cycle, having another face on each side, so its ends keep its component together.
    R<Segment> const notErase = otherEdgeAtEnds(t);
    if (!notErase) return false;
    ps->removeSegmentAndHandleFaces(t, notErase);
    tGone = true;
    return true;
}

// Outlines only: where a piece of t is an edge already, linking the other closes a thin face between
// t and the two pieces, which lasts only until t goes. Bounded while it lasts, it would take that edge
// for an inner one wherever the edge bounds a face beyond, and open that face. So a t with the
// unbounded face on both sides goes first where one of its ends holds nothing else: nothing then
// closes but what the pieces close themselves.
void PlanarSubdivision::Walk::dropOpenEdge(R<Segment> const& t, bool aPieceIsAnEdge, bool& tGone) const {
    if (tGone || !aPieceIsAnEdge || !ps->removeInnerSegments || t->leftFace != ps->outerFace ||
        t->rightFace != ps->outerFace)
        return;
    // Only where t ends free: an edge between two others would split its component in going.
    if (t->start->segments.size() > 1 && t->end->segments.size() > 1) return;
    R<Segment> const notErase = otherEdgeAtEnds(t);
    if (!notErase) return;
    ps->removeSegmentAndHandleFaces(t, notErase);
    tGone = true;
}

/// Where `end` holds no edge, a new vertex at its place, as a piece to it makes a new end; false when
/// there can be none.
bool PlanarSubdivision::Walk::renew(R<Vertex>& end) const {
    if (!end->segments.empty()) return true;
    dropIfIsolated(end);
    end = ps->makeNewComponent(end->p);
    return end.isValid();
}

/// An edge other than t at one of t's ends, the first found.
PlanarSubdivision::R<PlanarSubdivision::Segment> PlanarSubdivision::Walk::otherEdgeAtEnds(R<Segment> const& t) {
    for (R<Vertex> const& end : {t->start, t->end})
        for (R<Segment> const& s : end->segments)
            if (s != t) return s;
    return {};
}

/// Whether createSegment would refuse the edge along `curve` from `from` to `to`: `from` already has
/// one that leaves it the same way.
bool PlanarSubdivision::Walk::wouldBeRefused(R<Vertex> const& from, R<Vertex> const& to, InputCurve const& curve) {
    std::unique_ptr<Segment> const probe = makeProbe(from, to, curve);
    probe->consideredVertex = from;
    bool const refused = from->segments.find(R<Segment>(probe.get())) != from->segments.end();
    probe->consideredVertex = R<Vertex>();
    return refused;
}

/// A linked edge between `from` and `to` of the same kind as `curve`: straight, or an arc from `from`
/// about a centre within minDist of the curve's.
PlanarSubdivision::R<PlanarSubdivision::Segment> PlanarSubdivision::Walk::edgeAlong(R<Vertex> const& from,
                                                                                    R<Vertex> const& to,
                                                                                    InputCurve const& curve) {
    for (R<Segment> const& s : from->segments) {
        bool const joins = (s->start == from && s->end == to) || (s->start == to && s->end == from);
        if (!joins || s->arc != curve.arc) continue;
        if (!s->arc || (s->start == from && (s->center - curve.center).getSquareModulus() < minDistSq)) return s;
    }
    return {};
}

/// Which side of t v lies on; where it lies on t exactly, the side its edges leave to.
bool PlanarSubdivision::Walk::sideOf(R<Segment> const& t, R<Vertex> const& v, bool& left) const {
    auto offset = [&](Vector2D const& p) { return offsetFrom(t, p); };
    double side = offset(v->p);
    if (side == 0) {
        for (R<Segment> const& s : v->segments) {
            double const o = offset(s->start == v ? s->end->p : s->start->p);
            if (std::fabs(o) > std::fabs(side)) side = o;
        }
    }
    left = side > 0;
    return side != 0 || t->leftFace == t->rightFace;
}

PlanarSubdivision::R<PlanarSubdivision::Segment> PlanarSubdivision::Walk::linkCut(R<Vertex> from, R<Vertex> to,
                                                                                  InputCurve const& curve,
                                                                                  R<Face> const& inFace,
                                                                                  R<Segment> const& t) const {
    BoxSet along = leavesAlong(ps->root, curve);
    R<Segment> const s = ps->createSegment(from, to, curve, along, inFace, true, false);
    if (s) {
        s->bases = t->bases;
        s->orientation = t->orientation;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------------
// Shared helpers.

// Radii that agree to 1e-10 are left alone; beyond that the segments' own radius check, which allows
// 1e-9, would see the difference.
void PlanarSubdivision::Walk::makeEquidistant(InputCurve& curve) noexcept {
    if (!curve.arc || curve.a == curve.b) return;
    if (std::fabs((curve.a - curve.center).getModulus() - (curve.b - curve.center).getModulus()) < 1e-10) return;
    curve.center = getAdjustedCenter(curve.a, curve.b, curve.center);
}

PlanarSubdivision::InputCurve PlanarSubdivision::Walk::pieceOf(R<Segment> const& s, Vector2D const& p,
                                                               Vector2D const& q) {
    if (!s->arc) return {p, q};
    InputCurve piece(p, q, s->center, true);
    makeEquidistant(piece);
    return piece;
}

bool PlanarSubdivision::Walk::isLinked(R<Segment> const& s) {
    if (!s->start) return false;
    s->consideredVertex = s->start;
    auto const found = s->start->segments.find(s);
    bool const linked = found != s->start->segments.end() && *found == s;
    s->consideredVertex = R<Vertex>();
    return linked;
}

/// The leaves whose cells grown by minDist hold p, in an order fixed by the tree.
std::vector<PlanarSubdivision::R<PlanarSubdivision::Box>> PlanarSubdivision::Walk::leavesNear(R<Box> const& root,
                                                                                              Vector2D const& p) {
    std::vector<R<Box>> leaves, stack{root};
    while (!stack.empty()) {
        R<Box> const box = stack.back();
        stack.pop_back();
        if (!box->containsPoint(p, minDist)) continue;
        if (box->children.empty()) {
            leaves.push_back(box);
            continue;
        }
        for (auto const& column : box->children)
            for (R<Box> const& child : column)
                stack.push_back(child);
    }
    return leaves;
}

/// Every leaf that the curve touches, by the test that linking a segment checks.
PlanarSubdivision::BoxSet PlanarSubdivision::Walk::leavesAlong(R<Box> const& root, InputCurve const& curve) {
    auto const extent = extentOf(curve);
    BoxSet leaves;
    std::vector<R<Box>> stack{root};
    while (!stack.empty()) {
        R<Box> const box = stack.back();
        stack.pop_back();
        if (!boxMeetsExtent(*box, extent, 2 * minDist)) continue;
        if (box->children.empty()) {
            if (box->containsInputCurve(curve)) leaves.insert(box);
            continue;
        }
        for (auto const& column : box->children)
            for (R<Box> const& child : column)
                stack.push_back(child);
    }
    return leaves;
}

bool PlanarSubdivision::Walk::meet(R<Segment> const& s, InputCurve const& ic, bool skipStart, Vector2D& x,
                                   bool& overlap) {
    Vector2D const& p = s->start->p;
    Vector2D const& q = s->end->p;
    if (!s->arc && !ic.arc) return intersectSegmentSegment(p, q, ic.a, ic.b, x, overlap, skipStart);
    if (!s->arc) return intersectSegmentArc(p, q, ic.a, ic.b, ic.center, true, skipStart, x);
    if (!ic.arc) return intersectSegmentArc(ic.a, ic.b, p, q, s->center, false, skipStart, x);
    return intersectArcArc(p, q, s->center, ic.a, ic.b, ic.center, skipStart, x, overlap);
}

void PlanarSubdivision::Walk::gatherMeetings(PlanarSubdivision const& ps, R<Box> const& box, InputCurve const& ic,
                                             R<Vertex> const& aVertex, const void* base) {
    ps.followingSegments.clear();
    ps.crossingSegments.clear();
    bool const skipStart = aVertex.isValid();
    auto const extent = roughExtentOf(ic.a, ic.b, ic.center, ic.arc);
    for (R<Segment> const& s : box->segments) {
        if (base && s->bases.first != base) continue;
        if (s == ps.passedSegment || tooFarToMeet(*s, ic, extent)) continue;
        Vector2D m;
        bool overlap = false;
        if (!meet(s, ic, skipStart, m, overlap)) continue;
        if (overlap && (!aVertex || aVertex == s->start || aVertex == s->end))
            ps.followingSegments.emplace_back(s, m);
        else if (box->containsPoint(m, minDist))
            ps.crossingSegments.emplace_back(s, m);
    }
}

// A segment that the curve runs along wins over crossings: the farthest point it is followed to.
// Otherwise the nearest crossing that no other meeting casts a shadow on.
bool PlanarSubdivision::Walk::chooseMeeting(PlanarSubdivision const& ps, InputCurve const& ic, R<Vertex> const& aVertex,
                                            Vector2D& x, R<Segment>& intersectingSeg, bool& following, double reachSq) {
    Vector2D const a = ic.getA(), b = ic.getB(), w = b - a;
    auto ahead = [&](Vector2D const& m) {
        return !aVertex ||
               (Vector2D::dot(m - a, w) > 0 && (b - m).getSquareModulus() < (b - aVertex->p).getSquareModulus());
    };
    double closestFollowingDotProd = -INF;
    Meetings::value_type const* chosen = nullptr;
    for (auto const& f : ps.followingSegments) {
        if (!ahead(f.second)) continue;
        double const dotProd = Vector2D::dot(f.second - a, w);
        if (dotProd > closestFollowingDotProd) {
            closestFollowingDotProd = dotProd;
            chosen = &f;
        }
    }
    if (chosen) {
        if (closestFollowingDotProd <= 0)
            VELK_CHECK_TEXT(-INF < closestFollowingDotProd && closestFollowingDotProd <= 0,
                            "(-Double::INF < closestFollowingDotProd) && (closestFollowingDotProd <= 0)");
        VELK_CHECK_TEXT(chosen->first.isValid(), "followingSeg.first.isValid()");
        intersectingSeg = chosen->first;
        x = chosen->second;
        following = true;
        return true;
    }
    double nearest = INF;
    for (std::size_t k = 0; k < ps.crossingSegments.size(); ++k) {
        auto const& c = ps.crossingSegments[k];
        double const distSq = (a - c.second).getSquareModulus();
        if (!ahead(c.second) || distSq >= nearest || distSq > reachSq || isShadowed(ps, ic, k)) continue;
        nearest = distSq;
        chosen = &c;
    }
    if (!chosen) {
        // Crossings beyond where the arc leaves the box are met again when it comes back.
        std::erase_if(ps.crossingSegments, [&](auto const& c) { return (a - c.second).getSquareModulus() > reachSq; });
    }
    VELK_CHECK_TEXT(ps.crossingSegments.empty() || chosen || aVertex || !ps.followingSegments.empty(),
                    "crossingSegments.empty() || crossingSegment.first || aVertex || !followingSegments.empty()");
    if (!chosen) return false;
    intersectingSeg = chosen->first;
    x = chosen->second;
    return true;
}

bool PlanarSubdivision::Walk::isShadowed(PlanarSubdivision const& ps, InputCurve const& ic, std::size_t k) {
    Vector2D const& m = ps.crossingSegments[k].second;
    for (std::size_t j = 0; j < ps.crossingSegments.size(); ++j)
        if (j != k && inShadowOf(ic, m, ps.crossingSegments[j].first)) return true;
    for (auto const& f : ps.followingSegments)
        if (inShadowOf(ic, m, f.first)) return true;
    return false;
}

/// A curve leaving `from` on an edge of `box` toward `toward` touches the leaf across that edge too.
void PlanarSubdivision::Walk::addBoxAcross(PlanarSubdivision const& ps, R<Box> const& box, Vector2D const& from,
                                           Vector2D const& toward, BoxSet& boxes) {
    if (from == toward) return;
    InputCurve const probe(from, toward);
    Vector2D scratch;
    R<Box> const across = ps.getNeighbour(box, probe, scratch);
    if (across && across->containsPoint(from, minDist)) boxes.insert(across);
}

std::unique_ptr<PlanarSubdivision::Segment> PlanarSubdivision::Walk::makeProbe(R<Vertex> const& start,
                                                                               R<Vertex> const& end,
                                                                               InputCurve const& piece) {
    return piece.arc ? std::make_unique<Segment>(start, end, piece.center) : std::make_unique<Segment>(start, end);
}

// The side is the one that the vertex about to be made at x will give the piece: the three curves
// leaving x go in the order around a vertex. Where the piece leaves along s, tangent to it, their
// directions cannot tell the side and the curvature must; the cross product of the directions alone
// is noise there, and a curve touching an arc from outside would be taken for one inside it.
bool PlanarSubdivision::Walk::liesRightOf(R<Segment> const& s, Vector2D const& x, InputCurve const& piece,
                                          bool towardX) {
    Vertex tip(x), far(towardX ? piece.getA() : piece.getB());
    R<Vertex> const at(&tip), other(&far);
    std::unique_ptr<Segment> const back = makeProbe(s->start, at, pieceOf(s, s->start->p, x));
    std::unique_ptr<Segment> const ahead = makeProbe(at, s->end, pieceOf(s, x, s->end->p));
    std::unique_ptr<Segment> const curve = makeProbe(towardX ? other : at, towardX ? at : other, piece);
    auto before = [&at](std::unique_ptr<Segment> const& s1, std::unique_ptr<Segment> const& s2) {
        s1->consideredVertex = at;
        bool const result = AroundVertex()(R<Segment>(s1.get()), R<Segment>(s2.get()));
        s1->consideredVertex = R<Vertex>();
        return result;
    };
    // Turning counterclockwise from the part ahead sweeps the left of s up to the part behind, then
    // its right: the curve lies right of s when it comes after the part behind.
    bool const a = before(ahead, back), b = before(back, curve), c = before(curve, ahead);
    return (a && b) || (b && c) || (c && a);
}

// The meetings of a piece with s that may cast a shadow. Curves that touch within minDist meet at
// their touching point alone: their crossings, computed as such, stand up to sqrt(2 r minDist) to
// either side of it, far enough from a vertex there to pass for a meeting that shadows what lies
// beyond. Two arcs of one circle within minDist meet only where one runs along the other, which is
// no crossing; computed as circles they give points at random along the circle.
PlanarSubdivision::Intersections PlanarSubdivision::Walk::shadowMeetings(InputCurve const& piece, R<Segment> const& s) {
    Vector2D const& p = s->start->p;
    Vector2D const& q = s->end->p;
    Vector2D const& a = piece.getA();
    Vector2D const& x = piece.getB();
    if (piece.arc && s->arc) return arcArcMeetings(p, q, s->center, a, x, piece.center);
    if (piece.arc) return lineArcMeetings(p, q, a, x, piece.center);
    return lineArcMeetings(a, x, p, q, s->center);
}

PlanarSubdivision::Intersections PlanarSubdivision::Walk::lineArcMeetings(Vector2D const& from, Vector2D const& to,
                                                                          Vector2D const& arcStart,
                                                                          Vector2D const& arcEnd, Vector2D const& c) {
    Vector2D const d = to - from;
    Vector2D const foot = from + d * (Vector2D::dot(c - from, d) / d.getSquareModulus());
    double const r = (arcStart - c).getModulus(), gap = (foot - c).getModulus();
    if (std::fabs(gap - r) >= minDist || gap == 0) return intersectSegmentArcSimple(from, to, arcStart, arcEnd, c);
    Intersections points;
    Vector2D const touch = c + (foot - c) * (r / gap);
    if (segmentContainsPoint(from, to, touch, minDistSq, false) &&
        arcContainsPoint(arcStart, arcEnd, c, touch, 0, false))
        points.add(touch);
    return points;
}

PlanarSubdivision::Intersections PlanarSubdivision::Walk::arcArcMeetings(Vector2D const& a1, Vector2D const& b1,
                                                                         Vector2D const& c1, Vector2D const& a2,
                                                                         Vector2D const& b2, Vector2D const& c2) {
    double const r1 = (a1 - c1).getModulus(), r2 = (a2 - c2).getModulus();
    double const distSq = (c1 - c2).getSquareModulus();
    Intersections points;
    if (distSq < minDistSq && std::fabs(r1 - r2) < minDist) return points;
    double const D = std::sqrt(distSq);
    Vector2D const n = (c1 - c2) / D;
    Vector2D touch;
    if (std::fabs(D - (r1 + r2)) < minDist || std::fabs(D + r1 - r2) < minDist)
        touch = c2 + n * r2;
    else if (std::fabs(D + r2 - r1) < minDist)
        touch = c2 - n * r2;
    else
        return intersectArcArcSimple(a1, b1, c1, a2, b2, c2);
    if (arcContainsPoint(a1, b1, c1, touch, 0, false) && arcContainsPoint(a2, b2, c2, touch, minDistSq, false))
        points.add(touch);
    return points;
}

// ---------------------------------------------------------------------------------------------------
// The operations of insertion.

void PlanarSubdivision::findFirstIntersectingSegment(InputCurve const& ic, R<Vertex> const& aVertex, R<Box> const& aBox,
                                                     Vector2D& x, R<Box>& xBox, R<Segment>& intersectingSeg,
                                                     BoxSet& boxes, bool& following, const void* const& base) const {
    Vector2D const& a = ic.getA();
    Vector2D const& b = ic.getB();
    if (aBox->boundaryContainsPoint(a)) {
        Vector2D const behind = ic.arc ? a - (a - ic.center).getPerpendicular() : a + (a - b);
        Walk::addBoxAcross(*this, aBox, a, behind, boxes);
    }
    VELK_CHECK_TEXT(!aVertex || aVertex->p == a, "!aVertex || aVertex->p == ic.getA()");
    VELK_CHECK_TEXT(aBox.isValid(), "aBox.isValid()");
    VELK_CHECK_TEXT(aBox->containsInputCurve(ic), "aBox->containsInputCurve(ic)");
    following = false;
    intersectingSeg = R<Segment>();
    // The meetings are measured on the curve from its real start; the copy whose start moves from box
    // to box only finds the next box.
    InputCurve walker = ic;
    followingSegments.reserve(4096);
    crossingSegments.reserve(4096);
    R<Box> box = aBox;
    bool reachedB = false;
    // A curve enters a leaf a few times at most; more steps than that go round in a circle.
    std::size_t const mostSteps = 4 * ownedBoxes.size() + 16;
    for (std::size_t step = 0;; ++step) {
        if (step > mostSteps)
            throw Exception(std::string("PlanarSubdivision: the walk of a curve through the boxes goes round"));
        VELK_CHECK_TEXT(box.isValid(), "box.isValid()");
        VELK_CHECK_TEXT(walker.getB() == b, "orgIC.getB() == ic.getB()");
        VELK_CHECK_TEXT(box->children.empty(), "box->children.empty()");
        boxes.insert(box);
        // An arc may leave the box and come back into it: a crossing in the box beyond the point where
        // the arc first leaves it waits until the walk comes back, as the boxes between may hold nearer ones.
        Vector2D nextBoxStart;
        R<Box> const newBox = reachedB ? R<Box>() : getNeighbour(box, walker, nextBoxStart);
        double reachSq = INF;
        if (ic.arc && newBox) {
            double const reach = (nextBoxStart - a).getModulus() + minDist;
            reachSq = reach * reach;
        }
        Walk::gatherMeetings(*this, box, ic, aVertex, base);
        if (Walk::chooseMeeting(*this, ic, aVertex, x, intersectingSeg, following, reachSq)) {
            xBox = following && root->containsPoint(x) ? locateBox(x, R<Box>()) : box;
            if (xBox->boundaryContainsPoint(x)) {
                Vector2D const ahead = ic.arc ? x + (x - ic.center).getPerpendicular() : x == b ? x + (b - a) : b;
                Walk::addBoxAcross(*this, xBox, x, ahead, boxes);
            }
            return;
        }
        VELK_CHECK_TEXT(intersectingSeg || aVertex || (followingSegments.empty() && crossingSegments.empty()),
                        "intersectingSegment || aVertex || (followingSegments.empty() && crossingSegments.empty())");
        if (reachedB) return;
        VELK_CHECK_TEXT(!newBox || newBox->containsPoint(nextBoxStart) || nextBoxStart.getX() == newBox->maxX ||
                            nextBoxStart.getY() == newBox->maxY,
                        "!newBox || newBox->containsPoint(nextBoxStart) || nextBoxStart.getX() == newBox->maxX || "
                        "nextBoxStart.getY() == newBox->maxY");
        VELK_CHECK_TEXT(!newBox || walker.containsPoint(nextBoxStart), "!newBox || ic.containsPoint(nextBoxStart)");
        if (!newBox) {
            VELK_CHECK_TEXT(!root->containsPoint(b) || box->containsPoint(b, minDist),
                            "!root->containsPoint(ic.getB()) || box->containsPoint(ic.getB(), minDist)");
            return;
        }
        walker.setStart(nextBoxStart, false);
        reachedB = (nextBoxStart - b).getSquareModulus() < minDistSq;
        VELK_CHECK_TEXT(newBox->containsInputCurve(walker), "newBox->containsInputCurve(ic)");
        box = newBox;
    }
}

PlanarSubdivision::R<PlanarSubdivision::Segment> PlanarSubdivision::createSegment(R<Vertex>& start, R<Vertex>& end,
                                                                                  InputCurve const& ic, BoxSet& boxes,
                                                                                  R<Face> face, bool handleFaces,
                                                                                  bool checkArcs) {
    VELK_CHECK_TEXT(start->p != end->p, "start->p != end->p");
    VELK_CHECK_TEXT(ic.containsPoint(start->p), "ic.containsPoint(start->p)");
    VELK_CHECK_TEXT(ic.getA() == start->p, "ic.getA() == start->p");
    VELK_CHECK_TEXT(ic.containsPoint(end->p, 4 * minDistSq), "ic.containsPoint(end->p, 4 * minDistSq)");
    // A straight piece that an arc covers within the tolerance adds nothing, unless it runs across the
    // gap between arcs of nearly one circle, which may lie apart by less than the tolerance: it is then
    // the only way from one to the other, whether it joins two components or closes a face of one. Its
    // ends lie on no one arc there, where a chord of an arc has both ends on that arc.
    auto joins = [&]() {
        return !start->segments.empty() && !end->segments.empty() && findComponent(start) != findComponent(end);
    };
    auto acrossArcs = [&]() {
        if (start->segments.empty() || end->segments.empty()) return false;
        auto onCircle = [](R<Segment> const& s, Vector2D const& p) {
            return std::fabs((p - s->center).getModulus() - std::sqrt(s->getRadiusSq())) < minDist;
        };
        return std::none_of(arcs.begin(), arcs.end(),
                            [&](R<Segment> const& s) { return onCircle(s, start->p) && onCircle(s, end->p); });
    };
    if (checkArcs && !ic.arc && !joins() && someArcContainsSegment(start->p, end->p) && !acrossArcs()) return {};
    InputCurve curve = ic;
    if (curve.arc) {
        curve.setStart(start->p, false);
        curve.setEnd(end->p, false);
        Walk::makeEquidistant(curve);
    }
    R<Segment> newS = curve.arc ? createArcSegment(start, end, curve.center) : createStraightSegment(start, end);
    newS->leftFace = face;
    newS->rightFace = face;
    newS->consideredVertex = start;
    auto const alreadyThere = start->segments.find(newS);
    newS->consideredVertex = R<Vertex>();
    if (alreadyThere != start->segments.end()) {
        VELK_CHECK_TEXT(((*alreadyThere)->start == newS->start && (*alreadyThere)->end == newS->end) ||
                            ((*alreadyThere)->start == newS->end && (*alreadyThere)->end == newS->start),
                        "((*alreadyThere)->start == newS->start && (*alreadyThere)->end == newS->end) || "
                        "((*alreadyThere)->start == newS->end && (*alreadyThere)->end == newS->start)");
        return {};
    }
    if (newS->arc) arcs.insert(newS);
    if (face && start->segments.empty() && end->segments.empty()) face->containedComponents.insert(newS);
    insertAt(start, newS);
    insertAt(end, newS);
    newS->boxes = boxes;
    for (R<Box> const& box : boxes) {
        VELK_CHECK_TEXT(box->containsSegment(newS), "(*bi).getValue()->containsSegment(newS)");
        box->segments.insert(newS);
        splitBox(box);
    }
    if (!handleFaces) return newS;
    VELK_CHECK_TEXT(face.isValid(), "face.isValid()");
    R<Vertex> c1 = findComponent(start);
    R<Vertex> c2 = findComponent(end);
    VELK_CHECK_TEXT(c1 && c2, "c1 && c2");
    if (c1 == c2)
        splitFaceAlongEdge(newS, start, !isLeftSideOfSegmentInterior(newS, start));
    else
        makeUnionOfComponentsAndHandleExtremeRoots(c1, c2, face);
    return newS;
}

PlanarSubdivision::R<PlanarSubdivision::Vertex> PlanarSubdivision::splitSegment(R<Segment>& s, Vector2D const& p) {
    VELK_CHECK_TEXT(s->containsPoint(p), "s->containsPoint(p)");
    if (p == s->start->p) return s->start;
    if (p == s->end->p) return s->end;
    R<Vertex> newV = makeNewComponent(p);
    VELK_CHECK_TEXT(newV.isValid(), "newV.isValid()");
    if (!newV) return {};
    R<Vertex> start = s->start;
    R<Vertex> const end = s->end;
    R<Segment> s1, s2;
    if (s->arc) {
        // The vertex may have been put on the axis: each piece gets the centre its own ends agree on.
        InputCurve const first = Walk::pieceOf(s, start->p, newV->p), second = Walk::pieceOf(s, newV->p, end->p);
        s1 = createArcSegment(start, newV, first.center);
        s2 = createArcSegment(newV, end, second.center);
    } else {
        s1 = createStraightSegment(start, newV);
        s2 = createStraightSegment(newV, end);
    }
    for (R<Segment> const& piece : {s1, s2}) {
        piece->bases = s->bases;
        piece->orientation = s->orientation;
        piece->leftFace = s->leftFace;
        piece->rightFace = s->rightFace;
    }
    for (R<Face> const& f : {s->leftFace, s->rightFace}) {
        if (!f) continue;
        if (f->segment == s) f->segment = s1;
        auto const held = f->containedComponents.find(s);
        if (held != f->containedComponents.end() && *held == s) {
            f->containedComponents.erase(held);
            f->containedComponents.insert(s1);
        }
    }
    if (s->arc) {
        arcs.erase(s);
        arcs.insert(s1);
        arcs.insert(s2);
    }
    eraseAt(start, s);
    eraseAt(end, s);
    insertAt(start, s1);
    insertAt(newV, s1);
    insertAt(newV, s2);
    insertAt(end, s2);
    for (R<Box> const& box : s->boxes) {
        box->segments.erase(s);
        for (R<Segment> const& piece : {s1, s2}) {
            if (!box->containsSegment(piece)) continue;
            box->segments.insert(piece);
            piece->boxes.insert(box);
        }
    }
    s->boxes.clear();
    // A vertex put on the axis is where the segment's component meets it: joined as a plain union, its
    // root would go with the entry that the union drops.
    auto const entry = components.find(newV);
    if (entry != components.end() && entry->first == newV && entry->second.rootsSet) {
        R<Face> face = s->leftFace ? s->leftFace : outerFace;
        R<Vertex> c1 = newV;
        R<Vertex> c2 = start;
        makeUnionOfComponentsAndHandleExtremeRoots(c1, c2, face);
    } else {
        makeUnionOfComponents(newV, start);
    }
    return newV;
}

PlanarSubdivision::R<PlanarSubdivision::Face> PlanarSubdivision::decideFaceAtCross(
    InputCurve const& ic, R<Vertex> const& aVertex, Vector2D const& x, R<Segment> const& intersectingSeg) const {
    VELK_CHECK_TEXT(ic.getA() == aVertex->p, "ic.getA() == aVertex->p");
    VELK_CHECK_TEXT(ic.containsPoint(x, 4 * minDistSq), "ic.containsPoint(x, 4 * minDistSq)");
    VELK_CHECK_TEXT(intersectingSeg->containsPoint(x), "intersectingSeg->containsPoint(x)");
    InputCurve piece = ic;
    piece.setEnd(x, false);
    Walk::makeEquidistant(piece);
    Vertex tip(x);
    std::unique_ptr<Segment> const probe = Walk::makeProbe(aVertex, R<Vertex>(&tip), piece);
    auto& around = aVertex->segments;
    probe->consideredVertex = aVertex;
    auto after = around.upper_bound(R<Segment>(probe.get()));
    probe->consideredVertex = R<Vertex>();
    if (after == around.end()) after = around.begin();
    VELK_CHECK_TEXT((*after)->start == aVertex || (*after)->end == aVertex,
                    "(*afterSeg)->start == aVertex || (*afterSeg)->end == aVertex");
    R<Segment> const afterSeg = *after;
    if (afterSeg->isTangentTo(piece, false, afterSeg->end == aVertex, aVertex->p)) return {};
    R<Segment> const beforeSeg = after == around.begin() ? *std::prev(around.end()) : *std::prev(after);
    VELK_CHECK_TEXT(beforeSeg->start == aVertex || beforeSeg->end == aVertex,
                    "(*beforeSeg)->start == aVertex || (*beforeSeg)->end == aVertex");
    if (beforeSeg->isTangentTo(piece, false, beforeSeg->end == aVertex, aVertex->p)) return {};
    return afterSeg->start == aVertex ? afterSeg->rightFace : afterSeg->leftFace;
}

PlanarSubdivision::R<PlanarSubdivision::Face> PlanarSubdivision::decideFaceAtCross(InputCurve const& ic,
                                                                                   Vector2D const& x,
                                                                                   R<Segment> const& intersectingSeg,
                                                                                   bool towardX) const {
    VELK_CHECK_TEXT(ic.containsPoint(x, 4 * minDistSq), "ic.containsPoint(x, 4 * minDistSq)");
    VELK_CHECK_TEXT(intersectingSeg->containsPoint(x), "intersectingSeg->containsPoint(x)");
    InputCurve piece = ic;
    if (towardX)
        piece.setEnd(x, false);
    else
        piece.setStart(x, false);
    Walk::makeEquidistant(piece);
    Vector2D const far = towardX ? ic.getA() : ic.getB();
    R<Segment> const& s = intersectingSeg;
    if (x == s->start->p || x == s->end->p) {
        R<Vertex> const v = x == s->start->p ? s->start : s->end;
        VELK_CHECK_TEXT(v->p == x, "v->p == x");
        Vertex farVertex(far);
        R<Vertex> const other(&farVertex);
        std::unique_ptr<Segment> const probe =
            towardX ? Walk::makeProbe(other, v, piece) : Walk::makeProbe(v, other, piece);
        auto& around = v->segments;
        probe->consideredVertex = v;
        auto after = around.upper_bound(R<Segment>(probe.get()));
        probe->consideredVertex = R<Vertex>();
        if (after == around.end()) after = around.begin();
        VELK_CHECK_TEXT((*after)->start == v || (*after)->end == v, "(*afterSeg)->start == v || (*afterSeg)->end == v");
        R<Segment> const afterSeg = *after;
        R<Segment> const beforeSeg = after == around.begin() ? *std::prev(around.end()) : *std::prev(after);
        VELK_CHECK_TEXT(beforeSeg->start == v || beforeSeg->end == v,
                        "(*beforeSeg)->start == v || (*beforeSeg)->end == v");
        for (R<Segment> const& seg : {afterSeg, beforeSeg}) {
            bool const along = towardX ? seg->coincidesWith(ic, true, seg->end == v, x)
                                       : seg->isTangentTo(ic, false, seg->end == v, x);
            if (along) return {};
        }
        return afterSeg->start == v ? afterSeg->rightFace : afterSeg->leftFace;
    }
    VELK_CHECK_TEXT(
        (s->start->p - x).getSquareModulus() >= minDistSq && (s->end->p - x).getSquareModulus() >= minDistSq,
        "(intersectingSeg->start->p - x).getSquareModulus() >= minDistSq && "
        "(intersectingSeg->end->p - x).getSquareModulus() >= minDistSq");
    if (!s->arc && !ic.arc && lineContainsPoint(s->start->p, s->end->p, far, minDistSq)) return {};
    if (s->arc && ic.arc && (s->center - ic.center).getSquareModulus() < minDistSq &&
        std::fabs(s->getRadius() - (ic.getA() - ic.center).getModulus()) < minDist)
        return {};
    return Walk::liesRightOf(s, x, piece, towardX) ? s->rightFace : s->leftFace;
}

bool PlanarSubdivision::inShadowOf(InputCurve const& ic, Vector2D const& x, R<Segment> const& s) {
    Vector2D const& a = ic.getA();
    // A meeting within minDist of the start is at the start. Taken as the end of a piece, a point a
    // hair behind the start would make an arc piece of nearly a full turn, which shadows everything.
    if ((x - a).getSquareModulus() <= minDistSq) return false;
    VELK_CHECK_TEXT(ic.containsPoint(x, 4 * minDistSq), "ic.containsPoint(x, 4 * minDistSq)");
    InputCurve piece = ic;
    piece.setEnd(x, false);
    Walk::makeEquidistant(piece);
    Vector2D const& p = s->start->p;
    Vector2D const& q = s->end->p;
    if (!piece.arc && !s->arc) {
        if (a == p || a == q || x == p || x == q) return false;
        return intersectSegmentSegmentSimple(a, x, p, q, 0.0);
    }
    Intersections const points = Walk::shadowMeetings(piece, s);
    for (unsigned k = 0; k < points.size(); ++k) {
        Vector2D const& m = points.points[k];
        if ((m - a).getSquareModulus() > minDistSq && (m - x).getSquareModulus() > minDistSq) return true;
    }
    return false;
}

}  // namespace Velk
