#pragma once
// Reads SLP render text into a facet stream in batches of 910: ASCII STL-like facets with one
// "normal" line per corner, and "color" lines between facets, which change nothing.
//
// Only the one-word forms "endloop", "endfacet" and "endsolid" are taken, and a facet has exactly
// three vertices. Lines, keywords and numbers follow the ASCII STL reader.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/io/InputStream.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT ProEngineerSLPReader {
public:
    ProEngineerSLPReader() = default;

    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    FacetStream* getStream() const noexcept { return stream; }
    /// Facets delivered by the last import.
    std::uint32_t getNumberOfFacets() const noexcept { return numberOfFacets; }
    /// On (the default): one normal from the corners; off: each corner's normal as written.
    void setRecalculateNormals(bool value) noexcept { recalculateNormals = value; }
    bool getRecalculateNormals() const noexcept { return recalculateNormals; }

    /// Reads the file at `path`; IOException with the path when it cannot be opened.
    bool import(std::wstring const& path);
    /// As the ASCII STL reader: the events of a run, false on a refusal or an interrupted read,
    /// ParseException for a malformed line after the facets before it are delivered and closed.
    bool import(InputStream* input);
    /// Whether any line of the file begins with "solid".
    bool isValid(std::wstring const& path) const;

private:
    FacetStream* stream = nullptr;
    BoundingBox3D boundingBox;
    std::uint32_t numberOfFacets = 0;
    bool recalculateNormals = true;
};

}  // namespace Velk
