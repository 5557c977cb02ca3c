/*
 * Turns the facet events of a run into SLP text, each event wrapping the output's stream in a
 * short-lived text stream and answering with its flush. Between events only the head flag carries
 * over, so whichever event writes first also puts down the opening lines.
 */
#include <geometry/io/ProEngineerSLPWriter.h>
#include <platform/io/TextOutputStream.h>

#include "detail/FormatLimits.h"
#include "detail/TextLines.h"

namespace Velk {
namespace {

// The flag goes up before the lines are written, so a head that fails is not tried again by a
// later event.
void writeHead(TextOutputStream& text, bool& headWritten) {
    if (headWritten) return;
    headWritten = true;
    text.writeLine("solid");
    text.writeLine("  color 1 1 1");
}

}  // namespace

bool ProEngineerSLPWriter::onOpen() {
    if (!output.open()) return false;
    // Cleared only after a successful open: a refused one leaves the flag of a run still going as
    // it was.
    headWritten = false;
    return true;
}

bool ProEngineerSLPWriter::onNumberOfFacets(std::uint64_t) {
    TextOutputStream text(output.getStream());
    text.setEol(TextOutputStream::EOL_LF);
    writeHead(text, headWritten);
    return text.flush();
}

bool ProEngineerSLPWriter::onFacets(Facet const* facets, std::uint64_t count) {
    if (!detail::isWritableBatch(facets, count)) return false;
    TextOutputStream text(output.getStream());
    text.setEol(TextOutputStream::EOL_LF);
    // An empty batch writes nothing, so the head waits for a later event.
    if (count > 0) writeHead(text, headWritten);
    for (std::uint64_t i = 0; i < count; ++i) {
        Facet const& f = facets[i];
        text.writeLine("  facet");
        detail::writeTripleLine(text, "    normal ", f.a.normal);
        detail::writeTripleLine(text, "    normal ", f.b.normal);
        detail::writeTripleLine(text, "    normal ", f.c.normal);
        text.writeLine("    outer loop");
        detail::writeTripleLine(text, "      vertex ", f.a.vertex);
        detail::writeTripleLine(text, "      vertex ", f.b.vertex);
        detail::writeTripleLine(text, "      vertex ", f.c.vertex);
        text.writeLine("    endloop");
        text.writeLine("  endfacet");
    }
    return count == 0 || text.flush();
}

bool ProEngineerSLPWriter::onClose() {
    bool ok = false;
    {
        TextOutputStream text(output.getStream());
        text.setEol(TextOutputStream::EOL_LF);
        writeHead(text, headWritten);
        text.writeLine("endsolid");
        ok = text.flush();
    }
    // The close stands first so that it runs even after a failed flush.
    return output.close() && ok;
}

}  // namespace Velk
