#pragma once
// Reads the triangles of the first animation frame of an MD3 model into a facet stream, one facet
// per event, in the file's corner order (which is clockwise seen from outside).
//
// The reader takes the 108-byte header, then at most 1 MiB of the rest in one buffer: a model
// whose first frame (its surface headers, triangles and the vertices they use) reaches beyond it
// is refused; later frames may lie anywhere. Positions are in 1/64 units. Normals are computed
// from the corners, or with the normal option off decoded from each vertex's two packed bytes.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/io/InputStream.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT MD3Reader {
public:
    static constexpr std::uint64_t HEADER_SIZE = 108;
    static constexpr std::uint64_t BUFFER_SIZE = 1048576;

    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    FacetStream* getStream() const noexcept { return stream; }
    std::wstring const& getDescription() const noexcept { return description; }
    /// Stays empty: the box of a run goes to the stream only.
    BoundingBox3D const& getBoundingBox() const noexcept { return boundingBox; }
    /// Facets delivered by every import of this object together.
    std::uint32_t getNumberOfFacets() const noexcept { return numberOfFacets; }
    bool getRecalculateNormals() const noexcept { return recalculateNormals; }
    void setRecalculateNormals(bool value) noexcept { recalculateNormals = value; }
    /// Not recorded by the import: 0.
    std::int64_t getSize() const noexcept { return size; }

    /// Reads the file at `path`; IOException with the path when it cannot be opened.
    bool import(std::wstring const& path);
    /// Sends `onOpen`, `onFacetProgress(0.0)`, one event per facet with progress after a surface at
    /// most once a second, `onBoundingBox`, `onFacetProgress(1.0)` and returns `onClose`. False,
    /// with no further event, for a short header, a wrong mark, any offset, count or index that
    /// reaches beyond the bytes read, a triangle or vertex record outside its own surface (from the
    /// surface's start to its end offset), a surface whose end does not advance, and a refusal.
    /// A surface that ends beyond the bytes read is read when the records it uses were read; one
    /// without triangles adds nothing, wherever its offsets point.
    bool import(InputStream* input);
    /// Whether the file at `path` holds a whole header that starts with the format's mark.
    bool isValid(std::wstring const& path);

private:
    FacetStream* stream = nullptr;
    BoundingBox3D boundingBox;
    std::wstring description;
    std::uint32_t numberOfFacets = 0;
    bool recalculateNormals = true;
    std::int64_t size = 0;
};

}  // namespace Velk
