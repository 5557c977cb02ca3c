#pragma once
// The colour-facet consumer of the push protocol; the colour word is the producer's and the
// consumer's affair and is carried unchanged.

#include <geometry/Export.h>
#include <geometry/Stereolithography.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>

namespace Velk {

class VELK_GEOMETRY_EXPORT ColorFacetStream {
public:
    ColorFacetStream() noexcept = default;
    ColorFacetStream(ColorFacetStream const&) noexcept = default;
    ColorFacetStream(ColorFacetStream&&) noexcept = default;
    ColorFacetStream& operator=(ColorFacetStream const&) noexcept = default;
    ColorFacetStream& operator=(ColorFacetStream&&) noexcept = default;
    virtual ~ColorFacetStream();

    virtual bool onOpen() = 0;
    virtual bool onNumberOfFacets(std::uint64_t count);
    virtual bool onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) = 0;
    /// Narrowed in chunks of 1,024, colour words kept; an empty batch makes no call.
    virtual bool onHighPrecisionFacets(Stereolithography::ColorFacetD const* facets, std::uint64_t count);
    virtual bool onFacetProgress(double fraction);
    virtual bool onBoundingBox(BoundingBox3D const& box);
    virtual bool onClose() = 0;
};

}  // namespace Velk
