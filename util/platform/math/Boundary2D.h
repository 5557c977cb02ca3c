#pragma once
// A 2D outline: a sequence of line and arc pieces, each running from `start` to `end`.

#include <platform/Export.h>
#include <platform/math/Vector2D.h>

#include <vector>

namespace Velk {

class VELK_UTILS_EXPORT Boundary2D {
public:
    /// A line, or an arc about `center` running clockwise or counterclockwise.
    struct Entity {
        Vector2D start;
        Vector2D end;
        Vector2D center;
        bool clockwise = false;
        bool arc = false;

        bool isArc() const noexcept { return arc; }
        static Entity getLine(Vector2D const& start, Vector2D const& end) noexcept {
            return {start, end, Vector2D(), false, false};
        }
        static Entity getArc(Vector2D const& start, Vector2D const& end, Vector2D const& center,
                             bool clockwise) noexcept {
            return {start, end, center, clockwise, true};
        }
        /// The same piece travelled the other way.
        Entity getReversed() const noexcept { return {end, start, center, !clockwise, arc}; }
        bool operator==(Entity const& o) const noexcept {
            return start == o.start && end == o.end && arc == o.arc &&
                   (!arc || (center == o.center && clockwise == o.clockwise));
        }
        /// The area between the piece and the origin, counterclockwise positive: the contribution of
        /// the piece to the signed area of a closed outline.
        double getSignedAreaContribution() const noexcept;
    };

    Boundary2D() noexcept = default;
    /// `tolerance` is kept for the caller; the outline itself does not use it.
    explicit Boundary2D(double tolerance_) noexcept : tolerance(tolerance_) {}

    void add(Entity const& entity) { entities.push_back(entity); }
    bool hasEntities() const noexcept { return !entities.empty(); }
    void clear() noexcept { entities.clear(); }
    double getTolerance() const noexcept { return tolerance; }
    /// The area enclosed, positive for a counterclockwise outline; the outline is taken as closed.
    double getSignedArea() const noexcept;
    /// The same outline travelled the other way.
    void reverse();

    std::vector<Entity> entities;

private:
    double tolerance = 0;
};

}  // namespace Velk
