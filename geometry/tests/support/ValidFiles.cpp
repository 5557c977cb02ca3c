/*
 * Makes a small valid file for each of several formats, as bytes in memory. The STL, SLP and XBSRF
 * files share one strip of three facets, and the last three of these five come from the library's
 * own writers; the other formats are written out by hand with tiny meshes of their own. In the
 * handmade binary files, counts, sizes and offsets must agree with the bytes that follow, so a
 * changed field may need others changed with it.
 */
#include "ValidFiles.h"

#include "BinaryFiles.h"
#include "MemoryStreams.h"
#include "Meshes.h"

#include <geometry/io/ASCIISTLWriter.h>
#include <geometry/io/ExtensibleBinarySurfaceWriter.h>
#include <geometry/io/ProEngineerSLPWriter.h>

#include <array>
#include <memory>

namespace Velk::test::valid {

namespace {

std::vector<Facet> const& strip() {
    static std::vector<Facet> const facets = makeStrip(3);
    return facets;
}

template <class Writer>
std::string written() {
    // The bytes are copied before the writer is destroyed, so the file must be complete once
    // `onClose` returns.
    MemoryOutputStream out;
    Writer writer(&out);
    writer.onOpen();
    writer.onNumberOfFacets(strip().size());
    writer.onFacets(strip().data(), strip().size());
    writer.onClose();
    return out.bytes;
}

// The length counts the id and itself, 6 bytes, besides the payload: "v3" gives 8.
std::string chunk(std::uint16_t id, std::string const& payload) {
    return Bytes().u16(id).u32(std::uint32_t(6 + payload.size())).raw(payload).data;
}

}  // namespace

// The header starts with "solid", as a text STL does, so a reader cannot tell the two apart by
// that word alone.
std::string binarySTL() { return makeBinarySTL(strip(), "solid strip"); }

std::string bigEndianBinarySTL() {
    Bytes b;
    b.big = true;
    b.raw(std::string(80, ' ')).u32(std::uint32_t(strip().size()));
    for (Facet const& f : strip()) {
        for (Vertex3D const& v : {f.a.normal, f.a.vertex, f.b.vertex, f.c.vertex})
            b.f32(v.x).f32(v.y).f32(v.z);
        b.u16(0);
    }
    return b.data;
}

std::string asciiSTL() { return written<ASCIISTLWriter>(); }
std::string slp() { return written<ProEngineerSLPWriter>(); }
std::string xbsrf() { return written<ExtensibleBinarySurfaceWriter>(); }

// The three faces use the three ways to name a corner: with texture and normal, with normal only,
// and position alone. The last is a quad.
std::string obj() {
    return "# strip\no part\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 2.5e-1\nvt 0 0\nvn 0 0 1\ng side\n"
           "f 1/1/1 2/1/1 3/1/1\nf 1//1 3//1 4//1\nf 1 2 3 4\n";
}

std::string asciiPLY() {
    return "ply\nformat ascii 1.0\ncomment strip\nelement vertex 4\nproperty float x\nproperty float y\n"
           "property float z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n"
           "0 0 0\n1 0 0\n1 1 0\n0 1 0.5\n3 0 1 2\n4 0 1 2 3\n";
}

std::string binaryPLY() {
    Bytes b;
    b.raw(
        "ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
        "property float z\nelement face 2\nproperty list uchar int vertex_indices\n"
        "end_header\n");
    for (int i = 0; i < 4; ++i)
        b.f32(float(i % 2)).f32(float(i / 2)).f32(0.5f * float(i));
    b.u8(3).i32(0).i32(1).i32(2);
    // The vertices run row by row, (0, 0), (1, 0), (0, 1), (1, 1), so the quad goes 0, 1, 3, 2
    // around its border; 0, 1, 2, 3 would cross itself.
    b.u8(4).i32(0).i32(1).i32(3).i32(2);
    return b.data;
}

std::string pellurid() {
    Bytes points;
    points.u16(4);
    for (Vertex3D const& p : {Vertex3D{0, 0, 0}, Vertex3D{1, 0, 0}, Vertex3D{1, 1, 0}, Vertex3D{0, 1, 2}})
        points.f32(p.x).f32(p.y).f32(p.z);
    Bytes faces;
    // Two faces, each with three vertex indices and a fourth value, 7, which is no index.
    faces.u16(2).u16(0).u16(1).u16(2).u16(7).u16(0).u16(2).u16(3).u16(7);
    std::string const mesh = chunk(0x4110, points.data) + chunk(0x4120, faces.data);
    // The length 5 takes in the zero that ends the name. Chunks are nested from the inside out,
    // because each length needs its finished payload.
    std::string const object = chunk(0x4000, std::string("part", 5) + chunk(0x4100, mesh));
    return chunk(0x4D4D, chunk(0x0002, "v3") + chunk(0x3D3D, object));
}

std::string dmt() {
    Bytes b;
    b.raw("DMT mesh in MM").u8(0).u16(1010).u32(1).u32(1).u32(7).u32(8);
    // Four vertices and two triangles follow, so these counts must match the loop and the six
    // indices below.
    b.u32(0).u32(4).u32(2);
    for (int i = 0; i < 4; ++i)
        b.f32(float(i)).f32(float(i % 2)).f32(0.25f);
    b.u16(0).u16(1).u16(2).u16(1).u16(2).u16(3);
    b.u16(1010);
    return b.data;
}

std::string gom3D() {
    Bytes b;
    b.raw("%GOM-3DH").u16(1).u16(0).u32(96).zeros(8).u32(0).u32(96).zeros(96 - 32);
    // A mesh view of four vertices and two triangles, then a view of another kind.
    std::size_t const start = b.size();
    // The view's head takes 168 bytes, and the vertices start right behind it. A vertex is three
    // doubles and 4 zero bytes, 28 in all: with the view at 96, vertices start at 264 and
    // triangles at 376.
    std::uint32_t const vertexOffset = std::uint32_t(start + 168);
    std::uint32_t const triangleOffset = vertexOffset + 28 * 4;
    b.u32(0).u32(168).u32(0).u32(0).zeros(144 - 16).u32(4).u32(vertexOffset).u32(28);
    b.u32(2).u32(triangleOffset).u32(12);
    for (int i = 0; i < 4; ++i)
        b.f64(i).f64(i % 3).f64(0.5 * i).zeros(4);
    b.u32(0).u32(1).u32(2).u32(1).u32(2).u32(3);
    // The view's first field is written as 0 and set here to where the next view starts, 400,
    // known only now. The last view keeps 0.
    b.setU32(start, std::uint32_t(b.size()));
    b.u32(0).u32(40).u32(0).u32(2).zeros(24);
    return b.data;
}

std::string md3() {
    Bytes b;
    // The fields up to here add up to 108 bytes, the offset given for the first mesh.
    b.raw("IDP3").zeros(80).u32(2).zeros(12).u32(108).zeros(4);
    for (std::int16_t z : {std::int16_t(0), std::int16_t(64)}) {
        // Offsets count from the mesh's own start: a head of 108 bytes, one triangle of 12 and
        // three vertices of 8 put the end at 144.
        std::uint32_t const triangles = 108;
        std::uint32_t const vertices = triangles + 12;
        std::uint32_t const end = vertices + 8 * 3;
        b.raw("IDP3").zeros(80).u32(1).u32(triangles).zeros(8).u32(vertices).u32(end);
        b.u32(0).u32(1).u32(2);
        b.i16(0).i16(0).i16(z).u8(0).u8(0);
        b.i16(64).i16(0).i16(z).u8(0).u8(0);
        b.i16(0).i16(64).i16(z).u8(0).u8(0);
    }
    return b.data;
}

}  // namespace Velk::test::valid
