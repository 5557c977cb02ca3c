// The defaults of the stream interfaces, and the conversions that turn other record kinds into the
// main batch of the same object, so that a consumer implementing only that batch takes them all.

#include <geometry/ColorFacetStream.h>
#include <geometry/EdgeStream.h>
#include <geometry/FacetModificationStream.h>
#include <geometry/FacetStream.h>
#include <geometry/NURBSStreams.h>
#include <geometry/TriangleStripStream.h>

#include <memory>

namespace Velk {
namespace {

/// Hands `count` records to `deliver` in chunks of 1,024 converted into `chunk`, stopping at the
/// first refusal. A batch without an array is refused unless it is empty.
template <class In, class Out, class Convert, class Deliver>
bool deliverInChunks(In const* records, std::uint64_t count, Out* chunk, Convert convert, Deliver deliver) {
    // The test comes before the loop, so a refused batch has delivered nothing.
    if (records == nullptr && count > 0) return false;
    while (count > 0) {
        // The last chunk takes what is left: 2,500 records go out as 1,024, 1,024 and 452.
        std::uint64_t const n = count < FacetStream::CONVERSION_SIZE ? count : FacetStream::CONVERSION_SIZE;
        for (std::uint64_t i = 0; i < n; ++i)
            convert(chunk[i], records[i]);
        // Chunks delivered before a refusal stay delivered; the caller learns just that the batch
        // did not go through as a whole.
        if (!deliver(chunk, n)) return false;
        records += n;
        count -= n;
    }
    // An empty batch ends here without a call to `deliver`.
    return true;
}

}  // namespace

FacetStream::~FacetStream() = default;
// These defaults answer true because false would stop the producer; a consumer overrides just the
// notices it cares about.
bool FacetStream::onNumberOfFacets(std::uint64_t) { return true; }
bool FacetStream::onGroup(std::uint32_t) { return true; }
bool FacetStream::onFacetProgress(double) { return true; }
bool FacetStream::onBoundingBox(BoundingBox3D const&) { return true; }
bool FacetStream::onFaceId(std::uint32_t) { return true; }

// Unlike the chunked conversions, this one hands the whole batch on in one call, whatever its
// size, so the consumer sees the batch boundaries of the producer.
bool FacetStream::onFacets(Vertex3D const* vertices, std::uint64_t, Stereolithography::ReferenceFacet const* facets,
                           std::uint64_t numberOfFacets) {
    if ((vertices == nullptr || facets == nullptr) && numberOfFacets > 0) return false;
    // Up to 1,024 facets are converted on the stack, which takes 1,024 * 72 = 73,728 bytes; a
    // batch of exactly 1,024 still fits.
    Facet local[CONVERSION_SIZE];
    std::unique_ptr<Facet[]> heap;
    Facet* converted = local;
    if (numberOfFacets > CONVERSION_SIZE) {
        // The pointer owns the array until the function returns, also when the consumer throws. A
        // failed allocation leaves as an exception, not as false.
        heap = std::make_unique<Facet[]>(static_cast<std::size_t>(numberOfFacets));
        converted = heap.get();
    }
    for (std::uint64_t i = 0; i < numberOfFacets; ++i)
        Stereolithography::setFacet(converted[i], vertices, facets[i]);
    // An empty batch is passed on as well, with a count of 0, where the chunked conversions make
    // no call.
    return onFacets(static_cast<Facet const*>(converted), numberOfFacets);
}

bool FacetStream::onFacets(Stereolithography::TinyFacet const* facets, std::uint64_t count) {
    // The same array is refilled for each chunk, so a consumer must copy what it wants to keep
    // before it returns.
    Facet chunk[CONVERSION_SIZE];
    return deliverInChunks(
        facets, count, chunk,
        [](Facet& to, Stereolithography::TinyFacet const& from) { Stereolithography::setFacet(to, from); },
        [this](Facet const* batch, std::uint64_t n) { return onFacets(batch, n); });
}

// The normals in the records are rounded and kept, whereas the position-only overload derives them
// anew.
bool FacetStream::onHighPrecisionFacets(Stereolithography::FacetD const* facets, std::uint64_t count) {
    Facet chunk[CONVERSION_SIZE];
    return deliverInChunks(
        facets, count, chunk,
        [](Facet& to, Stereolithography::FacetD const& from) { Stereolithography::setFacet(to, from); },
        [this](Facet const* batch, std::uint64_t n) { return onFacets(batch, n); });
}

ColorFacetStream::~ColorFacetStream() = default;
bool ColorFacetStream::onNumberOfFacets(std::uint64_t) { return true; }
bool ColorFacetStream::onFacetProgress(double) { return true; }
bool ColorFacetStream::onBoundingBox(BoundingBox3D const&) { return true; }

// The colours travel with their facets, and the converted chunks arrive at the `onFacets` of the
// same object.
bool ColorFacetStream::onHighPrecisionFacets(Stereolithography::ColorFacetD const* facets, std::uint64_t count) {
    Stereolithography::ColorFacet chunk[FacetStream::CONVERSION_SIZE];
    return deliverInChunks(
        facets, count, chunk,
        [](Stereolithography::ColorFacet& to, Stereolithography::ColorFacetD const& from) {
            Stereolithography::setFacet(to, from);
        },
        [this](Stereolithography::ColorFacet const* batch, std::uint64_t n) { return onFacets(batch, n); });
}

EdgeStream::~EdgeStream() = default;
ColorEdgeStream::~ColorEdgeStream() = default;
// Answering true by default means that a consumer which does not filter by region is offered all
// of them.
bool ColorEdgeStream::isRelevantRegion(BoundingBox3D const&) { return true; }
bool ColorEdgeStream::onColorMode(bool) { return true; }
bool ColorEdgeStream::onColors(std::vector<std::uint32_t> const&) { return true; }
bool ColorEdgeStream::onNumberOfEdges(std::uint64_t) { return true; }
// Out of line, so that the shared library holds the interfaces' virtual tables for the hosts that
// implement them.
EdgeContainerInterface::~EdgeContainerInterface() = default;
ColorEdgeContainerInterface::~ColorEdgeContainerInterface() = default;
bool EdgeModificationStream::onNumberOfEdges(std::uint64_t) { return true; }
bool FacetModificationStream::onNumberOfFacets(std::uint64_t) { return true; }

NURBSCurveStream::~NURBSCurveStream() = default;
bool NURBSCurveStream::onGroup(std::uint32_t) { return true; }
// A curve is accepted and dropped unless a consumer overrides this; true means carry on, not that
// the curve was used.
bool NURBSCurveStream::onCurve(NURBSCurve const&) { return true; }
TrimmedNURBSSurfaceStream::~TrimmedNURBSSurfaceStream() = default;
bool TrimmedNURBSSurfaceStream::onGroup(std::uint32_t) { return true; }
bool TrimmedNURBSSurfaceStream::onSurface(TrimmedNURBSSurface const&) { return true; }
bool TrimmedNURBSSurfaceStream::onFaceId(std::uint32_t) { return true; }

// Colours are optional for a strip consumer, while the strip events themselves are pure virtual
// and must be implemented.
bool TriangleStripStream::onColors(std::vector<std::uint32_t> const&) { return true; }

}  // namespace Velk
