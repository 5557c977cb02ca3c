/*
 * Turns triangles and boxes into facets staged on a page and passes them to the stream in batches.
 * Each facet goes through `write`, which calls `makeRoom` to flush a full page before adding to
 * it; `close` sends the remainder. The placement matrix is kept apart from this path.
 */
#include <geometry/FacetGenerator.h>

namespace Velk {

bool FacetGenerator::open() { return stream != nullptr && stream->onOpen(); }

// A successful flush clears the page, so a true result means there is room for one more facet.
bool FacetGenerator::makeRoom() { return page.hasAvailable() || flush(); }

bool FacetGenerator::write(Vector3D const& a, Vector3D const& b, Vector3D const& c) {
    if (!makeRoom()) return false;
    Facet facet{};
    Stereolithography::setFacet(facet, a, b, c);
    page.add(facet);
    return true;
}

bool FacetGenerator::generateFacet(Vector3D const& a, Vector3D const& b, Vector3D const& c) { return write(a, b, c); }

bool FacetGenerator::generateBox(Vector3D const& a, Vector3D const& b) {
    double const ax = a.getX(), ay = a.getY(), az = a.getZ();
    double const bx = b.getX(), by = b.getY(), bz = b.getZ();
    // Pairs of triangles, one pair per face, the first corner of each triangle leading; every face
    // winds so that its normal points out of the box from a (minimum) to b (maximum).
    Vector3D const corners[12][3] = {
        {{ax, ay, az}, {bx, by, az}, {bx, ay, az}}, {{bx, by, az}, {ax, ay, az}, {ax, by, az}},  // z = a.z
        {{ax, ay, az}, {ax, ay, bz}, {ax, by, bz}}, {{ax, by, bz}, {ax, by, az}, {ax, ay, az}},  // x = a.x
        {{ax, ay, az}, {bx, ay, bz}, {ax, ay, bz}}, {{bx, ay, bz}, {ax, ay, az}, {bx, ay, az}},  // y = a.y
        {{bx, by, bz}, {ax, by, bz}, {ax, ay, bz}}, {{ax, ay, bz}, {bx, ay, bz}, {bx, by, bz}},  // z = b.z
        {{bx, by, bz}, {bx, ay, az}, {bx, by, az}}, {{bx, ay, az}, {bx, by, bz}, {bx, ay, bz}},  // x = b.x
        {{bx, by, bz}, {bx, by, az}, {ax, by, az}}, {{ax, by, az}, {ax, by, bz}, {bx, by, bz}},  // y = b.y
    };
    for (auto const& facet : corners) {
        // Facets written before a refusal are not taken back; they stay staged or have already
        // been sent.
        if (!write(facet[0], facet[1], facet[2])) return false;
    }
    return true;
}

bool FacetGenerator::flush() {
    std::uint64_t const count = page.getNumberOfFacets();
    if (count == 0) return true;
    if (stream == nullptr || !stream->onFacets(page.getBegin(), count)) return false;
    // Reached only once the stream has accepted the batch, so a refused one can be offered again
    // by the next flush.
    page.clear();
    return true;
}

bool FacetGenerator::close() {
    // An empty page flushes to true even without a stream, so the pointer is tested again before
    // it is used.
    return flush() && stream != nullptr && stream->onFacetProgress(1.0) && stream->onClose();
}

void FacetGenerator::scale(Vector3D const& factors) noexcept {
    // Multiplying on the left applies the new step after the existing placement: a shift of 1
    // followed by a scale of 2 leaves a shift of 2, while the reverse order leaves 1.
    placement = Matrix4x4::getScale(factors.getX(), factors.getY(), factors.getZ()) * placement;
}

void FacetGenerator::translate(Vector3D const& offset) noexcept {
    placement = Matrix4x4::getTranslation(offset) * placement;
}

void FacetGenerator::transform(Vector3D const& origin) noexcept {
    placement(0, 3) = origin.getX();
    placement(1, 3) = origin.getY();
    placement(2, 3) = origin.getZ();
}

}  // namespace Velk
