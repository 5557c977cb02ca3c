// The triangulator: boxes, quadrilaterals, polygons cut into ears and walls along polylines.

#include <geometry/Triangulator.h>
#include <support/DamagedInput.h>

#include "GeometryFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace Velk;
    fuzz::Values values(data, size);
    // The sink lives outside the guarded body so that its faults can still be examined after an
    // exception has ended the run.
    test::ProtocolSink sink;
    // Allows 1,048,576 facets in one batch.
    sink.maximumBatch = 1 << 20;
    fuzz::guarded([&] {
        Triangulator triangulator;
        triangulator.setStream(&sink);
        if (!triangulator.onOpen()) return;
        while (!values.isEmpty()) {
            // One byte picks both the shape and the flag: 13 leaves 3 when divided by 5, a wall
            // along points, and has bit 3 set, so the flag is true.
            std::uint8_t const what = values.byte();
            bool const flag = (what & 8) != 0;
            switch (what % 5) {
                case 0: {
                    BoundingBox3D box;
                    box.add(values.point3());
                    box.add(values.point3());
                    triangulator.triangulate(box);
                    break;
                }
                case 1: {
                    // Three corners are read in declarations and only the last within the call,
                    // because the order in which arguments are evaluated is not fixed; the same
                    // input must give the same shape on every compiler.
                    Vector3D const a = values.point3(), b = values.point3(), c = values.point3();
                    triangulator.triangulate(a, b, c, values.point3());
                    break;
                }
                case 2: {
                    double const z = values.number();
                    // Nothing here ensures three corners or an outline that does not cross itself,
                    // so the triangulator meets degenerate polygons too.
                    std::vector<Vector2D> polygon(values.count(24));
                    for (Vector2D& p : polygon)
                        p = values.point2();
                    triangulator.triangulate(z, polygon, flag);
                    break;
                }
                case 3: {
                    // The two heights come in either order and may be equal.
                    double const z1 = values.number(), z2 = values.number();
                    std::vector<Vector2D> points(values.count(16));
                    for (Vector2D& p : points)
                        p = values.point2();
                    triangulator.triangulateWall(z1, z2, points, flag);
                    break;
                }
                default: {
                    double const z1 = values.number(), z2 = values.number();
                    std::vector<PointTangent2D> points(values.count(16));
                    for (PointTangent2D& p : points) {
                        Vector2D const at = values.point2();
                        // The position is read first for the same reason of order; the tangent is
                        // passed with whatever length it has.
                        p = PointTangent2D(at, values.point2());
                    }
                    triangulator.triangulateWall(z1, z2, points, flag);
                    break;
                }
            }
        }
        triangulator.onClose();
    });
    // Reached after a refused onOpen or a library exception too, so the protocol is checked up to
    // the point where the run stopped.
    if (!sink.faults.empty()) fuzz::fail("protocol: " + sink.faults.front());
    return 0;
}
