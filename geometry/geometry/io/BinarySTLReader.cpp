/*
 * Turns the head and records of an InputStream into Facets and pushes them to the FacetStream set
 * beforehand. Import by path opens a file and hands it to import by stream, which takes the head,
 * lets readHeader settle the unit, then loops: fill the raw buffer, convert the whole records,
 * check the box, deliver, and carry the cut tail over. The unit and strict flag start afresh with
 * each import, whereas the bounding box and facet total go on growing. A failure after onOpen ends
 * the run without onClose.
 */
#include <geometry/io/BinarySTLReader.h>
#include <platform/io/File.h>
#include <platform/io/FileInputStream.h>
#include <platform/system/Exception.h>
#include <platform/system/Time.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "detail/Bytes.h"
#include "detail/CornerBox.h"
#include "detail/FormatLimits.h"
#include "detail/PairedNormals.h"
#include "detail/STLHeaderWords.h"

namespace Velk {
namespace {

constexpr double COORDINATE_LIMIT = detail::STL_COORDINATE_LIMIT;
constexpr std::uint64_t UNKNOWN_COUNT = 0xFFFFFFFF;
constexpr std::uint64_t READ_SIZE = BinarySTLReader::BATCH_SIZE * BinarySTLReader::RECORD_SIZE;

// Counts whole records behind the head, rounding down: 184 bytes leave a body of 100 and give 2,
// and 233 bytes leave 149 and also give 2.
std::uint64_t getFacetCount(std::uint64_t size) {
    if (size == 0) return UNKNOWN_COUNT;
    std::uint64_t const body = size - BinarySTLReader::HEAD_SIZE;  // Wraps for a short file: unknown.
    // The bound keeps the quotient within 32 bits. A 50-byte file wraps to 2^64 - 34, far above
    // it, and so counts as unknown.
    return body < BinarySTLReader::RECORD_SIZE * (std::uint64_t(1) << 32) ? body / BinarySTLReader::RECORD_SIZE
                                                                          : UNKNOWN_COUNT;
}

bool isWithinLimit(BoundingBox3D const& box) {
    // A first read of fewer than 50 bytes completes no record, so the box can still be empty here
    // and has no extremes to compare.
    if (box.isEmpty()) return true;
    Vector3D const& lo = box.getMinimum();
    Vector3D const& hi = box.getMaximum();
    return lo.getX() >= -COORDINATE_LIMIT && lo.getY() >= -COORDINATE_LIMIT && lo.getZ() >= -COORDINATE_LIMIT &&
           hi.getX() <= COORDINATE_LIMIT && hi.getY() <= COORDINATE_LIMIT && hi.getZ() <= COORDINATE_LIMIT;
}

/// Reads until `n` bytes or the end have come.
std::uint64_t readFully(InputStream& input, unsigned char* buffer, std::uint64_t n) {
    // One read may bring less than was asked for, so a short count alone does not mean the end; a
    // read of 0 does.
    std::uint64_t done = 0;
    while (done < n) {
        std::uint64_t const got = input.read(buffer + done, n - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace

bool BinarySTLReader::import(std::wstring const& path) {
    FileInputStream input(path, 80);
    return import(&input);
}

bool BinarySTLReader::isValid(std::wstring const& path) const {
    File file;
    if (!file.open(path, 1, 0x18).isOk()) return false;
    unsigned char head[HEAD_SIZE];
    System::Result<unsigned> const read = file.read(head, HEAD_SIZE);
    return read.isOk() && read.getValue() == HEAD_SIZE;
}

void BinarySTLReader::readHeader(unsigned char const* head, std::uint64_t length) {
    description = detail::getSTLHeaderText(head, length);
    // Words take effect in turn, so of "MM" and "IN" the later one holds. The scale is set even
    // with autoScale off; import decides whether it is used.
    detail::forEachSTLHeaderWord(description, [this](std::wstring const& word) {
        if (word == L"STRICT") {
            strict = true;
        } else if (word == L"MM") {
            unit = UNIT_MILLIMETERS;
            scale = 1.0;
        } else if (word == L"IN") {
            unit = UNIT_INCHES;
            scale = detail::INCH_SCALE;
        }
    });
}

bool BinarySTLReader::convert(unsigned char const* records, std::uint64_t count, Facet* facets, double effectiveScale,
                              BoundingBox3D& box) const {
    auto const value = [this](unsigned char const* record, std::size_t i) {
        // The index counts floats, not bytes: float 6 starts at byte 24 of the record.
        unsigned char const* p = record + 4 * i;
        return static_cast<double>(bigEndian ? detail::getFloatBE(p) : detail::getFloatLE(p));
    };
    auto const position = [&](unsigned char const* record, std::size_t i) {
        return Vector3D(value(record, i) * effectiveScale, value(record, i + 1) * effectiveScale,
                        value(record, i + 2) * effectiveScale);
    };
    bool numbers = true;
    // In chunks that stay in the first-level cache: the normals of a chunk are made unit in a loop
    // of their own, where the square roots and divisions of many facets overlap.
    constexpr std::uint64_t CHUNK = 64;
    detail::CornerBox bounds(box);
    for (std::uint64_t start = 0; start < count; start += CHUNK) {
        std::uint64_t const n = std::min(CHUNK, count - start);
        Vector3D normals[CHUNK];
        for (std::uint64_t k = 0; k < n; ++k) {
            unsigned char const* const record = records + RECORD_SIZE * (start + k);
            // Floats 0 to 2 hold the file's normal and the corners start at floats 3, 6 and 9.
            // Bytes 48 and 49 of the record are not read.
            Vector3D const a = position(record, 3);
            Vector3D const b = position(record, 6);
            Vector3D const c = position(record, 9);
            // A NaN grows no box, so the limit alone would let it through to become a hole.
            numbers &= !std::isnan(a.getX() + a.getY() + a.getZ() + b.getX() + b.getY() + b.getZ() + c.getX() +
                                   c.getY() + c.getZ());
            bounds.add(a, b, c);
            Facet& f = facets[start + k];
            f.a.vertex = Stereolithography::getAsVertex(a);
            f.b.vertex = Stereolithography::getAsVertex(b);
            f.c.vertex = Stereolithography::getAsVertex(c);
            // The file's normal is taken unscaled, since normalising leaves just its direction.
            normals[k] = recalculateNormals ? Vector3D::cross(b - a, c - a)
                                            : Vector3D(value(record, 0), value(record, 1), value(record, 2));
        }
        detail::normalizeAll(normals, n);
        for (std::uint64_t k = 0; k < n; ++k) {
            Facet& f = facets[start + k];
            // The facet is flat, so its three corners share one normal.
            f.a.normal = f.b.normal = f.c.normal = Stereolithography::getAsVertex(normals[k]);
        }
    }
    bounds.store(box);
    return numbers;
}

bool BinarySTLReader::import(InputStream* input) {
    if (stream == nullptr || input == nullptr) return false;
    // The words of one file must not decide the scale of the next.
    strict = false;
    unit = UNIT_NONE;
    std::uint64_t const length = input->getSize();
    size = static_cast<std::int64_t>(length);
    std::uint64_t const count = getFacetCount(length);
    if (!stream->onOpen()) return false;

    unsigned char head[HEAD_SIZE];
    std::uint64_t const headRead = readFully(*input, head, HEAD_SIZE);
    // The receiver has had onOpen by now but gets neither a count nor onClose.
    if (headRead != HEAD_SIZE) return false;
    std::uint64_t bytesRead = headRead;
    if (!stream->onNumberOfFacets(count)) return false;
    try {
        readHeader(head, headRead);
    } catch (...) {
        // A header that cannot be read as text leaves the words matched so far in force.
    }
    // The header's scale counts just when autoScale is on and a unit was named: "IN" then gives
    // 25.4, while the same file with autoScale off is read at defaultScale.
    double const effectiveScale = autoScale && unit != UNIT_NONE ? scale : defaultScale;
    if (!stream->onFacetProgress(0.0)) return false;

    std::unique_ptr<unsigned char[]> const raw(new unsigned char[READ_SIZE]);
    std::unique_ptr<Facet[]> const facets(new Facet[BATCH_SIZE]);
    std::uint64_t carried = 0;
    try {
        Time::Update throttle(1000000);
        // The input is read to its end, past the records its size announced: bytes beyond them
        // are a cut record, and a file that ends inside one is not read whole.
        for (std::uint64_t remaining = count;;) {
            std::uint64_t got = 0;
            try {
                // New bytes go behind the cut record left by the last round. That tail is at most
                // 49 bytes, so there is room to read.
                got = input->read(raw.get() + carried, READ_SIZE - carried);
            } catch (EndOfStreamException const&) {
                // An end reported by exception is treated like a read of 0, so the checks after
                // the loop still run. Other exceptions reach the outer handler and make the import
                // false.
                got = 0;
            }
            bytesRead += got;
            if (got == 0) break;
            // Bytes that arrive once the announced records are used up refuse the file. The test
            // follows the read because a file of the right length also needs one more read to show
            // its end.
            if (remaining == 0) return false;
            std::uint64_t const total = carried + got;
            std::uint64_t const k = total / RECORD_SIZE;
            BoundingBox3D batchBox;
            bool const numbers = convert(raw.get(), k, facets.get(), effectiveScale, batchBox);
            // A refused batch must not spoil the box for later imports.
            BoundingBox3D grown = boundingBox;
            // The limit is tested on the accumulated box, and boundingBox takes the new value
            // before the batch is delivered, so it includes a batch that the stream then refuses.
            grown.add(batchBox);
            if (!numbers || !isWithinLimit(grown)) return false;
            boundingBox = grown;
            if (!stream->onFacets(facets.get(), k)) return false;
            numberOfFacets += static_cast<std::uint32_t>(k);
            if (throttle.update()) {
                double const fraction = length == 0 ? 1.0 : std::clamp(double(bytesRead) / double(length), 0.0, 1.0);
                if (!stream->onFacetProgress(fraction)) return false;
            }
            // A batch can hold more records than remain when the input outgrows its announced
            // size; the minimum stops the unsigned count from wrapping.
            remaining -= std::min(remaining, k);
            // After a read of 149 bytes with nothing carried, k is 2 and the last 49 bytes move to
            // the front, where the next read completes them.
            carried = total - RECORD_SIZE * k;
            std::copy(raw.get() + RECORD_SIZE * k, raw.get() + total, raw.get());
        }
    } catch (...) {
        // This also covers exceptions thrown by the receiver during a batch, whereas those from
        // onOpen, the head or the closing events pass to the caller.
        return false;
    }
    // The input ended inside a record. The whole records before it have already been delivered, so
    // a false result does not mean that the receiver got nothing.
    if (carried != 0) return false;
    if (!stream->onBoundingBox(boundingBox)) return false;
    if (!stream->onFacetProgress(1.0)) return false;
    return stream->onClose();
}

}  // namespace Velk
