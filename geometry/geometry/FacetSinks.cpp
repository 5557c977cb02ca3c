/*
 * Ends a facet stream by discarding it or by measuring it. The two pass-everything sinks answer
 * true without touching their arguments. The analyzing sink works batch by batch: each batch is
 * measured into locals, then merged into the members, with the facet count telling whether there
 * is anything to merge with.
 */
#include <geometry/FacetSinks.h>
#include <platform/system/Debug.h>

#include <cmath>

namespace Velk {

bool IgnoreFacetStream::onOpen() { return true; }
bool IgnoreFacetStream::onFacets(Facet const*, std::uint64_t) { return true; }
bool IgnoreFacetStream::onClose() { return true; }

bool DebugFacetStream::onOpen() { return true; }
bool DebugFacetStream::onNumberOfFacets(std::uint64_t) { return true; }
bool DebugFacetStream::onGroup(std::uint32_t) { return true; }
bool DebugFacetStream::onFacets(Facet const*, std::uint64_t) { return true; }
bool DebugFacetStream::onFacetProgress(double) { return true; }
bool DebugFacetStream::onBoundingBox(BoundingBox3D const&) { return true; }
bool DebugFacetStream::onFaceId(std::uint32_t) { return true; }
bool DebugFacetStream::onClose() { return true; }

bool AnalyzeFacetStream::onOpen() {
    boundingBox = BoundingBox3D();
    // The zero count makes the next non-empty batch overwrite the box and area range rather than
    // merge into them.
    numberOfFacets = 0;
    return true;
}

bool AnalyzeFacetStream::onClose() { return true; }

namespace {

/// Heron's formula in squared edge lengths. Rounding can take the radicand of a sliver below zero;
/// its area is then 0, not NaN.
double getHeronArea(Vector3D const& a, Vector3D const& b, Vector3D const& c) {
    double const p = (b - a).getSquareModulus();
    double const q = (c - b).getSquareModulus();
    double const r = (a - c).getSquareModulus();
    // Equals sixteen times the squared area. Edges 3, 4 and 5 give p, q, r = 9, 16, 25 in some
    // order, a radicand of 576 and an area of 0.25 * 24 = 6.
    double const radicand = 2 * p * q + 2 * q * r + 2 * r * p - p * p - q * q - r * r;
    return radicand > 0 ? 0.25 * std::sqrt(radicand) : 0.0;
}

}  // namespace

bool AnalyzeFacetStream::onFacets(Facet const* facets, std::uint64_t count) {
    if (count == 0) return true;
    BoundingBox3D batchBox;
    double low = 0, high = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        Vector3D const a = Stereolithography::getVertexA(facets[i]);
        Vector3D const b = Stereolithography::getVertexB(facets[i]);
        Vector3D const c = Stereolithography::getVertexC(facets[i]);
        batchBox.add(a);
        batchBox.add(b);
        batchBox.add(c);
        double const area = getHeronArea(a, b, c);
        // Seeding both ends from the first facet keeps `low` <= `high`, so a later area can pass
        // at most one of them.
        if (i == 0) {
            low = high = area;
        } else if (area < low) {
            low = area;
        } else if (area > high) {
            high = area;
        }
    }
    if (numberOfFacets == 0) {
        boundingBox = batchBox;
        minimumArea = low;
        maximumArea = high;
    } else {
        boundingBox.add(batchBox);
        if (low < minimumArea) minimumArea = low;
        if (high > maximumArea) maximumArea = high;
    }
    // Must follow the merge, which reads the old count to recognize the run's first batch.
    numberOfFacets += count;
    return true;
}

}  // namespace Velk
