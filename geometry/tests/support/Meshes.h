#pragma once
// Small meshes and facets for tests.

#include <geometry/Stereolithography.h>

#include <cstdint>
#include <vector>

namespace Velk::test {

/// A facet from three positions, with the double-path facet normal in all corners.
Facet makeFacet(Vector3D const& a, Vector3D const& b, Vector3D const& c);

/// `count` distinct small facets along x, each with its facet normal.
std::vector<Facet> makeStrip(std::uint64_t count);
/// `count` facets whose normals differ from one to the next, every 500th collapsed to a segment;
/// their corners are exact in floats, so a reader computes the same normals from a file of them.
std::vector<Facet> makeFan(std::uint64_t count);

/// A closed, outward-facing axis-aligned box from `minimum` to `maximum` (12 facets).
std::vector<Facet> makeBox(Vector3D const& minimum, Vector3D const& maximum);

/// A closed, outward-facing turned part about z: radius `radius(t)` for t in [0, 1] along
/// height [z0, z1], `segments` around, `rings` along; capped at both ends.
std::vector<Facet> makeTurnedPart(double z0, double z1, int segments, int rings, double (*radius)(double));

/// A closed bumpy ball of about `2 * radius` across, `n` subdivisions of each octant edge.
std::vector<Facet> makeBumpyBall(Vector3D const& center, double radius, int n, std::uint32_t seed);

/// The signed volume enclosed by the facets (positive when they face outward).
double getSignedVolume(std::vector<Facet> const& facets);

}  // namespace Velk::test
