// A small host of the library: reads a binary STL file (or makes a turned part), files it into a
// grid, asks for heights and a nearest point, writes the mesh out again, and spins it about z.
//
//   velk_example [mesh.stl]

#include <geometry/FixedBoxedFacetContainer.h>
#include <geometry/io/BinarySTLReader.h>
#include <geometry/io/BinarySTLWriter.h>
#include <geometry/spunprofile/SpunProfile.h>
#include <platform/system/Exception.h>
#include <platform/text/Messages.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace Velk;

namespace {

/// A shaft of 20 mm and 12 mm diameter steps about the z axis, 60 mm long, with a 6 mm bore.
bool writeTurnedPart(std::wstring const& path) {
    int const segments = 96;
    struct Ring {
        double z, radius;
    };
    std::vector<Ring> const outline = {{0, 3}, {0, 10}, {35, 10}, {35, 6}, {60, 6}, {60, 3}};
    BinarySTLWriter writer(path);
    if (!writer.onOpen()) return false;
    std::vector<Facet> facets;
    for (std::size_t k = 0; k < outline.size(); ++k) {
        Ring const& from = outline[k];
        Ring const& to = outline[(k + 1) % outline.size()];
        for (int s = 0; s < segments; ++s) {
            double const a0 = 2 * Math::PI * s / segments, a1 = 2 * Math::PI * (s + 1) / segments;
            auto const at = [](Ring const& r, double angle) {
                return Vector3D(r.radius * std::cos(angle), r.radius * std::sin(angle), r.z);
            };
            Facet f;
            Stereolithography::setFacet(f, at(from, a0), at(from, a1), at(to, a1));
            facets.push_back(f);
            Stereolithography::setFacet(f, at(from, a0), at(to, a1), at(to, a0));
            facets.push_back(f);
        }
    }
    return writer.onFacets(facets.data(), facets.size()) && writer.onClose();
}

int fail(char const* why) {
    std::fprintf(stderr, "velk_example: %s\n", why);
    return 1;
}

void fileInto(FixedBoxedFacetContainer& grid, BoundingBox3D const& box, bool duplicateFacets) {
    grid.setBox(box);
    grid.setBoxWidth(std::max(box.getDimension().getX(), box.getDimension().getY()) / 100);
    grid.setDuplicateFacets(duplicateFacets);
    grid.prepare();
}

/// The outline of the solid the mesh sweeps about the z axis: its extents and area.
int spin(std::wstring const& input, BoundingBox3D const& box) {
    SpunProfile profile(Vector3D(0, 0, 0), Vector3D(0, 0, 1), 0.001, true, true);
    profile.setBoundingBox(box);
    BinarySTLReader reader;
    reader.setStream(&profile);
    if (!reader.import(input)) {
        std::fprintf(stderr, "velk_example: could not spin the mesh\n");
        return 1;
    }
    for (auto const& outline : profile.getProfiles()) {
        double lowX = 1e300, highX = -1e300, lowY = 1e300, highY = -1e300;
        for (Boundary2D::Entity const& e : outline->entities) {
            lowX = std::min(lowX, e.start.getX());
            highX = std::max(highX, e.start.getX());
            lowY = std::min(lowY, e.start.getY());
            highY = std::max(highY, e.start.getY());
        }
        std::printf("spun outline: z %.4f to %.4f, r %.4f to %.4f, area %.4f mm2, %zu pieces\n", lowX, highX, lowY,
                    highY, outline->getSignedArea(), outline->entities.size());
    }
    return 0;
}

int run(std::wstring const& input, std::wstring const& output) {
    // First pass: the box, so that the grid can be laid out before the facets arrive.
    FixedBoxedFacetContainer probe;
    BinarySTLReader reader;
    reader.setStream(&probe);
    if (!reader.import(input)) return fail("not a readable binary STL file");
    BoundingBox3D const box = reader.getBoundingBox();
    Vector3D const center = box.getCenter(), size = box.getDimension();
    std::printf("%u facets, %.3f x %.3f x %.3f mm\n", reader.getNumberOfFacets(), size.getX(), size.getY(),
                size.getZ());

    FixedBoxedFacetContainer grid;
    fileInto(grid, box, true);
    BinarySTLReader queries;
    queries.setStream(&grid);
    if (!queries.import(input)) return fail("the file changed while it was read");
    grid.sort(true);
    for (double dx : {-0.4, -0.2, 0.0, 0.2, 0.4}) {
        Vector2D const p(center.getX() + dx * size.getX(), center.getY());
        Validified<float> const z = grid.getMaximumZ(p);
        if (z.isValid()) {
            std::printf("height at (%.3f, %.3f): %.4f\n", p.getX(), p.getY(), z.getValue());
        } else {
            std::printf("height at (%.3f, %.3f): none\n", p.getX(), p.getY());
        }
    }
    Vector3D const above(center.getX(), center.getY(), box.getMaximum().getZ() + 10);
    std::pair<Vector3D, bool> const nearest = grid.getClosest(above);
    if (!nearest.first.isFinite()) return fail("no nearest point");
    std::printf("nearest point to (%.3f, %.3f, %.3f): (%.4f, %.4f, %.4f)\n", above.getX(), above.getY(), above.getZ(),
                nearest.first.getX(), nearest.first.getY(), nearest.first.getZ());

    // Written from a grid with duplicate facets off, so that every facet goes out once.
    FixedBoxedFacetContainer once;
    fileInto(once, box, false);
    BinarySTLReader copy;
    copy.setStream(&once);
    if (!copy.import(input)) return fail("the file changed while it was read");
    BinarySTLWriter writer(output);
    if (!once.traverse(&writer, nullptr)) return fail("could not write the copy");
    std::printf("wrote %llu facets\n", static_cast<unsigned long long>(writer.getNumberOfFacets()));
    return spin(input, box);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::wstring input = L"turned-part.stl";
        if (argc > 1) {
            input = Messages::getAsWideString(argv[1]);
        } else if (!writeTurnedPart(input)) {
            std::fprintf(stderr, "velk_example: could not write turned-part.stl\n");
            return 1;
        }
        std::wstring output = input;
        if (output.size() > 4 && output.substr(output.size() - 4) == L".stl") output.resize(output.size() - 4);
        return run(input, output + L".copy.stl");
    } catch (std::exception const& e) {
        std::fprintf(stderr, "velk_example: %s\n", e.what());
        return 1;
    }
}
