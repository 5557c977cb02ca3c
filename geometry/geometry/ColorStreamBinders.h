#pragma once
// Adapters between the coloured and the colourless stream interfaces. A binder converts each record
// into a buffer of its own and hands the buffer to its sink when it is full, at the start of the
// next batch, so that the sink sees large batches, and at `onClose`. Records left in the buffer
// when a binder is destroyed are dropped. The sink is not owned; an unset sink throws
// NullPointerException at the first event passed on.

#include <geometry/ColorFacetStream.h>
#include <geometry/EdgeStream.h>
#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/RecordBuffer.h>
#include <utility/SafePointer.h>

namespace Velk {

/// Feeds the edges of a coloured edge stream, without their colour, to an edge stream.
class VELK_GEOMETRY_EXPORT ColorToColorlessEdgeStreamBinder : public ColorEdgeStream {
public:
    /// Edges buffered: as many as fit in 131,040 bytes.
    static constexpr std::uint64_t BUFFER_SIZE = 5460;

    ColorToColorlessEdgeStreamBinder(EdgeStream* sink = nullptr);
    /// The same sink, and a buffer of its own with the same edges.
    ColorToColorlessEdgeStreamBinder(ColorToColorlessEdgeStreamBinder const&) = default;
    ColorToColorlessEdgeStreamBinder& operator=(ColorToColorlessEdgeStreamBinder const&) = default;
    ~ColorToColorlessEdgeStreamBinder() override;

    void setStream(EdgeStream* sink) noexcept { stream = sink; }
    SafePointer<EdgeStream> getStream() const noexcept { return stream; }

    bool onOpen() override;
    /// The four notices are answered true and kept back.
    bool isRelevantRegion(BoundingBox3D const& region) override;
    bool onColorMode(bool colored) override;
    bool onColors(std::vector<std::uint32_t> const& colors) override;
    bool onNumberOfEdges(std::uint64_t count) override;
    /// Hands a full buffer on first; a refusal ends the batch with false, the refused edges gone.
    bool onEdges(Stereolithography::ColorEdge const* edges, std::uint64_t count) override;
    /// Hands on what is buffered, then closes the sink; a refusal of the edges skips the close.
    bool onClose() override;

protected:
    /// Hands the buffer to the sink, also when it is empty, and empties it.
    bool flush();
    std::uint64_t getNumberOfAvailableEdges() const noexcept { return buffer.getAvailable(); }
    bool isEmpty() const noexcept { return buffer.isEmpty(); }
    bool isFull() const noexcept { return buffer.isFull(); }

private:
    SafePointer<EdgeStream> stream;
    RecordBuffer<FacetVertex> buffer;
};

/// Feeds the facets of a colour-facet stream, without their colour, to a facet stream.
/// Double-precision batches arrive narrowed through the colour-facet conversion.
class VELK_GEOMETRY_EXPORT ColorToColorlessFacetStreamBinder : public ColorFacetStream {
public:
    /// Facets buffered: as many as fit in 131,040 bytes.
    static constexpr std::uint64_t BUFFER_SIZE = 1820;

    ColorToColorlessFacetStreamBinder(FacetStream* sink = nullptr);
    /// The same sink, and a buffer of its own with the same facets.
    ColorToColorlessFacetStreamBinder(ColorToColorlessFacetStreamBinder const&) = default;
    ColorToColorlessFacetStreamBinder& operator=(ColorToColorlessFacetStreamBinder const&) = default;
    ~ColorToColorlessFacetStreamBinder() override;

    void setStream(FacetStream* sink) noexcept { stream = sink; }
    SafePointer<FacetStream> getStream() const noexcept { return stream; }

    bool onOpen() override;
    /// The count, progress and the bounding box are answered true and kept back.
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onFacetProgress(double fraction) override;
    bool onBoundingBox(BoundingBox3D const& box) override;
    using ColorFacetStream::onFacets;
    /// Hands a full buffer on first; a refusal ends the batch with false, the refused facets gone.
    bool onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) override;
    /// Hands on what is buffered, then closes the sink; a refusal of the facets skips the close.
    bool onClose() override;

protected:
    /// Hands the buffer to the sink, also when it is empty, and empties it.
    bool flush();
    std::uint64_t getNumberOfAvailableFacets() const noexcept { return buffer.getAvailable(); }
    bool isEmpty() const noexcept { return buffer.isEmpty(); }
    bool isFull() const noexcept { return buffer.isFull(); }

private:
    SafePointer<FacetStream> stream;
    RecordBuffer<Facet> buffer;
};

/// Feeds the facets of a facet stream to a colour-facet stream, each with the colour word
/// `COLOR`. Indexed, position-only and double-precision batches arrive converted.
class VELK_GEOMETRY_EXPORT ColorlessToColorFacetStreamBinder : public FacetStream {
public:
    /// Facets buffered: as many as fit in 131,040 bytes.
    static constexpr std::uint64_t BUFFER_SIZE = 1724;
    /// The colour word of every facet passed on, that of a new face.
    static constexpr std::uint32_t COLOR = 0xFFFFFFFFu;

    ColorlessToColorFacetStreamBinder(ColorFacetStream* sink = nullptr);
    /// The same sink, and a buffer of its own with the same facets.
    ColorlessToColorFacetStreamBinder(ColorlessToColorFacetStreamBinder const&) = default;
    ColorlessToColorFacetStreamBinder& operator=(ColorlessToColorFacetStreamBinder const&) = default;
    ~ColorlessToColorFacetStreamBinder() override;

    void setStream(ColorFacetStream* sink) noexcept { stream = sink; }
    SafePointer<ColorFacetStream> getStream() const noexcept { return stream; }

    bool onOpen() override;
    /// Passed on at once, ahead of the facets still buffered.
    bool onBoundingBox(BoundingBox3D const& box) override;
    /// The count, groups, progress and face ids are answered true and kept back.
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onGroup(std::uint32_t group) override;
    bool onFacetProgress(double fraction) override;
    bool onFaceId(std::uint32_t id) override;
    using FacetStream::onFacets;
    /// Hands a full buffer on first; a refusal ends the batch with false, the refused facets gone.
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    /// Hands on what is buffered, then closes the sink; a refusal of the facets skips the close.
    bool onClose() override;

protected:
    /// Hands the buffer to the sink, also when it is empty, and empties it.
    bool flush();
    std::uint64_t getNumberOfAvailableFacets() const noexcept { return buffer.getAvailable(); }
    bool isEmpty() const noexcept { return buffer.isEmpty(); }
    bool isFull() const noexcept { return buffer.isFull(); }

private:
    SafePointer<ColorFacetStream> stream;
    RecordBuffer<Stereolithography::ColorFacet> buffer;
};

}  // namespace Velk
