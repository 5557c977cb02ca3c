// Every offset, count and index of the model is taken from the buffer through a bounds-checked
// view, so a damaged or cut file ends the import with false instead of reading past the bytes.

#include <geometry/io/MD3Reader.h>
#include <platform/io/FileInputStream.h>
#include <platform/system/Exception.h>
#include <platform/system/Time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "detail/Bytes.h"

namespace Velk {
namespace {

constexpr std::uint32_t IDENT = 0x33504449;  // "IDP3"
constexpr std::uint32_t BAD_SURFACE = 0x51806873;
constexpr double POSITION_UNIT = 0.015625;
constexpr double TWO_PI = 6.283185307179586;

/// One corner: its position and its packed normal angles.
struct Corner {
    Vector3D position;
    std::uint8_t angles[2];
};

bool getCorner(detail::ByteView const& view, std::uint64_t at, Corner& corner) {
    std::int16_t xyz[3];
    for (int k = 0; k < 3; ++k) {
        if (!view.get(at + 2 * k, xyz[k])) return false;
    }
    if (!view.get(at + 6, corner.angles[0]) || !view.get(at + 7, corner.angles[1])) return false;
    corner.position = Vector3D(xyz[0] * POSITION_UNIT, xyz[1] * POSITION_UNIT, xyz[2] * POSITION_UNIT);
    return true;
}

/// The packed normal: the angle about the axis in byte 7, the angle from it in byte 6.
Vector3D getPackedNormal(Corner const& corner) {
    double const a = corner.angles[1] * TWO_PI / 255.0;
    double const b = corner.angles[0] * TWO_PI / 255.0;
    return Vector3D(std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b));
}

}  // namespace

bool MD3Reader::import(std::wstring const& path) {
    FileInputStream input(path, 80);
    return import(&input);
}

bool MD3Reader::import(InputStream* input) {
    if (stream == nullptr || input == nullptr) return false;
    if (!stream->onOpen()) return false;
    detail::ByteSource source(*input);
    unsigned char header[HEADER_SIZE];
    if (!source.tryRead(header, HEADER_SIZE) || detail::getUInt32LE(header) != IDENT) return false;
    if (!stream->onFacetProgress(0.0)) return false;

    std::vector<unsigned char> buffer(BUFFER_SIZE);
    std::uint64_t const got = source.readSome(buffer.data(), BUFFER_SIZE, true);
    detail::ByteView const view(buffer.data(), got);
    Time::Update throttle(1000000);
    BoundingBox3D box;
    std::uint32_t const surfaces = detail::getUInt32LE(header + 84);
    std::uint64_t const firstSurface = detail::getUInt32LE(header + 100);
    if (surfaces > 0 && firstSurface < HEADER_SIZE) return false;
    std::uint64_t surface = firstSurface - HEADER_SIZE;
    for (std::uint32_t s = 0; s < surfaces; ++s) {
        std::uint32_t word = 0, triangles = 0, triangleOffset = 0, vertexOffset = 0, end = 0;
        if (!view.get(surface, word) || word == BAD_SURFACE) return false;
        if (!view.get(surface + 84, triangles) || !view.get(surface + 88, triangleOffset) ||
            !view.get(surface + 100, vertexOffset) || !view.get(surface + 104, end)) {
            return false;
        }
        for (std::uint64_t t = 0; t < triangles; ++t) {
            Corner corners[3];
            for (int k = 0; k < 3; ++k) {
                std::uint32_t index = 0;
                if (!view.get(surface + triangleOffset + 12 * t + 4 * k, index)) return false;
                if (!getCorner(view, surface + vertexOffset + 8 * std::uint64_t(index), corners[k])) return false;
                box.add(corners[k].position);
            }
            Vector3D const& p0 = corners[0].position;
            Vector3D const& p1 = corners[1].position;
            Vector3D const& p2 = corners[2].position;
            Vector3D const computed = Vector3D::cross(p1 - p0, p2 - p0).getNormalized();
            auto const normal = [&](int k) { return recalculateNormals ? computed : getPackedNormal(corners[k]); };
            Facet facet;
            Stereolithography::setFacet(facet, normal(0), p0, normal(1), p1, normal(2), p2);
            if (!stream->onFacets(&facet, 1)) return false;
            ++numberOfFacets;
        }
        if (end == 0) return false;
        surface += end;
        if (throttle.update()) {
            double const done = got == 0 ? 1.0 : std::clamp(double(surface) / double(got), 0.0, 1.0);
            if (!stream->onFacetProgress(done)) return false;
        }
    }
    return stream->onBoundingBox(box) && stream->onFacetProgress(1.0) && stream->onClose();
}

bool MD3Reader::isValid(std::wstring const& path) {
    try {
        FileInputStream input(path, 80);
        detail::ByteSource source(input);
        unsigned char header[HEADER_SIZE];
        return source.tryRead(header, HEADER_SIZE) && detail::getUInt32LE(header) == IDENT;
    } catch (...) {
        return false;
    }
}

}  // namespace Velk
