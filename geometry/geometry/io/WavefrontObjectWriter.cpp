#include <geometry/io/WavefrontObjectWriter.h>
#include <platform/io/TextOutputStream.h>
#include <platform/system/Debug.h>

#include "detail/TextLines.h"

namespace Velk {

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
    if (facets == nullptr) return false;
    TextOutputStream text(output.getStream());
    text.setEol(TextOutputStream::EOL_LF);
    for (std::uint64_t i = 0; i < count; ++i) {
        Facet const& f = facets[i];
        if (filterDegenerate && Stereolithography::isFacetDegenerate(f)) continue;
        for (FacetVertex const& corner : {f.a, f.b, f.c}) {
            detail::writeTripleLine(text, "v ", corner.vertex);
            if (normals) detail::writeTripleLine(text, "vn ", corner.normal);
        }
        std::uint64_t const n = nextVertex;
        if (normals) {
            detail::writeUnsignedLine(text, "f ", {n, n, n + 1, n + 1, n + 2, n + 2}, {"//", " ", "//", " ", "//", ""});
        } else {
            detail::writeUnsignedLine(text, "f ", {n, n + 1, n + 2}, {" ", " ", ""});
        }
        nextVertex += 3;
    }
    return text.flush();
}

bool WavefrontObjectWriter::onClose() {
    if (output.getStream() == nullptr) return false;
    return output.close();
}

}  // namespace Velk
