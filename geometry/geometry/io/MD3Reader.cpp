// Every offset, count and index of the model is taken from the buffer through a bounds-checked
// view, so a damaged or cut file ends the import with false instead of reading past the bytes.
// A surface's triangle and vertex records must lie within the surface itself (from its start to
// its end offset, where the next surface begins) and within the bytes read, whichever ends first,
// so no two surfaces share records and a file yields at most one facet for every 12 of its bytes.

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
    std::uint8_t angles[2]{};
};

bool getCorner(detail::ByteView const& view, std::uint64_t at, Corner& corner) {
    std::int16_t xyz[3];
    for (std::uint64_t k = 0; k < 3; ++k) {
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

/// The fields of a surface's header that the import uses; offsets count from the surface's start.
struct Surface {
    std::uint32_t triangles = 0;
    std::uint32_t triangleOffset = 0;
    std::uint32_t vertexOffset = 0;
    std::uint32_t end = 0;
};

/// Reads the header of the surface at `at`; false for a cut header or a surface marked bad.
bool getSurface(detail::ByteView const& view, std::uint64_t at, Surface& surface) {
    std::uint32_t word = 0;
    if (!view.get(at, word) || word == BAD_SURFACE) return false;
    return view.get(at + 84, surface.triangles) && view.get(at + 88, surface.triangleOffset) &&
           view.get(at + 100, surface.vertexOffset) && view.get(at + 104, surface.end);
}

/// Where the facets of the surfaces go, and what the import counts as it pushes them.
struct Output {
    FacetStream& stream;
    bool recalculateNormals;
    BoundingBox3D& box;
    std::uint32_t& numberOfFacets;
};

/// Pushes triangle `t` of a surface, one facet; `own` holds the surface's bytes alone.
bool pushTriangle(detail::ByteView const& own, Surface const& surface, std::uint64_t t, Output& out) {
    Corner corners[3];
    for (std::uint64_t k = 0; k < 3; ++k) {
        std::uint32_t index = 0;
        if (!own.get(surface.triangleOffset + 12 * t + 4 * k, index)) return false;
        if (!getCorner(own, surface.vertexOffset + 8 * std::uint64_t(index), corners[k])) return false;
        out.box.add(corners[k].position);
    }
    Vector3D const& p0 = corners[0].position;
    Vector3D const& p1 = corners[1].position;
    Vector3D const& p2 = corners[2].position;
    Vector3D const computed = Vector3D::cross(p1 - p0, p2 - p0).getNormalized();
    auto const normal = [&](int k) { return out.recalculateNormals ? computed : getPackedNormal(corners[k]); };
    Facet facet{};
    Stereolithography::setFacet(facet, normal(0), p0, normal(1), p1, normal(2), p2);
    if (!out.stream.onFacets(&facet, 1)) return false;
    ++out.numberOfFacets;
    return true;
}

/// Pushes the facets of the surface at `at` in `view`.
bool pushSurface(detail::ByteView const& view, std::uint64_t at, Surface const& surface, Output& out) {
    // A surface's triangles and the vertices they name lie within the surface, which ends where
    // the next begins: surfaces cannot share one array, and the facets stay bounded by the bytes.
    // Only the records the triangles use must have been read: a surface whose later frames lie
    // beyond the buffer is still read whole from its first. A surface without triangles uses no
    // record, wherever its offsets point.
    if (surface.triangles == 0) return true;
    if (!view.has(at, 0)) return false;
    detail::ByteView const own(view.at(at), std::min<std::uint64_t>(surface.end, view.getSize() - at));
    if (!own.has(surface.triangleOffset, 12 * std::uint64_t(surface.triangles))) return false;
    for (std::uint64_t t = 0; t < surface.triangles; ++t) {
        if (!pushTriangle(own, surface, t, out)) return false;
    }
    return true;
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
    std::uint64_t at = firstSurface - HEADER_SIZE;
    Output out{*stream, recalculateNormals, box, numberOfFacets};
    for (std::uint32_t s = 0; s < surfaces; ++s) {
        Surface surface;
        if (!getSurface(view, at, surface) || !pushSurface(view, at, surface, out)) return false;
        if (surface.end == 0) return false;
        at += surface.end;
        if (throttle.update()) {
            double const done = got == 0 ? 1.0 : std::clamp(double(at) / double(got), 0.0, 1.0);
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
