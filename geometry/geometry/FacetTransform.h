#pragma once
// A facet pass-through that maps every facet by a transform on its way to the destination:
// positions by the full transform, normals by its rotation part. The destination is not owned.

#include <geometry/Export.h>
#include <geometry/FacetFunctors.h>
#include <geometry/FacetStream.h>

#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT FacetTransform : public FacetStream {
public:
    /// A null destination is reported by the check "m_dest"; every open, batch and close is then
    /// refused.
    FacetTransform(FacetStream* destination, Matrix4x4 transform);
    FacetTransform(FacetTransform const& other);
    FacetTransform& operator=(FacetTransform const& other);
    ~FacetTransform() override;

    bool onOpen() override;
    /// The count, groups, progress, the bounding box and face ids are answered true and kept back:
    /// a box of the untransformed facets would be wrong downstream.
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onGroup(std::uint32_t group) override;
    bool onFacetProgress(double fraction) override;
    bool onBoundingBox(BoundingBox3D const& box) override;
    bool onFaceId(std::uint32_t id) override;
    using FacetStream::onFacets;
    /// One call of the destination with the transformed copy; an empty batch makes none. Batches of
    /// up to 1,024 facets allocate nothing.
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    bool onClose() override;

private:
    FacetStream* m_dest;
    TransformFacet transform;
    std::vector<Facet> converted;
};

}  // namespace Velk
