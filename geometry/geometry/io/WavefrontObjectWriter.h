#pragma once
// Writes the facets of a run as OBJ text: three "v" lines of its own for every facet (each followed
// by its corner's "vn" line when normals are included) and one "f" line. Nothing is buffered
// between events. Numbers print as "%g" in the C locale, values strictly between -1e-9 and 1e-9
// as 0; lines end in LF. An event whose text could not be written whole answers false.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/io/WriterOutput.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT WavefrontObjectWriter : public FacetStream {
public:
    /// Neither name nor stream: `onOpen` refuses.
    WavefrontObjectWriter() = default;
    /// Creates the file at `onOpen` and closes it at `onClose`.
    explicit WavefrontObjectWriter(std::wstring const& fileName) : output(fileName) {}
    /// Writes to the caller's stream, which the writer never closes.
    explicit WavefrontObjectWriter(OutputStream* stream) noexcept : output(stream) {}

    /// Raises the aborting flag for the caller to read back; the writer goes on writing.
    void abort() noexcept { aborting = true; }
    bool isAborting() const noexcept { return aborting; }
    /// Whether each vertex line is followed by its corner's normal (off by default).
    void setIncludeNormals(bool value) noexcept { normals = value; }
    bool includeNormals() const noexcept { return normals; }
    /// Whether facets of area below 1e-9 are left out (off by default).
    void setFilterDegenerateFacets(bool value) noexcept { filterDegenerate = value; }
    bool filterDegenerateFacets() const noexcept { return filterDegenerate; }

    /// Starts a run numbered from vertex 1. False while a named run is open (the run in progress
    /// keeps its numbering), or without a name and a stream; IOException when the named file
    /// cannot be created.
    bool onOpen() override;
    /// Writes the header comment and an empty line.
    bool onNumberOfFacets(std::uint64_t count) override;
    using FacetStream::onFacets;
    /// Refuses, writing nothing of it, a batch without an array or with a corner that is not finite.
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    /// Releases a file the writer created; false when no run is open.
    bool onClose() override;

private:
    bool aborting = false;
    bool normals = false;
    bool filterDegenerate = false;
    WriterOutput output;
    std::uint64_t nextVertex = 1;
};

}  // namespace Velk
