#pragma once
// A consumer of triangle strips. The library neither produces nor consumes strips itself.

#include <geometry/Export.h>
#include <geometry/Facet.h>

#include <cstdint>
#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT TriangleStripStream {
public:
    virtual bool onOpen() = 0;
    virtual bool onColors(std::vector<std::uint32_t> const& colors);
    /// One strip: triangle i has the corners i, i + 1 and i + 2.
    virtual bool onStrip(Vertex3D const* vertices, std::uint64_t count) = 0;
    virtual bool onStripColor(std::uint32_t color) = 0;
    virtual bool onClose() = 0;

protected:
    ~TriangleStripStream() = default;
};

}  // namespace Velk
