#include <geometry/BufferedColorFacetStream.h>

#include <algorithm>

namespace Velk {

BufferedColorFacetStream::BufferedColorFacetStream() : buffer(BUFFER_SIZE) {}
BufferedColorFacetStream::BufferedColorFacetStream(ColorFacetStream* sink)
    : ColorFacetStreamFilter(sink), buffer(BUFFER_SIZE) {}

BufferedColorFacetStream::~BufferedColorFacetStream() {
    VELK_CHECK(isEmpty());
    if (highPrecision.isAllocated()) VELK_CHECK(isHighPrecisionEmpty());
}

bool BufferedColorFacetStream::pushFacets(ColorFacet* facets, std::uint64_t count) {
    return stream->onFacets(facets, count);
}

bool BufferedColorFacetStream::pushSingle() {
    (void)*stream;  // An unset sink throws here, with the records still buffered.
    std::uint64_t const n = buffer.take();
    numberOfWrittenFacets += n;
    return pushFacets(buffer.getData(), n);
}

bool BufferedColorFacetStream::pushHighPrecision() {
    ColorFacetStream& sink = *stream;
    std::uint64_t const n = highPrecision.take();
    numberOfWrittenFacets += n;
    return sink.onHighPrecisionFacets(highPrecision.getData(), n);
}

bool BufferedColorFacetStream::onFacets(ColorFacet const* facets, std::uint64_t count) {
    while (count > 0) {
        std::uint64_t const n = std::min(count, buffer.getAvailable());
        VELK_CHECK_TEXT(n > 0, "count > 0");
        buffer.append(facets, n);
        facets += n;
        count -= n;
        if (buffer.isFull() && !pushSingle()) return false;
    }
    return true;
}

bool BufferedColorFacetStream::onFacets(ColorFacet const* begin, ColorFacet const* end) {
    auto const n = end > begin ? static_cast<std::uint64_t>(end - begin) : 0;
    if (!reserve(n)) return false;
    if (n > buffer.getAvailable()) return onFacets(begin, n);  // Reported by `reserve`; nothing is lost.
    buffer.append(begin, n);
    return true;
}

bool BufferedColorFacetStream::onFacet(ColorFacet const& facet) {
    if (buffer.isFull() && !flush()) return false;
    buffer.append(facet);
    return true;
}

bool BufferedColorFacetStream::onFacet(Vector3D const& normal, std::uint32_t color, Vector3D const& a,
                                       Vector3D const& b, Vector3D const& c) {
    if (buffer.isFull() && !flush()) return false;
    Stereolithography::setFacet(buffer.append(), color, normal, a, b, c);
    return true;
}

bool BufferedColorFacetStream::onFacet(std::uint32_t color, Vector3D const& a, Vector3D const& b, Vector3D const& c) {
    if (buffer.isFull() && !flush()) return false;
    Stereolithography::setFacet(buffer.append(), color, a, b, c);
    return true;
}

void BufferedColorFacetStream::allocateHighPrecisionBuffer() {
    highPrecision.allocate(BUFFER_SIZE);
    highPrecision.clear();
}

bool BufferedColorFacetStream::onHighPrecisionFacets(ColorFacetD const* facets, std::uint64_t count) {
    if (!highPrecision.isAllocated()) allocateHighPrecisionBuffer();
    while (count > 0) {
        std::uint64_t const n = std::min(count, highPrecision.getAvailable());
        VELK_CHECK_TEXT(n > 0, "count > 0");
        highPrecision.append(facets, n);
        facets += n;
        count -= n;
        if (highPrecision.isFull() && !pushHighPrecision()) return false;
    }
    return true;
}

bool BufferedColorFacetStream::onHighPrecisionFacet(ColorFacetD const& facet) {
    if (!highPrecision.isAllocated()) allocateHighPrecisionBuffer();
    if (highPrecision.isFull() && !pushHighPrecision()) return false;
    highPrecision.append(facet);
    return true;
}

bool BufferedColorFacetStream::onHighPrecisionFacet(std::uint32_t color, Vector3D const& a, Vector3D const& b,
                                                    Vector3D const& c) {
    if (!highPrecision.isAllocated()) allocateHighPrecisionBuffer();
    if (highPrecision.isFull() && !pushHighPrecision()) return false;
    Stereolithography::setFacetD(highPrecision.append(), color, a, b, c);
    return true;
}

bool BufferedColorFacetStream::flush() {
    if (!buffer.isEmpty()) return pushSingle();
    return flushHighPrecision();
}

bool BufferedColorFacetStream::flushHighPrecision() {
    if (!highPrecision.isAllocated()) return true;
    return pushHighPrecision();
}

bool BufferedColorFacetStream::reserve(std::uint64_t n) {
    VELK_CHECK_TEXT(n < BUFFER_SIZE, "numberOfFacets < BUFFER_SIZE");
    return buffer.getAvailable() >= n || flush();
}

bool BufferedColorFacetStream::onClose() { return flush() && flushHighPrecision() && stream->onClose(); }

}  // namespace Velk
