#pragma once
// Builds single triangles and axis-aligned boxes and pushes them to a stream in batches of up to
// 2,048 facets. The host drives the run: `open()`, any number of `generateFacet` and
// `generateBox` calls, `close()`.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/SecondaryFacetContainer.h>
#include <platform/math/Matrix4x4.h>
#include <platform/math/Vector3D.h>

namespace Velk {

class VELK_GEOMETRY_EXPORT FacetGenerator {
public:
    /// No stream, tolerance 1, identity placement, an empty staging page.
    FacetGenerator() = default;
    /// A copy stages the same facets on a page of its own and shares the stream.
    FacetGenerator(FacetGenerator const&) = default;
    FacetGenerator(FacetGenerator&&) = default;
    FacetGenerator& operator=(FacetGenerator const&) = default;
    FacetGenerator& operator=(FacetGenerator&&) = default;
    /// Facets not yet handed on are dropped.
    ~FacetGenerator() = default;

    /// The stream is not owned. Without one, every operation that reaches it returns false.
    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    FacetStream* getStream() const noexcept { return stream; }
    /// Stored for the caller; generation does not use it.
    void setTolerance(double tolerance_) noexcept { tolerance = tolerance_; }
    double getTolerance() const noexcept { return tolerance; }

    /// The stream's `onOpen`.
    bool open();
    /// One facet (a, b, c) with its facet normal in all corners, after handing on a full page; false
    /// when that hand-on is refused, and the facet is then left out.
    bool generateFacet(Vector3D const& a, Vector3D const& b, Vector3D const& c);
    /// The 12 facets of the box with opposite corners a and b, each with its facet normal; with a
    /// the minimum and b the maximum corner they all face outward. A full page is handed on before
    /// each facet; a refusal ends the call with false and the rest of the box is not written.
    bool generateBox(Vector3D const& a, Vector3D const& b);
    /// Hands the staged facets on; refused facets stay staged. True without calling the stream when
    /// nothing is staged.
    bool flush();
    /// `flush()`, `onFacetProgress(1.0)`, then the stream's `onClose`; stops at the first false.
    bool close();

    /// The placement is kept for the caller; generated facets are written as given, unplaced.
    Matrix4x4 const& getPlacement() const noexcept { return placement; }
    /// Scales the placement's result by the components of `factors`.
    void scale(Vector3D const& factors) noexcept;
    /// Moves the placement's result by `offset`.
    void translate(Vector3D const& offset) noexcept;
    /// Puts the placement's origin at `origin`, keeping its rotation and scale.
    void transform(Vector3D const& origin) noexcept;

private:
    bool makeRoom();
    bool write(Vector3D const& a, Vector3D const& b, Vector3D const& c);

    FacetStream* stream = nullptr;
    double tolerance = 1.0;
    SecondaryFacetContainer page;
    Matrix4x4 placement;
};

}  // namespace Velk
