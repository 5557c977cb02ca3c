#include <geometry/io/BinarySTLReader.h>
#include <platform/io/File.h>
#include <platform/io/FileInputStream.h>
#include <platform/system/Exception.h>
#include <platform/system/Time.h>
#include <platform/text/Messages.h>
#include <platform/text/WideStringParser.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "detail/Bytes.h"

namespace Velk {
namespace {

constexpr double COORDINATE_LIMIT = 1e30;
constexpr std::uint64_t UNKNOWN_COUNT = 0xFFFFFFFF;
constexpr std::uint64_t READ_SIZE = BinarySTLReader::BATCH_SIZE * BinarySTLReader::RECORD_SIZE;

std::uint64_t getFacetCount(std::uint64_t size) {
    if (size == 0) return UNKNOWN_COUNT;
    std::uint64_t const body = size - BinarySTLReader::HEAD_SIZE;  // Wraps for a short file: unknown.
    return body < BinarySTLReader::RECORD_SIZE * (std::uint64_t(1) << 32) ? body / BinarySTLReader::RECORD_SIZE
                                                                          : UNKNOWN_COUNT;
}

bool isWithinLimit(BoundingBox3D const& box) {
    if (box.isEmpty()) return true;
    Vector3D const& lo = box.getMinimum();
    Vector3D const& hi = box.getMaximum();
    return lo.getX() >= -COORDINATE_LIMIT && lo.getY() >= -COORDINATE_LIMIT && lo.getZ() >= -COORDINATE_LIMIT &&
           hi.getX() <= COORDINATE_LIMIT && hi.getY() <= COORDINATE_LIMIT && hi.getZ() <= COORDINATE_LIMIT;
}

/// Reads until `n` bytes or the end have come.
std::uint64_t readFully(InputStream& input, unsigned char* buffer, std::uint64_t n) {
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
    std::uint64_t const textLength = std::min<std::uint64_t>(length, 80);
    description = Messages::getProtectedString(Messages::getAsWideString(Messages::getSafeString(head, textLength)));
    WideStringParser parser(description);
    if (!parser.skipIfPossible(L"application/sla")) return;
    while (parser.skipIfPossible(L";")) {
        std::wstring const word = parser.getAlphaWord();
        if (word == L"STRICT") {
            strict = true;
        } else if (word == L"MM") {
            unit = UNIT_MILLIMETERS;
            scale = 1.0;
        } else if (word == L"IN") {
            unit = UNIT_INCHES;
            scale = 25.4;
        }
    }
}

bool BinarySTLReader::convert(unsigned char const* record, Facet& facet, double effectiveScale,
                              BoundingBox3D& box) const {
    auto const value = [this, record](int i) {
        unsigned char const* p = record + 4 * i;
        return static_cast<double>(bigEndian ? detail::getFloatBE(p) : detail::getFloatLE(p));
    };
    Vector3D const a(value(3) * effectiveScale, value(4) * effectiveScale, value(5) * effectiveScale);
    Vector3D const b(value(6) * effectiveScale, value(7) * effectiveScale, value(8) * effectiveScale);
    Vector3D const c(value(9) * effectiveScale, value(10) * effectiveScale, value(11) * effectiveScale);
    box.add(a);
    box.add(b);
    box.add(c);
    Vector3D const normal = recalculateNormals ? Stereolithography::getFacetNormal(a, b, c)
                                               : Vector3D(value(0), value(1), value(2)).getNormalized();
    Stereolithography::setFacet(facet, normal, a, b, c);
    // A NaN grows no box, so the limit alone would let it through to become a hole in the surface.
    return !std::isnan(a.getX() + a.getY() + a.getZ() + b.getX() + b.getY() + b.getZ() + c.getX() + c.getY() +
                       c.getZ());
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
    if (headRead != 0 && headRead != HEAD_SIZE) return false;
    std::uint64_t bytesRead = headRead;
    if (!stream->onNumberOfFacets(count)) return false;
    try {
        readHeader(head, headRead);
    } catch (...) {
        // A header that cannot be read as text leaves the words matched so far in force.
    }
    double const effectiveScale = autoScale && unit != UNIT_NONE ? scale : defaultScale;
    if (!stream->onFacetProgress(0.0)) return false;

    std::unique_ptr<unsigned char[]> const raw(new unsigned char[READ_SIZE]);
    std::unique_ptr<Facet[]> const facets(new Facet[BATCH_SIZE]);
    std::uint64_t carried = 0;
    try {
        Time::Update throttle(1000000);
        for (std::uint64_t remaining = count; remaining > 0;) {
            std::uint64_t got = 0;
            try {
                got = input->read(raw.get() + carried, READ_SIZE - carried);
            } catch (EndOfStreamException const&) {
                got = 0;
            }
            bytesRead += got;
            if (got == 0) break;
            std::uint64_t const total = carried + got;
            std::uint64_t const k = total / RECORD_SIZE;
            BoundingBox3D batchBox;
            bool numbers = true;
            for (std::uint64_t i = 0; i < k; ++i) {
                numbers &= convert(raw.get() + RECORD_SIZE * i, facets[i], effectiveScale, batchBox);
            }
            // A refused batch must not spoil the box for later imports.
            BoundingBox3D grown = boundingBox;
            grown.add(batchBox);
            if (!numbers || !isWithinLimit(grown)) return false;
            boundingBox = grown;
            if (!stream->onFacets(facets.get(), k)) return false;
            numberOfFacets += static_cast<std::uint32_t>(k);
            if (throttle.update()) {
                double const fraction = length == 0 ? 1.0 : std::clamp(double(bytesRead) / double(length), 0.0, 1.0);
                if (!stream->onFacetProgress(fraction)) return false;
            }
            remaining -= std::min(remaining, k);
            carried = total - RECORD_SIZE * k;
            std::copy(raw.get() + RECORD_SIZE * k, raw.get() + total, raw.get());
        }
    } catch (...) {
        return false;
    }
    if (carried != 0) return false;
    if (!stream->onBoundingBox(boundingBox)) return false;
    if (!stream->onFacetProgress(1.0)) return false;
    return stream->onClose();
}

}  // namespace Velk
