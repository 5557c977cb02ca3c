#pragma once
// Reads ASCII STL ("solid", "facet normal", "outer loop", "vertex", "endloop", "endfacet",
// "endsolid") into a facet stream in batches of 910.
//
// The spellings "end loop", "end facet" and "end solid" are taken beside the one-word forms, and so
// are several solids in one file and a facet with a fourth vertex, which becomes the two triangles
// (a, b, c) and (a, c, d). Numbers are read in the C locale whatever the host has set; a file that
// ends early gives the complete facets before its end.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/io/InputStream.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT ASCIISTLReader {
public:
    ASCIISTLReader() = default;

    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    FacetStream* getStream() const noexcept { return stream; }
    /// Facets delivered by the last import.
    std::uint32_t getNumberOfFacets() const noexcept { return numberOfFacets; }
    /// On (the default): normals from the corners; off: the file's normal, normalised.
    void setRecalculateNormals(bool value) noexcept { recalculateNormals = value; }
    bool getRecalculateNormals() const noexcept { return recalculateNormals; }

    /// Reads the file at `path`; IOException with the path when it cannot be opened.
    bool import(std::wstring const& path);
    /// Sends `onOpen`, `onFacetProgress(0.0)`, batches each followed by the fraction read,
    /// `onBoundingBox`, `onFacetProgress(1.0)` and returns `onClose`; false when the stream refuses
    /// or the read is interrupted. A malformed line throws ParseException (with its line number
    /// where the grammar names one, and the text it met) after the facets before it are delivered
    /// and `onBoundingBox` and `onClose` are sent.
    bool import(InputStream* input);
    /// Whether a line within the first 16 KiB, all of plain text, begins with "solid".
    static bool isValid(std::wstring const& path);

private:
    FacetStream* stream = nullptr;
    BoundingBox3D boundingBox;
    std::uint32_t numberOfFacets = 0;
    bool recalculateNormals = true;
};

}  // namespace Velk
