/*
 * Converts records between the coloured and colourless streams through a fixed-size buffer, so
 * that the sink gets few large batches instead of many small ones. The three binders share one
 * path: onFacets or onEdges calls bind, which fills the buffer and calls flush when it is full,
 * and flush uses handOn to empty the buffer into the sink. The last records reach the sink only
 * through onClose, so a run has to end with it.
 */
#include <geometry/ColorStreamBinders.h>

#include <algorithm>

namespace Velk {
namespace {

// The batch loop of every binder: a full buffer goes to the sink (`flush`) before more is
// converted into it, so a batch may leave the buffer full for the next batch or `onClose` to hand
// on.
template <class Record, class Input, class Convert, class Flush>
bool bind(RecordBuffer<Record>& buffer, Input const* input, std::uint64_t count, Convert convert, Flush flush) {
    // With a capacity of 1820 and an empty buffer, a batch of 4000 is taken as 1820, 1820 and 360,
    // with two flushes and 360 records left waiting. A batch of exactly 1820 fills the buffer and
    // flushes nothing.
    while (count > 0) {
        // Flushing before the room is measured keeps n above zero; with a full buffer n would be 0
        // and the loop would never end. On a refusal the rest of the input is left unconverted.
        if (buffer.isFull() && !flush()) return false;
        std::uint64_t const n = std::min(count, buffer.getAvailable());
        for (std::uint64_t i = 0; i < n; ++i)
            convert(buffer.append(), input[i]);
        input += n;
        count -= n;
    }
    return true;
}

/// Empties the buffer into `pass(sink, records, n)`. An unset sink throws first, with the records
/// still buffered.
template <class Sink, class Record, class Pass>
bool handOn(SafePointer<Sink> const& stream, RecordBuffer<Record>& buffer, Pass pass) {
    // The sink is dereferenced before take(), because that call empties the buffer and a throw
    // after it would lose the records.
    Sink& sink = *stream;
    // The count has to be kept here, since the buffer counts as empty from now on. The records
    // themselves are still read through getData() below, so nothing may be appended before the
    // sink has returned.
    std::uint64_t const n = buffer.take();
    return pass(sink, buffer.getData(), n);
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
        [this] { return flush(); });
}

bool ColorToColorlessEdgeStreamBinder::flush() {
    return handOn(stream, buffer, [](EdgeStream& sink, FacetVertex const* records, std::uint64_t n) {
        return sink.onEdges(records, n);
    });
}

bool ColorToColorlessEdgeStreamBinder::onClose() {
    // The test for an empty buffer spares the sink a call with zero edges, which flush would
    // otherwise make. The remaining edges go out before the close, so they still belong to the
    // run.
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
        [this] { return flush(); });
}

bool ColorToColorlessFacetStreamBinder::flush() {
    return handOn(stream, buffer,
                  [](FacetStream& sink, Facet const* records, std::uint64_t n) { return sink.onFacets(records, n); });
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
// Of the notices, this is the one the sink gets; it does not wait for the buffer, so the box can
// arrive before facets that were sent earlier.
bool ColorlessToColorFacetStreamBinder::onBoundingBox(BoundingBox3D const& box) { return stream->onBoundingBox(box); }
bool ColorlessToColorFacetStreamBinder::onNumberOfFacets(std::uint64_t) { return true; }
bool ColorlessToColorFacetStreamBinder::onGroup(std::uint32_t) { return true; }
bool ColorlessToColorFacetStreamBinder::onFacetProgress(double) { return true; }
bool ColorlessToColorFacetStreamBinder::onFaceId(std::uint32_t) { return true; }

bool ColorlessToColorFacetStreamBinder::onFacets(Facet const* facets, std::uint64_t count) {
    return bind(
        buffer, facets, count,
        [](Stereolithography::ColorFacet& to, Facet const& from) {
            // A plain facet brings no colour, so every record gets the same word. Both members are
            // assigned, which leaves nothing of what the slot held before.
            to.color = COLOR;
            to.facet = from;
        },
        [this] { return flush(); });
}

bool ColorlessToColorFacetStreamBinder::flush() {
    return handOn(stream, buffer,
                  [](ColorFacetStream& sink, Stereolithography::ColorFacet const* records, std::uint64_t n) {
                      return sink.onFacets(records, n);
                  });
}

bool ColorlessToColorFacetStreamBinder::onClose() {
    // After a single batch of 2000 facets, 1724 have already gone to the sink and the other 276
    // leave here.
    if (!buffer.isEmpty() && !flush()) return false;
    return stream->onClose();
}

}  // namespace Velk
