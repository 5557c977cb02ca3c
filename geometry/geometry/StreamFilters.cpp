/*
 * Forwards stream events one by one to a sink of the same kind, or, in the binder, from edge
 * events to facet events. Nothing is buffered, counted or reordered, so the sink sees the
 * producer's order of calls and the batches as they were cut. A derived filter can override the
 * events it wants to change and leave the others to these bodies.
 */
#include <geometry/StreamFilters.h>

namespace Velk {

bool FacetStreamFilter::onOpen() { return stream->onOpen(); }
bool FacetStreamFilter::onNumberOfFacets(std::uint64_t count) { return stream->onNumberOfFacets(count); }
// The sink is not asked, so this event neither stops the producer nor needs a sink to be set.
bool FacetStreamFilter::onGroup(std::uint32_t) { return true; }
// The base class's conversions end in this overload, so this is where the converted batches pass
// too.
bool FacetStreamFilter::onFacets(Facet const* facets, std::uint64_t count) { return stream->onFacets(facets, count); }
bool FacetStreamFilter::onFacetProgress(double fraction) { return stream->onFacetProgress(fraction); }
bool FacetStreamFilter::onBoundingBox(BoundingBox3D const& box) { return stream->onBoundingBox(box); }
bool FacetStreamFilter::onFaceId(std::uint32_t) { return true; }
bool FacetStreamFilter::onClose() { return stream->onClose(); }

bool EdgeStreamFilter::onOpen() { return stream->onOpen(); }
bool EdgeStreamFilter::onEdges(FacetVertex const* edges, std::uint64_t count) { return stream->onEdges(edges, count); }
bool EdgeStreamFilter::onClose() { return stream->onClose(); }

bool ColorEdgeStreamFilter::onOpen() { return stream->onOpen(); }
bool ColorEdgeStreamFilter::isRelevantRegion(BoundingBox3D const&) { return true; }
bool ColorEdgeStreamFilter::onColorMode(bool) { return true; }
bool ColorEdgeStreamFilter::onColors(std::vector<std::uint32_t> const&) { return true; }
bool ColorEdgeStreamFilter::onNumberOfEdges(std::uint64_t) { return true; }
bool ColorEdgeStreamFilter::onEdges(Stereolithography::ColorEdge const* edges, std::uint64_t count) {
    return stream->onEdges(edges, count);
}
bool ColorEdgeStreamFilter::onClose() { return stream->onClose(); }

bool ColorFacetStreamFilter::onOpen() { return stream->onOpen(); }
bool ColorFacetStreamFilter::onNumberOfFacets(std::uint64_t count) { return stream->onNumberOfFacets(count); }
bool ColorFacetStreamFilter::onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) {
    return stream->onFacets(facets, count);
}
// Forwarded in doubles instead of falling back on the base class's conversion, so the sink itself
// decides whether to round to floats.
bool ColorFacetStreamFilter::onHighPrecisionFacets(Stereolithography::ColorFacetD const* facets, std::uint64_t count) {
    return stream->onHighPrecisionFacets(facets, count);
}
bool ColorFacetStreamFilter::onFacetProgress(double fraction) { return stream->onFacetProgress(fraction); }
bool ColorFacetStreamFilter::onBoundingBox(BoundingBox3D const& box) { return stream->onBoundingBox(box); }
bool ColorFacetStreamFilter::onClose() { return stream->onClose(); }

bool EdgeToFacetStreamBinder::onOpen() { return stream->onOpen(); }
bool EdgeToFacetStreamBinder::onClose() { return stream->onClose(); }
// The division drops a remainder: 12 edges announce 4 facets, and 7 announce 2.
bool EdgeToFacetStreamBinder::onNumberOfEdges(std::uint64_t count) { return stream->onNumberOfFacets(count / 3); }

bool EdgeToFacetStreamBinder::onEdges(FacetVertex const* records, std::uint64_t count) {
    // The test applies to each batch, as no remainder is carried over: batches of 4 and 2 records
    // are refused at the first, although they add up to two facets.
    if (count % 3 != 0) return false;
    // A Facet is exactly three corner records, so the edge array is already a facet array.
    static_assert(sizeof(Facet) == 3 * sizeof(FacetVertex));
    // No copy is made, so the records must stay valid until the sink returns.
    return stream->onFacets(reinterpret_cast<Facet const*>(records), count / 3);
}

}  // namespace Velk
