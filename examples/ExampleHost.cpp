// A small host of the library: reads a binary STL file (or makes a turned part) once into a
// PrimaryFacetContainer, takes its box, and walks it into a grid (heights and a nearest point),
// a writer and the spun profile about z.
//
//   velk_example [mesh.stl]

#include <geometry/FacetSinks.h>
#include <geometry/FixedBoxedFacetContainer.h>
#include <geometry/PrimaryFacetContainer.h>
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

/// Prints the extents, area and number of pieces of each outline.
void printOutlines(SpunProfile const& profile) {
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
}

void printHeights(FixedBoxedFacetContainer const& grid, BoundingBox3D const& box) {
    Vector3D const center = box.getCenter(), size = box.getDimension();
    for (double dx : {-0.4, -0.2, 0.0, 0.2, 0.4}) {
        Vector2D const p(center.getX() + dx * size.getX(), center.getY());
        Validified<float> const z = grid.getMaximumZ(p);
        if (z.isValid()) {
            std::printf("height at (%.3f, %.3f): %.4f\n", p.getX(), p.getY(), z.getValue());
        } else {
            std::printf("height at (%.3f, %.3f): none\n", p.getX(), p.getY());
        }
    }
}

int run(std::wstring const& input, std::wstring const& output) {
    // Read the file once; the grid and the spun profile need the box before their facets come.
    PrimaryFacetContainer mesh;
    BinarySTLReader reader;
    reader.setStream(&mesh);
    if (!reader.import(input)) return fail("not a readable binary STL file");
    AnalyzeFacetStream analysis;
    mesh.traverse(&analysis, nullptr);
    BoundingBox3D const box = analysis.getBoundingBox();
    Vector3D const size = box.getDimension();
    std::printf("%llu facets, %.3f x %.3f x %.3f mm\n", static_cast<unsigned long long>(mesh.getNumberOfFacets()),
                size.getX(), size.getY(), size.getZ());

    // The grid: its box and cells first, then the facets, then sorted for the queries.
    FixedBoxedFacetContainer grid;
    grid.setBox(box);
    grid.setBoxWidth(std::max(size.getX(), size.getY()) / 100);
    grid.setDuplicateFacets(true);  // Heights read one cell: file spanning facets into each.
    grid.prepare();
    if (!mesh.traverse(&grid, nullptr)) return fail("could not fill the grid");
    grid.sort(true);
    printHeights(grid, box);
    Vector3D const above(box.getCenter().getX(), box.getCenter().getY(), box.getMaximum().getZ() + 10);
    std::pair<Vector3D, bool> const nearest = grid.getClosest(above);
    if (!nearest.first.isFinite()) return fail("no nearest point");
    std::printf("nearest point to (%.3f, %.3f, %.3f): (%.4f, %.4f, %.4f)\n", above.getX(), above.getY(), above.getZ(),
                nearest.first.getX(), nearest.first.getY(), nearest.first.getZ());

    // The same facets out to a file, each once.
    BinarySTLWriter writer(output);
    if (!mesh.traverse(&writer, nullptr)) return fail("could not write the copy");
    std::printf("wrote %llu facets\n", static_cast<unsigned long long>(writer.getNumberOfFacets()));

    // The spun profile about z: its box first too, then the facets; mirrored into a whole section.
    SpunProfile profile(Vector3D(0, 0, 0), Vector3D(0, 0, 1), 0.001, true, true);
    profile.setBoundingBox(box);
    if (!mesh.traverse(&profile, nullptr)) return fail("could not spin the mesh");
    printOutlines(profile);
    return 0;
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
