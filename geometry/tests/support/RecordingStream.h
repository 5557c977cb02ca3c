#pragma once
// A facet sink for tests: records every event in order, keeps the facets, and refuses or throws at
// a chosen event. It also checks the push protocol: nothing before `onOpen`, after `onClose` or
// after a refusal.

#include <geometry/ColorFacetStream.h>
#include <geometry/FacetStream.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velk::test {

class RecordingStream : public FacetStream, public ColorFacetStream {
public:
    /// Events as "open", "count 5", "group 1", "facets 910", "progress 0.5", "box", "face 3",
    /// "close"; colour batches as "color facets 862".
    std::vector<std::string> events;
    std::vector<Facet> facets;
    std::vector<Stereolithography::ColorFacet> colorFacets;
    std::vector<std::uint64_t> batchSizes;
    BoundingBox3D lastBox;

    /// Refuse (answer false) at the event with this index, counting from 0; -1 never.
    int refuseAt = -1;
    /// Throw a std::runtime_error at the event with this index; -1 never.
    int throwAt = -1;
    /// Protocol faults seen, as text; a test expects this empty.
    std::vector<std::string> faults;

    using ColorFacetStream::onFacets;
    using ColorFacetStream::onHighPrecisionFacets;
    using FacetStream::onFacets;
    using FacetStream::onHighPrecisionFacets;
    bool onOpen() override;
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onGroup(std::uint32_t group) override;
    bool onFacets(Facet const* batch, std::uint64_t count) override;
    bool onFacets(Stereolithography::ColorFacet const* batch, std::uint64_t count) override;
    bool onFacetProgress(double fraction) override;
    bool onBoundingBox(BoundingBox3D const& box) override;
    bool onFaceId(std::uint32_t id) override;
    bool onClose() override;

    /// Events that name this word first ("facets", "progress", ...).
    std::size_t count(std::string const& word) const;

private:
    bool record(std::string event, bool opens = false, bool closes = false);
    bool isOpen = false;
    bool refused = false;
};

}  // namespace Velk::test
