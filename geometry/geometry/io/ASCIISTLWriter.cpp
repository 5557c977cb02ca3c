#include <geometry/io/ASCIISTLWriter.h>

#include <cstring>

#include "detail/NumberPrinter.h"

namespace Velk {
namespace {

using detail::NumberPrinter;

constexpr std::size_t TRIPLE_LENGTH = 3 * NumberPrinter::MAX_LENGTH + 2;

char* put(char* out, char const* text, std::size_t length) noexcept {
    std::memcpy(out, text, length);
    return out + length;
}

void writeTriple(TextOutputStream& text, char const* prefix, std::size_t prefixLength, Vector3D const& v) {
    char* const room = text.reserveLine(prefixLength + TRIPLE_LENGTH);
    char* const end = put(room, prefix, prefixLength);
    text.commitLine(NumberPrinter::printTriple(end, static_cast<float>(v.getX()), static_cast<float>(v.getY()),
                                               static_cast<float>(v.getZ())));
}

void writeTriple(TextOutputStream& text, char const* prefix, std::size_t prefixLength, Vertex3D const& v) {
    char* const room = text.reserveLine(prefixLength + TRIPLE_LENGTH);
    char* const end = put(room, prefix, prefixLength);
    text.commitLine(NumberPrinter::printTriple(end, v.x, v.y, v.z));
}

}  // namespace

bool ASCIISTLWriter::onOpen() {
    if (stream == nullptr) return false;
    text.setStream(stream);
    text.setEol(TextOutputStream::EOL_LF);
    text.writeLine("solid");
    return !text.isFailed();
}

bool ASCIISTLWriter::onFacets(Facet const* facets, std::uint64_t count) {
    static constexpr char NORMAL[] = "facet normal ";
    static constexpr char VERTEX[] = "    vertex ";
    text.setEol(TextOutputStream::EOL_LF);
    for (std::uint64_t i = 0; i < count; ++i) {
        Facet const& f = facets[i];
        // The normal is printed from its widened components, narrowed back as the number rule
        // takes floats.
        writeTriple(text, NORMAL, sizeof NORMAL - 1, Stereolithography::getFacetNormal(f));
        text.writeLine("  outer loop");
        writeTriple(text, VERTEX, sizeof VERTEX - 1, f.a.vertex);
        writeTriple(text, VERTEX, sizeof VERTEX - 1, f.b.vertex);
        writeTriple(text, VERTEX, sizeof VERTEX - 1, f.c.vertex);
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
