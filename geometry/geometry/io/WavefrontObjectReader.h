#pragma once
// Reads the polygon geometry of OBJ text into a facet stream: "v" positions, "vn" normals and "f"
// faces; "vt" lines are checked and dropped, and group, object, smoothing, material and map lines
// are passed over, as are unknown keywords.
//
// A face of three corners gives one facet; one of k corners the fan (1, 2, 3), (1, 3, 4), ...,
// (1, k-1, k). A face of more than four corners whose fan would fold over is refused rather than
// delivered as a wrong surface. Indices count from 1 and see only the lines above them; relative
// (negative) indices and values after the third of a "v" line are not taken. Numbers are read in
// the C locale whatever the host has set.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/io/InputStream.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT WavefrontObjectReader {
public:
    WavefrontObjectReader() = default;

    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    FacetStream* getStream() const noexcept { return stream; }
    /// Facets delivered by the last import.
    std::uint32_t getNumberOfFacets() const noexcept { return numberOfFacets; }
    /// On (the default): normals from the corners; off: the "vn" normals the corners name, as
    /// written.
    void setRecalculateNormals(bool value) noexcept { recalculateNormals = value; }
    bool getRecalculateNormals() const noexcept { return recalculateNormals; }

    /// Reads the file at `path`; IOException with the path when it cannot be opened.
    bool import(std::wstring const& path);
    /// Sends `onOpen`, `onFacetProgress(0.0)`, batches of 909 or 910 facets each followed by the
    /// fraction read, `onBoundingBox`, `onFacetProgress(1.0)` and returns `onClose`; false when the
    /// stream refuses or the read is interrupted. A malformed line throws ParseException with its
    /// number and what it met there, a malformed number IOException "Invalid value" or "Value out
    /// of range.", a malformed first corner IOException "Invalid format.", each after the facets
    /// before it are delivered and `onBoundingBox` and `onClose` are sent.
    bool import(InputStream* input);
    /// Whether the file has a line other than empty ones and comments.
    bool isValid(std::wstring const& path) const;

private:
    FacetStream* stream = nullptr;
    BoundingBox3D boundingBox;
    std::uint32_t numberOfFacets = 0;
    bool recalculateNormals = true;
};

}  // namespace Velk
