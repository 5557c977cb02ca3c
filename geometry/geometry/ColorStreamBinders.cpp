#include <geometry/ColorStreamBinders.h>

#include <algorithm>

namespace Velk {
namespace {

// The batch loop of every binder: a full buffer goes to the sink before more is converted into
// it, so a batch may leave the buffer full for the next batch or `onClose` to hand on.
template <class Record, class Input, class Convert, class HandOn>
bool bind(RecordBuffer<Record>& buffer, Input const* input, std::uint64_t count, Convert convert, HandOn handOn) {
    while (count > 0) {
        if (buffer.isFull()) {
            std::uint64_t const n = buffer.take();
            if (!handOn(buffer.getData(), n)) return false;
        }
        std::uint64_t const n = std::min(count, buffer.getAvailable());
        for (std::uint64_t i = 0; i < n; ++i)
            convert(buffer.append(), input[i]);
        input += n;
        count -= n;
    }
    return true;
}

}  // namespace

// ---- ColorToColorlessEdgeStreamBinder

ColorToColorlessEdgeStreamBinder::ColorToColorlessEdgeStreamBinder(EdgeStream* sink)
    : stream(sink), buffer(BUFFER_SIZE) {}
ColorToColorlessEdgeStreamBinder::~ColorToColorlessEdgeStreamBinder() = default;

bool ColorToColorlessEdgeStreamBinder::onOpen() { return stream->onOpen(); }
bool ColorToColorlessEdgeStreamBinder::isRelevantRegion(BoundingBox3D const&) { return true; }
bool ColorToColorlessEdgeStreamBinder::onColorMode(bool) { return true; }
bool ColorToColorlessEdgeStreamBinder::onColors(std::vector<std::uint32_t> const&) { return true; }
bool ColorToColorlessEdgeStreamBinder::onNumberOfEdges(std::uint64_t) { return true; }

bool ColorToColorlessEdgeStreamBinder::onEdges(Stereolithography::ColorEdge const* edges, std::uint64_t count) {
    return bind(
        buffer, edges, count, [](FacetVertex& to, Stereolithography::ColorEdge const& from) { to = from.edge; },
        [this](FacetVertex const* records, std::uint64_t n) { return stream->onEdges(records, n); });
}

bool ColorToColorlessEdgeStreamBinder::flush() {
    std::uint64_t const n = buffer.take();
    return stream->onEdges(buffer.getData(), n);
}

bool ColorToColorlessEdgeStreamBinder::onClose() {
    if (!buffer.isEmpty() && !flush()) return false;
    return stream->onClose();
}

// ---- ColorToColorlessFacetStreamBinder

ColorToColorlessFacetStreamBinder::ColorToColorlessFacetStreamBinder(FacetStream* sink)
    : stream(sink), buffer(BUFFER_SIZE) {}
ColorToColorlessFacetStreamBinder::~ColorToColorlessFacetStreamBinder() = default;

bool ColorToColorlessFacetStreamBinder::onOpen() { return stream->onOpen(); }
bool ColorToColorlessFacetStreamBinder::onNumberOfFacets(std::uint64_t) { return true; }
bool ColorToColorlessFacetStreamBinder::onFacetProgress(double) { return true; }
bool ColorToColorlessFacetStreamBinder::onBoundingBox(BoundingBox3D const&) { return true; }

bool ColorToColorlessFacetStreamBinder::onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) {
    return bind(
        buffer, facets, count, [](Facet& to, Stereolithography::ColorFacet const& from) { to = from.facet; },
        [this](Facet const* records, std::uint64_t n) { return stream->onFacets(records, n); });
}

bool ColorToColorlessFacetStreamBinder::flush() {
    std::uint64_t const n = buffer.take();
    return stream->onFacets(buffer.getData(), n);
}

bool ColorToColorlessFacetStreamBinder::onClose() {
    if (!buffer.isEmpty() && !flush()) return false;
    return stream->onClose();
}

// ---- ColorlessToColorFacetStreamBinder

ColorlessToColorFacetStreamBinder::ColorlessToColorFacetStreamBinder(ColorFacetStream* sink)
    : stream(sink), buffer(BUFFER_SIZE) {}
ColorlessToColorFacetStreamBinder::~ColorlessToColorFacetStreamBinder() = default;

bool ColorlessToColorFacetStreamBinder::onOpen() { return stream->onOpen(); }
bool ColorlessToColorFacetStreamBinder::onBoundingBox(BoundingBox3D const& box) { return stream->onBoundingBox(box); }
bool ColorlessToColorFacetStreamBinder::onNumberOfFacets(std::uint64_t) { return true; }
bool ColorlessToColorFacetStreamBinder::onGroup(std::uint32_t) { return true; }
bool ColorlessToColorFacetStreamBinder::onFacetProgress(double) { return true; }
bool ColorlessToColorFacetStreamBinder::onFaceId(std::uint32_t) { return true; }

bool ColorlessToColorFacetStreamBinder::onFacets(Facet const* facets, std::uint64_t count) {
    return bind(
        buffer, facets, count,
        [](Stereolithography::ColorFacet& to, Facet const& from) {
            to.color = COLOR;
            to.facet = from;
        },
        [this](Stereolithography::ColorFacet const* records, std::uint64_t n) { return stream->onFacets(records, n); });
}

bool ColorlessToColorFacetStreamBinder::flush() {
    std::uint64_t const n = buffer.take();
    return stream->onFacets(buffer.getData(), n);
}

bool ColorlessToColorFacetStreamBinder::onClose() {
    if (!buffer.isEmpty() && !flush()) return false;
    return stream->onClose();
}

}  // namespace Velk
