#pragma once
// Consumers of the curves and trimmed surfaces that the surface-format reader delivers.

#include <geometry/Export.h>

#include <cstdint>

namespace Velk {

class NURBSCurve;
class TrimmedNURBSSurface;

class VELK_GEOMETRY_EXPORT NURBSCurveStream {
public:
    virtual ~NURBSCurveStream();
    virtual bool onGroup(std::uint32_t group);
    virtual bool onCurve(NURBSCurve const& curve);
};

class VELK_GEOMETRY_EXPORT TrimmedNURBSSurfaceStream {
public:
    virtual ~TrimmedNURBSSurfaceStream();
    virtual bool onGroup(std::uint32_t group);
    virtual bool onSurface(TrimmedNURBSSurface const& surface);
    virtual bool onFaceId(std::uint32_t id);
};

}  // namespace Velk
