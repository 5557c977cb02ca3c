/*
 * Appends incoming colour-facet batches to the caller's vector, one sink keeping the records as
 * they come and the other widening them to double precision. Opening and closing do nothing, so
 * the vector must outlive the sink's use and keeps growing from run to run.
 */
#include <geometry/ColorFacetVectorSinks.h>
#include <platform/system/Debug.h>

namespace Velk {

ColorFacetStreamToVector::ColorFacetStreamToVector(std::vector<Stereolithography::ColorFacet>* buf) : m_buf(buf) {
    VELK_CHECK(m_buf);
}

bool ColorFacetStreamToVector::onOpen() { return true; }
bool ColorFacetStreamToVector::onClose() { return true; }

bool ColorFacetStreamToVector::onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) {
    // A null array with a count of 0 passes and appends nothing.
    if (m_buf == nullptr || (facets == nullptr && count != 0)) return false;
    m_buf->insert(m_buf->end(), facets, facets + count);
    return true;
}

ColorFacetStreamToVectorD::ColorFacetStreamToVectorD(std::vector<Stereolithography::ColorFacetD>* buf) : m_buf(buf) {
    VELK_CHECK(m_buf);
}

bool ColorFacetStreamToVectorD::onOpen() { return true; }
bool ColorFacetStreamToVectorD::onClose() { return true; }

bool ColorFacetStreamToVectorD::onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) {
    if (m_buf == nullptr || (facets == nullptr && count != 0)) return false;
    for (std::uint64_t i = 0; i < count; ++i)
        Stereolithography::setFacetD(m_buf->emplace_back(), facets[i]);
    return true;
}

// Without this override the base class would narrow the batch and send it through onFacets, and
// widening it again could not restore the lost digits.
bool ColorFacetStreamToVectorD::onHighPrecisionFacets(Stereolithography::ColorFacetD const* facets,
                                                      std::uint64_t count) {
    if (m_buf == nullptr || (facets == nullptr && count != 0)) return false;
    m_buf->insert(m_buf->end(), facets, facets + count);
    return true;
}

}  // namespace Velk
