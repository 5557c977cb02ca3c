// Faces and components of the planar subdivision.
//
// Components are a union-find forest over the vertices; each root is keyed in `components` with the
// range of x at which its component meets the axis. A face keeps one segment of its outer boundary and
// one of every island inside it. A component's island segment is found again from its representative
// through a hint that is checked whenever it is used, so that joining two components costs nothing that
// grows with the number of islands around them.
//
// A boundary is walked segment by segment, turning at each vertex to the neighbour of the segment it
// arrived on. When a new segment closes a cycle, two walks go around its two sides in turn, and the
// first to come back tells by the sum of its turns whether its side is bounded; the cost is that of the
// shorter side. The bounded side becomes a new face. An island goes with it when the cycle winds around
// the island's start, and only islands whose start lies within the cycle's extent are asked. With
// removeInnerSegments whatever now lies inside a bounded face goes: the islands of the new face, and the
// segments between two bounded faces, whose faces merge by relabelling the shorter of their boundaries.
//
// Every walk ends: a boundary that is consistent comes back to its start after passing each side of a
// segment at most once, so a walk that takes more steps than that, or finds no way on, stops with a
// report instead of running on.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <list>
#include <utility>
#include <vector>

namespace Velk {

namespace {

using Vertex = PlanarSubdivision::Vertex;
using Segment = PlanarSubdivision::Segment;
using Face = PlanarSubdivision::Face;
template <class T>
using R = PlanarSubdivision::R<T>;
using SegmentsAround = std::set<R<Segment>, PlanarSubdivision::AroundVertex>;

constexpr double PI = Math::PI;
constexpr double TWO_PI = 2 * Math::PI;
constexpr double INF = std::numeric_limits<double>::infinity();
/// The tolerance of the decision on the sum of a walk's turns, per turn.
constexpr double ANGLE_EPSILON = 1e-7;
/// The tolerance of the winding about a point, per segment.
constexpr double WINDING_EPSILON = 1e-9;
/// How close to a full turn a turn between two neighbours around a vertex may come before the order
/// around the vertex, rather than the directions, decides on which side of each other they leave.
constexpr double NEIGHBOUR_WINDOW = 0.05;
/// Below this angle two pieces leaving a vertex count as tangent whatever their curvature: the noise
/// of directions computed from coordinates.
constexpr double DIRECTION_NOISE = 1e-9;

/// An angle in [0, 2 pi).
double angleOf(Vector2D const& d) {
    double a = std::atan2(d.getY(), d.getX());
    if (a < 0) a += TWO_PI;
    if (a >= TWO_PI) a -= TWO_PI;
    return a;
}

double plusTwoPiWhenNegative(double a) { return a < 0 ? a + TWO_PI : a; }

R<Vertex> otherEnd(Segment const& s, R<Vertex> const& v) { return s.start == v ? s.end : s.start; }

/// The direction of travel along s on arriving at its end v; not normalised.
Vector2D arrivingAt(Segment const& s, R<Vertex> const& v) {
    if (!s.arc) return v == s.end ? s.end->p - s.start->p : s.start->p - s.end->p;
    Vector2D const r = v->p - s.center;
    return v == s.end ? Vector2D(-r.getY(), r.getX()) : Vector2D(r.getY(), -r.getX());
}

/// The direction in which s leaves its end v; not normalised.
Vector2D leavingAt(Segment const& s, R<Vertex> const& v) {
    if (!s.arc) return v == s.start ? s.end->p - s.start->p : s.start->p - s.end->p;
    Vector2D const r = v->p - s.center;
    return v == s.start ? Vector2D(-r.getY(), r.getX()) : Vector2D(r.getY(), -r.getX());
}

/// The curvature of s as it leaves its end v: positive where it turns left, as an arc leaving its
/// start does, negative where it turns right, 0 for a straight segment.
double curvatureLeaving(Segment const& s, R<Vertex> const& v) {
    if (!s.arc) return 0.0;
    double const k = 1 / (s.start->p - s.center).getModulus();
    return v == s.start ? k : -k;
}

/// A turn of nearly nothing taken as the turn just short of or just past it, and one of nearly a full
/// turn likewise, so that a walk's sum keeps the turn it is decided to be.
double asNoTurn(double addition) { return addition > PI ? addition - TWO_PI : addition; }
double asFullTurn(double addition) { return addition < PI ? addition + TWO_PI : addition; }

/// For two pieces that leave v along one tangent, arriving on oldS and leaving on s: whether the
/// piece s lies clockwise of oldS just beyond v, which their curvatures tell. A walk that keeps its face
/// on the left then passes between them without turning, one that keeps it on the right turns fully.
bool leavesClockwiseOf(Segment const& oldS, Segment const& s, R<Vertex> const& v) {
    if (!oldS.arc) return s.end == v;
    if (oldS.end == v) {
        bool const tighter = s.arc && s.end == v && s.getRadiusSq() <= oldS.getRadiusSq();
        if (tighter)
            VELK_CHECK_TEXT(s.arc && s.end == v && s.getRadiusSq() < oldS.getRadiusSq(),
                            "s->arc && s->end == v && s->getRadiusSq() < oldS->getRadiusSq()");
        return tighter;
    }
    if (!s.arc || s.end == v) return true;
    bool const wider = s.getRadiusSq() > oldS.getRadiusSq();
    if (!wider)
        VELK_CHECK_TEXT(s.arc && s.start == v && s.getRadiusSq() < oldS.getRadiusSq(),
                        "s->arc && s->start == v && s->getRadiusSq() < oldS->getRadiusSq()");
    return wider;
}

/// The turn of an arc itself as a walk passes along it and leaves it at its far end: a half turn less
/// its sweep when the walk keeps the arc's centre on its walking side, more otherwise.
double turnAlongArc(Segment const& s, R<Vertex> const& v, bool ccw) {
    Vector2D const a = s.start->p - s.center;
    Vector2D const b = s.end->p - s.center;
    double sweep = plusTwoPiWhenNegative(std::atan2(b.getY(), b.getX()) - std::atan2(a.getY(), a.getX()));
    // No arc sweeps more than a half turn; nearly a full one is a hair of an arc whose ends rounding
    // put out of order.
    if (sweep > 1.5 * PI) sweep -= TWO_PI;
    bool const againstArc = ccw ? v == s.end : v == s.start;
    return againstArc ? PI - sweep : PI + sweep;
}

/// Marks a segment as the one looked up around a vertex while it lives.
class Considered {
public:
    Considered(R<Segment> const& s_, R<Vertex> const& v) : s(s_) { s->consideredVertex = v; }
    Considered(Considered const&) = delete;
    Considered& operator=(Considered const&) = delete;
    ~Considered() { s.getPointer()->consideredVertex = {}; }

private:
    R<Segment> s;
};

/// Where s stands among the segments around v: found by the order, or, where the order and the
/// element disagree, by looking at each.
SegmentsAround::const_iterator findAround(R<Vertex> const& v, R<Segment> const& s) {
    SegmentsAround const& around = v->segments;
    // A few elements are looked at sooner than the order is asked.
    if (around.size() <= 8) {
        for (auto it = around.begin(); it != around.end(); ++it)
            if (*it == s) return it;
        return around.end();
    }
    SegmentsAround::const_iterator found = around.end();
    {
        Considered const lookingUp(s, v);
        found = around.find(s);
    }
    if (found != around.end() && *found == s) return found;
    for (auto it = around.begin(); it != around.end(); ++it)
        if (*it == s) return it;
    return around.end();
}

/// Where s itself stands in a set ordered by position. Positions do not change and two equivalent
/// segments are never both held, so where the order finds another segment, s is not there.
std::set<R<Segment>, PlanarSubdivision::LeftOfSegment>::iterator findItself(
    std::set<R<Segment>, PlanarSubdivision::LeftOfSegment>& segments, R<Segment> const& s) {
    auto const found = segments.find(s);
    return found != segments.end() && *found == s ? found : segments.end();
}

/// A straight segment of no subdivision, to look up a position in a set of segments.
struct PositionProbe {
    PositionProbe(Vector2D const& from, Vector2D const& to) : start(from), end(to), segment(&start, &end) {}
    PositionProbe(PositionProbe const&) = delete;
    PositionProbe& operator=(PositionProbe const&) = delete;
    Vertex start;
    Vertex end;
    Segment segment;
};

/// A box around points and circles.
struct Extent {
    double minX = INF;
    double maxX = -INF;
    double minY = INF;
    double maxY = -INF;
    void add(Vector2D const& p, double radius) {
        minX = std::min(minX, p.getX() - radius);
        maxX = std::max(maxX, p.getX() + radius);
        minY = std::min(minY, p.getY() - radius);
        maxY = std::max(maxY, p.getY() + radius);
    }
};

}  // namespace

/// The walks along face boundaries, the reckoning done on them and the bookkeeping of islands, shared
/// by the operations on faces and components.
class PlanarSubdivision::FaceKeeping {
public:
    /// A segment and the vertex at which a walk leaves it.
    using Step = std::pair<R<Segment>, R<Vertex>>;
    class Walk;
    class TurnWalk;
    /// An island found among those of a face, and those taken out of it.
    struct Join {
        R<Segment> survivor;
        R<Segment> erased[2];
    };
    /// Root ranges merged, and whether the axis must be bridged between them.
    struct Roots {
        ComponentEntry merged;
        bool bridge = false;
    };

    static bool collect(PlanarSubdivision const& sub, R<Segment> const& s, R<Vertex> const& v, bool forward,
                        std::vector<Step>& cycle);
    static bool encloses(std::vector<Step> const& cycle, R<Vertex> const& rep);
    static double sweepSeenFrom(Segment const& s, R<Vertex> const& v, R<Vertex> const& rep);
    static double turnAt(Segment const& oldS, Segment const& s, R<Vertex> const& v, bool ccw);
    static double turnBetweenNeighbours(Segment const& oldS, Segment const& s, R<Vertex> const& v, bool ccw,
                                        double addition, double aOut);

    static std::unordered_map<Vertex const*, R<Segment>>& hints(PlanarSubdivision& sub);
    static R<Segment> hintOf(PlanarSubdivision& sub, R<Vertex> const& rep);
    static void remember(PlanarSubdivision& sub, R<Vertex> const& rep, R<Segment> const& member);
    static void forget(PlanarSubdivision& sub, R<Vertex> const& rep);
    static void passHint(PlanarSubdivision& sub, R<Vertex> const& from, R<Vertex> const& to);
    static bool isIslandOf(PlanarSubdivision& sub, R<Face> const& face, R<Segment> const& s, R<Vertex> const& rep);
    static R<Segment> findIsland(PlanarSubdivision& sub, R<Face> const& face, R<Vertex> const& rep);
    static R<Segment> findIslandStartingAt(PlanarSubdivision& sub, R<Face> const& face, R<Vertex> const& start,
                                           R<Vertex> const& rep);
    static R<Segment> scanForIsland(PlanarSubdivision& sub, R<Face> const& face, R<Vertex> const& rep);
    static void eraseMember(R<Face> const& face, R<Segment> const& s);

    static Join joinIslands(PlanarSubdivision& sub, R<Face> const& face, R<Vertex> const& r1, R<Vertex> const& r2,
                            R<Vertex> const& rf);
    static Roots joinRoots(PlanarSubdivision const& sub, R<Vertex> const& r1, R<Vertex> const& r2);
    static void bridgeAxis(PlanarSubdivision& sub, double minX, double maxX);

    static void handOverBoundary(PlanarSubdivision& sub, R<Face> const& oldFace, R<Segment> const& fromSeg,
                                 R<Vertex> const& rV);
    static std::vector<R<Segment>> islandsInside(PlanarSubdivision& sub, R<Face> const& oldFace, R<Vertex> const& rV,
                                                 R<Segment> const& fromSeg, R<Vertex> const& v, bool faceOnRightSide);
    static void moveIslands(PlanarSubdivision& sub, std::vector<R<Segment>> const& islands, R<Face> const& oldFace,
                            R<Face> const& newFace);
    static void removeIslands(PlanarSubdivision& sub, std::vector<R<Segment>> const& islands, R<Face> const& oldFace);
    static void eraseBetweenBoundedFaces(PlanarSubdivision& sub, R<Segment> const& fromSeg, R<Vertex> const& v,
                                         bool faceOnRightSide, std::list<R<Segment>> const& toCheck);
    static bool isLinked(R<Segment> const& s);

    static bool rightCycleIsShorter(PlanarSubdivision const& sub, R<Segment> const& s);
    static void mergeFacesAcross(PlanarSubdivision& sub, R<Segment> const& s);

    static bool isRedundant(Segment const& s1, Segment const& s2, R<Vertex> const& v, R<Vertex> const& p,
                            R<Vertex> const& q, double tolSq);
    static bool wouldRepeat(R<Vertex> const& p, R<Vertex> const& q, InputCurve const& curve,
                            R<Segment> const& replaced);
    static bool wouldPassAVertex(Segment const& s1, Segment const& s2, R<Vertex> const& v, R<Vertex> const& p,
                                 R<Vertex> const& q, InputCurve const& curve);
};

// Walks.

/// A walk along one boundary of a face: the segment being left and the vertex at which it is left,
/// with the segment it arrived on.
class PlanarSubdivision::FaceKeeping::Walk {
public:
    enum class Step { on, back, broken };

    Walk(PlanarSubdivision const& sub_, R<Segment> const& s, R<Vertex> const& v, bool forward_)
        : segment(s),
          vertex(v),
          sub(&sub_),
          firstSegment(s),
          firstVertex(v),
          forward(forward_),
          stepsLeft(2 * sub_.ownedSegments.size() + 2) {}

    /// Moves on to the next segment; `back` when that is where the walk began.
    Step step() {
        if (stepsLeft == 0) {
            VELK_CHECK_TEXT(false, "!\"Face boundary walk does not come back to its start!\"");
            return Step::broken;
        }
        --stepsLeft;
        R<Segment> next;
        R<Vertex> nextVertex;
        sub->getNextSegment(segment, vertex, next, nextVertex, forward);
        if (!next) {
            VELK_CHECK_TEXT(false, "false");
            return Step::broken;
        }
        previous = segment;
        segment = next;
        vertex = nextVertex;
        return segment == firstSegment && vertex == firstVertex ? Step::back : Step::on;
    }

    R<Segment> previous;
    R<Segment> segment;
    R<Vertex> vertex;

private:
    PlanarSubdivision const* sub;
    R<Segment> firstSegment;
    R<Vertex> firstVertex;
    bool forward;
    std::size_t stepsLeft;
};

/// A walk that sums its turns on the side it follows: the cw walk keeps its face on the left, the ccw
/// walk on the right. Back at its start, a sum near a half turn per turn less a full turn tells that the
/// walked side is bounded, one near a full turn more that it is not.
class PlanarSubdivision::FaceKeeping::TurnWalk {
public:
    enum class State { on, bounded, unbounded, broken };

    TurnWalk(PlanarSubdivision const& sub, R<Segment> const& s, R<Vertex> const& v, bool ccw_)
        : walk(sub, s, v, ccw_), ccw(ccw_) {}

    State advance() {
        Walk::Step const step = walk.step();
        if (step == Walk::Step::broken) return State::broken;
        R<Segment> const& oldS = walk.previous;
        R<Segment> const& s = walk.segment;
        R<Vertex> const& v = walk.vertex;
        if (ccw)
            VELK_CHECK_TEXT(s->start == v || s->end == v, "ccwS->start == ccwV || ccwS->end == ccwV");
        else
            VELK_CHECK_TEXT(s->start == v || s->end == v, "cwS->start == cwV || cwS->end == cwV");
        VELK_CHECK_TEXT(s->start == v || s->end == v, "s->start == v || s->end == v");
        VELK_CHECK_TEXT(oldS->start == v || oldS->end == v, "oldS->start == v || oldS->end == v");
        angleSum += turnAt(*oldS, *s, v, ccw);
        ++len;
        if (s->arc) {
            angleSum += turnAlongArc(*s, v, ccw);
            ++len;
        }
        return step == Walk::Step::back ? decide() : State::on;
    }

private:
    State decide() const {
        double const dPlus = std::fabs(angleSum - (len * PI + TWO_PI));
        double const dMinus = std::fabs(angleSum - (len * PI - TWO_PI));
        if (dPlus <= dMinus) {
            VELK_CHECK_TEXT(dPlus < len * ANGLE_EPSILON,
                            "abs(angleSum - (len * Math::getPi() + Math::get2Pi())) < len * angleEpsilon");
            return State::unbounded;
        }
        VELK_CHECK_TEXT(dMinus < len * ANGLE_EPSILON,
                        "abs(angleSum - (len * Math::getPi() - Math::get2Pi())) < len * angleEpsilon");
        return State::bounded;
    }

    Walk walk;
    bool ccw;
    double angleSum = 0;
    int len = 0;
};

bool PlanarSubdivision::FaceKeeping::collect(PlanarSubdivision const& sub, R<Segment> const& s, R<Vertex> const& v,
                                             bool forward, std::vector<Step>& cycle) {
    Walk walk(sub, s, v, forward);
    Walk::Step step = Walk::Step::on;
    do {
        cycle.emplace_back(walk.segment, walk.vertex);
    } while ((step = walk.step()) == Walk::Step::on);
    return step == Walk::Step::back;
}

// Turns.

/// The turn on the walked side at v from oldS, arrived on, to s, left on: in [0, 2 pi] from the
/// directions, where the directions can tell.
double PlanarSubdivision::FaceKeeping::turnAt(Segment const& oldS, Segment const& s, R<Vertex> const& v, bool ccw) {
    if (&s == &oldS) return TWO_PI;
    double aBack = angleOf(-arrivingAt(oldS, v));
    double aOut = angleOf(leavingAt(s, v));
    if (!ccw) {
        aBack = TWO_PI - aBack;
        aOut = TWO_PI - aOut;
    }
    double const addition = plusTwoPiWhenNegative(aOut - aBack);
    VELK_CHECK_TEXT(0 <= addition && addition <= TWO_PI, "0 <= addition && addition <= Math::get2Pi()");
    if (v->segments.size() >= 3) return turnBetweenNeighbours(oldS, s, v, ccw, addition, aOut);
    if (!oldS.arc && !s.arc) return addition;
    // Two pieces whose directions differ by less than their curvatures part within minDist cannot be
    // told apart by direction: beyond v they lie as their curvatures put them, as in the order around v.
    double const window =
        std::max(DIRECTION_NOISE, minDist * std::fabs(curvatureLeaving(oldS, v) - curvatureLeaving(s, v)));
    if (addition >= window && addition <= TWO_PI - window) return addition;
    VELK_CHECK_TEXT((!s.arc || !oldS.arc) || (s.arc && oldS.arc &&
                                              (Math::isProper(s.getRadiusSq() - oldS.getRadiusSq()) ||
                                               (s.getCenter() - oldS.getCenter()).isProper())),
                    "(!s->arc || !oldS->arc) || (s->arc && oldS->arc && (Math::isProper(s->getRadiusSq() - "
                    "oldS->getRadiusSq()) || (s->getCenter() - oldS->getCenter()).isProper()))");
    bool const noTurn = leavesClockwiseOf(oldS, s, v) != ccw;
    return noTurn ? asNoTurn(addition) : asFullTurn(addition);
}

/// Where other segments leave v too, s follows oldS in the order around v with none between them, and
/// that order is what the faces were decided on. A turn of nearly a full turn then has the others in its
/// narrow remainder; where that remainder is empty, the order has s just past oldS, and the turn is the
/// little that the directions put on the other side.
double PlanarSubdivision::FaceKeeping::turnBetweenNeighbours(Segment const& oldS, Segment const& s, R<Vertex> const& v,
                                                             bool ccw, double addition, double aOut) {
    if (addition <= TWO_PI - NEIGHBOUR_WINDOW) return addition;
    double const remainder = TWO_PI - addition;
    for (R<Segment> const& t : v->segments) {
        if (t.getPointer() == &oldS || t.getPointer() == &s) continue;
        double aT = angleOf(leavingAt(*t, v));
        if (!ccw) aT = TWO_PI - aT;
        double offset = plusTwoPiWhenNegative(aT - aOut);
        if (offset >= TWO_PI) offset -= TWO_PI;
        if (offset <= remainder) return addition;
    }
    return addition - TWO_PI;
}

// Winding.

/// The angle that the piece from v to the other end of s sweeps as seen from rep, clockwise positive.
double PlanarSubdivision::FaceKeeping::sweepSeenFrom(Segment const& s, R<Vertex> const& v, R<Vertex> const& rep) {
    R<Vertex> const newV = otherEnd(s, v);
    VELK_CHECK_TEXT(s.start == v || s.end == v, "s->start == v || s->end == v");
    VELK_CHECK_TEXT(rep != newV, "rep != newV");
    VELK_CHECK_TEXT(rep != v, "rep != v");
    Vector2D const& r = rep->p;
    Vector2D const& a = v->p;
    Vector2D const& b = newV->p;
    double const a1 = angleOf(a - r);
    double const a2 = angleOf(b - r);
    double addition = 0;
    if ((r.getX() - a.getX()) * (b.getY() - r.getY()) - (b.getX() - r.getX()) * (r.getY() - a.getY()) < 0)
        addition = -plusTwoPiWhenNegative(a2 - a1);
    else
        addition = plusTwoPiWhenNegative((TWO_PI - a2) - (TWO_PI - a1));
    if (s.arc) {
        Vector2D const& st = s.start->p;
        Vector2D const& en = s.end->p;
        bool const insideCircle = (r - s.center).getSquareModulus() < (a - s.center).getSquareModulus();
        bool const besideChord =
            (r.getY() - st.getY()) * (st.getX() - en.getX()) - (st.getY() - en.getY()) * (r.getX() - st.getX()) >= 0;
        if (insideCircle && besideChord) {
            // The arc goes around rep where its chord passes it by.
            if (v == s.start) {
                VELK_CHECK_TEXT(addition > 0.0, "addition > 0.0");
                addition -= TWO_PI;
            } else {
                VELK_CHECK_TEXT(v == s.end, "v == s->end");
                VELK_CHECK_TEXT(addition < 0.0, "addition < 0.0");
                addition += TWO_PI;
            }
        }
    } else if (std::fabs(addition) >= PI) {
        VELK_CHECK_TEXT(lineContainsPoint(r, a, b, minDistSq) || lineContainsPoint(r, b, a, minDistSq),
                        "lineContainsPoint(rep->p, v->p, newV->p) || lineContainsPoint(rep->p, newV->p, v->p)");
        // rep on the line beyond the piece: nearly a full turn either way, as rounding falls.
        VELK_CHECK_TEXT(std::fabs(std::fabs(addition) - TWO_PI) < Math::getEpsilon(),
                        "abs(addition - Math::get2Pi()) < Math::getEpsilon()");
        addition = 0;
    }
    VELK_CHECK_TEXT(s.arc || std::fabs(addition) < PI, "s->arc || abs(addition) < Math::getPi()");
    return addition;
}

/// Whether the cycle winds around rep.
bool PlanarSubdivision::FaceKeeping::encloses(std::vector<Step> const& cycle, R<Vertex> const& rep) {
    double angleSum = 0;
    for (auto const& [s, v] : cycle)
        angleSum += sweepSeenFrom(*s, v, rep);
    double const tolerance = static_cast<double>(cycle.size()) * WINDING_EPSILON;
    VELK_CHECK_TEXT(std::fabs(angleSum) < tolerance || std::fabs(std::fabs(angleSum) - TWO_PI) < tolerance,
                    "abs(angleSum) < len * epsilon || abs(abs(angleSum) - Math::get2Pi()) < len * epsilon");
    return std::fabs(angleSum) >= tolerance;
}

// Islands.

std::unordered_map<Vertex const*, R<Segment>>& PlanarSubdivision::FaceKeeping::hints(PlanarSubdivision& sub) {
    IslandHints& record = sub.islandHints;
    if (!record.gathered) {
        record.members.clear();
        record.gathered = true;
        for (Owned<Face> const& face : sub.ownedFaces)
            for (R<Segment> const& member : face.get()->containedComponents)
                record.members[sub.findComponent(member->start).getPointer()] = member;
    }
    return record.members;
}

R<PlanarSubdivision::Segment> PlanarSubdivision::FaceKeeping::hintOf(PlanarSubdivision& sub, R<Vertex> const& rep) {
    auto const& members = hints(sub);
    auto const found = members.find(rep.getPointer());
    return found == members.end() ? R<Segment>() : found->second;
}

void PlanarSubdivision::FaceKeeping::remember(PlanarSubdivision& sub, R<Vertex> const& rep, R<Segment> const& member) {
    hints(sub)[rep.getPointer()] = member;
}

void PlanarSubdivision::FaceKeeping::forget(PlanarSubdivision& sub, R<Vertex> const& rep) {
    hints(sub).erase(rep.getPointer());
}

/// A component's representative changes from `from` to `to`; `to` keeps a hint it already has.
void PlanarSubdivision::FaceKeeping::passHint(PlanarSubdivision& sub, R<Vertex> const& from, R<Vertex> const& to) {
    auto& members = hints(sub);
    auto const found = members.find(from.getPointer());
    if (found == members.end()) return;
    R<Segment> const member = found->second;
    members.erase(found);
    members.try_emplace(to.getPointer(), member);
}

bool PlanarSubdivision::FaceKeeping::isIslandOf(PlanarSubdivision& sub, R<Face> const& face, R<Segment> const& s,
                                                R<Vertex> const& rep) {
    auto const& members = face->containedComponents;
    auto const found = members.find(s);
    return found != members.end() && *found == s && sub.findComponent(s->start) == rep;
}

/// The island of face whose component is rep's, or null when the component is none of its islands.
R<PlanarSubdivision::Segment> PlanarSubdivision::FaceKeeping::findIsland(PlanarSubdivision& sub, R<Face> const& face,
                                                                         R<Vertex> const& rep) {
    if (R<Segment> const hint = hintOf(sub, rep)) {
        if (isIslandOf(sub, face, hint, rep)) return hint;
        // A split hands a segment's place among the islands to its first piece, which keeps its start.
        if (R<Segment> const piece = findIslandStartingAt(sub, face, hint->start, rep)) {
            remember(sub, rep, piece);
            return piece;
        }
    }
    // A segment between two new vertices joins the islands of its face before its ends are united.
    if (rep->segments.size() == 1) {
        R<Segment> const only = *rep->segments.begin();
        if (isIslandOf(sub, face, only, rep)) {
            remember(sub, rep, only);
            return only;
        }
    }
    return {};
}

R<PlanarSubdivision::Segment> PlanarSubdivision::FaceKeeping::findIslandStartingAt(PlanarSubdivision& sub,
                                                                                   R<Face> const& face,
                                                                                   R<Vertex> const& start,
                                                                                   R<Vertex> const& rep) {
    auto const& members = face->containedComponents;
    Vector2D const& p = start->p;
    PositionProbe probe(p, Vector2D(-INF, -INF));
    for (auto it = members.lower_bound(R<Segment>(&probe.segment)); it != members.end() && (*it)->start->p == p; ++it)
        if ((*it)->start == start && sub.findComponent(start) == rep) return *it;
    return {};
}

/// Every island of face in order, as a last resort where a component must have one there.
R<PlanarSubdivision::Segment> PlanarSubdivision::FaceKeeping::scanForIsland(PlanarSubdivision& sub, R<Face> const& face,
                                                                            R<Vertex> const& rep) {
    for (R<Segment> const& member : face->containedComponents)
        if (sub.findComponent(member->start) == rep) {
            remember(sub, rep, member);
            return member;
        }
    return {};
}

void PlanarSubdivision::FaceKeeping::eraseMember(R<Face> const& face, R<Segment> const& s) {
    auto& members = face->containedComponents;
    auto const found = findItself(members, s);
    if (found != members.end()) members.erase(found);
}

// Components.

/// The islands of face that belong to r1 or r2, as a new segment joins the two components inside face
/// (whose own boundary component is rf): an island that joins the boundary leaves the islands, and of
/// two islands that become one, the first in order leaves.
PlanarSubdivision::FaceKeeping::Join PlanarSubdivision::FaceKeeping::joinIslands(
    PlanarSubdivision& sub, R<Face> const& face, R<Vertex> const& r1, R<Vertex> const& r2, R<Vertex> const& rf) {
    struct Member {
        R<Segment> s;
        R<Vertex> rep;
        bool erased = false;
    };
    Member first{findIsland(sub, face, r1), r1};
    Member second{findIsland(sub, face, r2), r2};
    if (!first.s || (second.s && LeftOfSegment()(second.s, first.s))) std::swap(first, second);
    Join join;
    int erased = 0;
    for (Member* member : {&first, &second}) {
        if (!member->s) continue;
        Member const& other = member == &first ? second : first;
        bool const joinsBoundary = rf && ((member->rep == r1 && rf == r2) || (member->rep == r2 && rf == r1));
        if (!joinsBoundary && !(other.s && !other.erased)) continue;
        eraseMember(face, member->s);
        member->erased = true;
        join.erased[erased++] = member->s;
        if (joinsBoundary) break;
    }
    for (Member const* member : {&first, &second})
        if (member->s && !member->erased) join.survivor = member->s;
    return join;
}

PlanarSubdivision::FaceKeeping::Roots PlanarSubdivision::FaceKeeping::joinRoots(PlanarSubdivision const& sub,
                                                                                R<Vertex> const& r1,
                                                                                R<Vertex> const& r2) {
    auto const i1 = sub.components.find(r1);
    auto const i2 = sub.components.find(r2);
    VELK_CHECK_TEXT(i1 != sub.components.end(), "i1 != components.end()");
    VELK_CHECK_TEXT(i2 != sub.components.end(), "i2 != components.end()");
    ComponentEntry const e1 = i1 != sub.components.end() ? i1->second : ComponentEntry();
    ComponentEntry const e2 = i2 != sub.components.end() ? i2->second : ComponentEntry();
    VELK_CHECK_TEXT(!e1.rootsSet || (e1.minX <= e1.maxX), "!e1.rootsSet || (e1.minX <= e1.maxX)");
    VELK_CHECK_TEXT(!e2.rootsSet || (e2.minX <= e2.maxX), "!e2.rootsSet || (e2.minX <= e2.maxX)");
    Roots roots;
    if (!e1.rootsSet) {
        roots.merged = e2;
    } else if (!e2.rootsSet) {
        roots.merged = e1;
    } else {
        roots.merged = {true, std::min(e1.minX, e2.minX), std::max(e1.maxX, e2.maxX)};
        ComponentEntry const& m = roots.merged;
        roots.bridge = (m.minX < e1.minX || e1.maxX < m.maxX) && (m.minX < e2.minX || e2.maxX < m.maxX);
    }
    return roots;
}

/// Inserts the axis from minX to maxX; while a curve is being inserted, after it.
void PlanarSubdivision::FaceKeeping::bridgeAxis(PlanarSubdivision& sub, double minX, double maxX) {
    InputCurve bridge(Vector2D(minX, 0.0), Vector2D(maxX, 0.0));
    if (sub.inserting) {
        sub.pendingBridges.push_back(bridge);
        return;
    }
    sub.addSegment(bridge, emptyBases, true);
}

R<PlanarSubdivision::Vertex> PlanarSubdivision::findComponent(R<Vertex> v) {
    R<Vertex> top = v;
    while (top->parent)
        top = top->parent;
    while (v != top) {
        R<Vertex> const next = v->parent;
        v->parent = top;
        v = next;
    }
    return top;
}

R<PlanarSubdivision::Vertex> PlanarSubdivision::findComponentConst(R<Vertex> const& v) const {
    R<Vertex> top = v;
    while (top->parent)
        top = top->parent;
    return top;
}

R<PlanarSubdivision::Vertex> PlanarSubdivision::makeNewComponent(Vector2D p) {
    ComponentEntry entry;
    if (std::fabs(p.getY()) < minDist) {
        p.setY(0);
        entry = {true, p.getX(), p.getX()};
    }
    R<Vertex> const v = createVertex(p);
    bool const inserted = components.insert({v, entry}).second;
    VELK_CHECK_TEXT(inserted, "res.second");
    return inserted ? v : R<Vertex>();
}

R<PlanarSubdivision::Face> PlanarSubdivision::makeNewFace(R<Segment> s) {
    Owned<Face> const held(new Face());
    R<Face> const face(held.get());
    face->segment = s;
    ownedFaces.push_back(held);
    if (!removeInnerSegments) {
        face->indexInFaces = static_cast<int>(faces.size());
        faces.push_back(face);
    }
    return face;
}

R<PlanarSubdivision::Vertex> PlanarSubdivision::makeUnionOfComponents(R<Vertex>& a, R<Vertex>& b) {
    R<Vertex> const r1 = findComponent(a);
    R<Vertex> const r2 = findComponent(b);
    if (r1 == r2) {
        VELK_CHECK_TEXT(r1 != r2, "r1 != r2");
        return r1;
    }
    bool const firstWins = r1->rank > r2->rank;
    R<Vertex> const winner = firstWins ? r1 : r2;
    R<Vertex> const loser = firstWins ? r2 : r1;
    if (r1->rank == r2->rank) ++r2->rank;
    loser->parent = winner;
    components.erase(loser);
    FaceKeeping::passHint(*this, loser, winner);
    return winner;
}

void PlanarSubdivision::makeUnionOfComponentsAndHandleExtremeRoots(R<Vertex>& c1, R<Vertex>& c2, R<Face>& face) {
    R<Vertex> r1 = findComponent(c1);
    R<Vertex> r2 = findComponent(c2);
    R<Vertex> const rf = face->segment ? findComponent(face->segment->start) : R<Vertex>();
    FaceKeeping::Join const join = FaceKeeping::joinIslands(*this, face, r1, r2, rf);
    R<Segment> kept = join.survivor;
    for (R<Segment> const& hint : {FaceKeeping::hintOf(*this, r1), FaceKeeping::hintOf(*this, r2)})
        if (!kept && hint && hint != join.erased[0] && hint != join.erased[1]) kept = hint;
    FaceKeeping::Roots const roots = FaceKeeping::joinRoots(*this, r1, r2);
    R<Vertex> const r = makeUnionOfComponents(r1, r2);
    if (kept)
        FaceKeeping::remember(*this, r, kept);
    else
        FaceKeeping::forget(*this, r);
    auto const entry = components.find(r);
    VELK_CHECK_TEXT(entry != components.end(), "newComponent != components.end()");
    if (entry == components.end()) return;
    entry->second = roots.merged;
    if (roots.bridge) FaceKeeping::bridgeAxis(*this, roots.merged.minX, roots.merged.maxX);
}

void PlanarSubdivision::changeRepresentative(R<Vertex> const& rep, R<Vertex> const& newRep) {
    VELK_CHECK_TEXT(!rep->parent, "!rep->parent");
    rep->parent = newRep;
    newRep->parent = {};
    ComponentEntry value;
    auto const entry = components.find(rep);
    if (entry != components.end()) {
        value = entry->second;
        components.erase(entry);
    }
    components.insert({newRep, value});
    FaceKeeping::forget(*this, newRep);
    FaceKeeping::passHint(*this, rep, newRep);
}

// Boundaries.

void PlanarSubdivision::getNextSegment(R<Segment> s, R<Vertex> v, R<Segment>& next, R<Vertex>& vn, bool forward) const {
    VELK_CHECK_TEXT((s->start == v) || (s->end == v), "(s->start == v) || (s->end == v)");
    vn = otherEnd(*s, v);
    SegmentsAround const& around = vn->segments;
    auto si = findAround(vn, s);
    VELK_CHECK_TEXT(si != around.end(), "si != vn->segments.end()");
    if (si == around.end()) {
        next = {};
        return;
    }
    VELK_CHECK_TEXT(*si == s, "*si == s");
    if (forward) {
        if (++si == around.end()) si = around.begin();
    } else {
        if (si == around.begin()) si = around.end();
        --si;
    }
    next = *si;
}

bool PlanarSubdivision::isLeftSideOfSegmentInterior(R<Segment> const& s, R<Vertex> const& v) const {
    FaceKeeping::TurnWalk cw(*this, s, v, false);
    FaceKeeping::TurnWalk ccw(*this, s, v, true);
    for (;;) {
        for (FaceKeeping::TurnWalk* walk : {&cw, &ccw}) {
            switch (walk->advance()) {
                case FaceKeeping::TurnWalk::State::broken:
                    return true;
                case FaceKeeping::TurnWalk::State::bounded:
                    return walk == &cw;
                case FaceKeeping::TurnWalk::State::unbounded:
                    return walk == &ccw;
                case FaceKeeping::TurnWalk::State::on:
                    break;
            }
        }
    }
}

// Not const, as declared with the other operations on faces.
// NOLINTNEXTLINE(readability-make-member-function-const)
bool PlanarSubdivision::isRepresentativeContainedInCycle(R<Segment> const& s, R<Vertex> const& v, bool faceOnRightSide,
                                                         R<Vertex> const& rep) {
    std::vector<FaceKeeping::Step> cycle;
    if (!FaceKeeping::collect(*this, s, v, faceOnRightSide, cycle)) return false;
    return FaceKeeping::encloses(cycle, rep);
}

void PlanarSubdivision::redefineContainingFace(R<Segment> const& s, R<Vertex> const& v, bool faceOnRightSide,
                                               R<Face> const& newFace, std::list<R<Segment>>& toCheck) {
    VELK_CHECK_TEXT(s->start == v || s->end == v, "s->start == v || s->end == v");
    FaceKeeping::Walk walk(*this, s, v, faceOnRightSide);
    do {
        Segment& reached = *walk.segment;
        bool const fromStart = reached.start == walk.vertex;
        (fromStart == faceOnRightSide ? reached.rightFace : reached.leftFace) = newFace;
        if (reached.leftFace != outerFace && reached.rightFace != outerFace) toCheck.push_back(walk.segment);
    } while (walk.step() == FaceKeeping::Walk::Step::on);
}

void PlanarSubdivision::addNewRemoveOldSegments(SegmentSet& segments, R<Face> const& face, R<Segment> const& s,
                                                R<Vertex> const& v) const {
    FaceKeeping::Walk walk(*this, s, v, s->rightFace == face);
    do {
        auto const found = segments.find(walk.segment);
        if (found != segments.end())
            segments.erase(found);
        else
            segments.insert(walk.segment);
    } while (walk.step() == FaceKeeping::Walk::Step::on);
}

// Splitting a face.

/// fromSeg takes over from the segment that stood for its component in oldFace, on the boundary or among
/// the islands, since that one may now lie on the new face's side.
void PlanarSubdivision::FaceKeeping::handOverBoundary(PlanarSubdivision& sub, R<Face> const& oldFace,
                                                      R<Segment> const& fromSeg, R<Vertex> const& rV) {
    if (oldFace != sub.outerFace && sub.findComponent(oldFace->segment->start) == rV) {
        oldFace->segment = fromSeg;
        return;
    }
    R<Segment> member = findIsland(sub, oldFace, rV);
    if (!member) member = scanForIsland(sub, oldFace, rV);
    if (!member) return;
    eraseMember(oldFace, member);
    oldFace->containedComponents.insert(fromSeg);
    remember(sub, rV, fromSeg);
}

/// The islands of oldFace, in order, other than rV's component, that the new cycle from (fromSeg, v)
/// winds around. An island inside lies within the cycle's extent, so only those whose start lies there
/// are asked. The islands are ordered by their start, x first: the search starts at the least x, and a
/// run of starts at one x outside the extent in y is passed over at one look-up.
std::vector<R<PlanarSubdivision::Segment>> PlanarSubdivision::FaceKeeping::islandsInside(
    PlanarSubdivision& sub, R<Face> const& oldFace, R<Vertex> const& rV, R<Segment> const& fromSeg, R<Vertex> const& v,
    bool faceOnRightSide) {
    std::vector<R<Segment>> inside;
    auto const& members = oldFace->containedComponents;
    if (members.empty() || (members.size() == 1 && *members.begin() == fromSeg)) return inside;
    std::vector<Step> cycle;
    if (!collect(sub, fromSeg, v, faceOnRightSide, cycle)) return inside;
    Extent extent;
    for (auto const& [s, at] : cycle) {
        extent.add(at->p, 0);
        if (s->arc) extent.add(s->center, (s->start->p - s->center).getModulus());
    }
    double const minX = extent.minX - minDist, maxX = extent.maxX + minDist;
    double const minY = extent.minY - minDist, maxY = extent.maxY + minDist;
    // The first island that starts at or after (x, y).
    auto from = [&members](double x, double y) {
        PositionProbe probe(Vector2D(x, y), Vector2D(-INF, -INF));
        return members.lower_bound(R<Segment>(&probe.segment));
    };
    auto it = from(minX, -INF);
    while (it != members.end() && (*it)->start->p.getX() <= maxX) {
        Vector2D const& p = (*it)->start->p;
        if (p.getY() < minY) {
            it = from(p.getX(), minY);
            continue;
        }
        if (p.getY() > maxY) {
            it = from(p.getX(), INF);
            continue;
        }
        R<Segment> const& cs = *it;
        if (sub.findComponent(cs->start) != rV && encloses(cycle, cs->start)) inside.push_back(cs);
        ++it;
    }
    return inside;
}

void PlanarSubdivision::FaceKeeping::moveIslands(PlanarSubdivision& sub, std::vector<R<Segment>> const& islands,
                                                 R<Face> const& oldFace, R<Face> const& newFace) {
    std::list<R<Segment>> scratch;
    for (R<Segment> const& cs : islands) {
        VELK_CHECK_TEXT(cs->leftFace == oldFace || cs->rightFace == oldFace,
                        "(*c)->leftFace == oldFace || (*c)->rightFace == oldFace");
        sub.redefineContainingFace(cs, cs->start, cs->rightFace == oldFace, newFace, scratch);
        scratch.clear();
        newFace->containedComponents.insert(cs);
        eraseMember(oldFace, cs);
    }
}

void PlanarSubdivision::FaceKeeping::removeIslands(PlanarSubdivision& sub, std::vector<R<Segment>> const& islands,
                                                   R<Face> const& oldFace) {
    for (R<Segment> const& cs : islands) {
        VELK_CHECK_TEXT(cs->leftFace == oldFace || cs->rightFace == oldFace,
                        "(*c)->leftFace == oldFace || (*c)->rightFace == oldFace");
        eraseMember(oldFace, cs);
        forget(sub, sub.findComponent(cs->start));
        sub.removeComponent(cs->start);
    }
}

bool PlanarSubdivision::FaceKeeping::isLinked(R<Segment> const& s) {
    return findAround(s->start, s) != s->start->segments.end();
}

/// With removeInnerSegments: the segments of the new cycle between two bounded faces go, and their ends
/// are joined where they have become redundant.
void PlanarSubdivision::FaceKeeping::eraseBetweenBoundedFaces(PlanarSubdivision& sub, R<Segment> const& fromSeg,
                                                              R<Vertex> const& v, bool faceOnRightSide,
                                                              std::list<R<Segment>> const& toCheck) {
    R<Segment> notErase;
    Walk walk(sub, fromSeg, v, faceOnRightSide);
    Walk::Step step = Walk::Step::on;
    do {
        if (walk.segment->leftFace == sub.outerFace || walk.segment->rightFace == sub.outerFace) {
            notErase = walk.segment;
            break;
        }
    } while ((step = walk.step()) == Walk::Step::on);
    if (step == Walk::Step::broken) return;
    VELK_CHECK_TEXT(notErase.isValid(), "notErase.isValid()");
    std::vector<R<Vertex>> ends;
    for (R<Segment> const& s : toCheck) {
        // A segment met twice on the cycle goes once.
        if (!isLinked(s)) continue;
        ends.push_back(s->start);
        ends.push_back(s->end);
        sub.removeSegmentAndHandleFaces(s, notErase);
    }
    for (R<Vertex> const& end : ends)
        sub.checkRedundantVertex(end, minDistSq * 0.01);
}

void PlanarSubdivision::splitFaceAlongEdge(R<Segment>& fromSeg, R<Vertex>& v, bool faceOnRightSide) {
    VELK_CHECK_TEXT(fromSeg->leftFace == fromSeg->rightFace, "fromSeg->leftFace == fromSeg->rightFace");
    R<Face> const oldFace = fromSeg->leftFace;
    R<Vertex> const rV = findComponent(v);
    FaceKeeping::handOverBoundary(*this, oldFace, fromSeg, rV);
    R<Face> const newFace = makeNewFace(fromSeg);
    std::list<R<Segment>> toCheck;
    redefineContainingFace(fromSeg, v, faceOnRightSide, newFace, toCheck);
    VELK_CHECK_TEXT(faceOnRightSide ? fromSeg->rightFace == newFace : fromSeg->leftFace == newFace,
                    "faceOnRightSide ? fromSeg->rightFace == newFace : fromSeg->leftFace == newFace");
    std::vector<R<Segment>> const inside = FaceKeeping::islandsInside(*this, oldFace, rV, fromSeg, v, faceOnRightSide);
    if (!removeInnerSegments) {
        FaceKeeping::moveIslands(*this, inside, oldFace, newFace);
        return;
    }
    FaceKeeping::removeIslands(*this, inside, oldFace);
    FaceKeeping::eraseBetweenBoundedFaces(*this, fromSeg, v, faceOnRightSide, toCheck);
}

// Removal.

void PlanarSubdivision::removeComponent(R<Vertex> v) {
    // Depth first, as the segments of each vertex are taken out: the far ends of a vertex's segments
    // are emptied in their order, each with all that hangs on it, before the next.
    std::vector<R<Vertex>> pending{v};
    std::vector<R<Vertex>> farEnds;
    while (!pending.empty()) {
        R<Vertex> const u = pending.back();
        pending.pop_back();
        std::vector<R<Segment>> const leaving(u->segments.begin(), u->segments.end());
        farEnds.clear();
        for (R<Segment> const& s : leaving) {
            farEnds.push_back(otherEnd(*s, u));
            removeSegment(s, {});
        }
        pending.insert(pending.end(), farEnds.rbegin(), farEnds.rend());
    }
}

void PlanarSubdivision::removeSegment(R<Segment> s, R<Vertex> newRep) {
    ++removedSegments;
    if (s->arc) arcs.erase(s);
    for (R<Box> const& box : s->boxes)
        box->segments.erase(s);
    // Nothing asks a removed segment where it passed, and removed segments stay until the end.
    s->boxes.clear();
    eraseAt(s->start, s);
    eraseAt(s->end, s);
    for (R<Vertex> const& end : {s->start, s->end}) {
        auto const entry = components.find(end);
        if (entry == components.end() || entry->first != end) continue;
        if (newRep) {
            if (end != newRep) changeRepresentative(end, newRep);
        } else if (end->segments.empty()) {
            components.erase(entry);
        }
    }
}

void PlanarSubdivision::removeSegmentAndHandleFaces(R<Segment> s, R<Segment> notErase) {
    VELK_CHECK_TEXT(notErase.isValid(), "notErase.isValid()");
    if (s->leftFace != s->rightFace) FaceKeeping::mergeFacesAcross(*this, s);
    VELK_CHECK_TEXT(s->leftFace == s->rightFace, "s->leftFace == s->rightFace");
    R<Vertex> newRep;
    if (notErase) {
        changeFaceSegmentPointerIfNecessary(s, notErase, s->leftFace);
        newRep = notErase->start;
    }
    removeSegment(s, newRep);
}

/// Whether the boundary cycle through s on its right is the shorter of its two: both are walked in
/// turn, the right first, until one comes back, so the cost is that of the shorter.
bool PlanarSubdivision::FaceKeeping::rightCycleIsShorter(PlanarSubdivision const& sub, R<Segment> const& s) {
    Walk right(sub, s, s->start, true);
    Walk left(sub, s, s->start, false);
    for (;;) {
        if (right.step() != Walk::Step::on) return true;
        Walk::Step const step = left.step();
        if (step == Walk::Step::back) return false;
        if (step == Walk::Step::broken) return true;
    }
}

/// The two faces beside s become one: the unbounded face if it is one of them, else the one with the
/// longer boundary through s, so that the shorter boundary is the one relabelled.
void PlanarSubdivision::FaceKeeping::mergeFacesAcross(PlanarSubdivision& sub, R<Segment> const& s) {
    R<Face> kept;
    R<Face> removedFace;
    if (s->leftFace == sub.outerFace || s->rightFace == sub.outerFace) {
        kept = sub.outerFace;
        removedFace = s->leftFace == sub.outerFace ? s->rightFace : s->leftFace;
    } else if (rightCycleIsShorter(sub, s)) {
        kept = s->leftFace;
        removedFace = s->rightFace;
    } else {
        kept = s->rightFace;
        removedFace = s->leftFace;
    }
    std::list<R<Segment>> scratch;
    sub.redefineContainingFace(s, s->start, s->leftFace == kept, kept, scratch);
    for (R<Segment> const& cc : removedFace->containedComponents) {
        VELK_CHECK_TEXT(cc->rightFace == removedFace || cc->leftFace == removedFace,
                        "(*cc)->rightFace == removedFace || (*cc)->leftFace == removedFace");
        scratch.clear();
        sub.redefineContainingFace(cc, cc->start, cc->rightFace == removedFace, kept, scratch);
    }
    kept->containedComponents.insert(removedFace->containedComponents.begin(), removedFace->containedComponents.end());
    // The face is gone; nothing refers to it any more.
    removedFace->containedComponents.clear();
}

void PlanarSubdivision::changeFaceSegmentPointerIfNecessary(R<Segment> oldSeg, R<Segment> newSegment, R<Face> face) {
    if (face->segment == oldSeg) {
        VELK_CHECK_TEXT(newSegment.isValid(), "newSegment.isValid()");
        if (newSegment) face->segment = newSegment;
    }
    auto& members = face->containedComponents;
    auto const found = findItself(members, oldSeg);
    if (found == members.end()) return;
    VELK_CHECK_TEXT(newSegment.isValid(), "newSegment.isValid()");
    members.erase(found);
    if (!newSegment) return;
    members.insert(newSegment);
    FaceKeeping::remember(*this, findComponent(newSegment->start), newSegment);
}

// Redundant vertices.

/// Whether v only joins two pieces of one line, or of one circle within a half turn, within tolSq.
bool PlanarSubdivision::FaceKeeping::isRedundant(Segment const& s1, Segment const& s2, R<Vertex> const& v,
                                                 R<Vertex> const& p, R<Vertex> const& q, double tolSq) {
    if (!s1.arc && !s2.arc) {
        Vector2D const d1 = v->p - p->p;
        Vector2D const d2 = q->p - v->p;
        if (Vector2D::dot(d1, d2) / (d1.getModulus() * d2.getModulus()) <= 0.9) return false;
        Vector2D const chord = q->p - p->p;
        double const t = Vector2D::dot(v->p - p->p, chord) / chord.getSquareModulus();
        return (v->p - (p->p + t * chord)).getSquareModulus() < tolSq;
    }
    if (!s1.arc || !s2.arc) return false;
    if ((s1.center - s2.center).getSquareModulus() >= tolSq) return false;
    double const dr = s1.getRadius() - s2.getRadius();
    if (dr * dr >= tolSq) return false;
    bool const oneTwo = s1.end == s2.start;
    if (!oneTwo && s1.start != s2.end) return false;
    Vector2D const from = oneTwo ? s1.start->p - s1.center : s2.start->p - s2.center;
    Vector2D const to = oneTwo ? s2.end->p - s2.center : s1.end->p - s1.center;
    double const a1 = std::atan2(from.getY(), from.getX());
    double a2 = std::atan2(to.getY(), to.getX());
    if (a2 <= a1) a2 += TWO_PI;
    return a2 - a1 <= PI;
}

/// Whether a segment along curve already leaves p where the joined segment would, other than the piece
/// it replaces: creating it would be refused once both pieces were gone, leaving a gap in the boundary.
bool PlanarSubdivision::FaceKeeping::wouldRepeat(R<Vertex> const& p, R<Vertex> const& q, InputCurve const& curve,
                                                 R<Segment> const& replaced) {
    Segment probe(p, q);
    if (curve.arc) {
        InputCurve adjusted = curve;
        adjusted.adjustCenter();
        probe.arc = true;
        probe.center = adjusted.center;
    }
    R<Segment> const probeHandle(&probe);
    SegmentsAround::const_iterator found = p->segments.end();
    {
        Considered const lookingUp(probeHandle, p);
        found = p->segments.find(probeHandle);
    }
    if (found == p->segments.end() && !curve.arc) {
        // Straight edges along one direction are told apart by their ends in the order of travel: the
        // same edge from q to p is looked up as such.
        Segment reversed(q, p);
        R<Segment> const reversedHandle(&reversed);
        Considered const lookingUp(reversedHandle, p);
        found = p->segments.find(reversedHandle);
    }
    return found != p->segments.end() && *found != replaced;
}

/// Whether a vertex other than the three joined lies within minDist of the joined curve. Joining would
/// move the edge across it, by however little, and leave its edges crossing the joined one.
bool PlanarSubdivision::FaceKeeping::wouldPassAVertex(Segment const& s1, Segment const& s2, R<Vertex> const& v,
                                                      R<Vertex> const& p, R<Vertex> const& q, InputCurve const& curve) {
    Extent near;
    for (R<Vertex> const& end : {p, v, q})
        near.add(end->p, minDist);
    if (curve.arc) near.add(curve.center, (p->p - curve.center).getModulus() + minDist);
    auto passed = [&](R<Vertex> const& w) {
        Vector2D const& x = w->p;
        if (w == p || w == q || w == v || x.getX() < near.minX || x.getX() > near.maxX || x.getY() < near.minY ||
            x.getY() > near.maxY)
            return false;
        return curve.containsPoint(x);
    };
    for (Segment const* s : {&s1, &s2})
        for (R<Box> const& box : s->boxes)
            for (R<Segment> const& t : box->segments)
                if (passed(t->start) || passed(t->end)) return true;
    return false;
}

void PlanarSubdivision::checkRedundantVertex(R<Vertex> v, double tolSq) {
    VELK_CHECK_TEXT(removeInnerSegments, "removeInnerSegments");
    if (v->segments.size() != 2 || heldVertices.contains(v.getPointer())) return;
    R<Segment> const sA = *v->segments.begin();
    R<Segment> const sB = *std::next(v->segments.begin());
    R<Segment> const s1 = sA->end == sB->start ? sA : sB;
    R<Segment> const s2 = s1 == sA ? sB : sA;
    R<Vertex> p = otherEnd(*s1, v);
    R<Vertex> q = otherEnd(*s2, v);
    // Two pieces between the same two vertices close a loop; v joins nothing that one piece could.
    if (p == q || !FaceKeeping::isRedundant(*s1, *s2, v, p, q, tolSq)) return;
    // While curves go in, two arcs keep their vertex on the axis: a circle that touches the axis is cut
    // there so that its mirror image meets it at that vertex, not tangentially inside one arc.
    if (inserting && s1->arc && v->p.getY() == 0) return;
    // The pieces' centres and radii agree only within tolSq, so the far ends need not lie at one
    // distance from s1's centre: the joined arc takes a centre equidistant from them.
    InputCurve const curve = s1->arc ? InputCurve(p->p, q->p, s1->center, true) : InputCurve(p->p, q->p);
    // Pieces that make a half turn about their own centres may make a hair more about the joined arc's
    // centre; an arc keeps to a half turn, so the vertex stays.
    if (curve.arc && curve.getSweep() > PI + Math::getEpsilon()) return;
    if (FaceKeeping::wouldRepeat(p, q, curve, s1) || FaceKeeping::wouldPassAVertex(*s1, *s2, v, p, q, curve)) return;
    // A leaf that one piece only grazed near v may miss the joined segment, which lies up to the
    // square root of tolSq beside v; it keeps only the leaves it passes.
    BoxSet boxes;
    for (BoxSet const* of : {&s1->boxes, &s2->boxes})
        for (R<Box> const& box : *of)
            if (box->containsInputCurve(curve)) boxes.insert(box);
    removeSegment(s1, p);
    removeSegment(s2, q);
    R<Segment> const newS = createSegment(p, q, curve, boxes, {}, false, false);
    if (!newS) {
        VELK_CHECK_TEXT(false, "false");
        return;
    }
    for (R<Segment> const& old : {s1, s2}) {
        changeFaceSegmentPointerIfNecessary(old, newS, old->leftFace);
        changeFaceSegmentPointerIfNecessary(old, newS, old->rightFace);
    }
    VELK_CHECK_TEXT(!removeInnerSegments || (s1->leftFace == outerFace || s1->rightFace == outerFace),
                    "!removeInnerSegments || (s1->leftFace == outerFace || s1->rightFace == outerFace)");
    bool const against = s1->start == v;
    newS->leftFace = against ? s1->rightFace : s1->leftFace;
    newS->rightFace = against ? s1->leftFace : s1->rightFace;
}

}  // namespace Velk
