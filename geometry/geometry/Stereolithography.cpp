#include <geometry/Stereolithography.h>

namespace Velk {

double Stereolithography::getFacetArea(Facet const& f) noexcept {
    Vector3D const d1(f.b.vertex.x - f.a.vertex.x, f.b.vertex.y - f.a.vertex.y, f.b.vertex.z - f.a.vertex.z);
    Vector3D const d2(f.c.vertex.x - f.a.vertex.x, f.c.vertex.y - f.a.vertex.y, f.c.vertex.z - f.a.vertex.z);
    return 0.5 * std::sqrt(Vector3D::cross(d1, d2).getSquareModulus());
}

bool Stereolithography::isFacetDegenerate(Facet const& f) noexcept {
    double const area = getFacetArea(f);
    return area > -1e-9 && area < 1e-9;
}

BoundingBox3D Stereolithography::getBoundingBox(Facet const* facets, std::uint64_t count) noexcept {
    if (facets == nullptr || count == 0) return {};
    Vertex3D low = facets[0].a.vertex;
    Vertex3D high = low;
    auto const grow = [&](Vertex3D const& p) {
        auto const axis = [](float v, float& lo, float& hi) {
            if (v < lo) {
                lo = v;
            } else if (v > hi) {
                hi = v;
            }
        };
        axis(p.x, low.x, high.x);
        axis(p.y, low.y, high.y);
        axis(p.z, low.z, high.z);
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        grow(facets[i].a.vertex);
        grow(facets[i].b.vertex);
        grow(facets[i].c.vertex);
    }
    return {getAsVector(low), getAsVector(high)};
}

}  // namespace Velk
