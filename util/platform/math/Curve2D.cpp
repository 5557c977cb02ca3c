/*
 * The default end points call the derived curve's getPoint at its range's two limits.
 */
#include <platform/math/Curve2D.h>

namespace Velk {

Curve2D::~Curve2D() = default;
Vector2D Curve2D::getStartPoint() const { return getPoint(getParameterRange().start); }
Vector2D Curve2D::getEndPoint() const { return getPoint(getParameterRange().end); }

}  // namespace Velk
