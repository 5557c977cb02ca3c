#pragma once
// What the line-based readers share: the line count, the fraction read, the number rule of the
// STL-like formats and the test of a position.

#include <platform/io/TextInputStream.h>
#include <platform/system/Exception.h>

#include <cstdint>

#include "ParseErrors.h"
#include "ReaderRun.h"
#include "TextCursor.h"

namespace Velk::detail {

/// The fraction of the input consumed; 1.0 when the input tells no length.
inline double getFractionRead(TextInputStream const& text) {
    std::uint64_t const expected = text.getExpectedBytesToRead();
    return expected == 0 ? 1.0 : double(text.getBytesRead()) / double(expected);
}

inline ReaderRun::Progress getProgress(TextInputStream const& text) {
    return [&text] { return getFractionRead(text); };
}

/// Lines with their 1-based numbers.
class CountedLines {
public:
    explicit CountedLines(TextInputStream& text_) noexcept : text(text_) {}
    SequentialLineReader::Line read() {
        ++number;
        return text.readLine();
    }
    std::uint32_t getNumber() const noexcept { return number; }

private:
    TextInputStream& text;
    std::uint32_t number = 0;
};

/// Reads `input` line by line in the reader frame under the text pattern: every line that holds
/// more than blanks goes to `Parser::handle(cursor, lineNumber)`, which answers false when the
/// stream refused. `Parser` is made from the run and the normal option.
template <class Parser>
bool importLines(FacetStream& stream, BoundingBox3D& box, std::uint32_t& count, bool recalculateNormals,
                 InputStream* input) {
    TextInputStream text(input);
    ReaderRun run(stream, box, count, getProgress(text));
    if (!run.open() || !run.start()) return false;
    Parser parser(run, recalculateNormals);
    CountedLines lines(text);
    return run.runTextPattern(
        [&] {
            for (;;) {
                TextCursor c(lines.read().text);
                c.skipBlanks();
                if (!c.atEnd() && !parser.handle(c, lines.getNumber())) return false;
            }
        },
        true);
}

/// The word at `p`, up to the next blank or the end of the line, quoted.
inline std::string quoteWord(char const* p) {
    TextCursor word(p);
    return quote(word.readToken());
}

/// A number of the STL-like formats: an underflow to 0, or a number run into other text, is
/// malformed; the blanks after it are passed. Nothing before the end of the line reads as 0.
inline double readSTLNumber(TextCursor& cursor) {
    char const* const start = cursor.get();
    NumberParser::Result const r = cursor.readNumber();
    if (r.rangeError && r.value == 0.0) failParse(0, "number too small for a double: " + quoteWord(start));
    if (!TextCursor::isEndOrBlank(cursor.peek())) failParse(0, "expected a number, found " + quoteWord(start));
    cursor.skipBlanks();
    return r.value;
}

inline Vector3D readSTLTriple(TextCursor& cursor) {
    double const x = readSTLNumber(cursor);
    double const y = readSTLNumber(cursor);
    double const z = readSTLNumber(cursor);
    return {x, y, z};
}

/// A corner position read on line `line`: every number form stays a number, but one that is not
/// finite as a facet's float ("nan", "inf", "1e39") would leave a hole and is malformed.
inline double checkPosition(double value, std::uint32_t line) {
    if (!isFinitePosition(value)) failParse(line, "coordinate not finite as a float: " + describe(value));
    return value;
}
inline Vector3D checkPosition(Vector3D const& p, std::uint32_t line) {
    checkPosition(p.getX(), line);
    checkPosition(p.getY(), line);
    checkPosition(p.getZ(), line);
    return p;
}

}  // namespace Velk::detail
