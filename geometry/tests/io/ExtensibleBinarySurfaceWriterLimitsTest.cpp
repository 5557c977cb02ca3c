// The xbsrf writer at and beyond each limit of its reader: what it takes reads back whole, and what
// the reader would refuse it refuses without writing a byte of it, so that the rest of the file
// stays readable.

#include <geometry/io/ExtensibleBinarySurfaceReader.h>
#include <geometry/io/ExtensibleBinarySurfaceWriter.h>
#include <platform/math/NURBSCurve.h>
#include <platform/math/TrimmedNURBSSurface.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Velk;

namespace {

// Both limits are 2^20 and are spelled out here instead of being taken from the reader or writer.
// If the writer's limit moves, a case at the limit or one past it fails.
constexpr std::uint32_t TEXT_LIMIT = 1048576;
constexpr std::uint32_t COUNT_LIMIT = 1048576;

/// What the reader made of a file.
struct Read {
    // Curves and surfaces are only counted, so their points and knots are not compared. Texts are
    // kept because tests check their lengths and which comes last.
    bool result = false;
    std::uint64_t facets = 0;
    std::size_t curves = 0;
    std::size_t surfaces = 0;
    std::list<std::string> texts;
    std::list<std::string> comments;
};

// Facets are counted in the sink, the rest is asked of the reader after the import. The struct is
// filled even when the import fails, so `result` has to be checked as well.
Read readBack(std::string const& bytes) {
    test::RecordingStream sink;
    ExtensibleBinarySurfaceReader reader;
    reader.setStream(&sink);
    reader.setCollectSurfaces(true);
    test::MemoryInputStream input(bytes);
    Read read;
    read.result = reader.import(&input);
    read.facets = sink.facets.size();
    read.curves = reader.getCurves().size();
    read.surfaces = reader.getTrimmedSurfaces().size();
    read.texts = reader.getTexts();
    read.comments = reader.getComments();
    return read;
}

// Two strips make 6 facets, so a count of 3 would mean that the reader got no further than the
// first strip.
constexpr std::uint64_t STRIP = 3;

/// A run that writes a strip of facets, then `body`, then a second strip and closes, and what the
/// reader makes of it; the answer of `body` is checked against `accepted`, and a refused `body`
/// must leave no byte behind.
Read expectWrites(std::function<bool(ExtensibleBinarySurfaceWriter&)> const& body, bool accepted, char const* why,
                  std::function<void(ExtensibleBinarySurfaceWriter&)> const& setup = {}) {
    std::vector<Facet> const strip = test::makeStrip(STRIP);
    test::MemoryOutputStream out;
    ExtensibleBinarySurfaceWriter writer(&out);
    // Settings have to be in place before `onOpen`, which writes the header from them. Calling an
    // empty `std::function` throws, hence the test.
    if (setup) setup(writer);
    EXPECT_TRUE(writer.onOpen()) << why;
    EXPECT_TRUE(writer.onFacets(strip.data(), strip.size())) << why;
    // Taken after the first strip, so the header and that strip do not count as bytes left by a
    // refused body.
    std::size_t const before = out.bytes.size();
    EXPECT_EQ(body(writer), accepted) << why;
    if (!accepted) {
        EXPECT_EQ(out.bytes.size(), before) << why << ": the refused block left bytes behind";
    }
    // Written whether or not the body was accepted: a refusal must leave the writer usable, and
    // the next block must start where the reader looks for it.
    EXPECT_TRUE(writer.onFacets(strip.data(), strip.size())) << why;
    EXPECT_TRUE(writer.onClose()) << why;
    Read read = readBack(out.bytes);
    EXPECT_TRUE(read.result) << why;
    return read;
}

// Four doubles make a control point, and zero counts are allowed. The two counts need not fit each
// other, as with 2 points and 1048576 knots, because the tests are about counts and not about
// shape.
NURBSCurve makeCurve(std::uint32_t points, std::uint32_t knots) {
    NURBSCurve curve;
    std::vector<double> const packed(std::size_t{4} * points, 1.0);
    std::vector<double> const values(knots, 0.5);
    curve.setPackedRationalControlPoints(packed.data(), points);
    curve.setKnots(values.data(), knots);
    return curve;
}

struct SurfaceCounts {
    // The defaults are the accepted base that each case changes: 2 by 2 control points with 4
    // knots in each direction, which is degree 1, as 4 = 2 + 1 + 1.
    std::uint32_t nu = 2, nv = 2, ku = 4, kv = 4;
    std::uint32_t curvePoints = 2, curveKnots = 4;
    // A loop is a pair of first and last curve index, both included, so {0, 0} is a loop of the
    // single curve 0.
    std::vector<TrimmedNURBSSurface::Loop> loops = {{0, 0}};
};

/// A surface with one trimming curve.
TrimmedNURBSSurface makeSurface(SurfaceCounts const& n) {
    TrimmedNURBSSurface s;
    std::vector<double> const points(std::size_t{4} * n.nu * n.nv, 1.0);
    s.setPackedRationalControlPoints(points.data(), n.nu, n.nv);
    std::vector<double> const u(n.ku, 0.0), v(n.kv, 1.0);
    s.setUKnots(u.data(), n.ku);
    s.setVKnots(v.data(), n.kv);
    NURBSCurve2D curve;
    std::vector<double> const packed(std::size_t{3} * n.curvePoints, 1.0), knots(n.curveKnots, 0.0);
    curve.setPackedRationalControlPoints(packed.data(), n.curvePoints);
    curve.setKnots(knots.data(), n.curveKnots);
    // There is exactly one curve whatever the loops say, so a loop that names index 1 points past
    // the end.
    s.getTrimmingCurves().push_back(curve);
    s.getLoops() = n.loops;
    return s;
}

}  // namespace

TEST(ExtensibleBinarySurfaceWriter, WritesTextsUpToTheirReadersLimit) {
    struct Case {
        char const* why;
        /// False when the text is refused as it is added.
        std::function<bool(ExtensibleBinarySurfaceWriter&, std::size_t)> set;
        // Bytes the stored text has beyond the given name, which count towards the limit too. With
        // 5 for the user name, the longest name that fits is 1048576 - 5 = 1048571 characters.
        std::size_t overhead;
    };
    // Gives a setter the form of the other cases. Setters return no answer, so this reports true,
    // and a name that is too long shows only when `onOpen` refuses.
    auto const setName = [](void (ExtensibleBinarySurfaceWriter::*setter)(std::string const&), char c) {
        return [setter, c](ExtensibleBinarySurfaceWriter& w, std::size_t n) {
            (w.*setter)(std::string(n, c));
            return true;
        };
    };
    // The filling is one repeated letter without an equals sign, so no added text looks like a key
    // with a value and length alone decides.
    Case const cases[] = {
        {"added text", [](auto& w, std::size_t n) { return w.addText(std::string(n, 't')); }, 0},
        {"comment", [](auto& w, std::size_t n) { return w.addComment(std::string(n, 'c')); }, 0},
        {"writer name", setName(&ExtensibleBinarySurfaceWriter::setWriter, 'w'), 7},
        {"user name", setName(&ExtensibleBinarySurfaceWriter::setUsername, 'u'), 5},
        {"source path", setName(&ExtensibleBinarySurfaceWriter::setSourcePath, 's'), 7},
    };
    for (Case const& c : cases) {
        // Exactly at the limit, one byte beyond, and 2 MiB. For the user name that is 1048571,
        // 1048572 and 2097152.
        for (std::size_t length : {TEXT_LIMIT - c.overhead, TEXT_LIMIT - c.overhead + 1, std::size_t{2} << 20}) {
            bool const fits = length + c.overhead <= TEXT_LIMIT;
            test::MemoryOutputStream out;
            ExtensibleBinarySurfaceWriter writer(&out);
            // A text may be refused at either of two points: here, as it is added, or later by
            // `onOpen`. The test accepts both, as long as nothing that fits is refused.
            bool const added = c.set(writer, length);
            if (!added) {
                // Refused as it is added, the text is not kept: the header goes out without it.
                EXPECT_FALSE(fits) << c.why << " of " << length;
                ASSERT_TRUE(writer.onOpen() && writer.onClose()) << c.why;
                Read const read = readBack(out.bytes);
                EXPECT_TRUE(read.result) << c.why;
                EXPECT_TRUE(read.comments.empty()) << c.why;
                EXPECT_EQ(read.texts.size(), 4u) << c.why << ": the fixed texts alone";
                continue;
            }
            // A text that was not refused as it was added is judged here: `onOpen` must succeed
            // exactly when length and overhead fit together.
            EXPECT_EQ(writer.onOpen(), fits) << c.why << " of " << length;
            if (!fits) {
                EXPECT_TRUE(out.bytes.empty()) << c.why << ": a header is written whole or not at all";
                continue;
            }
            ASSERT_TRUE(writer.onClose());
            Read const read = readBack(out.bytes);
            EXPECT_TRUE(read.result) << c.why;
            // The text may have come back in either list, so both are searched. Only the length at
            // the limit gets this far, so a longest text of 1048576 bytes shows that nothing was
            // cut off.
            std::size_t longest = 0;
            for (auto const* list : {&read.texts, &read.comments}) {
                for (std::string const& text : *list)
                    longest = std::max(longest, text.size());
            }
            EXPECT_EQ(longest, TEXT_LIMIT) << c.why;
        }
    }
}

TEST(ExtensibleBinarySurfaceWriter, WritesCurvesUpToTheirReadersLimits) {
    struct Case {
        char const* why;
        std::uint32_t points, knots;
        bool accepted;
    };
    // Each count is tried at 1048576 and at 1048577 while the other stays small, and each is tried
    // at zero, which is refused.
    for (Case const& c :
         {Case{"plain", 2, 4, true}, Case{"no knots", 2, 0, false}, Case{"no control points", 0, 4, false},
          Case{"knots at the limit", 2, COUNT_LIMIT, true}, Case{"knots beyond", 2, COUNT_LIMIT + 1, false},
          Case{"control points at the limit", COUNT_LIMIT, 4, true},
          Case{"control points beyond", COUNT_LIMIT + 1, 4, false}}) {
        NURBSCurve const curve = makeCurve(c.points, c.knots);
        Read const read = expectWrites([&curve](auto& w) { return w.onCurve(curve); }, c.accepted, c.why);
        EXPECT_EQ(read.curves, c.accepted ? 1u : 0u) << c.why;
        EXPECT_EQ(read.facets, 2 * STRIP) << c.why;
    }
}

TEST(ExtensibleBinarySurfaceWriter, WritesSurfacesUpToTheirReadersLimits) {
    struct Case {
        char const* why;
        std::function<void(SurfaceCounts&)> change;
        // The answer expected in the extended layout. The first layout differs from it only where
        // `extendedOnly` is set.
        bool accepted;
        /// Loops are written only in the extended layout.
        bool extendedOnly = false;
    };
    // A case that raises one side of the control grid sets the other to 1, which keeps the grid to
    // at most 1048577 points, about 32 MiB of doubles.
    Case const cases[] = {
        {"plain", [](SurfaceCounts&) {}, true},
        {"u control points at the limit", [](SurfaceCounts& n) { n.nu = COUNT_LIMIT, n.nv = 1; }, true},
        {"u control points beyond", [](SurfaceCounts& n) { n.nu = COUNT_LIMIT + 1, n.nv = 1; }, false},
        {"v control points at the limit", [](SurfaceCounts& n) { n.nv = COUNT_LIMIT, n.nu = 1; }, true},
        {"v control points beyond", [](SurfaceCounts& n) { n.nv = COUNT_LIMIT + 1, n.nu = 1; }, false},
        {"u knots at the limit", [](SurfaceCounts& n) { n.ku = COUNT_LIMIT; }, true},
        {"u knots beyond", [](SurfaceCounts& n) { n.ku = COUNT_LIMIT + 1; }, false},
        {"v knots at the limit", [](SurfaceCounts& n) { n.kv = COUNT_LIMIT; }, true},
        {"v knots beyond", [](SurfaceCounts& n) { n.kv = COUNT_LIMIT + 1; }, false},
        {"trimming curve without control points", [](SurfaceCounts& n) { n.curvePoints = 0; }, false},
        {"trimming control points at the limit", [](SurfaceCounts& n) { n.curvePoints = COUNT_LIMIT; }, true},
        {"trimming control points beyond", [](SurfaceCounts& n) { n.curvePoints = COUNT_LIMIT + 1; }, false},
        {"trimming knots at the limit", [](SurfaceCounts& n) { n.curveKnots = COUNT_LIMIT; }, true},
        {"trimming knots beyond", [](SurfaceCounts& n) { n.curveKnots = COUNT_LIMIT + 1; }, false},
        {"loop backwards",
         [](SurfaceCounts& n) {
             n.loops = {{1, 0}};
         },
         false, true},
        {"loop past the last curve",
         [](SurfaceCounts& n) {
             n.loops = {{0, 1}};
         },
         false, true},
        {"loops at the limit",
         [](SurfaceCounts& n) {
             // Loops may share a curve: all 1048576 of them name curve 0, so the loop count grows
             // without the curve count.
             n.loops.assign(COUNT_LIMIT, {0, 0});
         },
         true},
        {"loops beyond",
         [](SurfaceCounts& n) {
             n.loops.assign(COUNT_LIMIT + 1, {0, 0});
         },
         false, true},
    };
    for (Case const& c : cases) {
        SurfaceCounts counts;
        c.change(counts);
        TrimmedNURBSSurface const surface = makeSurface(counts);
        for (bool legacy : {true, false}) {
            // A backwards loop, for example, is refused in the extended layout but accepted in the
            // first, which does not write it. Too many trimming knots are refused in both.
            bool const accepted = c.accepted || (legacy && c.extendedOnly);
            std::string const why = std::string(c.why) + (legacy ? ", first layout" : ", extended layout");
            auto const layout = [legacy](ExtensibleBinarySurfaceWriter& w) { w.setUseLegacyNURBS(legacy); };
            Read const read =
                expectWrites([&surface](auto& w) { return w.onSurface(surface); }, accepted, why.c_str(), layout);
            EXPECT_EQ(read.surfaces, accepted ? 1u : 0u) << why;
            EXPECT_EQ(read.facets, 2 * STRIP) << why;
        }
    }
}

// Positions are read back scaled by the file's unit: in inches a float beyond the largest float
// over 25.4 would read as infinite.
TEST(ExtensibleBinarySurfaceWriter, RefusesFacetsItsReaderRefuses) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const largest = std::numeric_limits<float>::max();
    Facet const flat = test::makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Only the x of corner b changes, so a single bad coordinate has to be enough to refuse the
    // facet.
    auto const at = [&flat](float x) {
        Facet f = flat;
        f.b.vertex.x = x;
        return f;
    };
    struct Case {
        char const* why;
        xbsrf::Unit unit;
        float x;
        bool accepted;
    };
    // The largest float, about 3.4028e38, over 25.4 is about 1.3397e37. So 1.339e37 inches read as
    // 3.4011e38 and fit, while 1.3398e37 read as 3.4031e38 and do not. Signs vary because both
    // ends of the range count.
    for (Case const& c :
         {Case{"largest float", xbsrf::UNIT_MILLIMETERS, largest, true},
          Case{"lowest float", xbsrf::UNIT_NONE, -largest, true}, Case{"not a number", xbsrf::UNIT_NONE, nan, false},
          Case{"infinite", xbsrf::UNIT_NONE, -std::numeric_limits<float>::infinity(), false},
          Case{"in inches, within", xbsrf::UNIT_INCHES, 1.339e37f, true},
          Case{"in inches, beyond", xbsrf::UNIT_INCHES, -1.3398e37f, false},
          Case{"largest float in inches", xbsrf::UNIT_INCHES, largest, false}}) {
        Facet const f = at(c.x);
        Stereolithography::ColorFacet const colored{7, f};
        Stereolithography::TinyFacet const tiny{f.a.vertex, f.b.vertex, f.c.vertex};
        std::vector<Vertex3D> const vertices = {f.a.vertex, f.b.vertex, f.c.vertex};
        Stereolithography::ReferenceFacet const indexed{0, 1, 2};
        for (bool compact : {true, false}) {
            std::string const why = std::string(c.why) + (compact ? ", compact" : ", plain");
            auto const setup = [&c, compact](ExtensibleBinarySurfaceWriter& w) {
                w.setUnit(c.unit);
                w.setCompactFacets(compact);
            };
            using W = ExtensibleBinarySurfaceWriter&;
            // Each entry sends the same triangle through another overload or method, so a path
            // that lacks the check fails against the same expected answer.
            std::function<bool(W)> const events[] = {
                [&f](W w) { return w.onFacets(&f, 1); },
                [&colored](W w) { return w.onFacets(&colored, 1); },
                [&tiny](W w) { return w.onFacets(&tiny, 1); },
                [&](W w) { return w.onFacets(vertices.data(), 3, &indexed, 1); },
                [&](W w) { return w.onCompactFacets(vertices.data(), 3, &indexed, 1); },
            };
            for (auto const& event : events) {
                Read const read = expectWrites(event, c.accepted, why.c_str(), setup);
                EXPECT_EQ(read.facets, 2 * STRIP + (c.accepted ? 1 : 0)) << why;
            }
        }
    }
    // 1e39 is finite as a double but beyond the largest float, about 3.4e38. The two facets put it
    // in different corners and axes and with different signs.
    Stereolithography::FacetD wide{};
    wide.c.vertex.z = 1e39;
    expectWrites([&wide](auto& w) { return w.onHighPrecisionFacets(&wide, 1); }, false, "a double beyond float range");
    Stereolithography::ColorFacetD wideColored{};
    wideColored.facet.a.vertex.y = -1e39;
    expectWrites([&](auto& w) { return w.onHighPrecisionFacets(&wideColored, 1); }, false, "a coloured double");
}

// The reader scales by the unit the header gave, so a unit set after `onOpen` moves no limit.
TEST(ExtensibleBinarySurfaceWriter, JudgesFacetsByTheUnitItsHeaderGave) {
    Facet const largest = test::makeFacet({0, 0, 0}, {std::numeric_limits<float>::max(), 0, 0}, {0, 1, 0});
    struct Case {
        char const* why;
        xbsrf::Unit header, later;
        bool accepted;
    };
    for (Case const& c : {Case{"inches in the header", xbsrf::UNIT_INCHES, xbsrf::UNIT_NONE, false},
                          Case{"no unit in the header", xbsrf::UNIT_NONE, xbsrf::UNIT_INCHES, true}}) {
        // The unit changes once the header and first strip are out. With inches in the header,
        // 3.4e38 * 25.4 overflows and the facet is refused, although the unit set last would allow
        // it.
        auto const body = [&](ExtensibleBinarySurfaceWriter& w) {
            w.setUnit(c.later);
            return w.onFacets(&largest, 1);
        };
        Read const read = expectWrites(body, c.accepted, c.why, [&c](auto& w) { w.setUnit(c.header); });
        EXPECT_EQ(read.facets, 2 * STRIP + (c.accepted ? 1 : 0)) << c.why;
    }
}

TEST(ExtensibleBinarySurfaceWriter, RefusesBatchesWithoutArrays) {
    // The array that is not null is valid, with index 0 inside its one vertex, so the null one is
    // the only reason to refuse.
    Vertex3D const vertex{0, 0, 0};
    Stereolithography::ReferenceFacet const indexed{0, 0, 0};
    using W = ExtensibleBinarySurfaceWriter&;
    // The cast picks the overload, as a bare `nullptr` would fit several pointer types.
    expectWrites([](W w) { return w.onFacets(static_cast<Facet const*>(nullptr), 2); }, false, "facets");
    expectWrites([](W w) { return w.onFacets(static_cast<Stereolithography::TinyFacet const*>(nullptr), 2); }, false,
                 "tiny facets");
    expectWrites([](W w) { return w.onFacets(static_cast<Stereolithography::ColorFacet const*>(nullptr), 2); }, false,
                 "coloured facets");
    expectWrites([](W w) { return w.onHighPrecisionFacets(static_cast<Stereolithography::FacetD const*>(nullptr), 2); },
                 false, "double facets");
    expectWrites([&](W w) { return w.onFacets(nullptr, 1, &indexed, 1); }, false, "indexed without vertices");
    expectWrites([&](W w) { return w.onFacets(&vertex, 1, nullptr, 1); }, false, "indexed without facets");
    expectWrites([&](W w) { return w.onCompactFacets(nullptr, 1, &indexed, 1); }, false, "compact without vertices");
    // A null array is accepted when the count is zero, since there is nothing to read from it.
    expectWrites([&](W w) { return w.onFacets(static_cast<Facet const*>(nullptr), 0); }, true, "an empty batch");
}

namespace {

// A block is four tag bytes, the payload size and the payload. The size covers the payload alone
// and goes out lowest byte first on every machine: 40 becomes 28 00 00 00 in hex. `tag` needs at
// least four characters.
std::string makeBlock(char const* tag, std::string const& payload) {
    std::string block(tag, 4);
    auto const size = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i)
        block.push_back(static_cast<char>(size >> (8 * i)));
    return block + payload;
}

// The payload is the text length, the text, and zeros up to a multiple of four. The length leaves
// the zeros out: `UNIT=MM` has 7 bytes, gets 1 zero and makes a payload of 4 + 7 + 1 = 12. The
// outer remainder turns four zeros into none when the text already fits.
std::string makeTextBlock(std::string const& text) {
    std::string payload;
    auto const n = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i)
        payload.push_back(static_cast<char>(n >> (8 * i)));
    payload += text;
    payload.append((4 - text.size() % 4) % 4, '\0');
    return makeBlock("TEXT", payload);
}

/// A plain block of one facet at (0,0,0), (1,0,0), (0,1,0).
std::string makeFacetBlock() {
    // The length is given because the constructor would otherwise stop at the first zero byte.
    // These bytes are the facet count, 1, lowest byte first.
    std::string payload("\1\0\0\0", 4);
    float const corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Nine floats without a normal are 36 bytes, so the payload is 40 with the count.
    payload.append(reinterpret_cast<char const*>(corners), sizeof corners);
    return makeBlock("FACT", payload);
}

}  // namespace

// The reader is the judge: a file made by hand with the text between two facet blocks reads only
// when the text is one it takes. The writer takes exactly those texts, and its file reads back whole
// either way, with or without the text.
TEST(ExtensibleBinarySurfaceWriter, TakesTheKeyTextsItsReaderTakes) {
    struct Case {
        char const* text;
        bool taken;
    };
    // The refusals include a number with letters after it, a negative and an infinite scale, and
    // 4294967296, which is 2^32 and one more than 32 unsigned bits hold. The date text is taken
    // although its value is no date.
    for (auto const& [text, taken] : {
             Case{"VERSION=1", true},
             Case{"VERSION=2", false},
             Case{"UNIT=MM", true},
             Case{"UNIT=IN", true},
             Case{"UNIT=CM", false},
             Case{"UNIT=", false},
             Case{"CLOSED=TRUE", true},
             Case{"CLOSED=yes", false},
             Case{"SCALE=0.5", true},
             Case{"SCALE=-1", false},
             Case{"SCALE=inf", false},
             Case{"SCALE=2mm", false},
             Case{"SUBFORMAT=7", true},
             Case{"SUBFORMAT=x", false},
             Case{"SUBFORMAT=4294967296", false},
             Case{"SUBFORMAT_VERSION=3", true},
             Case{"SUBFORMAT_VERSION=-3", false},
             Case{"DATETIME=whenever", true},
             Case{"no key at all", true},
             Case{"=", true},
         }) {
        std::string const file = makeTextBlock(std::string(xbsrf::NAMESPACE_URI)) + makeFacetBlock() +
                                 makeTextBlock(text) + makeFacetBlock();
        Read const judged = readBack(file);
        EXPECT_EQ(judged.result, taken) << text << ": the reader disagrees with the table";

        test::MemoryOutputStream out;
        ExtensibleBinarySurfaceWriter writer(&out);
        EXPECT_EQ(writer.addText(text), taken) << text;
        std::vector<Facet> const strip = test::makeStrip(STRIP);
        ASSERT_TRUE(writer.onOpen()) << text;
        ASSERT_TRUE(writer.onFacets(strip.data(), strip.size())) << text;
        ASSERT_TRUE(writer.onClose()) << text;
        Read const read = readBack(out.bytes);
        EXPECT_TRUE(read.result) << text;
        EXPECT_EQ(read.facets, STRIP) << text;
        // The four fixed texts, and the added one last.
        ASSERT_EQ(read.texts.size(), taken ? 5u : 4u) << text;
        // Compared both ways: a text that was taken must be the last, a refused one must not be.
        // The size check before it stops the test on an empty list, where `back` would be
        // undefined.
        EXPECT_EQ(read.texts.back() == text, taken) << text;
    }
}

// A unit or scale text sets the factor at which the reader takes every later position, the last
// one winning; the writer takes a corner exactly where the reader takes it back at that factor.
TEST(ExtensibleBinarySurfaceWriter, TakesPositionsAtTheScaleItsHeaderSets) {
    // Halving the largest float is exact, so doubling gives it back and still fits. The next float
    // above the half doubles to infinity, so the two cases lie one step apart across the limit.
    float const largest = std::numeric_limits<float>::max();
    float const half = largest / 2;
    struct Case {
        char const* why;
        xbsrf::Unit unit;
        std::vector<std::string> texts;
        float x;
        bool taken;
    };
    for (Case const& c : {
             // With SCALE=1e30 last, 1e10 reads as 1e40, past the float range; with UNIT=MM after
             // it, the same corner reads as 1e10 and is taken. A unit text also overrides the unit
             // given by `setUnit`.
             Case{"inches over millimetres", xbsrf::UNIT_MILLIMETERS, {"UNIT=IN"}, largest, false},
             Case{"millimetres over inches", xbsrf::UNIT_INCHES, {"UNIT=MM"}, largest, true},
             Case{"doubled, at the limit", xbsrf::UNIT_NONE, {"SCALE=2"}, half, true},
             Case{"doubled, past the limit", xbsrf::UNIT_NONE, {"SCALE=2"}, std::nextafter(half, largest), false},
             Case{"scaled down", xbsrf::UNIT_MILLIMETERS, {"SCALE=0.001"}, largest, true},
             Case{"scaled up", xbsrf::UNIT_NONE, {"SCALE=1e30"}, 1e10f, false},
             Case{"a unit after a scale", xbsrf::UNIT_NONE, {"SCALE=1e30", "UNIT=MM"}, 1e10f, true},
             Case{"a scale after a unit", xbsrf::UNIT_NONE, {"UNIT=MM", "SCALE=1e30"}, 1e10f, false},
         }) {
        Facet f = test::makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        f.c.vertex.x = -c.x;
        for (bool compact : {true, false}) {
            std::string const why = std::string(c.why) + (compact ? ", compact" : ", plain");
            auto const setup = [&c, compact](ExtensibleBinarySurfaceWriter& w) {
                w.setUnit(c.unit);
                w.setCompactFacets(compact);
                // The order matters, since the last text decides the factor, and a refused text
                // would leave the case testing another scale.
                for (std::string const& text : c.texts)
                    EXPECT_TRUE(w.addText(text));
            };
            Read const read = expectWrites([&f](auto& w) { return w.onFacets(&f, 1); }, c.taken, why.c_str(), setup);
            EXPECT_EQ(read.facets, 2 * STRIP + (c.taken ? 1 : 0)) << why;
        }
    }
}
