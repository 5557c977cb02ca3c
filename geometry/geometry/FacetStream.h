#pragma once
// The facet consumer of the push protocol.
//
// A producer calls `onOpen` once; then, in an order of its choosing, the count hint, groups, face
// ids, the bounding box, progress and batches; last `onClose` once. Every event answers true to go
// on or false to refuse: after a false the producer sends nothing more, not even `onClose`, and
// reports failure to its own caller. A batch belongs to the producer and may be reused as soon as
// the call returns, so a consumer copies what it keeps.

#include <geometry/Export.h>
#include <geometry/Stereolithography.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>

namespace Velk {

class VELK_GEOMETRY_EXPORT FacetStream {
public:
    /// Records per call of the chunked conversions.
    static constexpr std::uint64_t CONVERSION_SIZE = 1024;

    FacetStream() noexcept = default;
    FacetStream(FacetStream const&) noexcept = default;
    FacetStream(FacetStream&&) noexcept = default;
    FacetStream& operator=(FacetStream const&) noexcept = default;
    FacetStream& operator=(FacetStream&&) noexcept = default;
    virtual ~FacetStream();

    /// The start of a run.
    virtual bool onOpen() = 0;
    /// A hint: the number of facets the run will bring. The notices below answer true unless a
    /// consumer says otherwise.
    virtual bool onNumberOfFacets(std::uint64_t count);
    /// The group the facets that follow belong to.
    virtual bool onGroup(std::uint32_t group);
    /// An indexed batch, converted whole into one call of the `Facet` batch with float-path
    /// normals. Indices are trusted: each must lie within `vertices`. Facets without both arrays
    /// answer false and make no call.
    virtual bool onFacets(Vertex3D const* vertices, std::uint64_t numberOfVertices,
                          Stereolithography::ReferenceFacet const* facets, std::uint64_t numberOfFacets);
    /// Positions only, converted in chunks of 1,024 with float-path normals; an empty batch makes no
    /// call, and facets without an array answer false.
    virtual bool onFacets(Stereolithography::TinyFacet const* facets, std::uint64_t count);
    /// A batch of `count` facets, the form every other batch is converted into.
    virtual bool onFacets(Facet const* facets, std::uint64_t count) = 0;
    /// Doubles, narrowed in chunks of 1,024 with the normals as stored; an empty batch makes no call,
    /// and facets without an array answer false.
    virtual bool onHighPrecisionFacets(Stereolithography::FacetD const* facets, std::uint64_t count);
    /// The fraction of the producer's input done, 0.0 first and 1.0 last.
    virtual bool onFacetProgress(double fraction);
    /// The box of the run's positions, as the producer knows it.
    virtual bool onBoundingBox(BoundingBox3D const& box);
    /// The face of the model the facets that follow come from.
    virtual bool onFaceId(std::uint32_t id);
    /// The end of a run; the consumer's answer is the run's.
    virtual bool onClose() = 0;
};

}  // namespace Velk
