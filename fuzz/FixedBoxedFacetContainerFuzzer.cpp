// The grid: a box, a cell width and a view, facets filed into it, then height, range, sample and nearest
// point queries and a traversal.

#include <geometry/FacetSinks.h>
#include <geometry/FixedBoxedFacetContainer.h>
#include <platform/math/Matrix4x4.h>

#include "GeometryFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace Velk;
    fuzz::Values values(data, size);
    fuzz::guarded([&] {
        FixedBoxedFacetContainer grid;
        BoundingBox3D box;
        box.add(values.point3());
        box.add(values.point3());
        // The order matters: box, cell width, duplicates and view are set before prepare, the
        // facets are filed after it, and sort comes before the queries.
        grid.setBox(box);
        grid.setBoxWidth(values.number());
        // Bit 0 files duplicates, bit 1 is the argument of sort and bit 2 sets a view: 5 gives
        // duplicates and a view, and passes false to sort.
        std::uint8_t const options = values.byte();
        grid.setDuplicateFacets((options & 1) != 0);
        if ((options & 4) != 0) {
            // A view of any entries, the hostile ones included.
            Matrix4x4 view;
            // Only the upper three rows are filled; the last stays as the constructor left it.
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 4; ++c)
                    view(r, c) = values.number();
            }
            grid.setView(view);
        }
        grid.prepare();
        std::vector<Facet> const facets = fuzz::makeFacets(values, 48);
        if (!grid.onOpen()) return;
        if (!facets.empty()) grid.onFacets(facets.data(), facets.size());
        grid.onClose();
        grid.sort((options & 2) != 0);
        // Each query uses up a point and a choosing byte, so the length of the input bounds the
        // number of queries.
        while (!values.isEmpty()) {
            Vector3D const p = values.point3();
            // The four height queries take only x and y of the point; the others use it whole.
            Vector2D const xy(p.getX(), p.getY());
            Vector3D normal;
            // The remainder 6 falls to the default: a byte of 13 asks for the nearest point.
            switch (values.byte() % 7) {
                case 0:
                    (void)grid.getMaximumZ(xy);
                    break;
                case 1:
                    (void)grid.getZRange(xy);
                    break;
                case 2:
                    (void)grid.getBoxMaximumZ(xy);
                    break;
                case 3:
                    (void)grid.getBoxZRange(xy);
                    break;
                case 4:
                    (void)grid.sample(p, normal);
                    break;
                case 5:
                    (void)grid.sample(p, values.point3(), normal);
                    break;
                default:
                    (void)grid.getClosest(p);
                    break;
            }
        }
        IgnoreFacetStream sink;
        grid.traverse(&sink, nullptr);
    });
    return 0;
}
