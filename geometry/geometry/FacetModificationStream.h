#pragma once
// The callback through which a container's `transform` edits its stored facets in place: `onOpen`,
// then `onFacets` with each writable stored block in storage order, then `onClose`, whose answer
// `transform` returns. A false from `onOpen` or `onFacets` ends the drive with false.

#include <geometry/Export.h>
#include <geometry/Facet.h>

#include <cstdint>

namespace Velk {

class VELK_GEOMETRY_EXPORT FacetModificationStream {
public:
    virtual bool onOpen() = 0;
    /// Never called by the library's containers.
    virtual bool onNumberOfFacets(std::uint64_t count);
    virtual bool onFacets(Facet* facets, std::uint64_t count) = 0;
    virtual bool onClose() = 0;

protected:
    ~FacetModificationStream() = default;
};

}  // namespace Velk
