// The smoothing: an outline of lines (and a few arcs) simplified by line or arc fitting within a
// tolerance.

#include <geometry/Boundary2DSmoothing.h>

#include "GeometryFuzzing.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace Velk;
    fuzz::Values values(data, size);
    fuzz::guarded([&] {
        // The sign is dropped, so the tolerance is not negative; a NaN would stay one.
        double const tolerance = std::fabs(values.number());
        std::uint8_t const options = values.byte();
        Boundary2D outline(tolerance);
        std::size_t const n = values.count(40);
        Vector2D previous = values.point2();
        // Kept so that bit 1 of the options can close the outline; with no pieces, that closing
        // line runs from the point to itself.
        Vector2D const first = previous;
        for (std::size_t i = 0; i < n; ++i) {
            Vector2D const next = values.point2();
            // Sixteen of the 256 byte values pass, so about one piece in sixteen is an arc.
            if ((values.byte() & 15) == 0) {
                Vector2D const center = values.point2();
                outline.add(Boundary2D::Entity::getArc(previous, next, center, (options & 4) != 0));
            } else {
                outline.add(Boundary2D::Entity::getLine(previous, next));
            }
            // Each piece starts where the last one ended, so the outline has no gaps.
            previous = next;
        }
        if ((options & 2) != 0) outline.add(Boundary2D::Entity::getLine(previous, first));
        if ((options & 1) != 0) {
            Boundary2DSmoothing::fitArcs(outline, tolerance);
        } else {
            Boundary2DSmoothing::fitLines(outline, tolerance);
        }
    });
    return 0;
}
