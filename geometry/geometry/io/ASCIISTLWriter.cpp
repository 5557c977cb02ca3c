#include <geometry/io/ASCIISTLWriter.h>

#include "detail/TextLines.h"

namespace Velk {

bool ASCIISTLWriter::onOpen() {
    if (stream == nullptr) return false;
    text.setStream(stream);
    text.setEol(TextOutputStream::EOL_LF);
    text.writeLine("solid");
    return !text.isFailed();
}

bool ASCIISTLWriter::onFacets(Facet const* facets, std::uint64_t count) {
    text.setEol(TextOutputStream::EOL_LF);
    for (std::uint64_t i = 0; i < count; ++i) {
        Facet const& f = facets[i];
        Vertex3D const normal = Stereolithography::getAsVertex(Stereolithography::getFacetNormal(f));
        detail::writeTripleLine(text, "facet normal ", normal);
        text.writeLine("  outer loop");
        detail::writeTripleLine(text, "    vertex ", f.a.vertex);
        detail::writeTripleLine(text, "    vertex ", f.b.vertex);
        detail::writeTripleLine(text, "    vertex ", f.c.vertex);
        text.writeLine("  endloop");
        text.writeLine("endfacet");
    }
    return !text.isFailed();
}

bool ASCIISTLWriter::onClose() {
    text.setEol(TextOutputStream::EOL_LF);
    text.writeLine("endsolid");
    bool const ok = text.flush();
    text.setStream(nullptr);
    return ok;
}

}  // namespace Velk
