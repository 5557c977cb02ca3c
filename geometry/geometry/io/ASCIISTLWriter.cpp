/*
 * Formats facets as ASCII STL text in a TextOutputStream that buffers between events and is bound
 * to the caller's stream for the length of a run. onOpen binds it and writes the opening word,
 * onFacets appends one block a facet, and onClose flushes and unbinds it. Assignment and
 * destruction discard held text instead of flushing it.
 */
#include <geometry/io/ASCIISTLWriter.h>

#include <utility>

#include "detail/FormatLimits.h"
#include "detail/TextLines.h"

namespace Velk {
namespace {

/// A facet's seven lines: four of three numbers, and the words around them.
constexpr std::size_t FACET_ROOM = detail::LineRoom::getSize(4, 0, 128);

}  // namespace

ASCIISTLWriter& ASCIISTLWriter::operator=(ASCIISTLWriter const& other) {
    // Without this check, assigning a writer to itself would discard the text of its own run.
    if (this == &other) return *this;
    text.discard();
    aborting = other.aborting;
    stream = other.stream;
    text = other.text;
    return *this;
}

ASCIISTLWriter& ASCIISTLWriter::operator=(ASCIISTLWriter&& other) noexcept {
    if (this == &other) return *this;
    text.discard();
    aborting = other.aborting;
    stream = other.stream;
    text = std::move(other.text);
    return *this;
}

ASCIISTLWriter::~ASCIISTLWriter() { text.discard(); }

bool ASCIISTLWriter::onOpen() {
    if (stream == nullptr) return false;
    text.setStream(stream);
    text.setEol(TextOutputStream::EOL_LF);
    text.writeLine("solid");
    return !text.isFailed();
}

bool ASCIISTLWriter::onFacets(Facet const* facets, std::uint64_t count) {
    // The whole batch is checked before its first line is written, so a refusal cannot leave part
    // of it in the text.
    if (!detail::isWritableBatch(facets, count)) return false;
    text.setEol(TextOutputStream::EOL_LF);
    for (std::uint64_t i = 0; i < count; ++i) {
        Facet const& f = facets[i];
        Vertex3D const normal = Stereolithography::getAsVertex(Stereolithography::getFacetNormal(f));
        detail::LineRoom room(text, FACET_ROOM);
        room.put("facet normal ");
        room.putTriple(normal);
        room.put("\n  outer loop\n    vertex ");
        room.putTriple(f.a.vertex);
        room.put("\n    vertex ");
        room.putTriple(f.b.vertex);
        room.put("\n    vertex ");
        room.putTriple(f.c.vertex);
        room.put("\n  endloop\nendfacet\n");
    }
    return !text.isFailed();
}

bool ASCIISTLWriter::onClose() {
    text.setEol(TextOutputStream::EOL_LF);
    text.writeLine("endsolid");
    // The flush must come before the stream is detached, and its result is kept because it decides
    // the answer.
    bool const ok = text.flush();
    text.setStream(nullptr);
    return ok;
}

}  // namespace Velk
