#include <geometry/io/BinarySTLWriter.h>
#include <platform/io/File.h>
#include <platform/system/Exception.h>
#include <utility/SafePointer.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "detail/Bytes.h"
#include "detail/FormatLimits.h"
#include "detail/PairedNormals.h"
#include "detail/STLHeaderWords.h"

namespace Velk {
namespace {

constexpr std::uint64_t HEAD_SIZE = 84;

/// The cross product whose unit vector is the facet normal, in doubles.
Vector3D getNormalDirection(Facet const& f) {
    Vector3D const a = Stereolithography::getVertexA(f);
    return Vector3D::cross(Stereolithography::getVertexB(f) - a, Stereolithography::getVertexC(f) - a);
}

void putRecord(unsigned char* out, Facet const& f, Vector3D const& unitNormal, std::uint16_t attribute) {
    Vertex3D const normal = Stereolithography::getAsVertex(unitNormal);
    Vertex3D const corners[4] = {normal, f.a.vertex, f.b.vertex, f.c.vertex};
    for (std::size_t i = 0; i < 4; ++i) {
        detail::putFloatLE(out + 12 * i, corners[i].x);
        detail::putFloatLE(out + 12 * i + 4, corners[i].y);
        detail::putFloatLE(out + 12 * i + 8, corners[i].z);
    }
    out[48] = static_cast<unsigned char>(attribute);
    out[49] = static_cast<unsigned char>(attribute >> 8);
}

Facet const& getFacet(Facet const& f) { return f; }
Facet const& getFacet(Stereolithography::ColorFacet const& f) { return f.facet; }
std::uint16_t getAttribute(Facet const&) { return 0; }
std::uint16_t getAttribute(Stereolithography::ColorFacet const& f) {
    // The two low-order bytes of the colour word, in memory order.
    unsigned char bytes[4];
    std::memcpy(bytes, &f.color, 4);
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

/// The largest coordinate magnitude its reader takes back: a file marked as drawn in inches is
/// read scaled, and must stay within the limit so.
float getCoordinateLimit(double scale) {
    static float const millimetres = detail::getSTLCoordinateLimit(1.0);
    static float const inches = detail::getSTLCoordinateLimit(detail::INCH_SCALE);
    return scale == detail::INCH_SCALE ? inches : millimetres;
}

/// A float's magnitude as its bits without the sign: these order as the magnitudes do, with NaN
/// above infinity, so that the largest of many is a plain integer maximum and a NaN among them
/// exceeds every limit.
std::uint32_t getMagnitudeBits(float x) { return std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu; }

std::uint32_t getPeakBits(Facet const& f) {
    std::uint32_t peak = 0;
    for (Vertex3D const& v : {f.a.vertex, f.b.vertex, f.c.vertex}) {
        peak = std::max(peak, getMagnitudeBits(v.x));
        peak = std::max(peak, getMagnitudeBits(v.y));
        peak = std::max(peak, getMagnitudeBits(v.z));
    }
    return peak;
}

void putHead(unsigned char* head, std::string const& text, std::uint64_t count) {
    std::memset(head, ' ', 80);
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the head is 80 bytes padded with spaces, not a string.
    std::memcpy(head, text.data(), std::min<std::size_t>(text.size(), 80));
    detail::putUInt32LE(head + 80, count > 0xFFFFFFFF ? 0 : static_cast<std::uint32_t>(count));
}

/// The scale a reader that honours the unit words applies to the records under `head`: the last
/// of them counts, and a description may carry one.
double getReadScale(unsigned char const* head) {
    double scale = 1.0;
    detail::forEachSTLHeaderWord(detail::getSTLHeaderText(head, HEAD_SIZE), [&scale](std::wstring const& word) {
        if (word == L"MM") scale = 1.0;
        if (word == L"IN") scale = detail::INCH_SCALE;
    });
    return scale;
}

}  // namespace

BinarySTLWriter::BinarySTLWriter() = default;
BinarySTLWriter::BinarySTLWriter(std::wstring const& fileName) : output(fileName) {}
BinarySTLWriter::BinarySTLWriter(OutputStream* stream) : output(stream) {}
BinarySTLWriter::BinarySTLWriter(BinarySTLWriter const& other) = default;
BinarySTLWriter& BinarySTLWriter::operator=(BinarySTLWriter const& other) = default;
BinarySTLWriter::~BinarySTLWriter() = default;

std::string BinarySTLWriter::getHeaderText() const {
    std::string text = "application/sla";
    if (strict) text += ";STRICT";
    if (unit == UNIT_MILLIMETERS) text += ";MM";
    if (unit == UNIT_INCHES) text += ";IN";
    if (!description.empty()) text += ";" + description;
    return text;
}

bool BinarySTLWriter::writeHead(std::uint64_t count) {
    unsigned char head[HEAD_SIZE];
    putHead(head, getHeaderText(), count);
    headScale = getReadScale(head);
    SafePointer<OutputStream> const stream(output.getStream());
    bool const whole = stream->write(head, HEAD_SIZE) == HEAD_SIZE;
    fellShort = fellShort || !whole;
    return whole;
}

bool BinarySTLWriter::ensureHead() {
    if (headerWritten) return true;
    headerWritten = true;
    return writeHead(0);
}

bool BinarySTLWriter::onOpen() {
    if (open) return false;
    open = true;
    try {
        if (!output.open()) return false;
    } catch (...) {
        // A file that cannot be created leaves the writer closed, so that it can be opened again.
        open = false;
        throw;
    }
    records.setSize(BATCH_SIZE * RECORD_SIZE);
    numberOfFacets = 0;
    headerWritten = false;
    writtenPeak = 0.0f;
    fellShort = false;
    return true;
}

bool BinarySTLWriter::onNumberOfFacets(std::uint64_t count) {
    if (!open) return false;
    if (headerWritten) return true;
    headerWritten = true;
    return writeHead(count);
}

std::uint64_t BinarySTLWriter::writeBuffer(std::uint64_t n) {
    SafePointer<OutputStream> const stream(output.getStream());
    std::uint64_t const bytes = n * RECORD_SIZE;
    std::uint64_t const written = std::min(stream->write(records.data, bytes), bytes);
    // A write that takes nothing leaves the file whole, without that buffer's records.
    if (written == 0 && bytes != 0) throw withTypeName(IOException(L"Would block."));
    // Whole records read back; a record cut short leaves a file that its reader refuses.
    fellShort = fellShort || written % RECORD_SIZE != 0;
    return written / RECORD_SIZE;
}

// Nothing of a refused batch is written. Its first buffer is checked as it is converted, which costs
// next to nothing, and only what lies beyond that buffer is checked in a pass of its own.
template <class Record>
bool BinarySTLWriter::writeRecords(Record const* batch, std::uint64_t count) {
    if (!open) return false;
    if (count == 0) return ensureHead();
    if (batch == nullptr) return false;
    // The reader scales the records by the unit words of the header text, the description's included.
    double scale = headScale;
    if (!headerWritten) {
        unsigned char head[HEAD_SIZE];
        putHead(head, getHeaderText(), 0);
        scale = getReadScale(head);
    }
    float const limit = getCoordinateLimit(scale);
    auto const corners = [](Record const& r) { return detail::getCornerPositions(getFacet(r)); };
    if (count > BATCH_SIZE && !detail::isWritableBatch(batch + BATCH_SIZE, count - BATCH_SIZE, corners, limit)) {
        return false;
    }
    for (std::uint64_t done = 0; done < count;) {
        std::uint64_t const n = std::min(count - done, BATCH_SIZE);
        std::uint32_t peak = 0;
        // In chunks that stay in the first-level cache: the normals of a chunk are made unit in a
        // loop of their own, where the square roots and divisions of many facets overlap.
        constexpr std::uint64_t CHUNK = 64;
        for (std::uint64_t start = 0; start < n; start += CHUNK) {
            std::uint64_t const m = std::min(CHUNK, n - start);
            Record const* const chunk = batch + done + start;
            Vector3D normals[CHUNK];
            for (std::uint64_t k = 0; k < m; ++k) {
                peak = std::max(peak, getPeakBits(getFacet(chunk[k])));
                normals[k] = getNormalDirection(getFacet(chunk[k]));
            }
            detail::normalizeAll(normals, m);
            for (std::uint64_t k = 0; k < m; ++k) {
                putRecord(records.data + RECORD_SIZE * (start + k), getFacet(chunk[k]), normals[k],
                          getAttribute(chunk[k]));
            }
        }
        if (peak > std::bit_cast<std::uint32_t>(limit) || (done == 0 && !ensureHead())) return false;
        std::uint64_t const landed = writeBuffer(n);
        if (landed < n) {
            // The records that reached the file are read under the head of onClose all the same.
            for (std::uint64_t k = 0; k < landed; ++k)
                writtenPeak = std::max(writtenPeak, std::bit_cast<float>(getPeakBits(getFacet(batch[done + k]))));
            return false;
        }
        writtenPeak = std::max(writtenPeak, std::bit_cast<float>(peak));
        done += n;
    }
    numberOfFacets += count;
    return true;
}

bool BinarySTLWriter::onFacets(Facet const* facets, std::uint64_t count) { return writeRecords(facets, count); }

bool BinarySTLWriter::onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) {
    return writeRecords(facets, count);
}

bool BinarySTLWriter::onFacetProgress(double) { return true; }
bool BinarySTLWriter::onBoundingBox(BoundingBox3D const&) { return true; }

bool BinarySTLWriter::onClose() {
    if (!open) return false;
    bool ok = true;
    OutputStream* const stream = output.getStream();
    if (stream != nullptr && stream->isSeekable()) {
        // The head is built again from the unit and description as they stand now. Where they
        // were changed after records were written, the reader may scale those beyond its limit:
        // the head is written all the same, so that the file is refused as a whole rather than
        // read at a unit its records were not checked for, and the run is not reported as written.
        ok = stream->seek(0, OutputStream::START) == 0 && writeHead(numberOfFacets) &&
             writtenPeak <= getCoordinateLimit(headScale);
    } else if (stream != nullptr) {
        // A run without records still leaves the head, so that the file reads back.
        ok = ensureHead();
    }
    ok = output.close() && ok && !fellShort;
    open = false;
    return ok;
}

bool BinarySTLWriter::repair(std::wstring const& path, unsigned flags) {
    File file;
    if (!file.open(path, File::READ_WRITE, 0x10).isOk()) return false;
    std::uint64_t const size = file.getSize();
    if (size < HEAD_SIZE) return false;
    unsigned char head[HEAD_SIZE];
    System::Result<unsigned> const read = file.read(head, HEAD_SIZE);
    if (!read.isOk() || read.getValue() != HEAD_SIZE) return false;
    std::uint64_t const announced = detail::getUInt32LE(head + 80);
    std::uint64_t const whole = std::min<std::uint64_t>((size - HEAD_SIZE) / RECORD_SIZE, 0xFFFFFFFF);
    if (HEAD_SIZE + RECORD_SIZE * announced == size) return true;
    auto const rewrite = [&](std::uint64_t records) {
        if (!file.setPosition(0, 0).isOk() || !file.write(head, HEAD_SIZE).isOk()) return false;
        if (!file.setPosition(static_cast<std::int64_t>(HEAD_SIZE + RECORD_SIZE * records), 0).isOk()) return false;
        return file.setEndOfFile().isOk();
    };
    if (flags & 2) {
        detail::putUInt32LE(head + 80, static_cast<std::uint32_t>(whole));
        return rewrite(whole);
    }
    if ((flags & 1) && size > HEAD_SIZE + RECORD_SIZE * announced) return rewrite(announced);
    return false;
}

}  // namespace Velk
