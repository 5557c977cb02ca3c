#pragma once
// What the readers accept, in one place for the reader and the writers of each format: a writer
// refuses what its reader would refuse, so that a file it reports as written reads back whole.

#include <geometry/Facet.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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

/// The largest float magnitude that `readable` takes, so that a batch is checked with one float
/// comparison a coordinate: `std::fabs(x) <= limit` holds exactly where `readable(x)` does, NaN
/// failing both. `readable` must take every magnitude below one it takes; the search runs over
/// the bit patterns of the finite non-negative floats, which are ordered as their values. Negative
/// when not even 0 is taken.
template <class Readable>
float getFloatLimit(Readable readable) noexcept {
    if (!readable(0.0f)) return -1.0f;
    std::uint32_t taken = 0;
    std::uint32_t refused = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity());
    while (refused - taken > 1) {
        std::uint32_t const middle = taken + (refused - taken) / 2;
        (readable(std::bit_cast<float>(middle)) ? taken : refused) = middle;
    }
    return std::bit_cast<float>(taken);
}

/// The float limit of a binary STL coordinate read back at `scale`.
inline float getSTLCoordinateLimit(double scale) noexcept {
    return getFloatLimit([scale](float x) { return isReadableSTLCoordinate(x, scale); });
}

/// The float limit of an xbsrf position read back at `scale`.
inline float getXbsrfPositionLimit(double scale) noexcept {
    return getFloatLimit([scale](float x) { return isReadableXbsrfPosition(x, scale); });
}

/// Whether every coordinate of `v` lies within plus or minus `limit` (NaN never does), without a
/// branch, so that it vectorises and costs next to nothing inside a loop that reads the corners.
inline bool isWithin(Vertex3D const& v, float limit) noexcept {
    return (std::fabs(v.x) <= limit) & (std::fabs(v.y) <= limit) & (std::fabs(v.z) <= limit);
}

/// Whether a writer can take a batch: an empty one may come without an array, any other needs
/// one, and every corner coordinate of it must lie within plus or minus `limit`.
template <class Record, class Corners>
bool isWritableBatch(Record const* records, std::uint64_t count, Corners corners, float limit) noexcept {
    if (count == 0) return true;
    if (records == nullptr) return false;
    bool within = true;
    for (std::uint64_t i = 0; i < count; ++i) {
        for (Vertex3D const& v : corners(records[i]))
            within &= isWithin(v, limit);
    }
    return within;
}

inline std::array<Vertex3D, 3> getCornerPositions(Facet const& f) noexcept {
    return {f.a.vertex, f.b.vertex, f.c.vertex};
}

/// A batch of facets whose corners are all finite, as every text reader requires.
inline bool isWritableBatch(Facet const* facets, std::uint64_t count) noexcept {
    return isWritableBatch(facets, count, getCornerPositions, std::numeric_limits<float>::max());
}

}  // namespace Velk::detail
