#pragma once
// Collects colour facets, in single and in double precision, into two buffers of 862 and hands
// them to its sink in chunks of 862. Every record is copied, so a large batch is cut into chunks.
// The double-precision buffer exists only from the first double-precision record on.

#include <geometry/Export.h>
#include <geometry/RecordBuffer.h>
#include <geometry/StreamFilters.h>

namespace Velk {

class VELK_GEOMETRY_EXPORT BufferedColorFacetStream : public ColorFacetStreamFilter {
public:
    using ColorFacet = Stereolithography::ColorFacet;
    using ColorFacetD = Stereolithography::ColorFacetD;
    static constexpr std::uint64_t BUFFER_SIZE = 862;

    BufferedColorFacetStream();
    explicit BufferedColorFacetStream(ColorFacetStream* sink);
    BufferedColorFacetStream(BufferedColorFacetStream const&) = default;
    BufferedColorFacetStream& operator=(BufferedColorFacetStream const&) = default;
    /// Records still buffered are dropped, and reported by the checks "isEmpty()" and
    /// "isHighPrecisionEmpty()".
    ~BufferedColorFacetStream() override;

    bool onFacets(ColorFacet const* facets, std::uint64_t count) override;
    /// Copies a range shorter than 862 into the buffer, making room first.
    bool onFacets(ColorFacet const* begin, ColorFacet const* end);
    bool onFacet(ColorFacet const& facet);
    /// One normal in all corners.
    bool onFacet(Vector3D const& normal, std::uint32_t color, Vector3D const& a, Vector3D const& b, Vector3D const& c);
    /// The double-path facet normal in all corners.
    bool onFacet(std::uint32_t color, Vector3D const& a, Vector3D const& b, Vector3D const& c);

    bool onHighPrecisionFacets(ColorFacetD const* facets, std::uint64_t count) override;
    bool onHighPrecisionFacet(ColorFacetD const& facet);
    /// The facet normal kept in doubles.
    bool onHighPrecisionFacet(std::uint32_t color, Vector3D const& a, Vector3D const& b, Vector3D const& c);

    /// Hands on the single-precision records when there are any, otherwise the double-precision
    /// ones: one call empties one of the two buffers.
    bool flush();
    /// Makes room for `n` single-precision records (fewer than 862).
    bool reserve(std::uint64_t n);
    /// Both buffers, single precision first, then the sink's `onClose`; the first refusal stops.
    bool onClose() override;

    /// Records of both precisions handed on.
    std::uint64_t getNumberOfWrittenFacets() const noexcept { return numberOfWrittenFacets; }

    /// Hands a single-precision batch to the sink; every hand-on of that buffer goes through here.
    virtual bool pushFacets(ColorFacet* facets, std::uint64_t count);

private:
    bool flushHighPrecision();
    void allocateHighPrecisionBuffer();
    bool pushSingle();
    bool pushHighPrecision();

    std::uint64_t getNumberOfFacets() const noexcept { return buffer.getCount(); }
    std::uint64_t getNumberOfAvailableFacets() const noexcept { return buffer.getAvailable(); }
    std::uint64_t getNumberOfAvailableHighPrecisionFacets() const noexcept { return highPrecision.getAvailable(); }
    bool isEmpty() const noexcept { return buffer.isEmpty(); }
    bool isFull() const noexcept { return buffer.isFull(); }
    bool isHighPrecisionEmpty() const noexcept { return highPrecision.isEmpty(); }
    bool isHighPrecisionFull() const noexcept { return highPrecision.isFull(); }

    RecordBuffer<ColorFacet> buffer;
    RecordBuffer<ColorFacetD> highPrecision;
    std::uint64_t numberOfWrittenFacets = 0;
};

}  // namespace Velk
