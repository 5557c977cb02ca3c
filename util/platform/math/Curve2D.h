#pragma once
// A parametric curve in the plane, implemented by the host or the library.

#include <platform/Export.h>
#include <platform/math/PointTangent2D.h>
#include <platform/math/Vector2D.h>

#include <vector>

namespace Velk {

class VELK_UTILS_EXPORT Curve2D {
public:
    /// The parameters of the curve's start and end.
    struct ParameterRange {
        double start = 0;
        double end = 0;
    };

    Curve2D() noexcept = default;
    Curve2D(Curve2D const&) noexcept = default;
    Curve2D& operator=(Curve2D const&) noexcept = default;

    virtual ParameterRange getParameterRange() const = 0;
    /// The point at parameter `t`.
    virtual Vector2D getPoint(double t) const = 0;
    /// The derivative at parameter `t`, not normalised.
    virtual Vector2D getTangent(double t) const = 0;
    /// The point at the start of the parameter range.
    virtual Vector2D getStartPoint() const;
    /// The point at the end of the parameter range.
    virtual Vector2D getEndPoint() const;
    /// Points with tangents from `start` to `end`, both included, no chord farther than
    /// `tolerance` from the curve.
    virtual std::vector<PointTangent2D> sample(double tolerance, double start, double end) const = 0;
    virtual ~Curve2D();
};

}  // namespace Velk
