// The octree: facets in, divided about a box, then samples along directions, the leaf boxes and a
// traversal.

#include <geometry/BoxedFacetContainer.h>
#include <geometry/FacetSinks.h>

#include "GeometryFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace Velk;
    fuzz::Values values(data, size);
    fuzz::guarded([&] {
        BoxedFacetContainer tree;
        std::vector<Facet> const facets = fuzz::makeFacets(values, 64);
        if (!tree.onOpen()) return;
        // An empty vector may give a null pointer, so no batch is sent for it.
        if (!facets.empty()) tree.onFacets(facets.data(), facets.size());
        tree.onClose();
        // The box is spanned by two points from the input, independent of the facets, so facets
        // may lie partly or wholly outside it.
        BoundingBox3D box;
        box.add(values.point3());
        box.add(values.point3());
        tree.divide(box, nullptr);
        // At most 16 samples are taken, fewer once the bytes run out.
        for (int i = 0; i < 16 && !values.isEmpty(); ++i) {
            Vector3D const p = values.point3();
            (void)tree.sample(p, values.point3());
        }
        (void)tree.getBoundingBoxes(box);
        IgnoreFacetStream sink;
        tree.traverse(&sink, nullptr);
    });
    return 0;
}
