// lib3mf and every object it hands out live only for one import: each handle releases its object,
// lib3mf counts what still refers to it, and the library is unloaded after the last handle.

#include <geometry/io/ThreeMFReader.h>
#include <platform/text/Messages.h>

#include <cfloat>
#include <optional>

#include "detail/Lib3MF.h"
#include "detail/ReaderRun.h"

namespace Velk {
namespace {

// With 2,500 triangles the fraction goes out at 0.4 and 0.8; with 2,000 it goes out at 0.5 and
// 1.0.
constexpr std::uint64_t PROGRESS_STEP = 1000;

/// The mesh as lib3mf gives it, with the objects it came from still held.
struct Mesh {
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
};

// Answers nullopt when the model holds no mesh object. The vertices and indices come back as flat
// lists, three entries to a vertex or triangle, which stay usable after the handles here are
// released.
std::optional<Mesh> readFirstMesh(detail::Lib3MF const& lib3mf, std::wstring const& path) {
    using Handle = detail::Lib3MF::Handle;
    Handle model = lib3mf.createModel();
    Handle const reader = lib3mf.queryReader(model, "3mf");
    lib3mf.readFromFile(reader, Messages::getAsUTF8String(path));
    try {
        // When the merge throws, the assignment does not take place, so `model` still holds what
        // was read.
        model = lib3mf.mergeToModel(model);
    } catch (detail::Lib3MFException const&) {
        // The model as read serves when it cannot be merged.
    }
    Handle const objects = lib3mf.getMeshObjects(model);
    if (!lib3mf.moveNext(objects)) return std::nullopt;
    Handle const mesh = lib3mf.getCurrentMeshObject(objects);
    return Mesh{lib3mf.getVertices(mesh), lib3mf.getTriangleIndices(mesh)};
}

}  // namespace

ThreeMFReader::~ThreeMFReader() = default;

bool ThreeMFReader::import(std::wstring const& libraryFolder, std::wstring const& path) {
    if (stream == nullptr) return false;
    // These two calls stand outside the try block: an exception from them reaches the caller,
    // while a later one turns into false.
    if (!stream->onOpen() || !stream->onFacetProgress(0.0)) return false;
    try {
        std::optional<Mesh> mesh;
        {
            // The inner scope ends lib3mf before the first facet is delivered; `mesh` is declared
            // outside it to outlive the library.
            detail::Lib3MF const lib3mf(libraryFolder);
            mesh = readFirstMesh(lib3mf, path);
        }
        if (!mesh) return false;
        std::uint64_t const vertexCount = mesh->vertices.size() / 3;
        std::uint64_t const n = mesh->triangles.size() / 3;
        // All indices are tested before any facet leaves, because `corner` reads without a check.
        // With 24 floats there are 8 vertices, and index 7 reaches the last three, 21 to 23.
        for (std::uint32_t index : mesh->triangles) {
            if (index >= vertexCount) return false;
        }
        // Starts inverted so that the first corner sets both ends; without triangles it is sent as
        // it stands.
        BoundingBox3D box(Vector3D(FLT_MAX, FLT_MAX, FLT_MAX), Vector3D(-FLT_MAX, -FLT_MAX, -FLT_MAX));
        auto const corner = [&](std::uint32_t index) {
            float const* v = &mesh->vertices[3 * std::size_t(index)];
            return Vector3Df(static_cast<float>(v[0] * defaultScale), static_cast<float>(v[1] * defaultScale),
                             static_cast<float>(v[2] * defaultScale));
        };
        for (std::uint64_t k = 0; k < n;) {
            std::uint32_t const* t = &mesh->triangles[3 * k];
            Vector3Df const p0 = corner(t[0]), p1 = corner(t[1]), p2 = corner(t[2]);
            // Tests the positions after scaling. A failure here comes after earlier facets have
            // already gone out.
            if (!detail::isFinitePosition(toDouble(p0)) || !detail::isFinitePosition(toDouble(p1)) ||
                !detail::isFinitePosition(toDouble(p2))) {
                return false;
            }
            // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1): the corner order decides the side
            // the normal points to.
            Vector3Df normal = Vector3Df::cross(p1 - p0, p2 - p0);
            normal.normalize();
            Facet facet{};
            Stereolithography::setFacet(facet, normal, p0, p1, p2);
            if (!stream->onFacets(&facet, 1)) return false;
            box.add(toDouble(p0));
            box.add(toDouble(p1));
            box.add(toDouble(p2));
            ++k;
            if (k % PROGRESS_STEP == 0 && !stream->onFacetProgress(double(k) / double(n))) return false;
        }
        if (!stream->onBoundingBox(box)) return false;
        bool const closed = stream->onClose();
        // Set only once `onClose` has returned, so an earlier exit keeps the previous box.
        boundingBox = box;
        return closed;
    } catch (...) {
        return false;
    }
}

}  // namespace Velk
