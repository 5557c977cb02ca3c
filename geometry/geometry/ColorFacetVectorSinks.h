#pragma once
// Colour-facet sinks that append every facet to a vector owned by the caller. They never clear it:
// runs accumulate until the caller does.

#include <geometry/ColorFacetStream.h>
#include <geometry/Export.h>

#include <vector>

namespace Velk {

/// Appends colour facets as they come; double-precision batches arrive narrowed.
class VELK_GEOMETRY_EXPORT ColorFacetStreamToVector : public ColorFacetStream {
public:
    /// A null vector is reported by the check "m_buf", and every batch is then refused.
    explicit ColorFacetStreamToVector(std::vector<Stereolithography::ColorFacet>* buf);

    bool onOpen() override;
    bool onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) override;
    bool onClose() override;

private:
    std::vector<Stereolithography::ColorFacet>* m_buf;
};

/// Appends colour facets widened to doubles, and double-precision facets unchanged.
class VELK_GEOMETRY_EXPORT ColorFacetStreamToVectorD : public ColorFacetStream {
public:
    /// A null vector is reported by the check "m_buf", and every batch is then refused.
    explicit ColorFacetStreamToVectorD(std::vector<Stereolithography::ColorFacetD>* buf);

    bool onOpen() override;
    bool onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) override;
    bool onHighPrecisionFacets(Stereolithography::ColorFacetD const* facets, std::uint64_t count) override;
    bool onClose() override;

private:
    std::vector<Stereolithography::ColorFacetD>* m_buf;
};

}  // namespace Velk
