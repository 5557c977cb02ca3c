#pragma once
// A facet consumer that stores what it receives and can give it back.

#include <geometry/Export.h>
#include <geometry/FacetModificationStream.h>
#include <geometry/FacetStream.h>
#include <platform/system/ProgressListener.h>

namespace Velk {

class VELK_GEOMETRY_EXPORT FacetContainerInterface : public FacetStream {
public:
    FacetContainerInterface() noexcept = default;
    FacetContainerInterface(FacetContainerInterface const&) noexcept {}
    FacetContainerInterface& operator=(FacetContainerInterface const&) noexcept { return *this; }

    /// True when `transform` refuses to edit the stored facets.
    virtual bool isReadOnly() const = 0;
    /// Drops every stored facet.
    virtual void clear() = 0;
    /// Sends the stored facets to `stream`; `listener`, where the container reports progress,
    /// may cancel the walk by answering false.
    virtual bool traverse(FacetStream* stream, ProgressListener* listener) const = 0;
    /// Lets `stream` edit the stored facets in place.
    virtual bool transform(FacetModificationStream* stream) = 0;
    virtual std::uint64_t getNumberOfFacets() const = 0;
    bool hasFacets() const { return getNumberOfFacets() != 0; }
};

}  // namespace Velk
