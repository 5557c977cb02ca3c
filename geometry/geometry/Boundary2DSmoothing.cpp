// Outline smoothing.
//
// `fitLines` walks the outline and extends each line while the corners it passes stay within the
// tolerance of one chord. `fitArcs` finds, for every line, the longest run starting there that
// one arc can replace in either direction, then repeatedly takes the longest run left, drops the
// runs that start inside it and shortens those that reach into it, so the chosen arcs never
// overlap. A run is searched only when it could be the longest, so the runs inside a long arc are
// never searched; a shortened run fits already and only needs its arc accepted again. A search
// tries each longer run against all its corners, so it costs the square of the run's length; it
// stops early once the run has been straight for too long for any acceptable arc to contain it.
//
// Whether an arc through the run's two ends can pass within the tolerance of every corner between
// is decided on the family of circles through the two ends, whose centres lie on the chord's
// perpendicular bisector: each corner allows an interval of positions there, and the run fits
// while the intervals meet. Within the interval the centre is taken, where possible, where the
// neighbouring lines would be tangent.

#include <geometry/Boundary2DSmoothing.h>
#include <platform/math/Math.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace Velk {

namespace {

/// The angle an arc turns through, from 0 up to a full turn where its ends meet.
double getSweep(Boundary2D::Entity const& arc) {
    Vector2D const u = arc.start - arc.center, v = arc.end - arc.center;
    double angle = std::atan2(Vector2D::cross(u, v), Vector2D::dot(u, v));
    if (arc.clockwise) angle = -angle;
    return angle <= 0 ? angle + 2 * Math::PI : angle;
}

// Distances below this count as none; meant for outlines of millimetres to metres.
constexpr double minDist = 1e-7;
constexpr double minDistSq = minDist * minDist;
constexpr double ARC_LENGTH_FACTOR = 1.1;
constexpr double MINIMUM_SWEEP = 0.17453292519943295;  // 10 degrees
constexpr double MINIMUM_RADIUS_FACTOR = 5;
constexpr double MAXIMUM_RADIUS = 100000.0;
// A neighbouring line gives a usable tangent when it is longer than 10 times the tolerance.
constexpr double TANGENT_LENGTH_FACTOR = 100;
constexpr double INFINITE = std::numeric_limits<double>::infinity();
// How many entities a search adds between two looks at whether a straight run has ruled out every
// arc it could still end in.
constexpr std::int32_t STRAIGHT_RUN_INTERVAL = 16;

double square(double x) { return x * x; }

/// The foot lies on the segment, at an end or strictly between the ends. False for a degenerate
/// segment, whose foot is not a number.
bool isOnSegment(Vector2D f, Vector2D a, Vector2D b) {
    return (a - f).getSquareModulus() <= 0 || (b - f).getSquareModulus() <= 0 || Vector2D::dot(f - b, a - f) >= 0;
}

Vector2D getFoot(Vector2D p, Vector2D a, Vector2D b) {
    double const t = Vector2D::dot(p - a, b - a) / (b - a).getSquareModulus();
    return a + (b - a) * t;
}

}  // namespace

double Boundary2DSmoothing::getDistanceToSegment(Vector2D p, Vector2D a, Vector2D b) {
    Vector2D const f = getFoot(p, a, b);
    if (!isOnSegment(f, a, b)) return std::min((p - a).getModulus(), (p - b).getModulus());
    return (p - f).getModulus();
}

bool Boundary2DSmoothing::arcContainsPoint(Vector2D a, Vector2D b, Vector2D c, Vector2D p, double squaredTolerance,
                                           bool radiusCheck) {
    VELK_CHECK_TEXT(std::abs((a - c).getModulus() - (b - c).getModulus()) < 1e-6,
                    "abs((a - c).getModulus() - (b - c).getModulus()) < 1e-6");
    if ((a - p).getSquareModulus() <= squaredTolerance || (b - p).getSquareModulus() <= squaredTolerance) return true;
    if (radiusCheck) {
        double const r = (a - c).getModulus(), s = std::sqrt(squaredTolerance);
        double const d = (p - c).getSquareModulus();
        if (d > square(r + s) || square(r - s) > d) return false;
    } else {
        VELK_CHECK_TEXT(std::abs((a - c).getModulus() - (p - c).getModulus()) < minDist,
                        "radiusCheck || abs((a - c).getModulus() - (p - c).getModulus()) < minDist");
    }
    return (a.getX() - b.getX()) * (p.getY() - a.getY()) - (p.getX() - a.getX()) * (a.getY() - b.getY()) >= 0;
}

double Boundary2DSmoothing::getDistanceToArc(Vector2D p, Vector2D start, Vector2D end, Vector2D center) {
    double const r = (start - center).getModulus();
    if ((p - center).getSquareModulus() < minDistSq) return r;
    Vector2D const q = center + (p - center).getNormalized() * r;
    if (arcContainsPoint(start, end, center, q, 0, false)) return (q - p).getModulus();
    return std::min((start - p).getModulus(), (end - p).getModulus());
}

double Boundary2DSmoothing::getSegmentArcDeviation(Vector2D p0, Vector2D p1, Vector2D start, Vector2D end,
                                                   Vector2D center) {
    double deviation = std::max(getDistanceToArc(p0, start, end, center), getDistanceToArc(p1, start, end, center));
    Vector2D const f = getFoot(center, p0, p1);
    if (isOnSegment(f, p0, p1)) deviation = std::max(deviation, getDistanceToArc(f, start, end, center));
    return deviation;
}

Boundary2DSmoothing::LineIntersection Boundary2DSmoothing::getLineIntersection(Vector2D p1, Vector2D p2, Vector2D p3,
                                                                               Vector2D p4) {
    double const den =
        (p4.getY() - p3.getY()) * (p2.getX() - p1.getX()) - (p4.getX() - p3.getX()) * (p2.getY() - p1.getY());
    if (den == 0) return {false, Vector2D(), 0};
    double const t =
        ((p3.getX() - p1.getX()) * (p4.getY() - p3.getY()) - (p3.getY() - p1.getY()) * (p4.getX() - p3.getX())) / den;
    if (p1 == p3 || p1 == p4) {
        VELK_CHECK_TEXT(Math::isImproper(t), "Math::isImproper(t)");
        return {true, p1, t};
    }
    if (p2 == p3 || p2 == p4) {
        VELK_CHECK_TEXT(Math::isImproper(t - 1.0), "Math::isImproper(t - 1.0)");
        return {true, p2, t};
    }
    return {true, p1 + (p2 - p1) * t, t};
}

double Boundary2DSmoothing::getChainLength(Entities const& entities, std::size_t first, std::size_t last) {
    double length = 0;
    for (std::size_t e = first; e < last; ++e)
        length += (entities[e + 1].start - entities[e].start).getModulus();
    return length;
}

bool Boundary2DSmoothing::lineFitsPoints(Entities const& entities, std::size_t first, std::size_t last,
                                         double tolerance) {
    Vector2D const a = entities[first].start, b = entities[last].start;
    for (std::size_t e = first; e <= last; ++e) {
        if (getDistanceToSegment(entities[e].start, a, b) > tolerance) return false;
    }
    return true;
}

double Boundary2DSmoothing::lineSquaredMeanDeviation(Entities const& entities, std::size_t first, std::size_t last) {
    Vector2D const a = entities[first].start, b = entities[last].start;
    double sum = 0;
    for (std::size_t e = first; e < last; ++e) {
        double const d =
            std::max(getDistanceToSegment(entities[e].start, a, b), getDistanceToSegment(entities[e].end, a, b));
        sum += d * d;
    }
    return sum / static_cast<double>(last - first);
}

void Boundary2DSmoothing::checkArcEnds(Vector2D start, Vector2D end, Vector2D center, Entities const& entities,
                                       std::size_t first, std::size_t last) {
    VELK_CHECK_TEXT(start == entities[first].start || start == entities[last].start,
                    "start == first->start || start == last->start");
    VELK_CHECK_TEXT(end == entities[first].start || end == entities[last].start,
                    "end == first->start || end == last->start");
    VELK_CHECK_TEXT(Math::isImproper((start - center).getModulus() - (end - center).getModulus()),
                    "Math::isImproper((start - center).getModulus() - (end - center).getModulus())");
}

double Boundary2DSmoothing::arcSquaredMeanDeviation(Vector2D start, Vector2D end, Vector2D center,
                                                    Entities const& entities, std::size_t first, std::size_t last) {
    checkArcEnds(start, end, center, entities, first, last);
    double sum = 0;
    for (std::size_t e = first; e < last; ++e)
        sum += square(getSegmentArcDeviation(entities[e].start, entities[e].end, start, end, center));
    return sum / static_cast<double>(last - first);
}

bool Boundary2DSmoothing::arcContainsChain(Vector2D start, Vector2D end, Vector2D center, Entities const& entities,
                                           std::size_t first, std::size_t last, double tolerance) {
    checkArcEnds(start, end, center, entities, first, last);
    for (std::size_t e = first; e < last; ++e) {
        if (getSegmentArcDeviation(entities[e].start, entities[e].end, start, end, center) > tolerance) return false;
    }
    return true;
}

bool Boundary2DSmoothing::fittingArcExists(Vector2D a, Vector2D b, Vector2D p, double tolerance, double& lower,
                                           double& upper) {
    // Centres m + t d of the circles through a and b; the interval of t whose circle passes within
    // the tolerance of p, in units of the chord's length.
    Vector2D const ab = b - a;
    Vector2D const d(-ab.getY(), ab.getX());
    double const lengthSq = ab.getSquareModulus();
    double const px = Vector2D::dot(p - a, ab) / lengthSq;
    double const py = Vector2D::dot(p - a, d) / lengthSq;
    VELK_CHECK((p - a - ab * px - d * py).isImproper());
    double const r = tolerance / std::sqrt(lengthSq);
    double const r2 = r * r, r4 = r2 * r2;
    double const px2 = px * px, py2 = py * py;

    lower = -INFINITE;
    upper = INFINITE;
    if (r2 + 1e-9 >= px2 + py2 || r2 + 1e-9 >= square(1 - px) + py2) return true;
    if (py <= -r) return false;
    double const inner = r4 * r2 - 2 * px2 * r4 + 2 * px * r4 - 2 * py2 * r4 - r4 + px2 * px2 * r2 - 2 * px2 * px * r2 +
                         2 * px2 * py2 * r2 + px2 * r2 - 2 * px * py2 * r2 + py2 * py2 * r2 + py2 * r2;
    VELK_CHECK_TEXT(inner >= 0.0, "inner >= 0.0");
    if (inner <= 0) return false;
    VELK_CHECK(r2 != py2);
    double const root = std::sqrt(inner);
    double const common = -px2 * py + px * py - py2 * py;
    double const hPlus = (r2 * py + root + common) / (2 * (r2 - py2));
    double const hMinus = (r2 * py - root + common) / (2 * (r2 - py2));
    double const hi = std::max(hPlus, hMinus), lo = std::min(hPlus, hMinus);
    bool const inside = 0 <= px && px <= 1 && py <= r;
    bool const outside = (px <= 0 || px >= 1) && py <= r;
    if (r >= std::abs(py)) {
        if (!inside) lower = hi;
        if (!outside) upper = lo;
    } else {
        if (!inside) lower = lo;
        if (!outside) upper = hi;
    }
    VELK_CHECK_TEXT(lower <= upper, "l <= u");
    return true;
}

bool Boundary2DSmoothing::fittingArcExists(Boundary2D const& profile, std::size_t first, std::size_t last,
                                           bool clockwise, double tolerance, Vector2D& center) {
    Entities const& entities = profile.entities;
    Vector2D const a = clockwise ? entities[first].start : entities[last].start;
    Vector2D const b = clockwise ? entities[last].start : entities[first].start;
    if ((b - a).isImproper()) return false;

    double lower = -INFINITE, upper = INFINITE;
    for (std::size_t c = first + 1; c < last; ++c) {
        VELK_CHECK_TEXT(!entities[c].isArc(), "!c->isArc()");
        double l = 0, u = 0;
        if (!fittingArcExists(a, b, entities[c].start, tolerance, l, u)) return false;
        lower = std::max(lower, l);
        upper = std::min(upper, u);
        if (lower > upper) return false;
    }

    Vector2D const m = (a + b) * 0.5;
    Vector2D const d(a.getY() - b.getY(), b.getX() - a.getX());
    double const minimumTangentSq = TANGENT_LENGTH_FACTOR * tolerance * tolerance;
    auto const onBisector = [&](Vector2D x) { return Vector2D::dot(x - m, d) / d.getSquareModulus(); };

    bool incomingUsable = false, outgoingUsable = false;
    double tIn = 0, tOut = 0;
    Boundary2D::Entity const& before = entities[first == 0 ? entities.size() - 1 : first - 1];
    if (!before.isArc()) {
        Vector2D const s = before.start;
        LineIntersection const x = getLineIntersection(m, m + d, a, a + (a - s).getPerpendicular());
        if (x.valid) {
            incomingUsable = (a - s).getSquareModulus() > minimumTangentSq;
            tIn = onBisector(x.point);
        }
    }
    if (!entities[last].isArc()) {
        Vector2D const e = entities[last].end;
        LineIntersection const x = getLineIntersection(m, m + d, b, b + (e - b).getPerpendicular());
        if (x.valid) {
            outgoingUsable = (e - b).getSquareModulus() > minimumTangentSq;
            tOut = onBisector(x.point);
        }
    }

    auto const within = [&](double t) { return lower <= t && t <= upper; };
    double t = 0;
    double const tAverage = (tIn + tOut) / 2;
    if (incomingUsable && outgoingUsable && within(tAverage)) {
        t = tAverage;
    } else if (incomingUsable && within(tIn)) {
        t = tIn;
    } else if (outgoingUsable && within(tOut)) {
        t = tOut;
    } else if (lower == -INFINITE) {
        t = upper == INFINITE ? 0 : upper;
    } else {
        t = upper == INFINITE ? lower : (lower + upper) / 2;
    }
    VELK_CHECK(lower <= t && t <= upper);
    center = m + d * t;
    return true;
}

Boundary2DSmoothing::PotentialFittingArc Boundary2DSmoothing::findLargestFittingArc(Boundary2D const& profile,
                                                                                    std::int32_t from, std::int32_t end,
                                                                                    bool clockwise, double tolerance,
                                                                                    double longestChain) {
    VELK_CHECK(from < end);
    PotentialFittingArc const none{from, from, Vector2D(), !clockwise};
    PotentialFittingArc arc = none;
    Entities const& entities = profile.entities;
    if (!entities[static_cast<std::size_t>(from)].isArc()) {
        for (std::int32_t newTo = from + 1; newTo < end; ++newTo) {
            auto const to = static_cast<std::size_t>(arc.to);
            VELK_CHECK_TEXT(entities[static_cast<std::size_t>(newTo)].start == entities[to].end,
                            "profile.entities[newTo].start == profile.entities[to].end");
            Vector2D center;
            if (!fittingArcExists(profile, static_cast<std::size_t>(from), static_cast<std::size_t>(newTo), clockwise,
                                  tolerance, center)) {
                break;
            }
            arc.to = newTo;
            arc.center = center;
            if (entities[static_cast<std::size_t>(newTo)].isArc()) break;
            // Seldom enough to cost little beside the search.
            if ((newTo - from) % STRAIGHT_RUN_INTERVAL == 0 &&
                isRuledOut(entities, static_cast<std::size_t>(from), static_cast<std::size_t>(newTo), tolerance,
                           longestChain)) {
                return none;
            }
        }
    }
    return arcIsOK(arc, profile, tolerance) ? arc : none;
}

bool Boundary2DSmoothing::isRuledOut(Entities const& entities, std::size_t first, std::size_t last, double tolerance,
                                     double longestChain) {
    // The lines from `first` to `last` lie within `width` of the chord between their ends and, being
    // connected, pass over its whole length. An accepted arc passes within the tolerance of each
    // line, so within `reach` of every point of the chord: a circle does that along a length c only
    // with a radius of at least c² / (16 reach) (and when c exceeds 4 reach). Yet an accepted arc
    // sweeps more than 10 degrees within 1.1 times its run's length, so its radius is below that
    // length times 1.1 / (pi / 18), and it is at most 100,000. The factor 1.1 on the comparison
    // keeps rounding out of the verdict.
    Vector2D const a = entities[first].start, b = entities[last].start;
    double const chord = (b - a).getModulus();
    double area = 0;
    for (std::size_t e = first; e < last; ++e) {
        if (!(entities[e].end == entities[e + 1].start)) return false;
        area = std::max(area, std::abs(Vector2D::cross(b - a, entities[e].end - a)));
    }
    double const width = area / chord;
    double const rounding = 1e-12 * (std::abs(a.getX()) + std::abs(a.getY()) + chord);
    double const reach = tolerance + width + rounding;
    double const largestRadius = std::min(MAXIMUM_RADIUS, ARC_LENGTH_FACTOR * longestChain / MINIMUM_SWEEP);
    return chord > 1.1 * 4 * reach && chord * chord > 1.1 * 16 * reach * largestRadius;
}

bool Boundary2DSmoothing::arcIsOK(PotentialFittingArc const& arc, Boundary2D const& profile, double tolerance) {
    if (arc.to - arc.from < 3) return false;
    Entities const& entities = profile.entities;
    auto const from = static_cast<std::size_t>(arc.from), to = static_cast<std::size_t>(arc.to);
    Vector2D const s = arc.counterClockwise ? entities[from].start : entities[to].start;
    Vector2D const e = arc.counterClockwise ? entities[to].start : entities[from].start;
    double const r = (entities[to].start - arc.center).getModulus();
    Vector2D const toS = s - arc.center, toE = e - arc.center;
    double sweep = std::atan2(toE.getY(), toE.getX()) - std::atan2(toS.getY(), toS.getX());
    if (sweep < 0) sweep += 2 * Math::PI;
    if (!(sweep > MINIMUM_SWEEP)) return false;
    if (!(ARC_LENGTH_FACTOR * getChainLength(entities, from, to) >= sweep * r)) return false;
    if (!(r >= MINIMUM_RADIUS_FACTOR * tolerance) || !(r <= MAXIMUM_RADIUS)) return false;
    if (!arcContainsChain(s, e, arc.center, entities, from, to, tolerance)) return false;
    return lineSquaredMeanDeviation(entities, from, to) > arcSquaredMeanDeviation(s, e, arc.center, entities, from, to);
}

void Boundary2DSmoothing::addEntitiesToProfile(Boundary2D& result, Boundary2D const& source, std::int32_t from,
                                               std::int32_t to) {
    Entities const& entities = source.entities;
    auto e = static_cast<std::size_t>(from);
    auto const stop = static_cast<std::size_t>(to);
    while (e < stop) {
        Boundary2D::Entity const& first = entities[e];
        if (!first.isArc()) {
            result.add(first);
            ++e;
            continue;
        }
        // Arcs about one centre merge only when they turn the same way: arcs that double back stay
        // apart, or the merged arc would run from the first start the wrong way round; such an
        // outline retraces itself and is reported. Nor may the merged arc turn a full circle: an arc
        // is read by its ends, modulo a turn.
        std::size_t last = e;
        double sweep = getSweep(first);
        while (last + 1 < stop && entities[last + 1].isArc() &&
               (entities[last + 1].center - first.center).isImproper()) {
            Boundary2D::Entity const& next = entities[last + 1];
            VELK_CHECK_TEXT(next.clockwise == first.clockwise,
                            "fromProfile.entities[e].arc.clockwise == fromProfile.entities[arcEnd].arc.clockwise");
            if (next.clockwise != first.clockwise || !(sweep + getSweep(next) < 2 * Math::PI)) break;
            ++last;
            sweep += getSweep(next);
        }
        result.add(Boundary2D::Entity::getArc(first.start, entities[last].end, first.center, first.clockwise));
        e = last + 1;
    }
}

void Boundary2DSmoothing::fitLines(Boundary2D& profile, double tolerance) {
    if (!isSmoothable(profile, tolerance)) return;
    Entities const& entities = profile.entities;
    std::size_t const n = entities.size();
    Boundary2D result(0.0);
    std::size_t i = 0;
    while (i < n) {
        if (entities[i].isArc()) {
            result.add(entities[i++]);
            continue;
        }
        std::size_t j = i;
        for (std::size_t k = i + 1; k != n; ++k) {
            if (entities[j].isArc() || !lineFitsPoints(entities, i, k, tolerance)) break;
            j = k;
        }
        if (j > i) {
            result.add(Boundary2D::Entity::getLine(entities[i].start, entities[j].start));
            i = j;
        } else {
            result.add(entities[i++]);
        }
    }
    profile.clear();
    profile = result;
}

bool Boundary2DSmoothing::isSmoothable(Boundary2D const& profile, double tolerance) {
    bool const usableTolerance = std::isfinite(tolerance) && tolerance > 0;
    VELK_CHECK_TEXT(usableTolerance, "std::isfinite(tolerance) && tolerance > 0");
    auto const isFinite = [](Vector2D p) { return std::isfinite(p.getX()) && std::isfinite(p.getY()); };
    bool const finiteCorners =
        std::all_of(profile.entities.begin(), profile.entities.end(), [&](Boundary2D::Entity const& e) {
            return isFinite(e.start) && isFinite(e.end) && (!e.isArc() || isFinite(e.center));
        });
    VELK_CHECK_TEXT(finiteCorners, "every corner of the profile is finite");
    return usableTolerance && finiteCorners;
}

Boundary2DSmoothing::PotentialFittingArc Boundary2DSmoothing::getFittingArc(Boundary2D const& profile,
                                                                            std::int32_t from, std::int32_t to,
                                                                            bool clockwise, double tolerance) {
    PotentialFittingArc const none{from, from, Vector2D(), !clockwise};
    if (to - from < 3) return none;
    PotentialFittingArc arc{from, to, Vector2D(), !clockwise};
    bool const fits = fittingArcExists(profile, static_cast<std::size_t>(from), static_cast<std::size_t>(to), clockwise,
                                       tolerance, arc.center);
    VELK_CHECK(fits);
    return fits && arcIsOK(arc, profile, tolerance) ? arc : none;
}

// ---- The choice of arcs

// The candidates of the choice, each computed only when it could be the longest. Candidates are
// computed in order of their start, while the longest possible from the next start (up to the
// outline's last entity) is longer than the longest known; so no arc is ever chosen after a
// candidate not yet computed, and the candidates that start inside a chosen arc are dropped without
// ever being computed. A long run that one arc replaces then costs one search from its start
// rather than one from every entity of it, and the choice is the one made from all candidates.
class Boundary2DSmoothing::ArcChoice {
public:
    ArcChoice(Boundary2D const& profile, double tolerance);
    /// The start of the first of the longest candidates, or -1 when none replaces three entities.
    std::int32_t findLongest();
    /// Chooses the candidate at `from`: those that start inside it are dropped and those that reach
    /// into it shortened.
    PotentialFittingArc take(std::int32_t from);

private:
    struct Candidate {
        enum State { UNKNOWN, KNOWN, EMPTY } state = UNKNOWN;
        PotentialFittingArc arc;
    };

    void evaluate(Candidate& candidate, std::int32_t from);

    Boundary2D const& profile;
    double tolerance;
    std::vector<Candidate> candidates;
    /// The length of the chain from each entity's start to the start of the last entity.
    std::vector<double> chainToEnd;
    /// Every candidate before it has been computed.
    std::int32_t next = 0;
};

Boundary2DSmoothing::ArcChoice::ArcChoice(Boundary2D const& profile_, double tolerance_)
    : profile(profile_), tolerance(tolerance_), candidates(profile_.entities.size()) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto const from = static_cast<std::int32_t>(i);
        candidates[i].arc = {from, from, Vector2D(), true};
        if (profile.entities[i].isArc()) candidates[i].state = Candidate::EMPTY;
    }
    Entities const& entities = profile.entities;
    chainToEnd.assign(entities.size(), 0.0);
    for (std::size_t i = entities.size(); i-- > 1;)
        chainToEnd[i - 1] = chainToEnd[i] + (entities[i].start - entities[i - 1].start).getModulus();
}

void Boundary2DSmoothing::ArcChoice::evaluate(Candidate& candidate, std::int32_t from) {
    auto const n = static_cast<std::int32_t>(candidates.size());
    double const longestChain = chainToEnd[static_cast<std::size_t>(from)];
    PotentialFittingArc const ccw = findLargestFittingArc(profile, from, n, false, tolerance, longestChain);
    PotentialFittingArc const cw = findLargestFittingArc(profile, from, n, true, tolerance, longestChain);
    candidate.arc = cw.getLength() > ccw.getLength() ? cw : ccw;
    candidate.state = candidate.arc.isEmpty() ? Candidate::EMPTY : Candidate::KNOWN;
}

std::int32_t Boundary2DSmoothing::ArcChoice::findLongest() {
    std::int32_t best = -1, bestLength = 0;
    for (std::int32_t i = 0; i < next; ++i) {
        Candidate const& candidate = candidates[static_cast<std::size_t>(i)];
        if (candidate.state == Candidate::KNOWN && candidate.arc.getLength() > bestLength) {
            best = i;
            bestLength = candidate.arc.getLength();
        }
    }
    // A candidate ends at the start of the last entity at the latest; one that cannot beat the best
    // known, which comes before it, cannot be chosen now.
    auto const n = static_cast<std::int32_t>(candidates.size());
    for (; next < n && n - 1 - next > bestLength && n - 1 - next >= 3; ++next) {
        Candidate& candidate = candidates[static_cast<std::size_t>(next)];
        if (candidate.state != Candidate::UNKNOWN) continue;
        evaluate(candidate, next);
        if (candidate.state == Candidate::KNOWN && candidate.arc.getLength() > bestLength) {
            best = next;
            bestLength = candidate.arc.getLength();
        }
    }
    return bestLength >= 3 ? best : -1;
}

Boundary2DSmoothing::PotentialFittingArc Boundary2DSmoothing::ArcChoice::take(std::int32_t from) {
    Candidate& taken = candidates[static_cast<std::size_t>(from)];
    PotentialFittingArc const arc = taken.arc;
    taken.state = Candidate::EMPTY;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        Candidate& other = candidates[i];
        auto const start = static_cast<std::int32_t>(i);
        if (other.state == Candidate::EMPTY) continue;
        if (arc.from <= start && start < arc.to) {
            other.state = Candidate::EMPTY;
        } else if (start < arc.from && arc.from <= other.arc.to) {
            // The run reached the chosen arc, so it fits up to the entity before it: only the
            // acceptance of the shortened arc is new.
            other.arc = getFittingArc(profile, start, arc.from - 1, !other.arc.counterClockwise, tolerance);
            if (other.arc.isEmpty()) other.state = Candidate::EMPTY;
        }
    }
    return arc;
}

void Boundary2DSmoothing::fitArcs(Boundary2D& profile, double tolerance) {
    if (!isSmoothable(profile, tolerance)) return;
    ArcChoice choice(profile, tolerance);
    std::set<PotentialFittingArc> chosen;
    for (;;) {
        std::int32_t const longest = choice.findLongest();
        if (longest < 0) break;
        PotentialFittingArc const arc = choice.take(longest);
        auto const maxArcIt = chosen.insert(arc);
        VELK_CHECK(maxArcIt.second);
    }

    auto const n = static_cast<std::int32_t>(profile.entities.size());
    Boundary2D result(0.0);
    std::int32_t p = 0;
    for (PotentialFittingArc const& arc : chosen) {
        addEntitiesToProfile(result, profile, p, arc.from);
        result.add(Boundary2D::Entity::getArc(profile.entities[static_cast<std::size_t>(arc.from)].start,
                                              profile.entities[static_cast<std::size_t>(arc.to)].start, arc.center,
                                              !arc.counterClockwise));
        p = arc.to;
    }
    addEntitiesToProfile(result, profile, p, n);
    profile.clear();
    profile = result;
}

}  // namespace Velk
