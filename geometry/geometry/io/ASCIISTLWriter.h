#pragma once
// Writes the facets of a run as one unnamed ASCII STL solid to the caller's stream.
//
// Each facet's normal is computed from its corners; the corner normals are not written. Numbers
// print as "%g" in the C locale, values strictly between -1e-9 and 1e-9 as 0. Lines end in LF.
// Text is buffered for the whole run: an event answers false once a write has fallen short. A run
// abandoned without `onClose` leaves the caller's stream alone: the text still held is dropped.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/io/OutputStream.h>
#include <platform/io/TextOutputStream.h>

namespace Velk {

class VELK_GEOMETRY_EXPORT ASCIISTLWriter : public FacetStream {
public:
    /// No stream: `onOpen` refuses.
    ASCIISTLWriter() = default;
    /// Writes to `stream`, which the writer never closes.
    explicit ASCIISTLWriter(OutputStream* stream_) noexcept : stream(stream_) {}
    ASCIISTLWriter(ASCIISTLWriter const& other) = default;
    ASCIISTLWriter(ASCIISTLWriter&& other) noexcept = default;
    /// Drops the text of a run left without `onClose`, whose stream the caller may have released.
    ASCIISTLWriter& operator=(ASCIISTLWriter const& other);
    ASCIISTLWriter& operator=(ASCIISTLWriter&& other) noexcept;
    /// Touches no stream: the caller may have released it after abandoning the run.
    ~ASCIISTLWriter() override;

    /// Raises the aborting flag for the caller to read back; the writer goes on writing.
    void abort() noexcept { aborting = true; }
    bool isAborting() const noexcept { return aborting; }

    /// Writes "solid"; false without a stream.
    bool onOpen() override;
    using FacetStream::onFacets;
    /// Seven lines a facet; false once a write has fallen short, and, writing nothing of it, for a
    /// batch without an array or with a corner that is not finite.
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    /// Writes "endsolid" and hands all text on; false when any of it was lost.
    bool onClose() override;

private:
    bool aborting = false;
    OutputStream* stream = nullptr;
    TextOutputStream text;
};

}  // namespace Velk
