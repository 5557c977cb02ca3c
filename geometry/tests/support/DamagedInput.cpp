/*
 * Feeds readers awkward input and judges the events they send back. The input stream can cut reads
 * short, fail at a chosen read or refuse to seek. The sink's callbacks check their own data, then
 * pass through event(), which traces the call, checks its order and may throw or refuse. Broken
 * rules collect in faults instead of stopping the run, so a test looks there afterwards.
 */
#include "DamagedInput.h"

#include <platform/system/Exception.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velk::test {

namespace {

bool isFinite(Vertex3D const& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void ProtocolSink::checkPositions(Vertex3D const& v) {
    if (finitePositions && !isFinite(v)) faults.push_back("a position that is not finite");
}

std::uint64_t HostileInputStream::read(void* buffer, std::uint64_t n) {
    // The counter rises on every call, even at the end of the bytes, so only one read fails. The
    // position stays put, and a later read resumes there.
    if (reads++ == failAtRead) {
        failed = true;
        throw IOException(std::string("read failed"));
    }
    if (position >= bytes.size()) {
        // Asking for zero bytes at the end returns 0 even when the end is signalled by an
        // exception.
        if (signalsEnd && n > 0) throw EndOfStreamException();
        return 0;
    }
    // With chunk 3, a request for 8 of 10 bytes yields 3, so callers must loop to get the rest.
    std::uint64_t const take = std::min({n, chunk, std::uint64_t(bytes.size() - position)});
    std::memcpy(buffer, bytes.data() + position, take);
    position += take;
    return take;
}

std::int64_t HostileInputStream::seek(std::int64_t offset, int origin) {
    if (!seekable) return -1;
    std::int64_t const base = origin == 0 ? 0 : origin == 1 ? std::int64_t(position) : std::int64_t(bytes.size());
    // Tested before the addition because signed overflow is undefined. A target past the end is
    // accepted, and the next read treats it as the end.
    if (offset > 0 && base > INT64_MAX - offset) return -1;
    if (base + offset < 0) return -1;
    position = static_cast<std::uint64_t>(base + offset);
    return std::int64_t(position);
}

bool ProtocolSink::event(Kind kind, char const* name) {
    std::string const text(name);
    trace.append(text);
    if (kind == BATCH) trace.append(" ").append(std::to_string(lastBatch));
    trace.append(", ");
    // One close may follow a refused box when closesAfterRefusedBox is set; other events after a
    // refusal are faults.
    bool const closingAfterBox = kind == CLOSE && refusedBox && closesAfterRefusedBox;
    if (refused && !closingAfterBox) faults.push_back("event after a refusal: " + text);
    if (threw && kind != BATCH && kind != BOX && kind != CLOSE) faults.push_back("event after a throw: " + text);
    if (kind == OPEN && (isOpen || closed)) faults.push_back("second onOpen");
    if (kind != OPEN && !isOpen && !openedByCaller) faults.push_back("event outside the run: " + text);
    if (closed) faults.push_back("event after onClose: " + text);
    // State changes before the throw or refusal below, so an onOpen that throws still leaves the
    // run open.
    if (kind == OPEN) isOpen = true;
    if (kind == CLOSE) {
        isOpen = false;
        closed = true;
    }
    // Events of every kind share this zero-based index. If throwAt and refuseAt are equal, the
    // throw wins.
    int const index = events++;
    if (index == throwAt) {
        threw = true;
        throw SinkException{};
    }
    if (index == refuseAt) {
        refused = true;
        refusedBox = kind == BOX;
        return false;
    }
    return true;
}

bool ProtocolSink::batch(std::uint64_t count, char const* name) {
    // Set before event(), which writes it to the trace: 12 facets appear as "facets 12, ".
    lastBatch = count;
    if ((count == 0 && !allowEmptyBatches) || count > maximumBatch)
        faults.push_back(std::string(name) + " of " + std::to_string(count));
    facets += count;
    return event(BATCH, name);
}

bool ProtocolSink::onOpen() { return event(OPEN, "open"); }
bool ProtocolSink::onNumberOfFacets(std::uint64_t) { return event(OTHER, "count"); }
bool ProtocolSink::onGroup(std::uint32_t) { return event(OTHER, "group"); }

bool ProtocolSink::onFacets(Vertex3D const* vertices, std::uint64_t numberOfVertices,
                            Stereolithography::ReferenceFacet const* list, std::uint64_t numberOfFacets) {
    for (std::uint64_t i = 0; i < numberOfVertices; ++i)
        checkPositions(vertices[i]);
    for (std::uint64_t i = 0; i < numberOfFacets; ++i) {
        for (std::uint64_t corner : {std::uint64_t(list[i].a), std::uint64_t(list[i].b), std::uint64_t(list[i].c)}) {
            if (corner >= numberOfVertices) {
                faults.push_back("corner " + std::to_string(corner) + " of " + std::to_string(numberOfVertices));
                // One fault per facet is enough. Indices start at zero, so corner 4 of 4 vertices
                // is already out of range.
                break;
            }
        }
    }
    if (numberOfFacets == 0 && !allowEmptyBatches) faults.push_back("empty indexed batch");
    lastBatch = numberOfFacets;
    facets += numberOfFacets;
    return event(BATCH, "indexed facets");
}

bool ProtocolSink::onFacets(Stereolithography::TinyFacet const*, std::uint64_t count) {
    return batch(count, "tiny facets");
}
bool ProtocolSink::onFacets(Facet const* list, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        for (FacetVertex const* corner : {&list[i].a, &list[i].b, &list[i].c})
            checkPositions(corner->vertex);
    }
    return batch(count, "facets");
}
bool ProtocolSink::onHighPrecisionFacets(Stereolithography::FacetD const*, std::uint64_t count) {
    return batch(count, "precise facets");
}
bool ProtocolSink::onFacets(Stereolithography::ColorFacet const*, std::uint64_t count) {
    return batch(count, "color facets");
}
bool ProtocolSink::onHighPrecisionFacets(Stereolithography::ColorFacetD const*, std::uint64_t count) {
    return batch(count, "precise color facets");
}

bool ProtocolSink::onFacetProgress(double fraction) {
    // Written as a negated range so that NaN, which fails both comparisons, is reported too.
    if (!(fraction >= 0.0 && fraction <= 1.0)) faults.push_back("progress " + std::to_string(fraction));
    return event(OTHER, "progress");
}
bool ProtocolSink::onBoundingBox(BoundingBox3D const& box) {
    // An empty box may lie at the infinities, but a NaN bound would be an empty box only by accident.
    bool nan = false;
    for (Vector3D const& p : {box.getMinimum(), box.getMaximum()})
        nan = nan || std::isnan(p.getX()) || std::isnan(p.getY()) || std::isnan(p.getZ());
    if (finitePositions && (nan || (!box.isEmpty() && !(box.getMinimum().isFinite() && box.getMaximum().isFinite()))))
        faults.push_back("a box that is not finite");
    return event(BOX, "box");
}
bool ProtocolSink::onFaceId(std::uint32_t) { return event(OTHER, "face"); }
bool ProtocolSink::onClose() { return event(CLOSE, "close"); }

// Returns every proper prefix, the empty one included, then copies with a single byte replaced.
// "AB" gives 2 prefixes and 12 replacements, 14 in all; total bytes grow with the square of the
// length, so keep inputs small.
std::vector<std::string> makeDamagedCopies(std::string const& valid) {
    std::vector<std::string> copies;
    for (std::size_t n = 0; n < valid.size(); ++n)
        copies.push_back(valid.substr(0, n));
    for (std::size_t i = 0; i < valid.size(); ++i) {
        for (char value : {'\0', '\xFF', '\x7F', '-', '9', '\n'}) {
            // Replacing a byte with itself would add an undamaged copy.
            if (valid[i] == value) continue;
            copies.push_back(valid);
            copies.back()[i] = value;
        }
    }
    return copies;
}

}  // namespace Velk::test
