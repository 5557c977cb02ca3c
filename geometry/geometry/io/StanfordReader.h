#pragma once
// Reads PLY files, version 1.0, in ASCII or binary little- or big-endian form, into a facet stream:
// vertex positions, vertex normals where declared, and faces of three or four corners.
//
// Each record's properties are read in the order the header declares them, each with its own
// type and a list by its count; values other than positions, normals and corner lists are passed
// over, and so are elements of other kinds. The accepted type names are int8, uint8, uchar, int16,
// uint16, int, int32, uint, uint32, float, float32, float64 and string; the accepted property names
// are x, y, z, r/red, g/green, b/blue, confidence, intensity, nx, ny, nz and vertex_indices. Any
// other name in the header is refused. Numbers of an ASCII body are read in the C locale whatever
// the host has set.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/io/InputStream.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT StanfordReader {
public:
    StanfordReader() = default;

    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    FacetStream* getStream() const noexcept { return stream; }
    /// Facets delivered by the last import.
    std::uint32_t getNumberOfFacets() const noexcept { return numberOfFacets; }
    /// On (the default): normals from the corners; off: the vertex normals, where declared.
    void setRecalculateNormals(bool value) noexcept { recalculateNormals = value; }
    bool getRecalculateNormals() const noexcept { return recalculateNormals; }

    /// Reads the file at `path`; IOException with the path when it cannot be opened.
    bool import(std::wstring const& path);
    /// Sends `onOpen`, `onFacetProgress(0.0)`, batches each followed by the fraction read,
    /// `onBoundingBox`, `onFacetProgress(1.0)` and `onClose`. True when every declared record was
    /// read and the stream accepted all; a file that ends early gets the closing events for what
    /// it held but answers false. A malformed header or ASCII record throws ParseException with its
    /// line number, a malformed binary record ParseException without one (each naming the type,
    /// name, count or index it met), a malformed ASCII number
    /// IOException "Invalid value." or "Value out of range.", each after the facets before it are
    /// delivered and `onBoundingBox` and `onClose` are sent.
    bool import(InputStream* input);
    /// Whether the file's first line names the format.
    bool isValid(std::wstring const& path) const;

private:
    FacetStream* stream = nullptr;
    BoundingBox3D boundingBox;
    std::uint32_t numberOfFacets = 0;
    bool recalculateNormals = true;
};

}  // namespace Velk
