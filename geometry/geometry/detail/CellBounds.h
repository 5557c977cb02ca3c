#pragma once
// The bounds of a cell's facets in a byte per coordinate, so that the nearest-point search rejects
// most facets of a cell from six bytes instead of the facet's 36.
//
// At sorting, a cell takes a frame: its box, divided into 254 units per axis. A facet's box is kept
// as the unit below its low end and the unit above its high end. Positions become units by one
// monotonic function, the same for facets and queries, so a position outside a facet's units lies
// outside its box for certain, and no facet that could answer is ever passed over. A query that
// lies far outside the frame is clamped to just outside it, which keeps every comparison.

#include <geometry/FixedBoxedFacetContainer.h>
#include <platform/math/Region.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velk::detail {

using CellFrame = FixedBoxedFacetContainer::Box::Frame;
using FacetBounds = FixedBoxedFacetContainer::Box::Bounds;

/// Units per axis of a frame; the high end of the box maps to at most this, so that rounding up
/// stays within a byte.
constexpr double FRAME_UNITS = 254;

/// The frame of a box. An axis along which the box has no extent, or too little for its scale to
/// be a float (below about 7.5e-37), gets no units: every position lies at unit 0 there, and no
/// distance is counted along it.
inline CellFrame getFrame(Vector3Df const& low, Vector3Df const& high) noexcept {
    CellFrame frame;
    for (int k = 0; k < 3; ++k) {
        double const extent = double(high[k]) - double(low[k]);
        double const scale = extent > 0 ? FRAME_UNITS / extent : 0.0;
        bool const divided = scale > 0 && scale <= std::numeric_limits<float>::max();
        // A scale rounded up a little still keeps the high end within a byte; the distance bound
        // is shrunk enough to allow for the unit's rounding. The facets' units are taken from the
        // scale as a float, as the queries read it.
        frame.origin[k] = low[k];
        frame.scale[k] = divided ? Math::toFloat(scale) : 0.0f;
        frame.unit[k] = divided ? Math::toFloat(extent / FRAME_UNITS) : 0.0f;
    }
    return frame;
}

/// The one function that turns a coordinate into units: monotonic, so order is kept.
inline double toUnits(CellFrame const& frame, int axis, float v) noexcept {
    return (double(v) - double(frame.origin[axis])) * double(frame.scale[axis]);
}

/// Asks for the memory at `p` ahead of its use, so that two misses overlap instead of following
/// each other.
inline void prefetch(void const* p) noexcept {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

/// Asks for every cache line of the `size` bytes at `p`.
inline void prefetch(void const* p, std::size_t size) noexcept {
    constexpr std::size_t LINE = 64;
    auto const* bytes = static_cast<char const*>(p);
    for (std::size_t at = 0; at < size; at += LINE)
        prefetch(bytes + at);
    prefetch(bytes + size - 1);
}

/// The bounds of a facet within the frame, whose units are never negative and never above the
/// frame's high end: truncation is the rounding down there, without a call. A coordinate that is
/// not a number in units, as one of a facet with a corner that is not finite, spans every unit.
inline FacetBounds getBounds(CellFrame const& frame, Vector3Df const& low, Vector3Df const& high) noexcept {
    FacetBounds bounds;
    for (int k = 0; k < 3; ++k) {
        double const lowUnits = toUnits(frame, k, low[k]), highUnits = toUnits(frame, k, high[k]);
        double const from = std::isnan(lowUnits) ? 0.0 : std::clamp(lowUnits, 0.0, 255.0);
        double const to = std::isnan(highUnits) ? 255.0 : std::clamp(highUnits, 0.0, 255.0);
        auto const up = static_cast<std::uint8_t>(to);
        bounds.low[k] = static_cast<std::uint8_t>(from);
        bounds.high[k] = static_cast<std::uint8_t>(up < to ? up + 1 : up);
    }
    return bounds;
}

/// A query coordinate in units: the whole units at or below it and at or above it, clamped to one
/// unit outside the bytes. A facet whose low byte exceeds `above` starts at least that many units
/// above the coordinate; one whose high byte is less than `below` ends that many below it.
struct UnitSpan {
    // Without a coordinate, no facet is any distance away.
    int below = -1;
    int above = 256;

    UnitSpan() noexcept = default;
    explicit UnitSpan(double units) noexcept {
        if (std::isnan(units)) return;
        double const clamped = std::clamp(units, -1.0, 256.0);
        below = static_cast<int>(std::floor(clamped));
        above = static_cast<int>(std::ceil(clamped));
    }
};

/// A point against a cell's bounds, for the nearest-point search.
struct PointQuery {
    UnitSpan span[3];
    double unitSquare[3]{};
    /// The part of each facet's box in x and y that counts, in units; all of it unless clipped.
    int clipLow[2] = {-1, -1};
    int clipHigh[2] = {256, 256};
    PointQuery(CellFrame const& frame, Vector3Df const& p) noexcept {
        for (int k = 0; k < 3; ++k) {
            span[k] = UnitSpan(toUnits(frame, k, p[k]));
            // In doubles, never infinite for a float unit, so that a gap of 0 gives 0 and not a NaN
            // that would pass a facet over.
            unitSquare[k] = double(frame.unit[k]) * double(frame.unit[k]);
        }
    }
    /// Counts only the part of each facet's box over `slab`, taken a unit wider each way.
    void clip(CellFrame const& frame, Region const& slab) noexcept {
        auto const units = [&frame](int axis, double v) {
            double const u = (v - double(frame.origin[axis])) * double(frame.scale[axis]);
            return std::isnan(u) ? 0.0 : std::clamp(u, -2.0, 257.0);
        };
        clipLow[0] = static_cast<int>(std::floor(units(0, slab.getBegin().getX()))) - 1;
        clipLow[1] = static_cast<int>(std::floor(units(1, slab.getBegin().getY()))) - 1;
        clipHigh[0] = static_cast<int>(std::ceil(units(0, slab.getEnd().getX()))) + 1;
        clipHigh[1] = static_cast<int>(std::ceil(units(1, slab.getEnd().getY()))) + 1;
    }
    /// A lower bound of the squared distance from the point to the facet's box. Shrunk a little, so
    /// that the rounding of the units and of this sum never lifts it above the true distance.
    double getSquareDistance(FacetBounds const& b) const noexcept {
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            int const low = k < 2 ? std::max<int>(b.low[k], clipLow[k]) : b.low[k];
            int const high = k < 2 ? std::min<int>(b.high[k], clipHigh[k]) : b.high[k];
            auto const gap = static_cast<double>(std::max({0, low - span[k].above, span[k].below - high}));
            sum += gap * gap * unitSquare[k];
        }
        return sum * 0.999;
    }
};

}  // namespace Velk::detail
