#include <geometry/io/WavefrontObjectReader.h>
#include <platform/io/FileInputStream.h>
#include <platform/io/TextInputStream.h>
#include <platform/system/Debug.h>
#include <platform/system/Exception.h>

#include <algorithm>
#include <vector>

#include "detail/ReaderRun.h"
#include "detail/TextReading.h"

// Each line is handled in place in the line reader's buffer. A face is read corner by corner into
// a small list, which is then turned into its fan of facets. Faces of more than four corners are
// tested first: every fan triangle must face along the polygon's own normal (Newell's sum, taken
// about the first corner so that it holds far from the origin), except those no larger than
// rounding, so that a polygon whose fan folds over is refused instead of delivered as a surface it
// does not have.

namespace Velk {
namespace {

using detail::TextCursor;

/// Slots kept free before a line: room for a quad.
constexpr std::uint64_t ROOM_FOR_A_QUAD = detail::ReaderRun::BATCH_SIZE - 1;
/// Fan triangles of at most this fraction of the polygon's squared extent count as rounding.
constexpr double ROUNDING_AREA = 1e-12;

struct Corner {
    std::uint32_t vertex;
    std::uint32_t normal;  // 0: none
};

class Parser {
public:
    Parser(detail::ReaderRun& run_, bool recalculateNormals_) : run(run_), recalculateNormals(recalculateNormals_) {}

    /// Room for the vertices of a file of `bytes`, as lines of positions and faces fill one, so
    /// that the list seldom moves while it grows; capped so that a large file of other lines does
    /// not hold memory it never uses.
    void reserveFor(std::uint64_t bytes) {
        constexpr std::uint64_t BYTES_PER_VERTEX = 64;
        constexpr std::uint64_t MOST_RESERVED = std::uint64_t(1) << 20;
        vertices.reserve(static_cast<std::size_t>(std::min(bytes / BYTES_PER_VERTEX, MOST_RESERVED)));
    }

    bool handle(char const* text, std::uint32_t line_) {
        line = line_;
        if (text[0] == '\0' || text[0] == '#') return true;
        TextCursor c(text);
        c.skipBlanks();
        if (c.matchKeywordFolded("v")) {
            vertices.push_back(detail::checkPosition(readTriple(c, "\"v\" takes 3 values"), line));
        } else if (c.matchKeywordFolded("vt")) {
            readNumber(c);
            readNumber(c);
            expectEnd(c, "\"vt\" takes 2 values");
        } else if (c.matchKeywordFolded("vn")) {
            normals.push_back(readTriple(c, "\"vn\" takes 3 values"));
        } else if (c.matchKeywordFolded("f")) {
            return readFace(c);
        }
        return true;
    }

private:
    [[noreturn]] void fail(std::string const& cause) const { detail::failParse(line, cause); }
    [[noreturn]] void failMixedNormals() const { fail("corners with and without normals in one facet"); }
    [[noreturn]] static void failFormat() { throw withTypeName(IOException(L"Invalid format.")); }

    // The refusals stand apart, so that the readers of every value stay small enough to inline.
    [[noreturn]] static void failRange() { throw withTypeName(IOException(L"Value out of range.")); }
    [[noreturn]] static void failValue() { throw withTypeName(IOException(L"Invalid value")); }

    static double readNumber(TextCursor& c) {
        c.skipBlanks();
        detail::NumberParser::Result const r = c.readNumber();
        if (r.value == 0.0 && r.rangeError) failRange();
        if (!TextCursor::isDelimiter(c.peek())) failValue();
        c.skipBlanks();
        return r.value;
    }
    /// The end of the line after the values; `rule` tells how many a line takes.
    void expectEnd(TextCursor const& c, char const* rule) const {
        char const last = c.peek();
        if (last != '\0' && last != '\n' && last != '\r')
            fail(std::string(rule) + ", found " + detail::quoteRest(c.get()));
    }
    /// Three numbers and the end of the line; `rule` names the line's values for a refusal.
    Vector3D readTriple(TextCursor& c, char const* rule) const {
        double const x = readNumber(c);
        double const y = readNumber(c);
        double const z = readNumber(c);
        expectEnd(c, rule);
        return {x, y, z};
    }

    /// A 1-based index into a list of `size` entries; false when it is missing or out of range.
    static bool readIndex(TextCursor& c, std::size_t size, std::uint32_t& index) {
        char const* const src = c.get();
        // A check is a call into the platform library: it is made only where its condition fails.
        if (src == nullptr) VELK_CHECK(src);
        if (!TextCursor::isDigit(*src)) return false;
        if (!TextCursor::isDigit(*src)) VELK_CHECK_TEXT(TextCursor::isDigit(*src), "isDigit(*src)");
        return c.readUnsigned(index) && index >= 1 && index <= size;
    }

    /// Why the index at `start` was refused: missing, or outside the `size` entries of `list`.
    [[noreturn]] void failIndex(char const* start, char const* kind, std::size_t size, char const* list) const {
        if (!TextCursor::isDigit(*start)) fail(detail::expected(std::string("a ") + kind + " index", start));
        TextCursor digits(start);
        digits.skipDigits();
        std::string_view const index(start, static_cast<std::size_t>(digits.get() - start));
        fail(std::string(kind) + " index " + detail::quote(index) + " outside the " + std::to_string(size) + " " +
             list + " read above it");
    }

    Corner readCorner(TextCursor& c, bool first) const {
        Corner corner{0, 0};
        c.skipBlanks();
        char const* const start = c.get();
        if (!TextCursor::isDigit(c.peek()) || !readIndex(c, vertices.size(), corner.vertex)) {
            failIndex(start, "vertex", vertices.size(), "vertices");
        }
        if (TextCursor::isDelimiter(c.peek())) return corner;
        if (c.peek() != '/') fail(detail::expected("\"/\" or the corner's end", c.get()));
        c.advance();
        c.skipDigits();
        if (TextCursor::isDelimiter(c.peek())) return corner;
        if (c.peek() != '/') first ? failFormat() : fail(detail::expected("\"/\" or the corner's end", c.get()));
        c.advance();
        char const* const normal = c.get();
        if (!readIndex(c, normals.size(), corner.normal)) {
            first ? failFormat() : failIndex(normal, "normal", normals.size(), "normals");
        }
        return corner;
    }

    bool readFace(TextCursor& c) {
        corners.clear();
        for (int i = 0; i < 3; ++i)
            corners.push_back(readCorner(c, i == 0));
        for (c.skipBlanks(); !c.atEnd() && c.peek() != '#'; c.skipBlanks()) {
            // What follows a quad's corners other than a further corner is passed over: files that
            // put text there read as quads.
            if (corners.size() >= 4 && !TextCursor::isDigit(c.peek())) break;
            corners.push_back(readCorner(c, false));
        }
        if (corners.size() > 4) {
            checkFan();
            // A face is taken whole or not at all: its corners must agree on normals before any
            // of its triangles leaves.
            for (Corner const& corner : corners) {
                if ((corner.normal != 0) != (corners[0].normal != 0)) failMixedNormals();
            }
        }
        for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
            if (!addFacet(corners[0], corners[k], corners[k + 1])) return false;
        }
        return true;
    }

    Vector3D const& position(Corner const& corner) const { return vertices[corner.vertex - 1]; }

    /// Twice the area vector of the fan triangle over the first corner and corners k and k + 1.
    Vector3D getFanTriangle(std::size_t k) const {
        Vector3D const& origin = position(corners[0]);
        return Vector3D::cross(position(corners[k]) - origin, position(corners[k + 1]) - origin);
    }

    void checkFan() const {
        // The polygon's normal is Newell's sum taken about the first corner, which is the sum of
        // the fan triangles: about the origin its terms would be products of the far coordinates
        // themselves, which cancel to noise for a small polygon far out, while the differences
        // to a near corner keep every digit.
        Vector3D sum;
        BoundingBox3D extent;
        for (Corner const& corner : corners)
            extent.add(position(corner));
        for (std::size_t k = 1; k + 1 < corners.size(); ++k)
            sum += getFanTriangle(k);
        double const size = extent.getDimension().getSquareModulus();
        for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
            Vector3D const twice = getFanTriangle(k);
            if (twice.getModulus() <= ROUNDING_AREA * size) continue;
            if (!(Vector3D::dot(twice, sum) > 0)) {
                fail("a face of " + std::to_string(corners.size()) +
                     " corners whose fan folds over (concave or twisted)");
            }
        }
    }

    bool addFacet(Corner const& a, Corner const& b, Corner const& c) {
        if ((a.normal != 0) != (b.normal != 0) || (a.normal != 0) != (c.normal != 0)) failMixedNormals();
        Vector3D const& pa = position(a);
        Vector3D const& pb = position(b);
        Vector3D const& pc = position(c);
        run.growBox(pa, pb, pc);
        if (recalculateNormals || a.normal == 0) return run.placeFacet(pa, pb, pc);
        Stereolithography::setFacet(run.next(), normals[a.normal - 1], pa, normals[b.normal - 1], pb,
                                    normals[c.normal - 1], pc);
        return run.place();
    }

    detail::ReaderRun& run;
    bool recalculateNormals;
    std::uint32_t line = 0;
    std::vector<Vector3D> vertices;
    std::vector<Vector3D> normals;
    std::vector<Corner> corners;
};

}  // namespace

bool WavefrontObjectReader::import(std::wstring const& path) {
    FileInputStream input(path, 80);
    return import(&input);
}

bool WavefrontObjectReader::import(InputStream* input) {
    numberOfFacets = 0;
    if (stream == nullptr) return false;
    if (!stream->onOpen()) return false;
    TextInputStream text(input);
    detail::ReaderRun run(*stream, boundingBox, numberOfFacets, detail::getProgress(text));
    if (!run.start()) return false;
    Parser parser(run, recalculateNormals);
    detail::CountedLines lines(text);
    return run.runTextPattern(
        [&] {
            parser.reserveFor(text.getExpectedBytesToRead());
            for (;;) {
                if (run.getPending() >= ROOM_FOR_A_QUAD && !run.deliverWithProgress()) return false;
                char const* const line = lines.read().text;
                if (!parser.handle(line, lines.getNumber())) return false;
            }
        },
        true);
}

bool WavefrontObjectReader::isValid(std::wstring const& path) const {
    try {
        FileInputStream file;
        if (!file.open(path, 80)) return false;
        TextInputStream text(&file);
        for (;;) {
            char const* const line = text.readLine().text;
            if (line[0] != '\0' && line[0] != '#') return true;
        }
    } catch (...) {
        return false;
    }
}

}  // namespace Velk
