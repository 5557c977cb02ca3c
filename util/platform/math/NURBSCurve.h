#pragma once
// A NURBS curve in space, held as its knots and its control points in packed rational form: four
// doubles a point, (x w, y w, z w, w). The holder stores what it is given and evaluates nothing.

#include <platform/Export.h>
#include <platform/math/PackedRationalCurve.h>

namespace Velk {

class VELK_UTILS_EXPORT NURBSCurve : public PackedRationalCurve<4> {
public:
    friend bool operator==(NURBSCurve const&, NURBSCurve const&) = default;
};

}  // namespace Velk
