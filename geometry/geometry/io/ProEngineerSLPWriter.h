#pragma once
// Writes SLP render text: "solid", a white "color" line, then per facet the normal of each corner
// as carried and the three positions, and "endsolid". Numbers print as "%g" in the C locale, values
// strictly between -1e-9 and 1e-9 as 0; lines end in LF.
//
// The opening lines are written exactly once in every run, at the first of `onNumberOfFacets`,
// the first facet or `onClose`, so that every run gives a file the SLP reader takes. An event whose
// text could not be written whole answers false.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/io/WriterOutput.h>

#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT ProEngineerSLPWriter : public FacetStream {
public:
    /// Neither name nor stream: `onOpen` refuses.
    ProEngineerSLPWriter() = default;
    /// Creates the file at `onOpen` and closes it at `onClose`.
    explicit ProEngineerSLPWriter(std::wstring const& fileName) : output(fileName) {}
    /// Writes to the caller's stream, which the writer never closes.
    explicit ProEngineerSLPWriter(OutputStream* stream) noexcept : output(stream) {}

    /// Raises the aborting flag for the caller to read back; the writer goes on writing.
    void abort() noexcept { aborting = true; }
    bool isAborting() const noexcept { return aborting; }

    /// False while a named run is open, or without a name and a stream; IOException when the
    /// named file cannot be created.
    bool onOpen() override;
    bool onNumberOfFacets(std::uint64_t count) override;
    using FacetStream::onFacets;
    /// Refuses, writing nothing of it, a batch without an array or with a corner that is not finite.
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    /// Writes "endsolid" and releases a file the writer created.
    bool onClose() override;

private:
    bool aborting = false;
    WriterOutput output;
    bool headWritten = false;
};

}  // namespace Velk
