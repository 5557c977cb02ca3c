#pragma once
// A line through two points in 3D; parameter 0 is the first point, 1 the second.

#include <platform/math/Vector3D.h>

namespace Velk {

class Line {
public:
    Line() noexcept = default;
    Line(Vector3D const& start_, Vector3D const& end_) noexcept : start(start_), end(end_) {}

    /// The line through `position` along `direction`.
    static Line getLine(Vector3D const& position, Vector3D const& direction) noexcept {
        return {position, position + direction};
    }

    Vector3D const& getStart() const noexcept { return start; }
    Vector3D const& getEnd() const noexcept { return end; }
    Vector3D getDelta() const noexcept { return end - start; }
    Vector3D getPosition(double t) const noexcept { return start + (end - start) * t; }

private:
    Vector3D start, end;
};

}  // namespace Velk
