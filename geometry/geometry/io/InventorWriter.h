#pragma once
// Writes the facets of a run as an Open Inventor 2.1 ASCII file: one white indexed face set in
// which every facet has three points of its own, with one normal per vertex as the facets carry
// them. The points are written as the facets come; the normals, kept until then, and the face
// indices at `onClose`. Numbers print as "%g" in the C locale, values strictly between -1e-9 and
// 1e-9 as 0; lines end in LF. An event whose text could not be written whole answers false.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/io/WriterOutput.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT InventorWriter : public FacetStream {
public:
    /// Neither name nor stream: `onOpen` refuses.
    InventorWriter() = default;
    /// Creates the file at `onOpen` and closes it at `onClose`.
    explicit InventorWriter(std::wstring const& fileName) : output(fileName) {}
    /// Writes to the caller's stream, which the writer never closes.
    explicit InventorWriter(OutputStream* stream) noexcept : output(stream) {}

    /// Raises the aborting flag for the caller to read back; the writer goes on writing.
    void abort() noexcept { aborting = true; }
    bool isAborting() const noexcept { return aborting; }

    /// Writes the header and opens the point list; false as every writer refuses, IOException
    /// when the named file cannot be created.
    bool onOpen() override;
    using FacetStream::onFacets;
    /// Refuses, writing nothing of it, a batch without an array or with a corner that is not finite.
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    /// Ends the point list, writes the normals and the face indices and releases a file the
    /// writer created.
    bool onClose() override;

private:
    bool aborting = false;
    WriterOutput output;
    std::uint64_t numberOfFacets = 0;
    std::vector<Vertex3D> normals;
};

}  // namespace Velk
