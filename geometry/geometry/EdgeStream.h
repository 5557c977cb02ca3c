#pragma once
// Edge consumers. An edge is a `FacetVertex` whose `normal` holds the first end and `vertex` the
// second. A run is `onOpen`, batches and `onClose`, with the answers of `FacetStream`: false refuses,
// and the producer then sends nothing more.

#include <geometry/Export.h>
#include <geometry/Stereolithography.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>
#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT EdgeStream {
public:
    EdgeStream() noexcept = default;
    EdgeStream(EdgeStream const&) noexcept = default;
    EdgeStream(EdgeStream&&) noexcept = default;
    EdgeStream& operator=(EdgeStream const&) noexcept = default;
    EdgeStream& operator=(EdgeStream&&) noexcept = default;
    virtual ~EdgeStream();

    virtual bool onOpen() = 0;
    /// A batch of `count` edges.
    virtual bool onEdges(FacetVertex const* edges, std::uint64_t count) = 0;
    virtual bool onClose() = 0;
};

/// Coloured edges. The four notices come between `onOpen` and the first batch, in this order when
/// a producer sends them; each answers true unless overridden.
class VELK_GEOMETRY_EXPORT ColorEdgeStream {
public:
    ColorEdgeStream() noexcept = default;
    ColorEdgeStream(ColorEdgeStream const&) noexcept = default;
    ColorEdgeStream(ColorEdgeStream&&) noexcept = default;
    ColorEdgeStream& operator=(ColorEdgeStream const&) noexcept = default;
    ColorEdgeStream& operator=(ColorEdgeStream&&) noexcept = default;
    virtual ~ColorEdgeStream();

    virtual bool onOpen() = 0;
    /// A notice of the region the edges come from.
    virtual bool isRelevantRegion(BoundingBox3D const& region);
    /// Whether the edges carry colours.
    virtual bool onColorMode(bool colored);
    /// The palette the edges' colours refer to.
    virtual bool onColors(std::vector<std::uint32_t> const& colors);
    /// A hint: the number of edges the run will bring.
    virtual bool onNumberOfEdges(std::uint64_t count);
    /// A batch of `count` coloured edges.
    virtual bool onEdges(Stereolithography::ColorEdge const* edges, std::uint64_t count) = 0;
    virtual bool onClose() = 0;
};

/// An edge consumer that stores what it receives.
class VELK_GEOMETRY_EXPORT EdgeContainerInterface : public EdgeStream {
public:
    ~EdgeContainerInterface() override;

    /// Whether the container refuses to store.
    virtual bool isReadOnly() const = 0;
    /// Forgets every edge.
    virtual void clear() = 0;
    /// Pushes the stored edges to `stream`; false when the stream refused.
    virtual bool traverse(EdgeStream* stream) const = 0;
    virtual std::uint64_t getNumberOfEdges() const = 0;
    bool hasEdges() const { return getNumberOfEdges() != 0; }
};

/// A coloured-edge consumer that stores what it receives.
class VELK_GEOMETRY_EXPORT ColorEdgeContainerInterface : public ColorEdgeStream {
public:
    ~ColorEdgeContainerInterface() override;

    /// Whether the container refuses to store.
    virtual bool isReadOnly() const = 0;
    /// Forgets every edge.
    virtual void clear() = 0;
    /// Pushes the stored edges to `stream`; false when the stream refused.
    virtual bool traverse(ColorEdgeStream* stream) const = 0;
    virtual std::uint64_t getNumberOfEdges() const = 0;
    bool hasEdges() const { return getNumberOfEdges() != 0; }
};

/// Edits stored edges in place; the edge counterpart of `FacetModificationStream`.
class VELK_GEOMETRY_EXPORT EdgeModificationStream {
public:
    virtual bool onOpen() = 0;
    /// A hint: the number of edges the walk will bring; true unless a consumer says otherwise.
    virtual bool onNumberOfEdges(std::uint64_t count);
    /// A batch of stored edges, to be changed in place.
    virtual bool onEdges(FacetVertex* edges, std::uint64_t count) = 0;
    virtual bool onClose() = 0;

protected:
    ~EdgeModificationStream() = default;
};

}  // namespace Velk
