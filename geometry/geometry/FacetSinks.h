#pragma once
// Sinks that end a stream: one that drops everything, one kept for debugging, and one that gathers
// the box, the count and the range of facet areas.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/math/BoundingBox3D.h>
#include <utility/Range.h>

namespace Velk {

/// Answers every event true and keeps nothing.
class VELK_GEOMETRY_EXPORT IgnoreFacetStream : public FacetStream {
public:
    using FacetStream::onFacets;
    bool onOpen() override;
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    bool onClose() override;
};

/// A place to stop a debugger in a run; answers every event true and writes nothing.
class VELK_GEOMETRY_EXPORT DebugFacetStream : public FacetStream {
public:
    using FacetStream::onFacets;
    bool onOpen() override;
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onGroup(std::uint32_t group) override;
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    bool onFacetProgress(double fraction) override;
    bool onBoundingBox(BoundingBox3D const& box) override;
    bool onFaceId(std::uint32_t id) override;
    bool onClose() override;
};

/// Gathers the bounding box and count of a run and the smallest and largest facet area.
class VELK_GEOMETRY_EXPORT AnalyzeFacetStream : public FacetStream {
public:
    /// Starts a new box and count; the area range is replaced by the next batch.
    bool onOpen() override;
    using FacetStream::onFacets;
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    bool onClose() override;

    BoundingBox3D const& getBoundingBox() const noexcept { return boundingBox; }
    std::uint64_t getNumberOfFacets() const noexcept { return numberOfFacets; }
    /// (smallest, largest) area; (0, 0) before any facet.
    Range<double> getAreaRange() const { return Range<double>(minimumArea, maximumArea); }

private:
    BoundingBox3D boundingBox;
    std::uint64_t numberOfFacets = 0;
    double minimumArea = 0;
    double maximumArea = 0;
};

}  // namespace Velk
