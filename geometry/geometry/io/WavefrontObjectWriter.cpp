/*
 * Turns facet events into OBJ text: onOpen obtains the stream and restarts the numbering, the
 * batches append their lines, and onClose lets the output go. A vertex counter kept across batches
 * ties each face to the three positions just written. Both writing events flush their own text
 * layer before answering.
 */
#include <geometry/io/WavefrontObjectWriter.h>
#include <platform/io/TextOutputStream.h>
#include <platform/system/Debug.h>

#include "detail/FormatLimits.h"
#include "detail/TextLines.h"

namespace Velk {
namespace {

/// A facet's lines: three corners with their normals, and the face of three pairs of indices.
constexpr std::size_t FACET_ROOM = detail::LineRoom::getSize(6, 6, 64);

}  // namespace

bool WavefrontObjectWriter::onOpen() {
    if (!output.open()) return false;
    nextVertex = 1;
    return true;
}

bool WavefrontObjectWriter::onNumberOfFacets(std::uint64_t) {
    TextOutputStream text(output.getStream());
    text.setEol(TextOutputStream::EOL_LF);
    text.writeLine("# Wavefront object format");
    text.writeNewLine();
    return text.flush();
}

bool WavefrontObjectWriter::onFacets(Facet const* facets, std::uint64_t count) {
    // An empty batch may come without an array.
    if (count == 0) return true;
    VELK_CHECK(facets && "Must be a valid facets pointer");
    if (!detail::isWritableBatch(facets, count)) return false;
    TextOutputStream text(output.getStream());
    text.setEol(TextOutputStream::EOL_LF);
    for (std::uint64_t i = 0; i < count; ++i) {
        Facet const& f = facets[i];
        // A skipped facet leaves nextVertex alone, so indices stay in step with the vertex lines
        // written.
        if (filterDegenerate && Stereolithography::isFacetDegenerate(f)) continue;
        std::uint64_t const n = nextVertex;
        detail::LineRoom room(text, FACET_ROOM);
        for (FacetVertex const& corner : {f.a, f.b, f.c}) {
            room.put("v ");
            room.putTriple(corner.vertex);
            room.put("\n");
            if (normals) {
                room.put("vn ");
                room.putTriple(corner.normal);
                room.put("\n");
            }
        }
        room.put("f ");
        // One number serves position and normal, so the normals setting must not change during a
        // run: its second facet gives "f 4//4 5//5 6//6", or "f 4 5 6" without normals.
        for (std::uint64_t k = n; k < n + 3; ++k) {
            room.putUnsigned(k);
            if (normals) {
                room.put("//");
                room.putUnsigned(k);
            }
            if (k < n + 2) room.put(" ");
        }
        room.put("\n");
        nextVertex += 3;
    }
    return text.flush();
}

bool WavefrontObjectWriter::onClose() {
    // A named output has no stream before onOpen or after a close, so closing twice answers false.
    if (output.getStream() == nullptr) return false;
    return output.close();
}

}  // namespace Velk
