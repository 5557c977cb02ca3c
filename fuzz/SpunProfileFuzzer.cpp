// The spun profile: a box of 1000 mm and a tolerance of at least 0.001 mm, with facets whose corners
// are hostile (NaN, infinities, 1e30) as often as plain; then the outlines.

#include <geometry/spunprofile/SpunProfile.h>

#include "GeometryFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace Velk;
    fuzz::Values values(data, size);
    fuzz::guarded([&] {
        static double const tolerances[] = {0.001, 0.01, 0.1, 1.0};
        std::uint8_t const options = values.byte();
        SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), tolerances[options % 4], (options & 4) != 0,
                            (options & 8) != 0);
        BoundingBox3D box;
        box.add(Vector3D(-500, -500, -500));
        box.add(Vector3D(500, 500, 500));
        profile.setBoundingBox(box);
        std::vector<Facet> const facets = fuzz::makeFacets(values, 24);
        if (!profile.onOpen()) return;
        if (!facets.empty()) profile.onFacets(facets.data(), facets.size());
        if (profile.onClose()) (void)profile.getProfiles();
    });
    return 0;
}
