// Every block is assembled in memory with its size worked out in 64 bits, so that one too large for
// the 32-bit size field is refused before a byte of it is written; the lead and the payload then go
// out in two writes.
//
// The compact encoder sorts corner numbers rather than corners and merges each corner with the last
// vertex kept in that order only, so a batch of n facets costs one sort of 3n numbers.

#include <geometry/io/ExtensibleBinarySurfaceWriter.h>
#include <platform/math/NURBSCurve.h>
#include <platform/math/TrimmedNURBSSurface.h>
#include <platform/system/Debug.h>
#include <platform/text/Messages.h>
#include <utility/SafePointer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "detail/Bytes.h"
#include "detail/FormatLimits.h"
#include "detail/XbsrfKeyText.h"

namespace Velk {
namespace {

// The largest payload size that the 32-bit field in a block's lead can state.
constexpr std::uint64_t SIZE_LIMIT = 0xFFFFFFFF;
constexpr std::uint64_t COMPACT_FACET_LIMIT = detail::XBSRF_FACET_LIMIT;
constexpr std::uint64_t COUNT_LIMIT = detail::XBSRF_COUNT_LIMIT;

// The limit itself is still allowed, here and in `fitsText`.
bool isWithinCount(std::uint64_t n) { return n <= COUNT_LIMIT; }
bool fitsText(std::string const& text) { return text.size() <= detail::XBSRF_TEXT_LIMIT; }

/// Whether the reader takes a surface's counts and loops; the loops count only in the extended
/// layout, which alone carries them.
bool isReadable(TrimmedNURBSSurface const& surface, bool legacy) {
    // Everything is looked at before `onSurface` builds its block, so a refused surface costs no
    // allocation and leaves the stream as it was.
    auto const& curves = surface.getTrimmingCurves();
    if (!isWithinCount(surface.getNumberOfControlPointsU()) || !isWithinCount(surface.getNumberOfControlPointsV()) ||
        !isWithinCount(surface.getUKnots().size()) || !isWithinCount(surface.getVKnots().size()) ||
        !isWithinCount(curves.size())) {
        return false;
    }
    for (NURBSCurve2D const& curve : curves) {
        std::uint32_t const p = curve.getNumberOfControlPoints();
        // A trimming curve needs at least one control point, while its knot count is only held to
        // the upper limit.
        if (p == 0 || !isWithinCount(p) || !isWithinCount(curve.getNumberOfKnots())) return false;
    }
    if (legacy) return true;
    auto const& loops = surface.getLoops();
    return isWithinCount(loops.size()) &&
           std::all_of(loops.begin(), loops.end(), [&curves](TrimmedNURBSSurface::Loop const& loop) {
               // Both ends of a loop are curve numbers and the second is included. With four
               // curves {0, 3} and {2, 2} pass, while {0, 4} runs past the end and {2, 1} runs
               // backwards. A surface without trimming curves can therefore have no loops here.
               return loop.first <= loop.second && loop.second < curves.size();
           });
}

// Rounds up to the next multiple of 4: adding 3 and clearing the two lowest bits turns 13 into 16
// and leaves 16 as it is. The 64-bit argument lets callers compare the result with `SIZE_LIMIT`
// without wrapping.
constexpr std::uint64_t getPadded(std::uint64_t n) { return (n + 3) & ~std::uint64_t(3); }

xbsrf::Facet getCorners(Vertex3D const& a, Vertex3D const& b, Vertex3D const& c) { return {a, b, c}; }

// Narrowing happens inside the corner functions given to `takeFacets`, so the position check there
// sees the same float values that end up in the block.
Vertex3D getNarrowed(Stereolithography::VertexD const& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace

/// A block's tag and payload, built before anything is written.
class ExtensibleBinarySurfaceWriter::Block {
public:
    // Copies exactly four characters and no terminator, so `getTag` must be read by length and not
    // as a C string.
    explicit Block(char const* tag_) : tag{tag_[0], tag_[1], tag_[2], tag_[3]} {}

    /// Whether the payload's size fits the lead.
    bool fits(std::uint64_t size) const noexcept { return size <= SIZE_LIMIT; }
    // Sets aside capacity only; the payload's size, which becomes the block's size field, grows
    // with what is really appended.
    void reserve(std::uint64_t n) { payload.reserve(static_cast<std::size_t>(n)); }
    void u16(std::uint16_t v) { detail::putUInt16LE(grow(2), v); }
    void u32(std::uint32_t v) { detail::putUInt32LE(grow(4), v); }
    void f32(float v) { detail::putFloatLE(grow(4), v); }
    void f64(double v) { detail::putDoubleLE(grow(8), v); }
    void vertex(Vertex3D const& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void doubles(std::vector<double> const& values) {
        for (double v : values)
            f64(v);
    }
    void bytes(void const* data, std::uint64_t n) {
        // An empty vector may hand over a null pointer, which `memcpy` must not get even for 0
        // bytes.
        if (n == 0) return;
        // The offset is taken before the resize because growing may move the storage; the address
        // is worked out afterwards.
        std::size_t const at = payload.size();
        payload.resize(at + static_cast<std::size_t>(n));
        std::memcpy(payload.data() + at, data, static_cast<std::size_t>(n));
    }
    // Zero bytes fill the payload up to a multiple of 4. They become part of the payload, so the
    // size in the lead counts them. Call it last, since later fields would follow the padding.
    void pad() { payload.resize(static_cast<std::size_t>(getPadded(payload.size())), 0); }

    char const* getTag() const noexcept { return tag; }
    std::vector<unsigned char> const& getPayload() const noexcept { return payload; }

private:
    // Appends n bytes and returns where they start. The pointer holds only until the payload grows
    // again, so the callers fill it at once.
    unsigned char* grow(std::size_t n) {
        payload.resize(payload.size() + n);
        return payload.data() + payload.size() - n;
    }

    char tag[4];
    std::vector<unsigned char> payload;
};

/// Orders corner numbers by x, then y, then z. NaN sorts after every number and equal to itself,
/// so that a corner with a NaN coordinate cannot break the order the sort relies on.
class ExtensibleBinarySurfaceWriter::SortVertices {
public:
    explicit SortVertices(Vertex3D const* vertices_) noexcept : vertices(vertices_) {}

    // Compares by the first coordinate that differs, so corners with equal coordinates end up side
    // by side, which is what the merge in `flushCompact` builds on.
    bool operator()(unsigned int i, unsigned int j) const noexcept {
        Vertex3D const& p = vertices[i];
        Vertex3D const& q = vertices[j];
        if (!same(p.x, q.x)) return less(p.x, q.x);
        if (!same(p.y, q.y)) return less(p.y, q.y);
        return less(p.z, q.z);
    }

private:
    // Plain equality says that NaN differs from itself; the second test lets two NaN coordinates
    // count as equal, so that the comparison goes on to the next coordinate.
    static bool same(float a, float b) noexcept { return a == b || (std::isnan(a) && std::isnan(b)); }
    static bool less(float a, float b) noexcept {
        // Reached with a NaN on either side: true only when the left value is a number and the
        // right one is not, which puts NaN last.
        if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
        return a < b;
    }

    Vertex3D const* vertices;
};

ExtensibleBinarySurfaceWriter::ExtensibleBinarySurfaceWriter() = default;

ExtensibleBinarySurfaceWriter::ExtensibleBinarySurfaceWriter(OutputStream* stream) : output(stream) {}

bool ExtensibleBinarySurfaceWriter::write(void const* bytes, std::uint64_t n) {
    // The stream is looked up and dereferenced for every write, so a missing one shows at the
    // first block and not when the writer is constructed.
    SafePointer<OutputStream> const stream(output.getStream());
    *stream;  // No stream: NullPointerException.
    return output.write(bytes, n);
}

bool ExtensibleBinarySurfaceWriter::writeBlock(Block const& block) {
    std::vector<unsigned char> const& payload = block.getPayload();
    // The size is tested before the cast to 32 bits below, which would otherwise drop the upper
    // bits and state a wrong length.
    if (!block.fits(payload.size())) return false;
    unsigned char lead[8];
    std::copy(block.getTag(), block.getTag() + 4, lead);
    // The stated size leaves out the 8 bytes of the lead. A "GRUP" block with its single number
    // states 4 and takes 12 bytes in the stream.
    detail::putUInt32LE(lead + 4, static_cast<std::uint32_t>(payload.size()));
    return write(lead, sizeof lead) && write(payload.data(), payload.size());
}

bool ExtensibleBinarySurfaceWriter::onOpen() {
    // `opened` is not cleared by `onClose` or by a failed header, so a second call is refused in
    // either case.
    if (isOpen()) return false;
    // The mode is copied because the batch capacity below depends on it. Were `setCompactFacets`
    // to take effect in mid-run, a large plain batch could reach the compact encoder and overflow
    // its 16-bit indices.
    compactRun = compactFacets;
    std::uint64_t capacity = std::max<std::uint64_t>(compressionLevel, MINIMUM_BATCH);
    // At most 16,384 facets have 49,152 corners. Even if none of them merge, the highest index is
    // 49,151 and fits 16 bits.
    if (compactRun) capacity = std::min<std::uint64_t>(capacity, MAXIMUM_COMPACT_BATCH);
    // A plain batch must fit the 32-bit size of its block: 36 bytes a facet after the count.
    capacity = std::min<std::uint64_t>(capacity, (0xFFFFFFFFull - 4) / 36);
    // The limit comes to 119,304,646 facets for a plain batch. `pushFacet` compares `pending` with
    // this size to tell when the batch is full.
    batch.setSize(capacity);
    // Must be cleared before the header goes out, because each text block first flushes what is
    // pending.
    pending = 0;
    opened = true;
    facetsWritten = 0;
    currentGroup = 0;
    groupWritten = false;
    currentFaceId = 0;
    faceIdWritten = false;
    return writeHeader();
}

bool ExtensibleBinarySurfaceWriter::addText(std::string const& text) {
    // Runs the same key check as `writeHeader`, so a bad text is refused where it is added and
    // does not make `onOpen` fail later.
    if (!fitsText(text) || !detail::readXbsrfKeyText(text)) return false;
    texts.push_back(text);
    return true;
}

bool ExtensibleBinarySurfaceWriter::addComment(std::string const& text) {
    if (!fitsText(text)) return false;
    comments.push_back(text);
    return true;
}

std::vector<std::string> ExtensibleBinarySurfaceWriter::getHeaderTexts() const {
    auto const key = [](char const* name, std::string const& value) { return std::string(name) + "=" + value; };
    // The header's texts in their order; the optional ones only where they have a value.
    std::vector<std::string> lines{std::string(xbsrf::NAMESPACE_URI), "VERSION=1"};
    // For a unit other than these two no "UNIT" text is written, and `writeHeader` then starts
    // from a scale of 1.
    if (unit == xbsrf::UNIT_MILLIMETERS) lines.emplace_back("UNIT=MM");
    if (unit == xbsrf::UNIT_INCHES) lines.emplace_back("UNIT=IN");
    if (!writerName.empty()) lines.push_back(key("WRITER", writerName));
    lines.push_back(key("SUBFORMAT", std::to_string(std::uint32_t(subformat))));
    lines.push_back(key("SUBFORMAT_VERSION", std::to_string(subformatVersion)));
    if (!userName.empty()) lines.push_back(key("USER", userName));
    if (!sourcePath.empty()) lines.push_back(key("SOURCE", sourcePath));
    if (writeDateTime) {
        Date const time = generationTime.getValue() != 0 ? generationTime : Date::getNow();
        lines.push_back(key("DATETIME", Messages::getAsUTF8String(time.getTimeAsString())));
    }
    lines.push_back(key("CLOSED", closed ? "TRUE" : "FALSE"));
    // The caller's texts come last, so a "UNIT" or "SCALE" among them follows the one from
    // `setUnit` and decides the scale in `writeHeader`.
    lines.insert(lines.end(), texts.begin(), texts.end());
    return lines;
}

bool ExtensibleBinarySurfaceWriter::writeHeader() {
    // The texts are built once and used for both the check and the writing, so a "DATETIME" taken
    // from the clock is the same in both.
    std::vector<std::string> const lines = getHeaderTexts();
    // A header is written whole or not at all; its unit and scale texts, in their order, give the
    // scale at which the reader takes the positions that follow.
    double scale = 1.0;
    for (std::string const& text : lines) {
        std::optional<detail::XbsrfKeyText> const set = detail::readXbsrfKeyText(text);
        // The names and the path were stored unchecked by their setters, and the key adds to their
        // length. A writer name of 1,048,570 bytes becomes 1,048,577 with "WRITER=" in front, one
        // more than 1 MiB, and the header is refused.
        if (!set || !fitsText(text)) return false;
        // Each such text replaces the scale of the one before, so the last in the header's order
        // counts.
        if (set->key == detail::XbsrfKey::UNIT || set->key == detail::XbsrfKey::SCALE) scale = set->scale;
    }
    if (!std::all_of(comments.begin(), comments.end(), fitsText)) return false;
    // From here on `getPositionLimit` answers with this value, so facets are checked against the
    // scale that the header really states.
    positionLimit = detail::getXbsrfPositionLimit(scale);
    for (std::string const& text : lines) {
        if (!writeText(text)) return false;
    }
    for (std::string const& text : comments) {
        if (!writeComment(text)) return false;
    }
    return true;
}

bool ExtensibleBinarySurfaceWriter::writeText(std::string const& text) { return writeTextBlock("TEXT", text); }

bool ExtensibleBinarySurfaceWriter::writeComment(std::string const& text) { return writeTextBlock("COMT", text); }

bool ExtensibleBinarySurfaceWriter::writeTextBlock(char const* tag, std::string const& text) {
    if (!fitsText(text)) return false;
    // Facets collected so far go out first, so that the text stands after them in the file. With
    // manual batching and facets pending this refuses and nothing is written.
    if (!flushFacetsImpl(false)) return false;
    Block block(tag);
    // States the length without padding, so that the text's end can be told from the fill bytes.
    // "CLOSED=TRUE" has 11 bytes: with this number the payload is 15, padded to 16, and the field
    // still says 11.
    block.u32(static_cast<std::uint32_t>(text.size()));
    block.bytes(text.data(), text.size());
    block.pad();
    return writeBlock(block);
}

// This event and the next two are accepted and dropped. Each facet block states its own count, so
// no total is needed in advance.
bool ExtensibleBinarySurfaceWriter::onNumberOfFacets(std::uint64_t) { return true; }
bool ExtensibleBinarySurfaceWriter::onFacetProgress(double) { return true; }
bool ExtensibleBinarySurfaceWriter::onBoundingBox(BoundingBox3D const&) { return true; }

bool ExtensibleBinarySurfaceWriter::onGroup(std::uint32_t group) { return writeGroup(group); }

bool ExtensibleBinarySurfaceWriter::writeGroup(unsigned int group) {
    // `currentGroup` starts at 0, so by default a first group 0 is skipped. With
    // `ignoreWrittenGroup` false that first 0 is written, and repeats are still skipped because
    // `groupWritten` is set by then.
    if ((ignoreWrittenGroup || groupWritten) && group == currentGroup) return true;
    // The pending facets belong to the group before, so they must leave ahead of the new "GRUP"
    // block.
    if (!flushFacetsImpl(false)) return false;
    Block block("GRUP");
    block.u32(group);
    if (!writeBlock(block)) return false;
    // The state changes only after the block is out. After a failed write the same group is
    // therefore tried again and not taken for written.
    currentGroup = group;
    groupWritten = true;
    return true;
}

bool ExtensibleBinarySurfaceWriter::onFaceId(std::uint32_t id) { return onFaceIds(id); }

bool ExtensibleBinarySurfaceWriter::onFaceIds(unsigned int id) {
    // Unlike a group, a first face id of 0 is written, since nothing counts as current until one
    // block has gone out.
    if (faceIdWritten && id == currentFaceId) return true;
    // Facets batched under the previous id must precede the new one in the file.
    if (!flushFacetsImpl(false)) return false;
    Block block("FCID");
    block.u32(id);
    if (!writeBlock(block)) return false;
    currentFaceId = id;
    faceIdWritten = true;
    return true;
}

bool ExtensibleBinarySurfaceWriter::onBeginEntity(unsigned int id) { return writeBeginEntity(id); }

bool ExtensibleBinarySurfaceWriter::writeBeginEntity(unsigned int id) {
    if (!flushFacetsImpl(false)) return false;
    Block block("TNEB");
    block.u32(id);
    if (!writeBlock(block)) return false;
    // Remembered only once its block is written, so the list holds just the entities that were
    // opened in the stream.
    entities.push_back(id);
    return true;
}

bool ExtensibleBinarySurfaceWriter::onEndEntity() { return writeEndEntity(); }

bool ExtensibleBinarySurfaceWriter::writeEndEntity() {
    if (!flushFacetsImpl(false)) return false;
    // "TNEE" carries no id and closes the entity opened last, so the list serves as a stack and
    // guards against an end without a beginning.
    if (entities.empty()) return false;
    if (!writeBlock(Block("TNEE"))) return false;
    entities.pop_back();
    return true;
}

bool ExtensibleBinarySurfaceWriter::writeColor(xbsrf::RGBA const& color) {
    if (!flushFacetsImpl(false)) return false;
    Block block("COLR");
    block.bytes(&color, sizeof color);
    return writeBlock(block);
}

bool ExtensibleBinarySurfaceWriter::writeMaterial(xbsrf::Material const& material) {
    if (!flushFacetsImpl(false)) return false;
    Block block("MATR");
    block.bytes(&material, sizeof material);
    return writeBlock(block);
}

bool ExtensibleBinarySurfaceWriter::writeClass(std::string const& name) {
    // The sum covers the two 4-byte numbers, the name and its padding. A name of 5 bytes gives 13,
    // padded to 16.
    if (getPadded(8 + std::uint64_t(name.size())) > SIZE_LIMIT) return false;
    if (!flushFacetsImpl(false)) return false;
    if (classes.contains(name)) return true;
    // Ids start at 1 because 0 is the answer of `getClassId` for an unknown name. A counter that
    // wraps round to 0 is refused for the same reason.
    if (++classCounter == 0) return false;
    classes.emplace(name, classCounter);
    Block block("CLAS");
    block.u32(classCounter);
    block.u32(static_cast<std::uint32_t>(name.size()));
    block.bytes(name.data(), name.size());
    block.pad();
    return writeBlock(block);
}

unsigned ExtensibleBinarySurfaceWriter::getClassId(std::string const& name) const {
    auto const found = classes.find(name);
    return found == classes.end() ? 0 : found->second;
}

bool ExtensibleBinarySurfaceWriter::writeInstance(unsigned int classId, std::vector<std::uint8_t> const& data) {
    if (getPadded(4 + std::uint64_t(data.size())) > SIZE_LIMIT) return false;
    if (!flushFacetsImpl(false)) return false;
    Block block("INST");
    block.u32(classId);
    block.bytes(data.data(), data.size());
    block.pad();
    return writeBlock(block);
}

bool ExtensibleBinarySurfaceWriter::pushFacet(xbsrf::Facet const& facet) {
    // A full batch is not written until one more facet arrives. With a capacity of 128 the 128th
    // facet only fills it, and the 129th sends it out and becomes the first of the next.
    if (pending == batch.getSize()) {
        // With manual batching the facet is refused and the full batch stays as it is until
        // `flushFacets` is called.
        if (manualBatching || !flushFacetsImpl(true)) return false;
    }
    batch[pending++] = facet;
    return true;
}

// Before `onOpen` (a compact batch may come then) no header has set the scale, and the writer's unit
// stands for it.
float ExtensibleBinarySurfaceWriter::getPositionLimit() const noexcept {
    if (isOpen()) return positionLimit;
    return detail::getXbsrfPositionLimit(unit == xbsrf::UNIT_INCHES ? detail::INCH_SCALE : 1.0);
}

// Common path of the facet events: `corners` turns any record type into three float positions,
// which are checked, batched and written alike. Whatever else a record holds is dropped, apart
// from a colour used as group.
template <class Record, class Corners>
bool ExtensibleBinarySurfaceWriter::takeFacets(Record const* records, std::uint64_t count, Corners corners) {
    if (!isOpen()) return false;
    auto const positions = [&corners](Record const& r) {
        xbsrf::Facet const f = corners(r);
        return std::array{f.a, f.b, f.c};
    };
    // The whole input is checked before the first facet is pushed, so one bad corner leaves the
    // batch and the stream untouched.
    if (!detail::isWritableBatch(records, count, positions, getPositionLimit())) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Settled at compile time: only record types with a `color` member get this branch, and
        // for the others it is not compiled at all.
        if constexpr (requires { records[i].color; }) {
            // A change of colour flushes the batch through `writeGroup`. Colours 5, 5, 7 give
            // "GRUP" 5, a block of two facets, "GRUP" 7 and then one pending facet, so input
            // sorted by colour makes fewer and larger blocks. With manual batching a change of
            // colour is refused while facets are pending.
            if (colorAsGroup && records[i].color != currentGroup && !writeGroup(records[i].color)) return false;
        }
        if (!pushFacet(corners(records[i]))) return false;
    }
    return true;
}

bool ExtensibleBinarySurfaceWriter::onFacets(Facet const* facets, std::uint64_t count) {
    return takeFacets(facets, count, [](Facet const& f) { return getCorners(f.a.vertex, f.b.vertex, f.c.vertex); });
}

bool ExtensibleBinarySurfaceWriter::onFacets(Stereolithography::TinyFacet const* facets, std::uint64_t count) {
    return takeFacets(facets, count, [](Stereolithography::TinyFacet const& f) { return getCorners(f.a, f.b, f.c); });
}

bool ExtensibleBinarySurfaceWriter::onHighPrecisionFacets(Stereolithography::FacetD const* facets,
                                                          std::uint64_t count) {
    return takeFacets(facets, count, [](Stereolithography::FacetD const& f) {
        return getCorners(getNarrowed(f.a.vertex), getNarrowed(f.b.vertex), getNarrowed(f.c.vertex));
    });
}

bool ExtensibleBinarySurfaceWriter::onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) {
    return takeFacets(facets, count, [](Stereolithography::ColorFacet const& f) {
        return getCorners(f.facet.a.vertex, f.facet.b.vertex, f.facet.c.vertex);
    });
}

bool ExtensibleBinarySurfaceWriter::onHighPrecisionFacets(Stereolithography::ColorFacetD const* facets,
                                                          std::uint64_t count) {
    return takeFacets(facets, count, [](Stereolithography::ColorFacetD const& f) {
        return getCorners(getNarrowed(f.facet.a.vertex), getNarrowed(f.facet.b.vertex), getNarrowed(f.facet.c.vertex));
    });
}

bool ExtensibleBinarySurfaceWriter::onFacets(Vertex3D const* vertices, std::uint64_t numberOfVertices,
                                             Stereolithography::ReferenceFacet const* facets,
                                             std::uint64_t numberOfFacets) {
    if (!isOpen()) return false;
    // Answered before the arrays are looked at, so an empty batch may come with null pointers.
    if (numberOfFacets == 0) return true;
    // Checked before the flush, so that a refused batch does not push out the pending facets
    // either.
    if (!isWritableIndexed(vertices, numberOfVertices, facets, numberOfFacets)) return false;
    // Facets given earlier one by one keep their place ahead of this block.
    if (!flushFacetsImpl(false)) return false;
    return writeIndexed(vertices, numberOfVertices, facets, numberOfFacets);
}

bool ExtensibleBinarySurfaceWriter::onCompactFacets(Vertex3D const* vertices, std::uint64_t vertexCount,
                                                    Stereolithography::ReferenceFacet const* facets,
                                                    std::uint64_t facetCount) {
    if (facetCount == 0) return true;
    if (vertexCount == 0) return false;
    // No test for an open writer comes first, unlike in the indexed `onFacets`; before `onOpen`
    // the position limit comes from the unit alone.
    if (!isWritableIndexed(vertices, vertexCount, facets, facetCount)) return false;
    if (!flushFacetsImpl(false)) return false;
    return writeIndexed(vertices, vertexCount, facets, facetCount);
}

// Every vertex is checked, used or not: a piece may carry them all.
bool ExtensibleBinarySurfaceWriter::isWritableIndexed(Vertex3D const* vertices, std::uint64_t vertexCount,
                                                      Stereolithography::ReferenceFacet const* facets,
                                                      std::uint64_t facetCount) const {
    if (vertices == nullptr || facets == nullptr) return false;
    for (std::uint64_t i = 0; i < facetCount; ++i) {
        Stereolithography::ReferenceFacet const& f = facets[i];
        // Comes ahead of every use of the indices. `writeIndexed` uses them to address its table
        // without another test.
        if (f.a >= vertexCount || f.b >= vertexCount || f.c >= vertexCount) return false;
    }
    return detail::isWritableBatch(
        vertices, vertexCount, [](Vertex3D const& v) { return std::array{v}; }, getPositionLimit());
}

// The reader refuses a compact block with more than three vertices a facet or with more facets than
// its limit; such a batch goes out in pieces, each with only the vertices its facets use.
bool ExtensibleBinarySurfaceWriter::writeIndexed(Vertex3D const* vertices, std::uint64_t vertexCount,
                                                 Stereolithography::ReferenceFacet const* facets,
                                                 std::uint64_t facetCount) {
    // The count is cut into runs of at most the limit, and the last run takes the rest. The
    // vertices are chosen anew for each run, as each block has its own table.
    for (std::uint64_t first = 0; first < facetCount; first += COMPACT_FACET_LIMIT) {
        std::uint64_t const n = std::min(COMPACT_FACET_LIMIT, facetCount - first);
        Stereolithography::ReferenceFacet const* piece = facets + first;
        // Few enough vertices go out as they are, with the indices unchanged. Two facets over 4
        // vertices pass, as 4 is at most 6; a single facet over the same 4 is renumbered, as 4
        // exceeds 3.
        if (vertexCount <= 3 * n) {
            if (!writeCompact(vertices, vertexCount, piece, n, false)) return false;
            continue;
        }
        // The indices have 16 bits, so no facet can name vertex 65,536 or a later one and the
        // table need not be longer. It first holds marks for the used vertices and then their new
        // numbers.
        std::vector<std::uint32_t> renumbered(std::min<std::uint64_t>(vertexCount, 65536), 0);
        for (std::uint64_t i = 0; i < n; ++i)
            renumbered[piece[i].a] = renumbered[piece[i].b] = renumbered[piece[i].c] = 1;
        std::vector<Vertex3D> used;
        for (std::size_t v = 0; v < renumbered.size(); ++v) {
            if (renumbered[v] == 0) continue;
            // The new number overwrites the mark. The first used vertex gets 0, which also means
            // unused, but the loop has passed it by then and does not read it as a mark again. A
            // facet {1, 4, 9} marks three entries, which become 0, 1 and 2.
            renumbered[v] = static_cast<std::uint32_t>(used.size());
            used.push_back(vertices[v]);
        }
        // The caller's facets are const, so the new indices go into a copy.
        std::vector<Stereolithography::ReferenceFacet> kept(piece, piece + n);
        for (Stereolithography::ReferenceFacet& f : kept) {
            f = {static_cast<std::uint16_t>(renumbered[f.a]), static_cast<std::uint16_t>(renumbered[f.b]),
                 static_cast<std::uint16_t>(renumbered[f.c])};
        }
        // Three corners a facet use at most 3n different vertices, so the piece now meets the
        // ratio tested above.
        if (!writeCompact(used.data(), used.size(), kept.data(), n, false)) return false;
    }
    return true;
}

bool ExtensibleBinarySurfaceWriter::writeCompact(Vertex3D const* vertices, std::uint64_t vertexCount,
                                                 Stereolithography::ReferenceFacet const* facets,
                                                 std::uint64_t facetCount, bool pad) {
    // Two 4-byte counts, 12 bytes a vertex and 6 a facet. Three vertices and one facet make 8 + 36
    // + 6 = 50 bytes.
    std::uint64_t const size = 8 + detail::getSpan(vertexCount, 12) + detail::getSpan(facetCount, 6);
    // The 3 bytes held back leave room for padding, so a block that passes here still fits its
    // size field after `pad`.
    if (vertexCount > SIZE_LIMIT || size > SIZE_LIMIT - 3) return false;
    Block block("CFAC");
    block.reserve(size + 3);
    block.u32(static_cast<std::uint32_t>(vertexCount));
    block.u32(static_cast<std::uint32_t>(facetCount));
    for (std::uint64_t i = 0; i < vertexCount; ++i)
        block.vertex(vertices[i]);
    for (std::uint64_t i = 0; i < facetCount; ++i) {
        block.u16(facets[i].a);
        block.u16(facets[i].b);
        block.u16(facets[i].c);
    }
    // An odd number of facets leaves the payload 2 bytes short of a multiple of 4, so the 50 bytes
    // of the smallest block become 52. Batches are padded, and blocks made from the caller's own
    // indices are not.
    if (pad) block.pad();
    if (!writeBlock(block)) return false;
    // Counted after the write, so `getNumberOfFacets` leaves out a block that failed.
    facetsWritten += facetCount;
    return true;
}

bool ExtensibleBinarySurfaceWriter::flushFacets() { return flushFacetsImpl(true); }

bool ExtensibleBinarySurfaceWriter::flushFacetsImpl(bool force) {
    if (pending == 0) return true;
    // Only `flushFacets` and a full automatic batch come with `force`. Other blocks pass false, so
    // with manual batching they are refused as long as facets wait; with nothing pending the line
    // above has already let them through.
    if (!force && manualBatching) return false;
    if (!(compactRun ? flushCompact() : flushPlain())) return false;
    // Cleared on success only, so after a failed write the facets are still in the batch.
    pending = 0;
    return true;
}

bool ExtensibleBinarySurfaceWriter::flushPlain() {
    if (4 + detail::getSpan(pending, sizeof(xbsrf::Facet)) > SIZE_LIMIT) return false;
    Block block("FACT");
    // Three corners of three floats make 36 bytes a facet, so a batch of two takes 4 + 72 = 76
    // bytes. No padding is needed, since every field has 4 bytes.
    block.reserve(4 + pending * sizeof(xbsrf::Facet));
    block.u32(static_cast<std::uint32_t>(pending));
    for (std::uint64_t i = 0; i < pending; ++i) {
        block.vertex(batch[i].a);
        block.vertex(batch[i].b);
        block.vertex(batch[i].c);
    }
    if (!writeBlock(block)) return false;
    facetsWritten += pending;
    return true;
}

bool ExtensibleBinarySurfaceWriter::flushCompact() {
    std::uint32_t const cornerCount = static_cast<std::uint32_t>(3 * pending);
    std::vector<Vertex3D> corners(cornerCount);
    for (std::uint64_t i = 0; i < pending; ++i) {
        // Corner c of facet i gets number 3i + c. The sort moves only these numbers, so the way
        // back from a corner to its facet is kept.
        corners[3 * i] = batch[i].a;
        corners[3 * i + 1] = batch[i].b;
        corners[3 * i + 2] = batch[i].c;
    }
    vertexOrder.resize(cornerCount);
    std::iota(vertexOrder.begin(), vertexOrder.end(), 0u);
    std::sort(vertexOrder.begin(), vertexOrder.end(), SortVertices(corners.data()));

    // Squared distances are compared, which spares a square root for each corner.
    float const toleranceSquared = static_cast<float>(mergingTolerance * mergingTolerance);
    auto const joins = [this, toleranceSquared](Vertex3D const& kept, Vertex3D const& v) {
        if (mergingTolerance > 0) {
            // A corner that is not a number joins nothing, not even within the tolerance.
            float const dx = v.x - kept.x, dy = v.y - kept.y, dz = v.z - kept.z;
            return dy * dy + dx * dx + dz * dz <= toleranceSquared;
        }
        // With a tolerance of 0 only equal positions join. NaN is equal to nothing, so such a
        // corner gets a vertex of its own here too.
        return v.x == kept.x && v.y == kept.y && v.z == kept.z;
    };
    std::vector<std::uint32_t> merged(cornerCount);
    mergedVertices.clear();
    for (std::uint32_t corner : vertexOrder) {
        Vertex3D const& v = corners[corner];
        // Only the vertex kept last is compared, and its position stands for all that join it.
        // With tolerance 0.1 and corners at x = 0, 0.08 and 0.16, the second joins the first,
        // while the third is 0.16 from the kept one and starts a new vertex. Close corners can
        // also stay apart when another lies between them in the order: (0, 0, 0) and (0.06, 0, 0)
        // do not join if (0.05, 5, 0) is in the batch.
        if (mergedVertices.empty() || !joins(mergedVertices.back(), v)) mergedVertices.push_back(v);
        // Stored under the corner's own number and not its place in the order, so the facets can
        // be rebuilt below in the sequence in which they came.
        merged[corner] = static_cast<std::uint32_t>(mergedVertices.size() - 1);
    }
    // Every facet is kept, even one whose corners merged and now repeat an index, so the block's
    // count equals `pending`.
    indexedFacets.resize(pending);
    for (std::uint64_t i = 0; i < pending; ++i) {
        // The casts lose nothing, because the compact capacity set in `onOpen` keeps the indices
        // below 49,152.
        indexedFacets[i] = {static_cast<std::uint16_t>(merged[3 * i]), static_cast<std::uint16_t>(merged[3 * i + 1]),
                            static_cast<std::uint16_t>(merged[3 * i + 2])};
    }
    return writeCompact(mergedVertices.data(), mergedVertices.size(), indexedFacets.data(), pending, true);
}

bool ExtensibleBinarySurfaceWriter::onCurve(NURBSCurve const& curve) {
    std::uint32_t const m = curve.getNumberOfControlPoints();
    std::uint32_t const k = curve.getNumberOfKnots();
    // Checked before the block is begun, so a refused curve leaves nothing in the stream.
    if (m == 0 || k == 0 || !isWithinCount(m) || !isWithinCount(k)) return false;
    Block block("NCUR");
    block.u32(0);
    block.u32(m);
    block.u32(k);
    scratch = curve.getPackedRationalControlPoints();
    // The control points come before the knots, in the same order as their counts above.
    block.doubles(scratch);
    block.doubles(curve.getKnots());
    // Holds by construction: 12 bytes of leading numbers and then 8 for each double, so the block
    // needs no padding.
    VELK_CHECK_TEXT(block.getPayload().size() % sizeof(std::uint32_t) == 0, "block.lead.size % sizeof(uint32) == 0");
    return writeBlock(block);
}

bool ExtensibleBinarySurfaceWriter::onCurves(NURBSCurve const* curves, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
        // Stops at the first curve refused; those before it are already in the stream.
        if (!onCurve(curves[i])) return false;
    }
    return true;
}

bool ExtensibleBinarySurfaceWriter::onSurface(TrimmedNURBSSurface const& surface) {
    if (surface.getNumberOfControlPoints() == 0 || !isReadable(surface, legacyNURBS)) return false;
    auto const& curves = surface.getTrimmingCurves();
    auto const& loops = surface.getLoops();
    // The fixed part is five 4-byte numbers and four doubles, 52 bytes, and the extended layout
    // adds two numbers for 60. A control point takes four doubles and a knot one. An untrimmed
    // surface of 2 by 2 points with 4 knots each way takes 52 + 128 + 64 = 244 bytes in the legacy
    // layout.
    std::uint64_t size = (legacyNURBS ? 52 : 60) + 32 * surface.getNumberOfControlPoints() +
                         8 * (std::uint64_t(surface.getUKnots().size()) + surface.getVKnots().size());
    for (NURBSCurve2D const& curve : curves)
        size += 8 + 24 * std::uint64_t(curve.getNumberOfControlPoints()) + 8 * std::uint64_t(curve.getNumberOfKnots());
    if (!legacyNURBS) size += 8 * std::uint64_t(loops.size());
    // Tested before anything is reserved. The sum must follow the fields written below, so a field
    // added there has to be added here as well.
    if (size > SIZE_LIMIT) return false;

    Block block(legacyNURBS ? "NSRF" : "NSRP");
    block.reserve(size);
    block.u32(surface.getNumberOfControlPointsU());
    block.u32(surface.getNumberOfControlPointsV());
    block.u32(static_cast<std::uint32_t>(surface.getUKnots().size()));
    block.u32(static_cast<std::uint32_t>(surface.getVKnots().size()));
    block.f64(surface.getUInterval().first);
    block.f64(surface.getUInterval().second);
    block.f64(surface.getVInterval().first);
    block.f64(surface.getVInterval().second);
    block.u32(static_cast<std::uint32_t>(curves.size()));
    // The flag and the loop count stand between the curve count and the control points, in the
    // extended layout only. The tag tells a reader which of the two layouts follows.
    if (!legacyNURBS) {
        block.u32(surface.getFlag() ? 1 : 0);
        block.u32(static_cast<std::uint32_t>(loops.size()));
    }
    scratch = surface.getPackedRationalControlPoints();
    block.doubles(scratch);
    block.doubles(surface.getUKnots());
    block.doubles(surface.getVKnots());
    // Each curve carries its own two counts ahead of its data, because the curves may differ in
    // length and follow one another without a table of offsets.
    for (NURBSCurve2D const& curve : curves) {
        block.u32(curve.getNumberOfControlPoints());
        block.u32(curve.getNumberOfKnots());
        block.doubles(curve.getPackedRationalControlPoints());
        block.doubles(curve.getKnots());
    }
    // The loops close the block, after the curves that they refer to by number.
    if (!legacyNURBS) {
        for (TrimmedNURBSSurface::Loop const& loop : loops) {
            block.u32(loop.first);
            block.u32(loop.second);
        }
    }
    VELK_CHECK_TEXT(block.getPayload().size() % sizeof(std::uint32_t) == 0,
                    "block.block.lead.size % sizeof(uint32) == 0");
    return writeBlock(block);
}

bool ExtensibleBinarySurfaceWriter::onSurfaces(TrimmedNURBSSurface const* surfaces, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
        // Ends at the first surface refused, with the earlier ones already written.
        if (!onSurface(surfaces[i])) return false;
    }
    return true;
}

bool ExtensibleBinarySurfaceWriter::onClose() {
    // The last facets have to be out before the end mark. With manual batching, call `flushFacets`
    // first, or closing is refused and "ENDM" is not written.
    if (!flushFacetsImpl(false)) return false;
    if (!writeBlock(Block("ENDM"))) return false;
    if (!isOpen()) return false;
    // The encoder's work arrays are emptied, since a closed writer cannot be opened for another
    // run. The counts and the current group stay and can still be asked for.
    vertexOrder = {};
    mergedVertices = {};
    indexedFacets = {};
    return true;
}

}  // namespace Velk
