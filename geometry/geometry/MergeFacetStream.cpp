#include <geometry/MergeFacetStream.h>

namespace Velk {

MergeFacetStream::~MergeFacetStream() { VELK_CHECK(!open); }

bool MergeFacetStream::onManualOpen() {
    open = true;
    return stream->onOpen();
}

bool MergeFacetStream::onManualClose() {
    open = false;
    return stream->onClose();
}

bool MergeFacetStream::onOpen() { return true; }
bool MergeFacetStream::onClose() { return true; }

bool MergeFacetStream::onNumberOfFacets(std::uint64_t count) {
    VELK_CHECK(open);
    return stream->onNumberOfFacets(count);
}

bool MergeFacetStream::onFacets(Facet const* facets, std::uint64_t count) {
    VELK_CHECK(open);
    return stream->onFacets(facets, count);
}

MergeColorFacetStream::~MergeColorFacetStream() { VELK_CHECK(!open); }

bool MergeColorFacetStream::onManualOpen() {
    open = true;
    return stream->onOpen();
}

bool MergeColorFacetStream::onManualClose() {
    open = false;
    return stream->onClose();
}

bool MergeColorFacetStream::onOpen() { return true; }
bool MergeColorFacetStream::onClose() { return true; }

bool MergeColorFacetStream::onNumberOfFacets(std::uint64_t count) {
    VELK_CHECK(open);
    return stream->onNumberOfFacets(count);
}

bool MergeColorFacetStream::onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) {
    VELK_CHECK(open);
    return stream->onFacets(facets, count);
}

}  // namespace Velk
