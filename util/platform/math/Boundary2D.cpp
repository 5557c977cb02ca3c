#include <platform/math/Boundary2D.h>

#include <algorithm>
#include <cmath>

namespace Velk {

double Boundary2D::Entity::getSignedAreaContribution() const noexcept {
    // The triangle from the origin over the chord, plus the circular segment between chord and arc.
    double const chordArea = 0.5 * Vector2D::cross(start, end);
    if (!arc) return chordArea;
    Vector2D const u = start - center, v = end - center;
    double const radiusSq = u.getSquareModulus();
    double sweep = std::atan2(Vector2D::cross(u, v), Vector2D::dot(u, v));
    // Counterclockwise sweeps are positive, clockwise ones negative; a full turn where the ends meet.
    if (clockwise) {
        if (sweep >= 0) sweep -= 2 * Math::PI;
    } else if (sweep <= 0) {
        sweep += 2 * Math::PI;
    }
    double const segment = 0.5 * radiusSq * (sweep - std::sin(sweep));
    return chordArea + segment;
}

double Boundary2D::getSignedArea() const noexcept {
    double area = 0;
    for (Entity const& entity : entities)
        area += entity.getSignedAreaContribution();
    return area;
}

void Boundary2D::reverse() {
    std::reverse(entities.begin(), entities.end());
    for (Entity& entity : entities)
        entity = entity.getReversed();
}

}  // namespace Velk
