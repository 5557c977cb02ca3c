/*
 * Builds test meshes as plain lists of facets, from flat strips to closed solids, and measures the
 * volume that such a list encloses. The builders pass their corners through `makeFacet`, so the
 * normal follows from the corner order, and that order decides which side is outside. The closed
 * shapes share no vertices: neighbours meet because the same position is worked out for both.
 * `getSignedVolume` can tell whether a closed shape faces outward.
 */
#include "Meshes.h"

#include <cmath>
#include <random>

namespace Velk::test {

Facet makeFacet(Vector3D const& a, Vector3D const& b, Vector3D const& c) {
    Facet f;
    Stereolithography::setFacet(f, a, b, c);
    return f;
}

std::vector<Facet> makeStrip(std::uint64_t count) {
    std::vector<Facet> facets;
    facets.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        double const x = static_cast<double>(i);
        facets.push_back(makeFacet({x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0.5}));
    }
    return facets;
}

std::vector<Facet> makeFan(std::uint64_t count) {
    std::vector<Facet> facets;
    facets.reserve(count);
    // The collapsed facets begin with the first: for i = 0, b is (1, 0, 0) and c is (2, 0, 0), in
    // line with the origin. Dividing by 64 and 32 keeps the coordinates exact in binary.
    for (std::uint64_t i = 0; i < count; ++i) {
        Vector3D const b(1, 0, static_cast<double>(i) / 64);
        Vector3D const c = i % 500 == 0 ? b * 2 : Vector3D(0, 1, -static_cast<double>(i % 97) / 32);
        facets.push_back(makeFacet({0, 0, 0}, b, c));
    }
    return facets;
}

std::vector<Facet> makeBox(Vector3D const& lo, Vector3D const& hi) {
    std::vector<Facet> facets;
    auto const quad = [&](Vector3D const& a, Vector3D const& b, Vector3D const& c, Vector3D const& d) {
        facets.push_back(makeFacet(a, b, c));
        facets.push_back(makeFacet(a, c, d));
    };
    BoundingBox3D const box(lo, hi);
    // Bit 0 of a corner's number picks x, bit 1 y and bit 2 z, so corner 5 is high x, low y, high
    // z. Each quad lists its corners counterclockwise as seen from outside.
    auto const p = [&](int i) { return box.getCorner(i); };
    quad(p(0), p(2), p(3), p(1));  // bottom, facing -z
    quad(p(4), p(5), p(7), p(6));  // top, +z
    quad(p(0), p(1), p(5), p(4));  // front, -y
    quad(p(2), p(6), p(7), p(3));  // back, +y
    quad(p(0), p(4), p(6), p(2));  // left, -x
    quad(p(1), p(3), p(7), p(5));  // right, +x
    return facets;
}

// Gives 2 * segments * (rings + 1) facets: 8 segments and 3 rings make 48 on the side and 16 in
// the caps. Both counts must be positive, and z1 above z0, for the facets to face outward.
std::vector<Facet> makeTurnedPart(double z0, double z1, int segments, int rings, double (*radius)(double)) {
    std::vector<Facet> facets;
    auto const at = [&](int ring, int segment) {
        double const t = static_cast<double>(ring) / rings;
        double const angle = 2 * Math::PI * segment / segments;
        double const r = radius(t);
        return Vector3D(r * std::cos(angle), r * std::sin(angle), z0 + (z1 - z0) * t);
    };
    for (int ring = 0; ring < rings; ++ring) {
        for (int s = 0; s < segments; ++s) {
            Vector3D const a = at(ring, s), b = at(ring, s + 1), c = at(ring + 1, s + 1), d = at(ring + 1, s);
            facets.push_back(makeFacet(a, b, c));
            facets.push_back(makeFacet(a, c, d));
        }
    }
    Vector3D const bottom(0, 0, z0), top(0, 0, z1);
    for (int s = 0; s < segments; ++s) {
        facets.push_back(makeFacet(bottom, at(0, s + 1), at(0, s)));
        facets.push_back(makeFacet(top, at(rings, s), at(rings, s + 1)));
    }
    return facets;
}

// The radii are drawn for the whole grid first and then evened out where grid points coincide, so
// the surface has no gaps. A seed repeats the ball with the same standard library; another
// library's distribution may give other bumps.
std::vector<Facet> makeBumpyBall(Vector3D const& center, double radius, int n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> bump(0.9, 1.1);
    int const rings = 2 * n, segments = 4 * n;
    std::vector<std::vector<double>> scale(rings + 1, std::vector<double>(segments + 1));
    for (auto& row : scale) {
        for (double& s : row)
            s = bump(random);
    }
    // The last column is the first one again after a full turn, and each pole is a whole row at
    // one point, so these must share a radius.
    for (int r = 0; r <= rings; ++r)
        scale[r][segments] = scale[r][0];
    for (int s = 0; s <= segments; ++s)
        scale[0][s] = scale[0][0], scale[rings][s] = scale[rings][0];
    auto const at = [&](int ring, int segment) {
        double const polar = Math::PI * ring / rings;
        double const azimuth = 2 * Math::PI * segment / segments;
        double const r = radius * scale[ring][segment];
        return center + Vector3D(r * std::sin(polar) * std::cos(azimuth), r * std::sin(polar) * std::sin(azimuth),
                                 r * std::cos(polar));
    };
    std::vector<Facet> facets;
    for (int ring = 0; ring < rings; ++ring) {
        for (int s = 0; s < segments; ++s) {
            Vector3D const a = at(ring, s), b = at(ring + 1, s), c = at(ring + 1, s + 1), d = at(ring, s + 1);
            // At a pole one edge of the cell shrinks to a point, and the triangle on that edge is
            // left out. With n = 2, 4 rings of 8 segments give 8 * (2 * 4 - 2) = 48 facets.
            if (ring != 0) facets.push_back(makeFacet(a, b, d));
            if (ring != rings - 1) facets.push_back(makeFacet(b, c, d));
        }
    }
    return facets;
}

double getSignedVolume(std::vector<Facet> const& facets) {
    double volume = 0;
    for (Facet const& f : facets) {
        Vector3D const a = Stereolithography::getVertexA(f), b = Stereolithography::getVertexB(f);
        Vector3D const c = Stereolithography::getVertexC(f);
        // Sums signed tetrahedra from the origin to each facet. For a closed mesh the parts
        // outside cancel, wherever the origin lies; a box from (0, 0, 0) to (1, 2, 3) gives 6.
        volume += Vector3D::dot(a, Vector3D::cross(b, c)) / 6;
    }
    return volume;
}

}  // namespace Velk::test
