#pragma once
// Join the runs of several producers into one run of the sink. The producers' own `onOpen` and
// `onClose` are answered true and kept back; the owner opens and closes the sink's run with
// `onManualOpen` and `onManualClose`. Counts and batches outside that run are reported by the check
// "open" while testing, and still passed on.

#include <geometry/Export.h>
#include <geometry/StreamFilters.h>

namespace Velk {

class VELK_GEOMETRY_EXPORT MergeFacetStream : public FacetStreamFilter {
public:
    MergeFacetStream() noexcept = default;
    explicit MergeFacetStream(SafePointer<FacetStream> sink) noexcept : FacetStreamFilter(sink) {}
    MergeFacetStream(MergeFacetStream const&) noexcept = default;
    MergeFacetStream& operator=(MergeFacetStream const&) noexcept = default;
    /// Reports a run still open.
    ~MergeFacetStream() override;

    /// Opens the sink's run; the sink's answer.
    bool onManualOpen();
    /// Closes the sink's run; the sink's answer.
    bool onManualClose();

    using FacetStreamFilter::onFacets;
    bool onOpen() override;
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    bool onClose() override;

private:
    bool open = false;
};

class VELK_GEOMETRY_EXPORT MergeColorFacetStream : public ColorFacetStreamFilter {
public:
    MergeColorFacetStream() noexcept = default;
    explicit MergeColorFacetStream(SafePointer<ColorFacetStream> sink) noexcept : ColorFacetStreamFilter(sink) {}
    MergeColorFacetStream(MergeColorFacetStream const&) noexcept = default;
    MergeColorFacetStream& operator=(MergeColorFacetStream const&) noexcept = default;
    ~MergeColorFacetStream() override;

    /// Opens the sink's run; the sink's answer.
    bool onManualOpen();
    /// Closes the sink's run; the sink's answer.
    bool onManualClose();

    bool onOpen() override;
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) override;
    bool onClose() override;

private:
    bool open = false;
};

}  // namespace Velk
