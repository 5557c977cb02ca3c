/*
 * Writes a VRML 2.0 scene with one indexed face set, in three stages that must run in order:
 * `onOpen` writes the text up to the point list, `onFacets` appends points batch by batch, and
 * `onClose` ends the list and adds the face indices. The facet count is what links the stages: the
 * indices are made from it alone, so no facet is kept.
 */
#include <geometry/io/VRMLWriter.h>
#include <platform/io/TextOutputStream.h>

#include "detail/FormatLimits.h"
#include "detail/SceneText.h"

namespace Velk {

bool VRMLWriter::onOpen() {
    if (!output.open()) return false;
    numberOfFacets = 0;
    TextOutputStream text(output.getStream());
    text.setEol(TextOutputStream::EOL_LF);
    detail::writeLines(
        text, {"#VRML V2.0 utf8", "", "WorldInfo {", "}", "", "Group {", "  children Shape {",
               "    appearance Appearance {", "      material Material {", "        diffuseColor 1 1 1", "      }",
               "    }", "", "    geometry IndexedFaceSet {", "      coord Coordinate {", "        point ["});
    return text.flush();
}

bool VRMLWriter::onFacets(Facet const* facets, std::uint64_t count) {
    if (!detail::isWritableBatch(facets, count)) return false;
    if (count == 0) return true;
    TextOutputStream text(output.getStream());
    text.setEol(TextOutputStream::EOL_LF);
    detail::writePointLines(text, "          ", facets, count);
    numberOfFacets += count;
    return text.flush();
}

bool VRMLWriter::onClose() {
    bool ok = false;
    {
        TextOutputStream text(output.getStream());
        text.setEol(TextOutputStream::EOL_LF);
        detail::writeLines(text, {"        ]", "      }", "      coordIndex ["});
        detail::writeFaceIndexLines(text, "        ", numberOfFacets);
        detail::writeLines(text, {"      ]", "    }", "  }", "}"});
        ok = text.flush();
    }
    // `close` stands first so that it runs even when the flush failed.
    return output.close() && ok;
}

}  // namespace Velk
