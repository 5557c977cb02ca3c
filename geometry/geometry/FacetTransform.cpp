/*
 * Maps facets through a private copy before handing them on. Open and close go straight to the
 * destination, whose answers are returned. Each batch is copied into a reused buffer, transformed
 * there and forwarded in a single call.
 */
#include <geometry/FacetTransform.h>
#include <platform/system/Debug.h>

namespace Velk {

FacetTransform::FacetTransform(FacetStream* destination, Matrix4x4 transform_)
    : m_dest(destination), transform(transform_) {
    VELK_CHECK(m_dest);
    converted.reserve(CONVERSION_SIZE);
}

FacetTransform::FacetTransform(FacetTransform const& other)
    : FacetStream(other), m_dest(other.m_dest), transform(other.transform), converted(other.converted) {
    // Copying a vector need not carry over its spare capacity, so the room is reserved again.
    converted.reserve(CONVERSION_SIZE);
}

FacetTransform& FacetTransform::operator=(FacetTransform const& other) {
    if (this == &other) return *this;
    m_dest = other.m_dest;
    transform = other.transform;
    converted = other.converted;
    return *this;
}

FacetTransform::~FacetTransform() = default;

bool FacetTransform::onOpen() { return m_dest != nullptr && m_dest->onOpen(); }
bool FacetTransform::onNumberOfFacets(std::uint64_t) { return true; }
bool FacetTransform::onGroup(std::uint32_t) { return true; }
bool FacetTransform::onFacetProgress(double) { return true; }
bool FacetTransform::onBoundingBox(BoundingBox3D const&) { return true; }
bool FacetTransform::onFaceId(std::uint32_t) { return true; }
bool FacetTransform::onClose() { return m_dest != nullptr && m_dest->onClose(); }

bool FacetTransform::onFacets(Facet const* facets, std::uint64_t count) {
    if (count == 0) return true;
    if (m_dest == nullptr) return false;
    // The producer's batch is read-only, so the transform edits this copy. The next batch
    // overwrites it, and the destination must copy what it keeps.
    converted.assign(facets, facets + count);
    for (Facet& facet : converted)
        transform(facet);
    return m_dest->onFacets(converted.data(), count);
}

}  // namespace Velk
