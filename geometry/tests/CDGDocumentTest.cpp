/*
 * Checks the text that CDGDocument writes: an exact record worked out by hand, then records taken
 * apart by a decoder that shares no code with the library. The decoder turns digits into bits,
 * bits into floats, flags and colours, and walks a record by the layout its tag selects. Two
 * fixtures give the tests a folder to write in: one names documents by full path and closes them
 * before reading, the other moves the current folder because the immediate mode uses a fixed file
 * name. Closing matters throughout, as a record's line end is written late and a closed document
 * starts afresh on its next export.
 */
#include <geometry/CDGDocument.h>
#include <platform/text/Messages.h>
#include <support/Checks.h>
#include <support/DebugDocuments.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>

using namespace Velk;
using test::readText;
using test::splitLines;

namespace {

// The fields decoded apart from the library: a field is a little-endian number written in six-bit
// digits of the Base64 alphabet, least significant digit first.
std::string const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Holds up to 96 bits, lowest word first. That is exactly one point: three 32-bit floats fill 16
// digits of 6 bits with nothing left over.
struct Words {
    std::uint32_t w[3] = {0, 0, 0};
};

// Digit k supplies bits 6k to 6k+5, so a digit may straddle two words. For 1.0f, 0x3F800000, bits
// 23 to 29 are set: digit 3 holds bit 23 as its top bit, 32 or 'g', and digit 4 holds bits 24 to
// 29, 63 or '/', which gives "AAAg/A".
Words decodeNumber(std::string_view digits) {
    Words number;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        std::size_t const digit = alphabet.find(digits[k]);
        // Reports a character outside the alphabet together with the whole field, but does not
        // stop the decoding, so the test goes on with a meaningless number after the failure.
        EXPECT_NE(digit, std::string::npos) << digits;
        for (std::size_t b = 0; b < 6; ++b) {
            std::size_t const bit = 6 * k + b;
            // The bound keeps longer input from writing past the array. Shorter fields leave spare
            // high bits: a float's six digits carry 36 bits, and the four above the float land in
            // the second word.
            if (bit < 96 && ((digit >> b) & 1u) != 0) number.w[bit / 32] |= 1u << (bit % 32);
        }
    }
    return number;
}

// One params field of 11 digits, 66 bits: two floats and two flag bits. Bit 0 of the flags marks
// the first value as given and bit 1 the second, so a single value 0.5 is {0.5, 0, 1} and a pair
// is {4, 5, 3}.
struct Params {
    float a;
    float b;
    std::uint32_t flags;
    bool operator==(Params const&) const = default;
};

// Collects the fields of one record by kind, in the order they occur. What the layout of a tag
// does not contain stays empty, so an absent colour is "" and not black.
struct Decoded {
    std::vector<Vector3Df> points;
    std::vector<Params> params;
    std::vector<float> floats;
    std::string color;
    std::string label;
};

// The first hex digit of the colour sits in the lowest four bits, so the value reads backwards
// compared with the usual 0xRRGGBB. "/DAA" is 63 + 3 * 64 = 255, whose two lowest nibbles are F,
// and decodes to "#FF0000".
std::string decodeColor(std::string_view digits) {
    std::uint32_t const value = decodeNumber(digits).w[0];
    std::string color = "#";
    for (int i = 0; i < 6; ++i)
        color += "0123456789ABCDEF"[(value >> (4 * i)) & 0xF];
    return color;
}

/// The fields of a record line by its tag: p point, c colour, r params, f float, l label.
Decoded decode(std::string const& record) {
    // The place of the params depends on the tag: after the colour for 'p', 'l' and 'v', before it
    // for 'A', 'a' and 'c'. The label has no length of its own and therefore comes last. A tag
    // that is not listed makes at() throw, which fails the test.
    static std::map<char, std::string> const layouts = {
        {'P', "pcl"},   {'p', "pcrl"},   {'L', "ppcl"},     {'l', "ppcrrl"}, {'V', "ppcl"},
        {'v', "ppcrl"}, {'A', "ppprcl"}, {'a', "ppprrrcl"}, {'C', "ppfcl"},  {'c', "ppfrcl"},
        {'I', "l"},     {'U', "l"},      {'O', ""}};
    Decoded out;
    // Position 0 is the tag, so the fields begin at 1.
    std::size_t at = 1;
    for (char const field : layouts.at(record.at(0))) {
        // Reads the next n digits and moves the shared position on. The position advances by n
        // even when fewer digits are left, so a cut-off record cannot pass: either a later substr
        // throws or the final check on the position fails.
        auto take = [&](std::size_t n) {
            std::string_view const digits = std::string_view(record).substr(at, n);
            EXPECT_EQ(digits.size(), n) << record;
            at += n;
            return decodeNumber(digits);
        };
        if (field == 'p') {
            Words const n = take(16);
            out.points.emplace_back(std::bit_cast<float>(n.w[0]), std::bit_cast<float>(n.w[1]),
                                    std::bit_cast<float>(n.w[2]));
        } else if (field == 'r') {
            // The 65th and 66th bits, the flags, are the low bits of the third word.
            Words const n = take(11);
            out.params.push_back({std::bit_cast<float>(n.w[0]), std::bit_cast<float>(n.w[1]), n.w[2]});
        } else if (field == 'f') {
            out.floats.push_back(std::bit_cast<float>(take(6).w[0]));
        } else if (field == 'c') {
            out.color = decodeColor(std::string_view(record).substr(at, 4));
            at += 4;
        } else {
            out.label = record.substr(at);
            at = record.size();
        }
    }
    // Catches leftover text in records without a label. For 'O' the layout is empty, so the record
    // must be the tag alone.
    EXPECT_EQ(at, record.size()) << record;
    return out;
}

// Rounds the expected coordinates to float just as stored ones are, so that values such as 0.1,
// which float and double round differently, can be compared for equality.
Vector3Df f(double x, double y, double z) { return Vector3Df(float(x), float(y), float(z)); }

// Documents are addressed by name through static calls, so the full path into the fixture's folder
// serves both as the document's name and, with ".cdg" added, as the file to read back.
class CDGDocumentFiles : public ::testing::Test {
protected:
    /// A document name in the test's own folder.
    std::string name(std::wstring const& base) const { return Messages::getAsUTF8String(folder.getPath(base)); }

    /// The records of the document, which is closed first.
    std::vector<std::string> records(std::string const& document) const {
        // Without closing, the last record would still lack its line end and might not have
        // reached the file. Closing also means that the next export to the same name starts a new
        // file, which lets tests call this in a loop and find just the latest records.
        CDGDocument::closeDoc(document);
        std::vector<std::string> lines = splitLines(readText(document + ".cdg"));
        EXPECT_FALSE(lines.empty());
        if (!lines.empty()) {
            // The header is checked here and removed, so index 0 in the result is the first
            // record.
            EXPECT_EQ(lines.front(), "CDG1");
            lines.erase(lines.begin());
        }
        return lines;
    }

    test::TemporaryFolder folder;
};

}  // namespace

TEST_F(CDGDocumentFiles, WritesTheDocumentOfTheExampleByteForByte) {
    std::string const plot = name(L"plot");
    CDGDocument::exportPoint(plot, Vector3D(1, 2, 3), CDGDocument::Red, "a");
    // Each record is ended, and flushed, by the line end that begins the next.
    EXPECT_EQ(readText(plot + ".cdg"), "CDG1\n");
    CDGDocument::closeDoc(plot);
    // After the tag come 16 digits for (1, 2, 3), then "/DAA" for red and the label "a". In the
    // point, 'E' at digit 10 is bit 62, the one set bit of 2.0f, and the closing "EQ" holds bits
    // 86 and 94, the two set bits of 3.0f.
    EXPECT_EQ(readText(plot + ".cdg"), "CDG1\nPAAAg/AAAAAEAAAEQ/DAAa\n");
}

TEST_F(CDGDocumentFiles, EncodesFieldsAsTheExamplesShow) {
    std::string const doc = name(L"fields");
    struct Case {
        char const* color;
        char const* field;
    };
    // Red and blue together pin the digit order: "#FF0000" fills the low end of the field and
    // "#0000FF" the high end. The lower-case white must give the same digits as the upper-case
    // one.
    for (auto [color, field] : {Case{"#000000", "AAAA"}, Case{"#FFFFFF", "////"}, Case{"#0000FF", "AAw/"},
                                Case{"#ffffff", "////"}, Case{"#FF0000", "/DAA"}}) {
        CDGDocument::exportPoint(doc, 0.0, 0.0, color, "");
        // The colour of a plain point starts at 17, after one tag character and 16 digits of
        // coordinates.
        EXPECT_EQ(records(doc).back().substr(17), field) << color;
    }
    CDGDocument::exportCircle(doc, Vector3D(), Vector3D(), 1.0, CDGDocument::Black, "");
    // A circle has two points before its radius, so the radius starts at 1 + 2 * 16 = 33.
    EXPECT_EQ(records(doc).back().substr(33, 6), "AAAg/A");
    CDGDocument::exportPoint(doc, Vector3D(), 1.0, CDGDocument::Black, "");
    // The params follow the colour at 1 + 16 + 4 = 21. The final 'Q' is 16, bit 4 of digit 10,
    // which is bit 64 of the field: the flag for the first value. The second flag, bit 65, is
    // clear because one param was given.
    EXPECT_EQ(records(doc).back().substr(21), "AAAg/AAAAAQ");
}

TEST_F(CDGDocumentFiles, DecodesOneRecordOfEachTagBackToItsValues) {
    std::string const doc = name(L"tags");
    // The values cover exact fractions, decimals that have to be rounded, a large number and a
    // negative zero.
    Vector3D const p(1.5, -2.25, 1e-3), q(-7, 0.1, 3e5), r(0, -0.0, 6.5);
    std::string const& c = CDGDocument::Orange;
    CDGDocument::exportPoint(doc, p, c, "point");
    CDGDocument::exportPoint(doc, p, Vector2D(4, 5), c, "point with params");
    CDGDocument::exportLine(doc, p, q, c, "line");
    CDGDocument::exportLine(doc, p, q, Vector2D(1, 2), Vector2D(3, 4), c, "line with params");
    CDGDocument::exportVector(doc, p, q, c, "vector");
    CDGDocument::exportVector(doc, p, q, 0.5, c, "vector with params");
    CDGDocument::exportArc(doc, p, q, r, 2.5, c, "arc");
    CDGDocument::exportHelix(doc, p, q, r, 2.5, 8, Vector2D(1, 2), Vector2D(3, 4), c, "helix with params");
    CDGDocument::exportCircle(doc, p, q, 12.5, c, "circle");
    CDGDocument::exportCircle(doc, p, q, 12.5, 9.0, c, "circle with params");
    CDGDocument::exportInformation(doc, "some text");
    CDGDocument::pushNode(doc, "node");
    CDGDocument::popNode(doc);
    std::vector<std::string> const lines = records(doc);
    // The loop below indexes the expected table by line number, so a differing count has to end
    // the test here.
    ASSERT_EQ(lines.size(), 13u);
    std::string tags;
    for (std::string const& line : lines)
        tags += line.at(0);
    // The order follows the calls above. Upper and lower case tell a plain record from one with
    // params, while the arc's 2.5 is carried in a params field under the upper-case 'A'.
    EXPECT_EQ(tags, "PpLlVvAaCcIUO");

    Vector3Df const fp = f(1.5, -2.25, 1e-3), fq = f(-7, 0.1, 3e5), fr = f(0, -0.0, 6.5);
    using P = std::vector<Vector3Df>;
    using R = std::vector<Params>;
    struct Expected {
        P points;
        R params;
        std::vector<float> floats;
        char const* label;
    };
    // Entries match the lines by index. The arc's single 2.5 appears as {2.5, 0, 1}, the helix's
    // 2.5 and 8 share one field with both flags set, and a circle's radius is a bare float without
    // flags.
    Expected const expected[] = {{{fp}, {}, {}, "point"},
                                 {{fp}, {{4, 5, 3}}, {}, "point with params"},
                                 {{fp, fq}, {}, {}, "line"},
                                 {{fp, fq}, {{1, 2, 3}, {3, 4, 3}}, {}, "line with params"},
                                 {{fp, fq}, {}, {}, "vector"},
                                 {{fp, fq}, {{0.5f, 0, 1}}, {}, "vector with params"},
                                 {{fp, fq, fr}, {{2.5f, 0, 1}}, {}, "arc"},
                                 {{fp, fq, fr}, {{2.5f, 8, 3}, {1, 2, 3}, {3, 4, 3}}, {}, "helix with params"},
                                 {{fp, fq}, {}, {12.5f}, "circle"},
                                 {{fp, fq}, {{9, 0, 1}}, {12.5f}, "circle with params"},
                                 {{}, {}, {}, "some text"},
                                 {{}, {}, {}, "node"},
                                 {{}, {}, {}, ""}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Decoded const d = decode(lines[i]);
        // Equality of floats does not tell 0 from -0, so the negative zero in the arc's third
        // point needs the separate sign check after the loop.
        EXPECT_EQ(d.points, expected[i].points) << lines[i];
        EXPECT_EQ(d.params, expected[i].params) << lines[i];
        EXPECT_EQ(d.floats, expected[i].floats) << lines[i];
        EXPECT_EQ(d.label, expected[i].label) << lines[i];
        // Information, push and pop records have no colour field, so the decoded colour must have
        // stayed empty for them.
        bool const hasColor = std::string("IUO").find(lines[i][0]) == std::string::npos;
        EXPECT_EQ(d.color, hasColor ? "#FFA500" : "") << lines[i];
    }
    // The sign of a negative zero and the rounding to float survive as bits.
    EXPECT_TRUE(std::signbit(decode(lines[6]).points[2].getY()));
}

TEST_F(CDGDocumentFiles, ShorterFormsWriteWhatTheirFullFormWrites) {
    // Each pair writes the same shape twice into one document, and the two lines must be
    // identical. This ties defaults and conversions to the longer call without spelling out
    // digits.
    std::string const doc = name(L"forms");
    std::string const& c = CDGDocument::Blue;
    using Write = std::function<void()>;
    struct Case {
        char const* why;
        Write shorter;
        Write full;
    };
    // The z of 0 makes these the counterparts of a2 and b2, as the 2D forms are expected to write
    // a zero third coordinate.
    Vector3D const a(1, 2, 0), b(3, 4, 0);
    Vector2D const a2(1, 2), b2(3, 4);
    // The lambdas capture the document name, colour and vectors by reference, which holds because
    // those locals outlive the table. Where one param or params vector is given, the full form
    // repeats it for both ends; a normal such as (0, 0, 2) must come out as (0, 0, 1).
    Case const cases[] = {
        {"2D point", [&] { CDGDocument::exportPoint(doc, a2, c, "x"); },
         [&] { CDGDocument::exportPoint(doc, a, c, "x"); }},
        {"point from numbers", [&] { CDGDocument::exportPoint(doc, 1, 2, 3, 0.5, c, "x"); },
         [&] { CDGDocument::exportPoint(doc, Vector3D(1, 2, 3), 0.5, c, "x"); }},
        {"point with two params", [&] { CDGDocument::exportPoint(doc, 1, 2, 3, 4, 5, c, "x"); },
         [&] { CDGDocument::exportPoint(doc, Vector3D(1, 2, 3), Vector2D(4, 5), c, "x"); }},
        {"one line param is both fields", [&] { CDGDocument::exportLine(doc, a, b, 2.5, c, "x"); },
         [&] { CDGDocument::exportLine(doc, a, b, 2.5, 2.5, c, "x"); }},
        {"one params vector is both fields", [&] { CDGDocument::exportLine(doc, a, b, Vector2D(1, 2), c, "x"); },
         [&] { CDGDocument::exportLine(doc, a, b, Vector2D(1, 2), Vector2D(1, 2), c, "x"); }},
        {"2D line", [&] { CDGDocument::exportLine(doc, a2, b2, 1.0, 2.0, c, "x"); },
         [&] { CDGDocument::exportLine(doc, a, b, 1.0, 2.0, c, "x"); }},
        {"line from numbers", [&] { CDGDocument::exportLine(doc, 1, 2, 3, 4, c, "x"); },
         [&] { CDGDocument::exportLine(doc, a, b, c, "x"); }},
        {"line from numbers with params", [&] { CDGDocument::exportLine(doc, 1, 2, 0, 3, 4, 0, 7, 8, c, "x"); },
         [&] { CDGDocument::exportLine(doc, a, b, Vector2D(7, 8), c, "x"); }},
        {"vector from numbers", [&] { CDGDocument::exportVector(doc, 1, 2, 3, 4, c, "x"); },
         [&] { CDGDocument::exportVector(doc, a2, b2, c, "x"); }},
        {"vector from numbers with params", [&] { CDGDocument::exportVector(doc, 1, 2, 0, 3, 4, 0, 6, c, "x"); },
         [&] { CDGDocument::exportVector(doc, a, b, 6.0, c, "x"); }},
        {"normal is made unit", [&] { CDGDocument::exportNormal(doc, a, Vector3D(0, 0, 2), c, "x"); },
         [&] { CDGDocument::exportVector(doc, a, Vector3D(0, 0, 1), c, "x"); }},
        {"2D normal is made unit", [&] { CDGDocument::exportNormal(doc, 1, 2, 0, -3, c, "x"); },
         [&] { CDGDocument::exportVector(doc, a2, Vector2D(0, -1), c, "x"); }},
        {"arc from numbers", [&] { CDGDocument::exportArc(doc, 1, 2, 0, 3, 4, 0, 5, 6, 7, 0.5, 9, 8, c, "x"); },
         [&] { CDGDocument::exportArc(doc, a, b, Vector3D(5, 6, 7), 0.5, Vector2D(9, 8), Vector2D(9, 8), c, "x"); }},
        {"helix with one param", [&] { CDGDocument::exportHelix(doc, a, b, a, 1, 2, 3.0, c, "x"); },
         [&] { CDGDocument::exportHelix(doc, a, b, a, 1, 2, 3.0, 3.0, c, "x"); }},
        {"circle in the plane", [&] { CDGDocument::exportCircle(doc, 1, 2, 5, c, "x"); },
         [&] { CDGDocument::exportCircle(doc, a, Vector3D(0, 0, 1), 5, c, "x"); }},
    };
    for (Case const& each : cases) {
        each.shorter();
        each.full();
        // Closes the document, so the next pair begins in a new file and the count is again two.
        std::vector<std::string> const lines = records(doc);
        ASSERT_EQ(lines.size(), 2u) << each.why;
        EXPECT_EQ(lines[0], lines[1]) << each.why;
    }
    CDGDocument::exportLine(doc, a, b, 2.5, c, "");
    std::string const line = records(doc).at(0);
    // Checks the repeated param in the digits themselves: the first params field starts at 1 + 2 *
    // 16 + 4 = 37 and the second 11 digits later at 48.
    EXPECT_EQ(line.substr(37, 11), line.substr(48, 11));
}

TEST_F(CDGDocumentFiles, AddsTheSuffixUnlessTheNameEndsWithIt) {
    struct Case {
        wchar_t const* given;
        wchar_t const* file;
    };
    // The match is case-sensitive and needs the dot: "plot.CDG" and "cdg" both get the suffix.
    // "ab" covers a name shorter than the suffix itself.
    for (auto [given, file] : {Case{L"plot.cdg", L"plot.cdg"}, Case{L"plot.CDG", L"plot.CDG.cdg"},
                               Case{L"ab", L"ab.cdg"}, Case{L"cdg", L"cdg.cdg"}}) {
        CDGDocument::exportInformation(name(given), "x");
        CDGDocument::closeDoc(name(given));
        EXPECT_EQ(readText(name(file)), "CDG1\nIx\n") << Messages::getAsUTF8String(given);
    }
}

TEST_F(CDGDocumentFiles, PopsNodesOnlyWhileSomeAreOpen) {
    std::string const doc = name(L"nodes");
    // Nothing is open yet, so this must write no record; the expected list starts with "Ua".
    CDGDocument::popNode(doc);
    for (char const* label : {"a", "b", "c"})
        CDGDocument::pushNode(doc, label);
    CDGDocument::popAllNodes(doc);
    // The first call has written three 'O' records for the three open nodes. This one and the
    // single pop after it find none open, so the count stays at three.
    CDGDocument::popAllNodes(doc);
    CDGDocument::popNode(doc);
    EXPECT_EQ(records(doc), (std::vector<std::string>{"Ua", "Ub", "Uc", "O", "O", "O"}));
}

TEST_F(CDGDocumentFiles, ReturnsTheStreamForMoreTextOnTheRecordsLine) {
    std::string const doc = name(L"more");
    // The line is not ended until the next record or the closing, so text streamed after the call
    // extends the label: "a", "b" and 12 become "Iab12".
    CDGDocument::exportInformation(doc, "a") << "b" << 12;
    CDGDocument::pushNode(doc, "n") << "!";
    EXPECT_EQ(records(doc), (std::vector<std::string>{"Iab12", "Un!"}));
}

TEST_F(CDGDocumentFiles, ClosedDocumentStaysAsItIsUntilWrittenAgain) {
    std::string const doc = name(L"closed");
    CDGDocument::exportInformation(doc, "first");
    CDGDocument::closeDoc(doc);
    // A second closing must change nothing: it neither adds a line end nor empties the file.
    CDGDocument::closeDoc(doc);
    EXPECT_EQ(readText(doc + ".cdg"), "CDG1\nIfirst\n");
    CDGDocument::exportInformation(doc, "second");
    CDGDocument::closeDoc(doc);
    // Writing after closing replaces the file instead of appending, so "first" is gone.
    EXPECT_EQ(readText(doc + ".cdg"), "CDG1\nIsecond\n");
    // Closing a name that was never written still creates its file, with the header alone.
    CDGDocument::closeDoc(name(L"unknown"));
    EXPECT_EQ(readText(name(L"unknown.cdg")), "CDG1\n");
}

TEST_F(CDGDocumentFiles, InjectsSourcesWhetherOpenClosedOrItself) {
    std::string const target = name(L"target"), open = name(L"open"), closed = name(L"closed");
    CDGDocument::exportInformation(closed, "c1");
    CDGDocument::exportInformation(closed, "c2");
    CDGDocument::closeDoc(closed);
    CDGDocument::exportInformation(open, "o1");
    CDGDocument::exportInformation(target, "t1");

    CDGDocument::injectDoc(target, open);
    CDGDocument::injectDoc(target, closed);
    CDGDocument::exportInformation(target, "t2");
    // Read without closing either source: injection leaves the closed one unchanged and the open
    // one complete on disk, its last line end included.
    EXPECT_EQ(readText(closed + ".cdg"), "CDG1\nIc1\nIc2\n");
    EXPECT_EQ(readText(open + ".cdg"), "CDG1\nIo1\n");
    // The source's header is not copied. An empty line follows the injected records because the
    // copied text brings its own final line end and the next record begins with another.
    EXPECT_EQ(records(target), (std::vector<std::string>{"It1", "Io1", "", "Ic1", "Ic2", "", "It2"}));

    std::string const self = name(L"self");
    CDGDocument::exportInformation(self, "s1");
    CDGDocument::exportInformation(self, "s2");
    CDGDocument::injectDoc(self, self);
    CDGDocument::exportInformation(self, "s3");
    // Copies just the two records present when the injection starts; the copy must not pick up the
    // lines it is itself adding.
    EXPECT_EQ(records(self), (std::vector<std::string>{"Is1", "Is2", "Is1", "Is2", "", "Is3"}));

    // A closed document injected into itself keeps its records though it is opened again.
    std::string const closedSelf = name(L"closed-self");
    CDGDocument::exportInformation(closedSelf, "k1");
    CDGDocument::exportInformation(closedSelf, "k2");
    CDGDocument::closeDoc(closedSelf);
    CDGDocument::injectDoc(closedSelf, closedSelf);
    CDGDocument::exportInformation(closedSelf, "k3");
    CDGDocument::closeDoc(closedSelf);
    std::string const text = readText(closedSelf + ".cdg");
    // Checks that the header comes first and that the old and new records are present, leaving the
    // exact layout of the rest open.
    EXPECT_EQ(text.rfind("CDG1\n", 0), 0u) << text;
    EXPECT_NE(text.find("Ik1\nIk2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Ik3"), std::string::npos) << text;
}

TEST_F(CDGDocumentFiles, InjectsAFileOnDiskThatTheRegistryNeverOpened) {
    std::string const target = name(L"target"), earlier = name(L"earlier"), headless = name(L"headless");
    // Written directly and closed at the end of the statement, so the content is on disk before
    // the injection although no export call has used the name.
    std::ofstream(test::toFilesystemPath(folder.getPath(L"earlier.cdg"))) << "CDG1\nIe1\n";
    std::ofstream(test::toFilesystemPath(folder.getPath(L"headless.cdg"))) << "Ih1\nIh2\n";
    CDGDocument::injectDoc(target, earlier);
    EXPECT_EQ(readText(earlier + ".cdg"), "CDG1\nIe1\n");
    {
        // The block limits the object's life to the one injection whose header check is meant to
        // fail.
        test::ExpectedChecks checks;
        CDGDocument::injectDoc(target, headless);
        EXPECT_TRUE(checks.saw("str.compare(\"CDG1\") == 0", "geometry/geometry/CDGDocument"));
    }
    // Without a file, the source is started as a document of its own with nothing to inject.
    CDGDocument::injectDoc(target, name(L"missing"));
    EXPECT_EQ(readText(name(L"missing.cdg")), "CDG1\n");
    // "Ih1" is absent: the first line of a source is consumed as its header even when the check on
    // it fails, and copying goes on from the second. The missing source adds no record, just an
    // empty line.
    EXPECT_EQ(records(target), (std::vector<std::string>{"Ie1", "", "Ih2", "", ""}));
}

TEST_F(CDGDocumentFiles, ColourDigitsThatAreMissingOrForeignCountAsZero) {
    std::string const doc = name(L"colours");
    struct Case {
        std::string color;
        char const* read;
    };
    // Digits keep their places: "#F" fills the first and leaves five zeros, and "#GG12z4" gives
    // "#001204". The two bytes of the accented letter count as two digits. The literals are split
    // because a hex or octal escape would otherwise swallow the digits after it, and the length of
    // 4 keeps the text beyond the embedded null. Digits after the sixth are ignored.
    for (auto const& [color, read] : {Case{"", "#000000"}, Case{"#", "#000000"}, Case{"#F", "#F00000"},
                                      Case{"#12", "#120000"}, Case{"#GG12z4", "#001204"},
                                      Case{"#\xC3\xA9"
                                           "FFFF",
                                           "#00FFFF"},
                                      Case{"#abcdef", "#ABCDEF"}, Case{"#123456789", "#123456"},
                                      Case{std::string("#1\0"
                                                       "3",
                                                       4),
                                           "#103000"}}) {
        CDGDocument::exportPoint(doc, 0.0, 0.0, color, "");
        EXPECT_EQ(decode(records(doc).at(0)).color, read) << color;
    }
}

TEST_F(CDGDocumentFiles, FileThatCannotBeCreatedDropsRecordsSilently) {
    // The folder part does not exist and must not be created, so opening the file fails.
    std::string const doc = name(L"no-such-folder/plot");
    // The returned stream must still accept text when there is no file behind it.
    CDGDocument::exportPoint(doc, 1.0, 2.0, CDGDocument::Red, "a") << "more";
    CDGDocument::pushNode(doc, "n");
    {
        // Allows for failed checks while the document is injected into itself, without asking for
        // a particular one.
        test::ExpectedChecks checks;
        CDGDocument::injectDoc(doc, doc);
    }
    CDGDocument::closeDoc(doc);
    EXPECT_FALSE(test::exists(doc + ".cdg"));
}

TEST(CDGDocument, ColourConstantsAreTheNamedColoursOfCSS) {
    // Pointers let the constants be listed by name and compared in one go, in the same order as
    // the expected values.
    std::string const* const all[] = {
        &CDGDocument::AliceBlue,        &CDGDocument::DarkGoldenRod,        &CDGDocument::HoneyDew,
        &CDGDocument::MediumAquaMarine, &CDGDocument::Aquamarine,           &CDGDocument::SeaShell,
        &CDGDocument::RebeccaPurple,    &CDGDocument::LightGoldenRodYellow, &CDGDocument::DarkSlateGray,
        &CDGDocument::Fuchsia,          &CDGDocument::YellowGreen};
    std::vector<std::string> values;
    for (std::string const* value : all)
        values.push_back(*value);
    EXPECT_EQ(values, (std::vector<std::string>{"#F0F8FF", "#B8860B", "#F0FFF0", "#66CDAA", "#7FFFD4", "#FFF5EE",
                                                "#663399", "#FAFAD2", "#2F4F4F", "#FF00FF", "#9ACD32"}));
}

namespace {

/// Runs the test in a folder of its own, as the immediate mode writes into the current folder.
class CDGImmediateMode : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(test::toFilesystemPath(folder.getPath(L"")));
        // The flag is static and outlives a test. Left set by an earlier one, it would keep the
        // first call here from starting a file in the new folder.
        CDGDocument::m_imStarted = false;
    }
    // Runs before the fixture's members are destroyed, so the process has left the folder by the
    // time its object goes away.
    void TearDown() override { std::filesystem::current_path(previous); }

    // The path is relative, so it finds the file only while the current folder is the one set up
    // for the test.
    static std::string immediate() { return readText("immediate.cdg"); }

    test::TemporaryFolder folder;
    std::filesystem::path previous;
};

}  // namespace

TEST_F(CDGImmediateMode, FirstCallStartsTheFileAndEachRecordEndsItsLine) {
    // Leftover content shows that the first call replaces an existing file and does not append to
    // it.
    std::ofstream("immediate.cdg") << "left from before\n";
    CDGDocument::imPoint(1, 2, 3, CDGDocument::Red.c_str(), "a");
    // Unlike a registry document, the file can be read at once with the final line end in place,
    // as nothing has to be closed.
    EXPECT_EQ(immediate(), "CDG1\nPAAAg/AAAAAEAAAEQ/DAAa\n");
    CDGDocument::imPushNode("n");
    CDGDocument::imPopNode();
    EXPECT_EQ(immediate(), "CDG1\nPAAAg/AAAAAEAAAEQ/DAAa\nUn\nO\n");
    // An explicit start discards what was written and leaves just the header, even in the middle
    // of a session.
    CDGDocument::imStart();
    EXPECT_EQ(immediate(), "CDG1\n");
}

TEST_F(CDGImmediateMode, WritesTheRecordsOfTheDocumentRegistry) {
    std::string const doc = Messages::getAsUTF8String(folder.getPath(L"same"));
    char const* const c = CDGDocument::Teal.c_str();
    CDGDocument::imPoint(Vector2D(1, 2), c, "p");
    CDGDocument::imPoint(Vector3D(1, 2, 0), c, "p");
    CDGDocument::imLine(Vector2D(1, 2), Vector2D(3, 4), c, "l");
    CDGDocument::imLine(1, 2, 0, 3, 4, 0, c, "l");
    CDGDocument::imVector(Vector3D(1, 2, 3), Vector3D(4, 5, 6), c, "v");
    CDGDocument::imVector(Vector2D(1, 2), Vector2D(4, 5), c, "v");
    CDGDocument::exportPoint(doc, 1.0, 2.0, CDGDocument::Teal, "p");
    CDGDocument::exportLine(doc, 1, 2, 3, 4, CDGDocument::Teal, "l");
    CDGDocument::exportVector(doc, 1, 2, 3, 4, 5, 6, CDGDocument::Teal, "v");
    CDGDocument::exportVector(doc, 1, 2, 4, 5, CDGDocument::Teal, "v");
    CDGDocument::closeDoc(doc);
    std::vector<std::string> const fromImmediate = splitLines(immediate());
    std::vector<std::string> const fromRegistry = splitLines(readText(doc + ".cdg"));
    // A header and six records here, a header and four in the registry's file, as the first two
    // pairs of immediate calls each write one record twice. The indices below rely on these
    // counts.
    ASSERT_EQ(fromImmediate.size(), 7u);
    ASSERT_EQ(fromRegistry.size(), 5u);
    EXPECT_EQ(fromImmediate[1], fromImmediate[2]);
    EXPECT_EQ(fromImmediate[3], fromImmediate[4]);
    EXPECT_EQ(fromImmediate[2], fromRegistry[1]);
    EXPECT_EQ(fromImmediate[4], fromRegistry[2]);
    EXPECT_EQ(fromImmediate[5], fromRegistry[3]);
    EXPECT_EQ(fromImmediate[6], fromRegistry[4]);
}

TEST_F(CDGImmediateMode, NullColourAndLabelAreEmpty) {
    CDGDocument::imPoint(0, 0, 0, nullptr, nullptr);
    CDGDocument::imPushNode(nullptr);
    // The 20 zero digits are 16 for the point at the origin and 4 for the colour, so a null colour
    // reads as black. A null label adds nothing after the fields or the tag.
    EXPECT_EQ(immediate(), "CDG1\nPAAAAAAAAAAAAAAAAAAAA\nU\n");
}

TEST_F(CDGDocumentFiles, CoordinatesBeyondTheFloatRangeRoundAsIEEE754Does) {
    std::string const doc = name(L"range");
    double const largest = std::numeric_limits<float>::max();
    // 1e300 is too large and becomes infinity. The second value exceeds the largest float by a
    // factor of 1e-8, less than half the spacing of floats there, so it rounds back to the largest
    // and not to infinity.
    CDGDocument::exportPoint(doc, Vector3D(1e300, -largest * 1.00000001, largest), CDGDocument::Black, "");
    CDGDocument::exportPoint(doc, Vector3D(std::numeric_limits<double>::quiet_NaN(), 1e-300, -1e-300),
                             CDGDocument::Black, "");
    std::vector<std::string> const lines = records(doc);
    ASSERT_EQ(lines.size(), 2u);
    Vector3Df const beyond = decode(lines[0]).points.at(0), tiny = decode(lines[1]).points.at(0);
    EXPECT_EQ(beyond, Vector3Df(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::max()));
    // NaN equals nothing, itself included, so it is tested by kind. The tiny values underflow to
    // zero, and the negative one must keep its sign, which a comparison with 0 would not show.
    EXPECT_TRUE(std::isnan(tiny.getX()));
    EXPECT_EQ(tiny.getY(), 0.0f);
    EXPECT_TRUE(std::signbit(tiny.getZ()));
}
