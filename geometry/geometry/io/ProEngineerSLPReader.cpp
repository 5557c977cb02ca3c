/*
 * Turns the lines of an ASCII solid with one normal per corner into facets. `import` hands the
 * stream, box and counter to the shared line driver with `Parser` as the grammar; `handle` takes
 * one line at a time and fills `normals` and `vertices` until the facet's last line calls `emit`.
 * Everything known between lines sits in the parser, so lines must reach it in file order.
 */
#include <geometry/io/ProEngineerSLPReader.h>
#include <platform/io/FileInputStream.h>
#include <platform/io/TextInputStream.h>
#include <platform/system/Exception.h>

#include "detail/ReaderRun.h"
#include "detail/TextReading.h"

// A state machine over the lines: 0 outside a solid, 1 between facets, 2 to 4 waiting for the
// corner normals, 5 for the loop, 6 to 8 for the vertices, 9 for the loop's end, 10 for the facet's.

namespace Velk {
namespace {

struct Parser {
    Parser(detail::ReaderRun& run_, bool recalculateNormals_) noexcept
        : run(run_), recalculateNormals(recalculateNormals_) {}

    detail::ReaderRun& run;
    bool recalculateNormals;
    int state = 0;
    Vector3D normals[3];
    Vector3D vertices[3];
    /// The line being handled, from its first word.
    char const* text = nullptr;

    /// Malformed text: what was expected and the line met, with the line's number when `line`
    /// is not 0.
    [[noreturn]] void fail(char const* what, std::uint32_t line = 0) const {
        detail::failParse(line, detail::expected(what, text));
    }

    bool emit() {
        for (Vector3D const& v : vertices)
            run.growBox(v);
        Facet& f = run.next();
        // The normal lines are required and parsed either way; the flag only decides whether their
        // values are used.
        if (recalculateNormals) {
            Stereolithography::setFacet(f, vertices[0], vertices[1], vertices[2]);
        } else {
            Stereolithography::setFacet(f, normals[0], vertices[0], normals[1], vertices[1], normals[2], vertices[2]);
        }
        return run.place();
    }

    bool handle(detail::TextCursor& c, std::uint32_t line) {
        text = c.get();
        switch (state) {
            case 0:
                if (!c.matchKeyword("solid")) fail("\"solid\"");
                c.readToken();
                state = 1;
                return true;
            case 1:
                if (c.matchKeyword("color")) {
                    // The color's three numbers are parsed to get past them, then dropped.
                    detail::readSTLTriple(c);
                } else if (c.matchKeyword("facet")) {
                    state = 2;
                } else if (c.matchKeyword("endsolid")) {
                    c.readToken();
                    // Back outside, so another solid may follow in the same file.
                    state = 0;
                } else {
                    fail("\"color\", \"facet\" or \"endsolid\"", line);
                }
                return true;
            case 2:
            case 3:
            case 4:
                if (!c.matchKeyword("normal")) fail("\"normal\"");
                // States 2, 3 and 4 fill slots 0, 1 and 2; the step after the third leads to state
                // 5, the loop.
                normals[state - 2] = detail::readSTLTriple(c);
                ++state;
                return true;
            case 5:
                if (!c.matchKeyword("outer") || !c.matchKeyword("loop")) fail("\"outer loop\"");
                state = 6;
                return true;
            case 6:
            case 7:
            case 8:
                if (!c.matchKeyword("vertex")) fail("\"vertex\"");
                // States 6, 7 and 8 fill slots 0, 1 and 2. Unlike the normals, positions also go
                // through `checkPosition`.
                vertices[state - 6] = detail::checkPosition(detail::readSTLTriple(c), line);
                ++state;
                return true;
            case 9:
                if (!c.matchKeyword("endloop")) fail("\"endloop\"");
                state = 10;
                return true;
            default:
                if (!c.matchKeyword("endfacet")) fail("\"endfacet\"");
                state = 1;
                return emit();
        }
    }
};

}  // namespace

bool ProEngineerSLPReader::import(std::wstring const& path) {
    FileInputStream input(path, 80);
    return import(&input);
}

bool ProEngineerSLPReader::import(InputStream* input) {
    // Cleared before the stream is tested, so an import refused for want of a stream reports 0,
    // not the previous total.
    numberOfFacets = 0;
    if (stream == nullptr) return false;
    return detail::importLines<Parser>(*stream, boundingBox, numberOfFacets, recalculateNormals, input);
}

bool ProEngineerSLPReader::isValid(std::wstring const& path) const {
    try {
        FileInputStream file;
        if (!file.open(path, 80)) return false;
        TextInputStream text(&file);
        // Only a match or an exception ends this loop, and the exception answers false. The
        // keyword may open any line here, whereas `Parser` demands it on the first line it
        // handles.
        for (;;) {
            detail::TextCursor c(text.readLine().text);
            c.skipBlanks();
            if (c.matchKeyword("solid")) return true;
        }
    } catch (...) {
        return false;
    }
}

}  // namespace Velk
