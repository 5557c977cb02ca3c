/*
 * Streams facets into an Inventor scene in stages that must come in order: `onOpen` leaves the
 * point list open, each `onFacets` adds three points per facet and stores their normals, and
 * `onClose` ends the list and writes the rest from what was stored. Points, normals and face
 * indices match by position alone, so `numberOfFacets` and `normals` have to grow together.
 */
#include <geometry/io/InventorWriter.h>
#include <platform/io/TextOutputStream.h>

#include "detail/FormatLimits.h"
#include "detail/SceneText.h"

namespace Velk {

bool InventorWriter::onOpen() {
    if (!output.open()) return false;
    numberOfFacets = 0;
    normals.clear();
    TextOutputStream text(output.getStream());
    text.setEol(TextOutputStream::EOL_LF);
    detail::writeLines(text, {"#Inventor V2.1 ascii", "", "Separator {", "  Info {", "  }", "}", "", "Separator {",
                              "NormalBinding { value PER_VERTEX }", "", "Material {", "  diffuseColor [", "    1 1 1",
                              "  ]", "}", "", "Coordinate3 {", "  point ["});
    return text.flush();
}

bool InventorWriter::onFacets(Facet const* facets, std::uint64_t count) {
    if (!detail::isWritableBatch(facets, count)) return false;
    if (count == 0) return true;
    TextOutputStream text(output.getStream());
    text.setEol(TextOutputStream::EOL_LF);
    detail::writePointLines(text, "    ", facets, count);
    for (std::uint64_t i = 0; i < count; ++i)
        normals.insert(normals.end(), {facets[i].a.normal, facets[i].b.normal, facets[i].c.normal});
    numberOfFacets += count;
    return text.flush();
}

bool InventorWriter::onClose() {
    bool ok = false;
    {
        TextOutputStream text(output.getStream());
        text.setEol(TextOutputStream::EOL_LF);
        detail::writeLines(text, {"  ]", "}", "", "Normal {", "  vector ["});
        for (Vertex3D const& n : normals)
            detail::writeTripleLine(text, "    ", n, ",");
        detail::writeLines(text, {"  ]", "}", "", "IndexedFaceSet {", "  coordIndex ["});
        detail::writeFaceIndexLines(text, "    ", numberOfFacets);
        detail::writeLines(text, {"  ]", "}", "}"});
        ok = text.flush();
    }
    // `close` stands first so that it runs even when the flush failed; the block above ends the
    // text stream's life before the output is closed.
    return output.close() && ok;
}

}  // namespace Velk
