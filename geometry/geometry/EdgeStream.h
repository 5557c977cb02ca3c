#pragma once
// Edge consumers. An edge is a `FacetVertex` whose `normal` holds the first end and `vertex` the
// second.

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
    virtual bool isRelevantRegion(BoundingBox3D const& region);
    virtual bool onColorMode(bool colored);
    virtual bool onColors(std::vector<std::uint32_t> const& colors);
    virtual bool onNumberOfEdges(std::uint64_t count);
    virtual bool onEdges(Stereolithography::ColorEdge const* edges, std::uint64_t count) = 0;
    virtual bool onClose() = 0;
};

/// An edge consumer that stores what it receives.
class VELK_GEOMETRY_EXPORT EdgeContainerInterface : public EdgeStream {
public:
    virtual bool isReadOnly() const = 0;
    virtual void clear() = 0;
    virtual bool traverse(EdgeStream* stream) const = 0;
    virtual std::uint64_t getNumberOfEdges() const = 0;
    bool hasEdges() const { return getNumberOfEdges() != 0; }
};

/// A coloured-edge consumer that stores what it receives.
class VELK_GEOMETRY_EXPORT ColorEdgeContainerInterface : public ColorEdgeStream {
public:
    virtual bool isReadOnly() const = 0;
    virtual void clear() = 0;
    virtual bool traverse(ColorEdgeStream* stream) const = 0;
    virtual std::uint64_t getNumberOfEdges() const = 0;
    bool hasEdges() const { return getNumberOfEdges() != 0; }
};

/// Edits stored edges in place; the edge counterpart of `FacetModificationStream`.
class VELK_GEOMETRY_EXPORT EdgeModificationStream {
public:
    virtual bool onOpen() = 0;
    virtual bool onNumberOfEdges(std::uint64_t count);
    virtual bool onEdges(FacetVertex* edges, std::uint64_t count) = 0;
    virtual bool onClose() = 0;

protected:
    ~EdgeModificationStream() = default;
};

}  // namespace Velk
