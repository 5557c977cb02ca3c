#pragma once
// Collects the facets of a run and the polylines its owner adds, and at `onClose` writes the frame
// of an SVG 1.1 drawing sized from the viewport: the XML declaration, the svg element and one empty
// stroke group. The collected geometry is not drawn. Lines end in LF; an event whose text could not
// be written whole answers false.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/io/WriterOutput.h>
#include <platform/math/Matrix4x4.h>
#include <platform/math/Region.h>
#include <platform/math/Vector2D.h>
#include <platform/math/Vector3D.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT SVGFacetWriter : public FacetStream {
public:
    /// Neither name nor stream: `onOpen` refuses.
    SVGFacetWriter() = default;
    /// Creates the file at `onOpen` and closes it at `onClose`.
    explicit SVGFacetWriter(std::wstring const& fileName) : output(fileName) {}
    /// Writes to the caller's stream, which the writer never closes.
    explicit SVGFacetWriter(OutputStream* stream) noexcept : output(stream) {}

    /// Raises the aborting flag for the caller to read back; the writer goes on writing.
    void abort() noexcept { aborting = true; }
    bool isAborting() const noexcept { return aborting; }

    void setView(Matrix4x4 const& view_) noexcept { view = view_; }
    Matrix4x4 const& getView() const noexcept { return view; }
    /// The drawing's size and view box.
    void setViewport(Region const& viewport_) noexcept { viewport = viewport_; }
    void setShowViewport(bool value) noexcept { showViewport = value; }
    /// Keeps the points as a further polyline, leaving `points` empty.
    void addPolyline(std::vector<Vector3D>& points);
    /// Keeps a copy of the points as a further polyline.
    void addPolyline(std::vector<Vector3D> const& points);

    /// False as every writer refuses; IOException when the named file cannot be created.
    bool onOpen() override;
    using FacetStream::onFacets;
    /// Keeps the facets; refuses, keeping none of it, a batch without an array or with a corner
    /// that is not finite.
    bool onFacets(Facet const* batch, std::uint64_t count) override;
    /// Writes the frame and releases a file the writer created.
    bool onClose() override;

protected:
    /// Where `p` falls in the window: (0, 0) for every point.
    Vector2D getWindowPosition(Vector3D const& p) const;

private:
    /// One polyline element of at least three points, four points to a line.
    void outputPolyline(std::vector<Vector2D> const& points, wchar_t const* color);

    Matrix4x4 view;
    Region viewport{Vector2D(0, 0), Vector2D(0, 0)};
    bool showViewport = true;
    std::list<std::vector<Vector3D>> polylines;
    bool aborting = false;
    WriterOutput output;
    std::uint64_t numberOfFacets = 0;
    std::vector<Facet> facets;
};

}  // namespace Velk
