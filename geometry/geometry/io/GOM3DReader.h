#pragma once
// Reads the triangle meshes of a GOM 3D file from a seekable input into a facet stream.
//
// After a 96-byte file header the file is a chain of views, each naming the offset of the next; the
// triangle-mesh views (types 0 and 6) give the offsets of their vertex and triangle records, and
// every other view is skipped. Facets go out in batches of up to 910 with normals computed from the
// corners; no progress is reported. Nothing is caught.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/io/InputStream.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT GOM3DReader {
public:
    static constexpr std::uint64_t BATCH_SIZE = 910;

    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    FacetStream* getStream() const noexcept { return stream; }
    /// Stays empty: the format carries no description.
    std::wstring const& getDescription() const noexcept { return description; }
    /// Facets delivered by every import of this object together.
    std::uint64_t getNumberOfFacets() const noexcept { return numberOfFacets; }

    /// Reads the file at `path`; IOException with the path when it cannot be opened.
    bool import(std::wstring const& path);
    /// Sends `onOpen`, the batches, `onBoundingBox` (the box of every import so far) and `onClose`;
    /// true only when the chain of views ends well and both closing events answered true. False,
    /// without `onClose`, for an input that cannot seek or is shorter than the header, a wrong
    /// header, a broken chain, a short read, an index outside the vertices or a refused batch.
    bool import(InputStream* input);
    /// Whether the file at `path` holds at least a header and starts with the format's mark.
    bool isValid(std::wstring const& path);

private:
    struct Run;

    FacetStream* stream = nullptr;
    BoundingBox3D boundingBox;
    std::wstring description;
    std::uint64_t numberOfFacets = 0;
};

}  // namespace Velk
