#pragma once
// Collect edges one at a time and hand them to the sink in batches of 65,520 bytes. A batch that
// arrives through `onEdges` bypasses the buffer: it reaches the sink at once and is not counted.

#include <geometry/Export.h>
#include <geometry/RecordBuffer.h>
#include <geometry/StreamFilters.h>

namespace Velk {

template <class Filter, class Record, std::uint64_t CAPACITY>
class BasicBufferedEdgeStream : public Filter {
public:
    static constexpr std::uint64_t BUFFER_SIZE = CAPACITY;

    BasicBufferedEdgeStream() : buffer(CAPACITY) {}
    template <class Sink>
    explicit BasicBufferedEdgeStream(Sink* sink) : Filter(sink), buffer(CAPACITY) {}

    /// Appends one edge, handing a full buffer on first; false when that is refused, and the edge
    /// is then left out.
    bool onEdge(Record const& edge) {
        if (buffer.isFull() && !flush()) return false;
        buffer.append(edge);
        return true;
    }
    /// Hands the buffered edges on; the buffer is emptied first, so refused edges are dropped.
    bool flush() {
        if (buffer.isEmpty()) return true;
        auto& sink = *this->stream;
        std::uint64_t const n = buffer.take();
        numberOfEdges += n;
        return sink.onEdges(buffer.getData(), n);
    }
    bool onClose() override { return flush() && this->stream->onClose(); }

    void const* getEdgeData() const noexcept { return buffer.getData(); }
    /// Edges handed on from the buffer.
    std::uint64_t getNumberOfEdges() const noexcept { return numberOfEdges; }
    bool isFull() const noexcept { return buffer.isFull(); }

private:
    RecordBuffer<Record> buffer;
    std::uint64_t numberOfEdges = 0;
};

class VELK_GEOMETRY_EXPORT BufferedEdgeStream : public BasicBufferedEdgeStream<EdgeStreamFilter, FacetVertex, 2730> {
public:
    BufferedEdgeStream() = default;
    explicit BufferedEdgeStream(EdgeStream* sink) : BasicBufferedEdgeStream(sink) {}
    BufferedEdgeStream(BufferedEdgeStream const&) = default;
    BufferedEdgeStream& operator=(BufferedEdgeStream const&) = default;
    ~BufferedEdgeStream() override;
};

class VELK_GEOMETRY_EXPORT BufferedColorEdgeStream
    : public BasicBufferedEdgeStream<ColorEdgeStreamFilter, Stereolithography::ColorEdge, 2340> {
public:
    BufferedColorEdgeStream() = default;
    explicit BufferedColorEdgeStream(ColorEdgeStream* sink) : BasicBufferedEdgeStream(sink) {}
    BufferedColorEdgeStream(BufferedColorEdgeStream const&) = default;
    BufferedColorEdgeStream& operator=(BufferedColorEdgeStream const&) = default;
    ~BufferedColorEdgeStream() override;
};

}  // namespace Velk
