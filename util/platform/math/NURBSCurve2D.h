#pragma once
// A NURBS curve in a surface's parameter plane, used to trim it: its knots and its control points in
// packed rational form, three doubles a point, (u w, v w, w). It stores what it is given.

#include <platform/Export.h>
#include <platform/math/PackedRationalCurve.h>

namespace Velk {

class VELK_UTILS_EXPORT NURBSCurve2D : public PackedRationalCurve<3> {
public:
    friend bool operator==(NURBSCurve2D const&, NURBSCurve2D const&) = default;
};

}  // namespace Velk
