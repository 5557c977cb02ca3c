/*
 * Fills a face, measures it and sends it on; the box follows the facets only through `setFacets`
 * or an explicit `updateBoundingBox`.
 */
#include <geometry/Face.h>
#include <geometry/Stereolithography.h>
#include <platform/system/Debug.h>

namespace Velk {

Face::~Face() = default;

void Face::setFacets(std::vector<Facet> const& facets_) {
    facets = facets_;
    updateBoundingBox();
}

void Face::updateBoundingBox() { boundingBox = Stereolithography::getBoundingBox(facets.data(), facets.size()); }

std::vector<std::uint32_t>& Face::getIndices() {
    // Tested before the reference is handed out; later changes by the caller go unchecked until
    // the next call.
    VELK_CHECK(indices.empty() || (indices.size() == facets.size()));
    return indices;
}

bool Face::exportTo(FacetStream* stream) {
    VELK_CHECK(stream);
    if (stream == nullptr) return false;
    if (facets.empty()) return true;
    return stream->onFacets(facets.data(), facets.size());
}

}  // namespace Velk
