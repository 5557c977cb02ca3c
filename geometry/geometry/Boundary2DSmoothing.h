#pragma once
// Simplifies a connected 2D outline within a distance tolerance: `fitLines` merges runs of nearly
// collinear lines, `fitArcs` replaces runs of lines that follow a circle by arcs, longest first.
// Both replace the outline's entities in place; lengths, tolerance and coordinates share one unit.

#include <geometry/Export.h>
#include <platform/math/Boundary2D.h>
#include <platform/math/Vector2D.h>

#include <cstdint>
#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT Boundary2DSmoothing {
public:
    /// Replaces runs of at least three lines that lie within `tolerance` of a circle by one arc, and
    /// runs of consecutive arcs about one centre in one direction by one arc. An arc sweeps more than
    /// 10 degrees, has a radius from 5 times the tolerance to 100,000, fits the lines better than
    /// their chord, and ends at the start of the outline's last entity at the latest. Arcs given
    /// are kept. A tolerance that is not finite and positive, or a corner or centre that is not
    /// finite, leaves the outline as it is and is reported by a check; so it is for `fitLines`.
    static void fitArcs(Boundary2D& profile, double tolerance);
    /// Replaces runs of lines whose corners lie within `tolerance` of the line from the run's first
    /// to its last corner by that line. Arcs and the outline's last entity are kept as they are.
    static void fitLines(Boundary2D& profile, double tolerance);

private:
    using Entities = std::vector<Boundary2D::Entity>;

    /// An arc from the start of entity `from` to the start of entity `to`, replacing the entities
    /// between; empty when `to` equals `from`.
    struct PotentialFittingArc {
        std::int32_t from = 0;
        std::int32_t to = 0;
        Vector2D center;
        bool counterClockwise = true;

        std::int32_t getLength() const noexcept { return to - from; }
        bool isEmpty() const noexcept { return to == from; }
        bool operator<(PotentialFittingArc const& other) const noexcept { return from < other.from; }
    };

    class ArcChoice;

    struct LineIntersection {
        bool valid = false;
        Vector2D point;
        double t = 0;
    };

    static double getDistanceToSegment(Vector2D p, Vector2D a, Vector2D b);
    static double getDistanceToArc(Vector2D p, Vector2D start, Vector2D end, Vector2D center);
    static bool arcContainsPoint(Vector2D a, Vector2D b, Vector2D c, Vector2D p, double squaredTolerance,
                                 bool radiusCheck);
    static double getSegmentArcDeviation(Vector2D p0, Vector2D p1, Vector2D start, Vector2D end, Vector2D center);
    static LineIntersection getLineIntersection(Vector2D p1, Vector2D p2, Vector2D p3, Vector2D p4);

    static double getChainLength(Entities const& entities, std::size_t first, std::size_t last);
    static bool lineFitsPoints(Entities const& entities, std::size_t first, std::size_t last, double tolerance);
    static double lineSquaredMeanDeviation(Entities const& entities, std::size_t first, std::size_t last);
    static double arcSquaredMeanDeviation(Vector2D start, Vector2D end, Vector2D center, Entities const& entities,
                                          std::size_t first, std::size_t last);
    static bool arcContainsChain(Vector2D start, Vector2D end, Vector2D center, Entities const& entities,
                                 std::size_t first, std::size_t last, double tolerance);

    static bool fittingArcExists(Vector2D a, Vector2D b, Vector2D p, double tolerance, double& lower, double& upper);
    static bool fittingArcExists(Boundary2D const& profile, std::size_t first, std::size_t last, bool clockwise,
                                 double tolerance, Vector2D& center);
    /// `longestChain` is the length of the chain from `from` to the start of the last entity.
    static PotentialFittingArc findLargestFittingArc(Boundary2D const& profile, std::int32_t from, std::int32_t end,
                                                     bool clockwise, double tolerance, double longestChain);
    /// Whether the lines from `first` to `last` are too straight for any arc that replaces them and
    /// more, within a chain no longer than `longestChain`, to be accepted.
    static bool isRuledOut(Entities const& entities, std::size_t first, std::size_t last, double tolerance,
                           double longestChain);
    static bool arcIsOK(PotentialFittingArc const& arc, Boundary2D const& profile, double tolerance);
    static void addEntitiesToProfile(Boundary2D& result, Boundary2D const& source, std::int32_t from, std::int32_t to);
    /// The arc of the run from `from` to `to` (both known to fit), or the empty candidate when it is
    /// not acceptable.
    static PotentialFittingArc getFittingArc(Boundary2D const& profile, std::int32_t from, std::int32_t to,
                                             bool clockwise, double tolerance);
    /// A finite positive tolerance and finite corners; what else is reported and left alone.
    static bool isSmoothable(Boundary2D const& profile, double tolerance);
    static void checkArcEnds(Vector2D start, Vector2D end, Vector2D center, Entities const& entities, std::size_t first,
                             std::size_t last);
};

}  // namespace Velk
