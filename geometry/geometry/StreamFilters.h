#pragma once
// Filters pass events on to one sink, which they do not own. A filter answers with its sink's
// answer, so a refusal travels back to the first producer. The sink is reached through a checked
// pointer: an unset sink throws NullPointerException at the first event passed on.

#include <geometry/ColorFacetStream.h>
#include <geometry/EdgeStream.h>
#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <utility/SafePointer.h>

namespace Velk {

/// Passes every facet event on but groups and face ids, which it answers true. Indexed,
/// position-only and double-precision batches reach the sink converted.
class VELK_GEOMETRY_EXPORT FacetStreamFilter : public FacetStream {
public:
    FacetStreamFilter() noexcept = default;
    explicit FacetStreamFilter(SafePointer<FacetStream> sink) noexcept : stream(sink) {}

    void setStream(FacetStream* sink) noexcept { stream = sink; }
    FacetStream* getStream() const noexcept { return stream.getPointer(); }

    using FacetStream::onFacets;
    bool onOpen() override;
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onGroup(std::uint32_t group) override;
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    bool onFacetProgress(double fraction) override;
    bool onBoundingBox(BoundingBox3D const& box) override;
    bool onFaceId(std::uint32_t id) override;
    bool onClose() override;

protected:
    SafePointer<FacetStream> stream;
};

class VELK_GEOMETRY_EXPORT EdgeStreamFilter : public EdgeStream {
public:
    EdgeStreamFilter() noexcept = default;
    explicit EdgeStreamFilter(SafePointer<EdgeStream> sink) noexcept : stream(sink) {}

    void setStream(EdgeStream* sink) noexcept { stream = sink; }
    EdgeStream* getStream() const noexcept { return stream.getPointer(); }

    bool onOpen() override;
    bool onEdges(FacetVertex const* edges, std::uint64_t count) override;
    bool onClose() override;

protected:
    SafePointer<EdgeStream> stream;
};

/// Passes the open, batch and close events on; the four notices are answered true and kept back.
class VELK_GEOMETRY_EXPORT ColorEdgeStreamFilter : public ColorEdgeStream {
public:
    ColorEdgeStreamFilter() noexcept = default;
    explicit ColorEdgeStreamFilter(SafePointer<ColorEdgeStream> sink) noexcept : stream(sink) {}

    void setStream(ColorEdgeStream* sink) noexcept { stream = sink; }
    ColorEdgeStream* getStream() const noexcept { return stream.getPointer(); }

    bool onOpen() override;
    bool isRelevantRegion(BoundingBox3D const& region) override;
    bool onColorMode(bool colored) override;
    bool onColors(std::vector<std::uint32_t> const& colors) override;
    bool onNumberOfEdges(std::uint64_t count) override;
    bool onEdges(Stereolithography::ColorEdge const* edges, std::uint64_t count) override;
    bool onClose() override;

protected:
    SafePointer<ColorEdgeStream> stream;
};

/// Passes all seven colour-facet events on.
class VELK_GEOMETRY_EXPORT ColorFacetStreamFilter : public ColorFacetStream {
public:
    ColorFacetStreamFilter() noexcept = default;
    explicit ColorFacetStreamFilter(SafePointer<ColorFacetStream> sink) noexcept : stream(sink) {}

    void setStream(ColorFacetStream* sink) noexcept { stream = sink; }
    ColorFacetStream* getStream() const noexcept { return stream.getPointer(); }

    bool onOpen() override;
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) override;
    bool onHighPrecisionFacets(Stereolithography::ColorFacetD const* facets, std::uint64_t count) override;
    bool onFacetProgress(double fraction) override;
    bool onBoundingBox(BoundingBox3D const& box) override;
    bool onClose() override;

protected:
    SafePointer<ColorFacetStream> stream;
};

/// Turns an edge stream into a facet stream: every three edge records are one facet's corners.
class VELK_GEOMETRY_EXPORT EdgeToFacetStreamBinder : public EdgeStream {
public:
    EdgeToFacetStreamBinder(FacetStream* sink = nullptr) noexcept : stream(sink) {}

    void setStream(FacetStream* sink) noexcept { stream = sink; }
    SafePointer<FacetStream> getStream() const noexcept { return stream; }

    bool onOpen() override;
    /// Refuses a count that is not a multiple of 3; otherwise hands the same memory on as facets.
    bool onEdges(FacetVertex const* records, std::uint64_t count) override;
    bool onClose() override;
    /// Announces count / 3 facets.
    bool onNumberOfEdges(std::uint64_t count);

private:
    SafePointer<FacetStream> stream;
};

}  // namespace Velk
