/*
 * Reads text STL line by line and turns each facet, with three or four corners, into one or two
 * triangles. Importing from a path opens a stream and passes it to the stream overload, which
 * resets the count and runs a Parser through detail::importLines. The Parser keeps its state
 * between lines, gathers normal and corners, and places triangles through the ReaderRun only once
 * the facet's end is read. isValid is independent of this and only sniffs the beginning of a file.
 */
#include <geometry/io/ASCIISTLReader.h>
#include <platform/io/FileInputStream.h>
#include <platform/io/TextInputStream.h>
#include <platform/system/Exception.h>

#include "detail/ReaderRun.h"
#include "detail/TextReading.h"

// A state machine over the lines: 0 outside a solid, 1 between facets, 2 after the facet's normal,
// 3 to 6 waiting for the vertices, 7 for the loop's end and 8 for the facet's end.

namespace Velk {
namespace {

constexpr std::uint64_t SNIFF_LIMIT = 16384;

struct Parser {
    Parser(detail::ReaderRun& run_, bool recalculateNormals_) noexcept
        : run(run_), recalculateNormals(recalculateNormals_) {}

    detail::ReaderRun& run;
    bool recalculateNormals;
    int state = 0;
    Vector3D normal;
    Vector3D vertices[4];
    bool hasFourth = false;
    /// The line being handled, from its first word.
    char const* text = nullptr;

    /// Malformed text: what was expected and the line met, with the line's number when `line`
    /// is not 0.
    [[noreturn]] void fail(char const* what, std::uint32_t line = 0) const {
        detail::failParse(line, detail::expected(what, text));
    }

    /// The one-word form ("endloop") or the two words ("end loop").
    static bool matchEnd(detail::TextCursor& c, char const* joined, char const* word) {
        if (c.matchKeyword(joined)) return true;
        // The two words are tried on a copy, so a line with "end" and some other word leaves `c`
        // where it was.
        detail::TextCursor two = c;
        if (two.matchKeyword("end") && two.matchKeyword(word)) {
            c = two;
            return true;
        }
        return false;
    }

    bool emitTriangle(Vector3D const& a, Vector3D const& b, Vector3D const& c) {
        Vector3D const n = recalculateNormals ? Stereolithography::getFacetNormal(a, b, c) : normal.getNormalized();
        Stereolithography::setFacet(run.next(), n, a, b, c);
        return run.place();
    }

    bool emit() {
        // The box takes in all corners before either triangle is placed.
        for (int i = 0; i < (hasFourth ? 4 : 3); ++i)
            run.growBox(vertices[i]);
        if (!emitTriangle(vertices[0], vertices[1], vertices[2])) return false;
        if (!hasFourth) return true;
        // A quadrilateral is split along the diagonal from corner 0 to corner 2. The first
        // triangle is delivered before a slot for the second is requested; without recalculation
        // both carry the file's normal.
        return run.deliverWithProgress() && emitTriangle(vertices[0], vertices[2], vertices[3]);
    }

    // Malformed lines leave through fail, so false can only come from emit and means that placing
    // or delivering stopped.
    bool handle(detail::TextCursor& c, std::uint32_t line) {
        text = c.get();
        switch (state) {
            case 0:
                if (!c.matchKeyword("solid")) fail("\"solid\"");
                c.readToken();
                state = 1;
                return true;
            case 1:
                if (c.matchKeyword("facet")) {
                    if (!c.matchKeyword("normal")) fail("\"facet normal\"");
                    normal = detail::readSTLTriple(c);
                    state = 2;
                } else if (matchEnd(c, "endsolid", "solid")) {
                    c.readToken();
                    // Back outside, so another solid may follow in the same file.
                    state = 0;
                } else {
                    fail("\"facet normal\" or \"endsolid\"", line);
                }
                return true;
            case 2:
                if (!c.matchKeyword("outer") || !c.matchKeyword("loop")) fail("\"outer loop\"");
                // Cleared for each loop, or a triangle after a quadrilateral would be emitted with
                // a stale fourth corner.
                hasFourth = false;
                state = 3;
                return true;
            case 3:
            case 4:
            case 5:
                if (!c.matchKeyword("vertex")) fail("\"vertex\"");
                // States 3, 4 and 5 fill corners 0, 1 and 2; the increment after the third leads
                // to state 6.
                vertices[state - 3] = detail::checkPosition(detail::readSTLTriple(c), line);
                ++state;
                return true;
            case 6:
                // The fourth corner is optional. Any other line is handled as the loop's end by
                // falling through, and a fifth vertex fails there.
                if (c.matchKeyword("vertex")) {
                    vertices[3] = detail::checkPosition(detail::readSTLTriple(c), line);
                    hasFourth = true;
                    state = 7;
                    return true;
                }
                [[fallthrough]];
            case 7:
                if (!matchEnd(c, "endloop", "loop")) fail("\"endloop\"", line);
                state = 8;
                return true;
            default:
                if (!matchEnd(c, "endfacet", "facet")) fail("\"endfacet\"", line);
                state = 1;
                return emit();
        }
    }
};

}  // namespace

bool ASCIISTLReader::import(std::wstring const& path) {
    FileInputStream input(path, 80);
    return import(&input);
}

bool ASCIISTLReader::import(InputStream* input) {
    // Reset before the stream check, so a refused import also reports no facets.
    numberOfFacets = 0;
    if (stream == nullptr) return false;
    return detail::importLines<Parser>(*stream, boundingBox, numberOfFacets, recalculateNormals, input);
}

bool ASCIISTLReader::isValid(std::wstring const& path) {
    try {
        FileInputStream file;
        if (!file.open(path, 80)) return false;
        TextInputStream text(&file);
        for (;;) {
            SequentialLineReader::Line const line = text.readLine();
            // Checked before the keyword, so a line that takes the count past the limit is refused
            // even if it begins with "solid".
            if (text.getBytesRead() > SNIFF_LIMIT) return false;
            for (std::size_t i = 0; i < line.length; ++i) {
                // As signed values, bytes from 128 up are negative and are refused along with
                // control characters. This runs before the keyword test, so binary data on the
                // "solid" line itself also rules the file out.
                if (static_cast<signed char>(line.text[i]) < 32 && line.text[i] != '\t') return false;
            }
            detail::TextCursor c(line.text);
            c.skipBlanks();
            if (c.matchKeyword("solid")) return true;
        }
    } catch (...) {
        return false;
    }
}

}  // namespace Velk
