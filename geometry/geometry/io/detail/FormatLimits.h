#pragma once
// What the readers accept, in one place for the reader and the writers of each format: a writer
// refuses what its reader would refuse, so that a file it reports as written reads back whole.

#include <geometry/Facet.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "ReaderRun.h"

namespace Velk::detail {

/// The largest coordinate magnitude a binary STL file may hold once scaled.
inline constexpr double STL_COORDINATE_LIMIT = 1e30;
/// Millimetres an inch: the scale of a file marked as drawn in inches.
inline constexpr double INCH_SCALE = 25.4;

/// The longest text of an xbsrf file's first block, which must be the namespace.
inline constexpr std::uint64_t XBSRF_FIRST_TEXT_LIMIT = 1024;
/// The longest xbsrf text or comment.
inline constexpr std::uint64_t XBSRF_TEXT_LIMIT = 1048576;
/// The most facets of an xbsrf compact block or block of facets with normals.
inline constexpr std::uint64_t XBSRF_FACET_LIMIT = 33554432;
/// The most control points, knots, trimming curves or loops of an xbsrf curve or surface.
inline constexpr std::uint64_t XBSRF_COUNT_LIMIT = 1048576;

/// Whether an xbsrf position stays finite when its reader scales it: in doubles in a plain facet
/// block, in floats in a compact one.
inline bool isReadableXbsrfPosition(float value, double scale) noexcept {
    return isFinitePosition(static_cast<double>(value) * scale) && std::isfinite(value * static_cast<float>(scale));
}

/// Whether a binary STL coordinate lies within its reader's limit once scaled.
inline bool isReadableSTLCoordinate(float value, double scale) noexcept {
    return std::fabs(static_cast<double>(value) * scale) <= STL_COORDINATE_LIMIT;
}

/// Whether a writer can take a batch: an empty one may come without an array, any other needs
/// one, and every corner of it must pass `readable`, which takes one coordinate.
template <class Record, class Corners, class Readable>
bool isWritableBatch(Record const* records, std::uint64_t count, Corners corners, Readable readable) {
    if (count == 0) return true;
    if (records == nullptr) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        for (Vertex3D const& v : corners(records[i])) {
            if (!readable(v.x) || !readable(v.y) || !readable(v.z)) return false;
        }
    }
    return true;
}

inline std::array<Vertex3D, 3> getCornerPositions(Facet const& f) noexcept {
    return {f.a.vertex, f.b.vertex, f.c.vertex};
}

/// A batch of facets whose corners are all finite, as every text reader requires.
inline bool isWritableBatch(Facet const* facets, std::uint64_t count) {
    return isWritableBatch(facets, count, getCornerPositions, [](float x) { return std::isfinite(x); });
}

}  // namespace Velk::detail
