/*
 * Turns each sink call into a line of text and passes it to `record`, which checks the order of
 * calls, stores the line and then decides whether to answer, refuse or throw. The index of an
 * event is its place in `events`, so a test can choose `refuseAt` from the list of an undisturbed
 * run. Faults are only collected and never stop the run.
 */
#include "RecordingStream.h"

#include <sstream>
#include <stdexcept>

namespace Velk::test {

bool RecordingStream::record(std::string event, bool opens, bool closes) {
    if (refused) faults.push_back("event after a refusal: " + event);
    if (opens && isOpen) faults.push_back("second onOpen");
    if (!opens && !isOpen) faults.push_back("event outside the run: " + event);
    if (opens) isOpen = true;
    if (closes) isOpen = false;
    int const index = static_cast<int>(events.size());
    events.push_back(std::move(event));
    // The event is already stored, and the run stays open, so a closing call after the exception
    // is no fault. A throw wins when both indices are the same.
    if (index == throwAt) throw std::runtime_error("sink threw");
    if (index == refuseAt) {
        refused = true;
        isOpen = false;
        return false;
    }
    return true;
}

bool RecordingStream::onOpen() { return record("open", true); }
bool RecordingStream::onNumberOfFacets(std::uint64_t count) { return record("count " + std::to_string(count)); }
bool RecordingStream::onGroup(std::uint32_t group) { return record("group " + std::to_string(group)); }

bool RecordingStream::onFacets(Facet const* batch, std::uint64_t count) {
    // Kept before `record` runs, so a batch that is refused or throws is still there to compare.
    facets.insert(facets.end(), batch, batch + count);
    batchSizes.push_back(count);
    return record("facets " + std::to_string(count));
}

bool RecordingStream::onFacets(Stereolithography::ColorFacet const* batch, std::uint64_t count) {
    colorFacets.insert(colorFacets.end(), batch, batch + count);
    batchSizes.push_back(count);
    return record("color facets " + std::to_string(count));
}

bool RecordingStream::onFacetProgress(double fraction) {
    std::ostringstream text;
    text << "progress " << fraction;
    return record(text.str());
}

bool RecordingStream::onBoundingBox(BoundingBox3D const& box) {
    lastBox = box;
    return record("box");
}

bool RecordingStream::onFaceId(std::uint32_t id) { return record("face " + std::to_string(id)); }
bool RecordingStream::onClose() { return record("close", false, true); }

std::size_t RecordingStream::count(std::string const& word) const {
    std::size_t n = 0;
    for (std::string const& event : events) {
        // The word must end at a space or at the end of the event: "face" counts "face 3" but not
        // "facets 910", and "facets" does not count "color facets 862".
        if (event.rfind(word, 0) == 0 && (event.size() == word.size() || event[word.size()] == ' ')) ++n;
    }
    return n;
}

}  // namespace Velk::test
