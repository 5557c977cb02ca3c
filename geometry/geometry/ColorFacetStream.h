#pragma once
// The colour-facet consumer of the push protocol, with the order and answers of `FacetStream`; the
// colour word is the producer's and the consumer's affair and is carried unchanged.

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

    /// The start of a run.
    virtual bool onOpen() = 0;
    /// A hint: the number of facets the run will bring. The notices answer true unless a consumer
    /// says otherwise.
    virtual bool onNumberOfFacets(std::uint64_t count);
    /// A batch of `count` coloured facets.
    virtual bool onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) = 0;
    /// Narrowed in chunks of 1,024, colour words kept; an empty batch makes no call, and facets
    /// without an array answer false.
    virtual bool onHighPrecisionFacets(Stereolithography::ColorFacetD const* facets, std::uint64_t count);
    /// The fraction of the producer's input done, 0.0 first and 1.0 last.
    virtual bool onFacetProgress(double fraction);
    /// The box of the run's positions, as the producer knows it.
    virtual bool onBoundingBox(BoundingBox3D const& box);
    /// The end of a run; the consumer's answer is the run's.
    virtual bool onClose() = 0;
};

}  // namespace Velk
