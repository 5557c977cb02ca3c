#pragma once
// Reads the triangle meshes of a Pellurid chunked mesh file into a facet stream.
//
// The file is a tree of chunks, each a 2-byte id and a 4-byte length that counts the whole chunk.
// The reader walks main chunk, model, objects and meshes, takes each mesh's vertex and face lists
// and skips every other chunk by its length. Normals are always computed from the corners; facets
// go out in batches of 909. It ends like the text readers: the end of the data is the normal end,
// any other exception is thrown on after the pending facets, `onBoundingBox` and `onClose`.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/io/InputStream.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT BrenvashPelluridReader {
public:
    static constexpr std::uint64_t BATCH_SIZE = 909;

    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    FacetStream* getStream() const noexcept { return stream; }
    /// Facets delivered by the last import.
    std::uint32_t getNumberOfFacets() const noexcept { return numberOfFacets; }
    /// Kept; normals are always computed.
    bool getRecalculateNormals() const noexcept { return recalculateNormals; }
    void setRecalculateNormals(bool value) noexcept { recalculateNormals = value; }

    /// Reads the file at `path`; IOException with the path when it cannot be opened.
    bool import(std::wstring const& path);
    /// Sends `onOpen`, `onFacetProgress(0.0)`, the batches, `onBoundingBox` (the box of this
    /// import's corners), `onFacetProgress(1.0)` and returns `onClose`. ParseException, after the
    /// closing events, for a file that is not a main chunk, a chunk longer than the rest of its
    /// parent or than its own content allows, and a face index outside its mesh's vertices. An
    /// input that ends inside a vertex or face list sends the closing events and returns false.
    bool import(InputStream* input);
    /// Whether the file at `path` starts with a main chunk.
    bool isValid(std::wstring const& path);

private:
    struct Walk;

    FacetStream* stream = nullptr;
    BoundingBox3D boundingBox;
    std::uint32_t numberOfFacets = 0;
    bool recalculateNormals = true;
};

}  // namespace Velk
