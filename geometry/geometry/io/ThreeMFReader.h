#pragma once
// Reads the first mesh object of a 3MF package through lib3mf, which is loaded at run time from a
// folder the caller names ("lib3mf.2.dll" on Windows, "lib3mf.so.2" elsewhere; version 2.4 or
// later of major version 2). Positions are multiplied by the default scale; the package's unit is
// not applied. Each triangle goes to the stream as a batch of one, with its normal from the corners.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/math/BoundingBox3D.h>

#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT ThreeMFReader {
public:
    ThreeMFReader() = default;
    ThreeMFReader(ThreeMFReader const&) = default;
    ThreeMFReader& operator=(ThreeMFReader const&) = default;
    virtual ~ThreeMFReader();

    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    void setDefaultScale(double value) noexcept { defaultScale = value; }
    /// The box of the last import that ended well.
    BoundingBox3D const& getBoundingBox() const noexcept { return boundingBox; }

    /// Reads the package at `path` with the lib3mf in `libraryFolder`. Sends `onOpen`,
    /// `onFacetProgress(0.0)`, the facets with the fraction done after every 1,000, `onBoundingBox`,
    /// and returns `onClose`. False, without `onClose`, when lib3mf is missing or of another
    /// version, cannot read the package, finds no mesh object, gives a triangle index outside the
    /// vertices, or anything throws after the first progress report. A package whose merge fails
    /// is read as it is.
    bool import(std::wstring const& libraryFolder, std::wstring const& path);

private:
    double defaultScale = 1.0;
    FacetStream* stream = nullptr;
    BoundingBox3D boundingBox;
};

}  // namespace Velk
