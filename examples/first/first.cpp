// Two facets into a grid, and the height of the surface under a point.
#include <geometry/FixedBoxedFacetContainer.h>

#include <cstdio>

int main() {
    using namespace Velk;
    Facet square[2];
    Stereolithography::setFacet(square[0], Vector3D(0, 0, 5), Vector3D(10, 0, 5), Vector3D(10, 10, 5));
    Stereolithography::setFacet(square[1], Vector3D(0, 0, 5), Vector3D(10, 10, 5), Vector3D(0, 10, 5));

    FixedBoxedFacetContainer grid;
    grid.setBox(BoundingBox3D(Vector3D(0, 0, 0), Vector3D(10, 10, 5)));
    grid.setBoxWidth(1.0);
    grid.setDuplicateFacets(true);  // Heights read one cell: file spanning facets into each.
    grid.prepare();
    bool const filed = grid.onOpen() && grid.onFacets(square, 2) && grid.onClose();
    grid.sort(true);

    Validified<float> const z = grid.getMaximumZ(Vector2D(2.5, 7.5));
    std::printf("height at (2.5, 7.5): %g\n", z.isValid() ? z.getValue() : 0.0f);
    return filed && z.isValid() && z.getValue() == 5 ? 0 : 1;
}
