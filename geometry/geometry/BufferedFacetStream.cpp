/*
 * Small batches gather in one buffer, which goes to the sink when room runs out or the stream
 * closes. Larger batches go straight to the sink, but only after the buffer has been flushed, so
 * facets keep their order. Counts of written facets rise before the sink answers, so they include
 * batches it refuses.
 */
#include <geometry/BufferedFacetStream.h>

namespace Velk {

BufferedFacetStream::BufferedFacetStream() : buffer(BUFFER_SIZE) {}
BufferedFacetStream::BufferedFacetStream(FacetStream* sink) : FacetStreamFilter(sink), buffer(BUFFER_SIZE) {}
BufferedFacetStream::~BufferedFacetStream() { VELK_CHECK(isEmpty()); }

bool BufferedFacetStream::onFacets(Facet const* facets, std::uint64_t count) {
    // Strictly less: with all 910 places free, 909 facets are copied, while 910 go straight to the
    // sink.
    if (count < buffer.getAvailable()) {
        buffer.append(facets, count);
        return true;
    }
    FacetStream& sink = *stream;
    if (!flush()) return false;
    numberOfWrittenFacets += count;
    return sink.onFacets(facets, count);
}

bool BufferedFacetStream::flush() {
    VELK_CHECK_TEXT(buffer.getCount() <= buffer.getCapacity(), "numberOfFacets <= buffer.getSize()");
    if (buffer.isEmpty()) return true;
    FacetStream& sink = *stream;  // An unset sink throws here, with the facets still buffered.
    std::uint64_t const n = buffer.take();
    numberOfWrittenFacets += n;
    return sink.onFacets(buffer.getData(), n);
}

bool BufferedFacetStream::reserve(std::uint64_t n) {
    VELK_CHECK_TEXT(n < BUFFER_SIZE, "numberOfFacets < BUFFER_SIZE");
    // A refused flush gives false here although it has already emptied the buffer.
    return buffer.getAvailable() >= n || flush();
}

void BufferedFacetStream::discard() {
    VELK_CHECK_TEXT(buffer.getCount() <= buffer.getCapacity(), "numberOfFacets <= buffer.getSize()");
    buffer.clear();
}

bool BufferedFacetStream::onClose() { return flush() && stream->onClose(); }

}  // namespace Velk
