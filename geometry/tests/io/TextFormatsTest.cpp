/*
 * Checks that the text readers and writers for facets give the same result whatever the host's
 * decimal sign, the line ends, the size of the reads and the point where a batch fills up. One
 * turned part goes through six writers into memory; the STL, SLP and OBJ texts go back through
 * their readers, beside a PLY text built here. Reference results come first, in the classic
 * locale, and later rounds are compared with them byte for byte. A shared routine then runs the
 * four readers over strips of chosen length, and a last test compares the outcomes for numbers
 * that start like hexadecimal ones.
 */
#include <geometry/io/ASCIISTLReader.h>
#include <geometry/io/ASCIISTLWriter.h>
#include <geometry/io/InventorWriter.h>
#include <geometry/io/ProEngineerSLPReader.h>
#include <geometry/io/ProEngineerSLPWriter.h>
#include <geometry/io/SVGFacetWriter.h>
#include <geometry/io/StanfordReader.h>
#include <geometry/io/VRMLWriter.h>
#include <geometry/io/WavefrontObjectReader.h>
#include <geometry/io/WavefrontObjectWriter.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/TextImport.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>
#include <stdexcept>

using namespace Velk;

namespace {

std::vector<Facet> const PART = test::makeTurnedPart(-1.5, 12.25, 7, 3, [](double t) { return 2.5 + 0.75 * t; });

// Takes one writer through its sequence of calls and returns what it left in memory. The stream is
// declared before the writer that is given its address, so it outlives the writer, and the bytes
// are taken only after onClose, since a format may end with closing text.
template <class Writer>
std::string write() {
    test::MemoryOutputStream out;
    Writer writer(&out);
    EXPECT_TRUE(writer.onOpen());
    EXPECT_TRUE(writer.onNumberOfFacets(PART.size()));
    EXPECT_TRUE(writer.onFacets(PART.data(), PART.size()));
    EXPECT_TRUE(writer.onClose());
    return out.bytes;
}

struct Texts {
    std::string stl, slp, obj, vrml, inventor, svg;
};

// The values are placed by position and the members are all strings, so a writer out of the order
// of the members would still compile and would hand a reader the wrong format.
Texts writeAll() {
    return {write<ASCIISTLWriter>(), write<ProEngineerSLPWriter>(), write<WavefrontObjectWriter>(),
            write<VRMLWriter>(),     write<InventorWriter>(),       write<SVGFacetWriter>()};
}

// Gives each facet three vertices of its own, so n facets make 3n vertices and face i names 3i, 3i
// + 1 and 3i + 2: face 2 is written as "3 6 7 8". The numbers are printed by the C library in its
// current locale, so call this only while the decimal sign is a point.
std::string plyOf(std::vector<Facet> const& facets) {
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(3 * facets.size()) +
                       "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                       std::to_string(facets.size()) + "\nproperty list uchar int vertex_indices\nend_header\n";
    char line[200];
    for (Facet const& f : facets) {
        for (Vertex3D const& v : {f.a.vertex, f.b.vertex, f.c.vertex}) {
            // Nine significant digits are enough to bring a float back to the same bits.
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", double(v.x), double(v.y), double(v.z));
            text += line;
        }
    }
    for (std::size_t i = 0; i < facets.size(); ++i) {
        text += "3 " + std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + "\n";
    }
    return text;
}

struct Reads {
    std::vector<Facet> stl, slp, obj, ply;
};

// Puts the same changes on the four texts before importing them, so that results of two calls
// differ only through the arguments. A failed import is reported here, but the facets it did
// deliver are still returned.
Reads readAll(Texts const& texts, std::string const& ply, std::string const& eol = "\n", std::uint64_t chunk = ~0ull,
              bool cutLastEnd = false) {
    auto const prepare = [&](std::string const& text) {
        std::string bytes = test::withLineEnds(text, eol);
        // Cuts as many bytes as the line end has, two for "\r\n", so the last line stops without
        // one. This counts on the text closing with a line end.
        if (cutLastEnd) bytes.resize(bytes.size() - eol.size());
        return bytes;
    };
    auto const facets = [](test::TextImport const& run) {
        EXPECT_TRUE(run.result);
        return run.sink.facets;
    };
    return {facets(test::importText<ASCIISTLReader>(prepare(texts.stl), chunk)),
            facets(test::importText<ProEngineerSLPReader>(prepare(texts.slp), chunk)),
            facets(test::importText<WavefrontObjectReader>(prepare(texts.obj), chunk)),
            facets(test::importText<StanfordReader>(prepare(ply), chunk))};
}

// Compares bytes, so 0 and -0 differ while a NaN equals another with the same bits. The sizes are
// compared first, which keeps memcmp inside both arrays.
bool same(std::vector<Facet> const& a, std::vector<Facet> const& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Facet)) == 0;
}

/// Sets a locale with a decimal comma for the C library and, where it can, the standard streams, and
/// restores the classic one when it goes.
class CommaLocale {
public:
    // Stops at the first name the C library accepts, even when the C++ library then rejects it or
    // the locale turns out to have no comma.
    CommaLocale() {
        for (char const* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "German_Germany.1252"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                try {
                    std::locale::global(std::locale(name));
                } catch (std::runtime_error const&) {
                    // Some standard libraries know only the classic locale; the C library's is set.
                }
                // Asks the locale now in force and does not go by its name. When no name is
                // accepted this line is never reached and active stays false.
                active = std::localeconv()->decimal_point[0] == ',';
                return;
            }
        }
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }
    // The locale belongs to the whole process, so the destructor of a copy would reset it while
    // the first object is still in use.
    CommaLocale(CommaLocale const&) = delete;
    CommaLocale& operator=(CommaLocale const&) = delete;
    bool active = false;
};

}  // namespace

TEST(TextFormats, WriteTheSameBytesAndReadTheSameFacetsUnderADecimalComma) {
    // The texts and reference reads must be made before CommaLocale exists: plyOf would print
    // commas under it, and the comparison needs results from the classic locale.
    Texts const texts = writeAll();
    std::string const ply = plyOf(PART);
    Reads const reads = readAll(texts, ply);
    EXPECT_NE(texts.stl.find("1.5"), std::string::npos);
    CommaLocale comma;
    if (!comma.active) GTEST_SKIP() << "no locale with a decimal comma is installed";
    char text[32];
    std::snprintf(text, sizeof text, "%g", 1.5);
    // Shows that the comma really reaches number printing; without it, equal bytes below would
    // prove nothing.
    ASSERT_STREQ(text, "1,5") << "the host's own printing uses the comma";
    Texts const commaTexts = writeAll();
    EXPECT_EQ(commaTexts.stl, texts.stl);
    EXPECT_EQ(commaTexts.slp, texts.slp);
    EXPECT_EQ(commaTexts.obj, texts.obj);
    EXPECT_EQ(commaTexts.vrml, texts.vrml);
    EXPECT_EQ(commaTexts.inventor, texts.inventor);
    EXPECT_EQ(commaTexts.svg, texts.svg);
    // Reads the texts made before the change of locale, so a difference here can come only from
    // the readers.
    Reads const commaReads = readAll(texts, ply);
    EXPECT_TRUE(same(commaReads.stl, reads.stl));
    EXPECT_TRUE(same(commaReads.slp, reads.slp));
    EXPECT_TRUE(same(commaReads.obj, reads.obj));
    EXPECT_TRUE(same(commaReads.ply, reads.ply));
}

TEST(TextFormats, ReadTheSameFacetsWhateverTheLineEndsAndReads) {
    Texts const texts = writeAll();
    std::string const ply = plyOf(PART);
    Reads const reference = readAll(texts, ply);
    // Two empty results would also compare as the same, so the reference has to be complete first.
    ASSERT_EQ(reference.stl.size(), PART.size());
    // Three line ends by three chunk sizes make nine rounds, each with the last line end cut off,
    // against a reference read with plain line ends and the default chunk.
    for (std::string const eol : {"\n", "\r\n", "\r"}) {
        for (std::uint64_t chunk : {std::uint64_t(1), std::uint64_t(3), std::uint64_t(4096)}) {
            Reads const reads = readAll(texts, ply, eol, chunk, true);
            EXPECT_TRUE(same(reads.stl, reference.stl)) << eol.size() << " " << chunk;
            EXPECT_TRUE(same(reads.slp, reference.slp)) << eol.size() << " " << chunk;
            EXPECT_TRUE(same(reads.obj, reference.obj)) << eol.size() << " " << chunk;
            EXPECT_TRUE(same(reads.ply, reference.ply)) << eol.size() << " " << chunk;
        }
    }
}

namespace {

/// A file of `n` facets in each text format the library reads, and the same with a malformed line
/// after them.
struct Sample {
    char const* format;
    std::string (*make)(std::size_t n, bool malformed);
    /// Facets in a full batch: the OBJ and PLY readers keep room for a quad.
    std::uint64_t full;
};

std::string stlOf(std::size_t n, bool malformed) {
    std::vector<Facet> const strip = test::makeStrip(n);
    test::MemoryOutputStream out;
    ASCIISTLWriter writer(&out);
    writer.onOpen();
    writer.onFacets(strip.data(), strip.size());
    writer.onClose();
    // Nine bytes are the length of "endsolid" and its line end, so the bad facet takes the place
    // of the closing line. Its last number, "1x", runs into a letter.
    if (malformed) return out.bytes.substr(0, out.bytes.size() - 9) + "facet normal 0 0 1x\n";
    return out.bytes;
}

std::string slpOf(std::size_t n, bool malformed) {
    std::vector<Facet> const strip = test::makeStrip(n);
    test::MemoryOutputStream out;
    ProEngineerSLPWriter writer(&out);
    writer.onOpen();
    writer.onFacets(strip.data(), strip.size());
    // Returns before onClose, so the bad facet follows directly on the last good one.
    if (malformed) return out.bytes + "  facet\n    normal x\n";
    writer.onClose();
    return out.bytes;
}

std::string objOf(std::size_t n, bool malformed) {
    std::vector<Facet> const strip = test::makeStrip(n);
    test::MemoryOutputStream out;
    WavefrontObjectWriter writer(&out);
    writer.onOpen();
    writer.onFacets(strip.data(), strip.size());
    // Index 99 is malformed only while fewer than 99 vertices stand above it. The 5 facets used
    // here have 15 corners at most; a strip of some length would make the line valid.
    return out.bytes + (malformed ? "f 1 2 99\n" : "");
}

std::string stanfordOf(std::size_t n, bool malformed) {
    std::string text = plyOf(test::makeStrip(n));
    if (!malformed) return text;
    // Skips the 13 characters of "element face " to reach the count. For n = 5 the header then
    // promises 6 faces, so the reader still looks for a face after the good ones and meets a line
    // that announces three indices but gives two.
    std::size_t const faces = text.find("element face ") + 13;
    text.replace(faces, text.find('\n', faces) - faces, std::to_string(n + 1));
    return text + "3 0 1\n";
}

// The test at the end of this group picks entries by index, so their order has to match the
// readers it names.
Sample const SAMPLES[] = {
    {"ASCII STL", stlOf, 910}, {"SLP", slpOf, 910}, {"OBJ", objOf, 909}, {"PLY", stanfordOf, 909}};

// Runs one import into a fresh sink. The reader comes from the caller so that state kept between
// imports can be tested; it holds the address of this run's sink, so it needs a new stream before
// its next import. A refuseAt of -1 refuses nothing.
template <class Reader>
test::TextImport importSample(Sample const& sample, std::string const& text, Reader& reader, int refuseAt) {
    test::TextImport run;
    test::MemoryInputStream input(text);
    run.sink.refuseAt = refuseAt;
    reader.setStream(&run.sink);
    run.result = reader.import(&input);
    EXPECT_TRUE(run.sink.faults.empty()) << sample.format;
    return run;
}

// Checks one reader for a batch that fills exactly, a refused batch, a malformed line and a second
// import. The first three use the same reader object, so a refused import must also leave it fit
// for the next one.
template <class Reader>
void checkFrame(Sample const& sample) {
    using Events = std::vector<std::string>;
    Reader reader;
    test::TextImport const exact = importSample(sample, sample.make(910, false), reader, -1);
    EXPECT_TRUE(exact.result) << sample.format;
    // 910 facets fill one batch exactly where 910 fit, and leave a batch of one where the limit is
    // 909.
    std::vector<std::uint64_t> const batches =
        sample.full == 910 ? std::vector<std::uint64_t>{910} : std::vector<std::uint64_t>{909, 1};
    EXPECT_EQ(exact.sink.batchSizes, batches) << sample.format << ": no empty batch after a full one";
    EXPECT_EQ(exact.sink.events.back(), "close");
    EXPECT_EQ(reader.getNumberOfFacets(), 910u);

    // Event 2 is the first batch, after "open" at 0 and "progress 0" at 1. A refusal ends the
    // import with false, with neither box nor close.
    test::TextImport const refused = importSample(sample, sample.make(910, false), reader, 2);
    EXPECT_FALSE(refused.result) << sample.format;
    EXPECT_EQ(refused.sink.events, (Events{"open", "progress 0", "facets " + std::to_string(sample.full)}))
        << sample.format << ": nothing after a refused batch";

    // The sink is declared outside the import because the exception leaves no result to return.
    // The five good facets, the box and the close must arrive before the exception does.
    test::RecordingStream sink;
    reader.setStream(&sink);
    test::MemoryInputStream input(sample.make(5, true));
    EXPECT_ANY_THROW(reader.import(&input)) << sample.format;
    EXPECT_EQ(sink.events, (Events{"open", "progress 0", "facets 5", "box", "close"})) << sample.format;

    // The count is the last import's, the box covers both.
    Reader twice;
    importSample(sample, sample.make(7, false), twice, -1);
    test::TextImport const second = importSample(sample, sample.make(3, false), twice, -1);
    EXPECT_EQ(twice.getNumberOfFacets(), 3u) << sample.format;
    Reader fresh;
    test::TextImport const seven = importSample(sample, sample.make(7, false), fresh, -1);
    EXPECT_EQ(second.sink.lastBox.getMaximum().getX(), seven.sink.lastBox.getMaximum().getX()) << sample.format;
}

}  // namespace

TEST(TextFormats, EveryReaderRunsInTheReaderFrame) {
    checkFrame<ASCIISTLReader>(SAMPLES[0]);
    checkFrame<ProEngineerSLPReader>(SAMPLES[1]);
    checkFrame<WavefrontObjectReader>(SAMPLES[2]);
    checkFrame<StanfordReader>(SAMPLES[3]);
}

namespace {

/// What a reader makes of `text`: "read" or the exception's type and text.
template <class Reader>
std::string outcomeOf(std::string const& text) {
    try {
        test::importText<Reader>(text);
        return "read";
    } catch (ParseException const& e) {
        return std::string("ParseException: ") + e.what();
    } catch (IOException const& e) {
        return std::string("IOException: ") + e.what();
    }
}

}  // namespace

// The C library reads the 0 of a "0x" that no hex digit follows and stops at the "x", so "0xinf"
// and "0xnan" are a number run into letters, in a normal as in a position.
TEST(TextFormats, EveryReaderStopsAtAHexPrefixWithoutDigits) {
    std::string const ply =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
        "property float z\nproperty float nx\nproperty float ny\nproperty float nz\n"
        "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    // Only the first number of the normal and the x of the first vertex vary. The text ends after
    // "endfacet", with no closing "endsolid" line, and the valid case is still expected to be
    // read.
    auto const stl = [](char const* normal, char const* x) {
        return std::string("solid\nfacet normal ") + normal + "\nouter loop\nvertex " + x +
               " 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
    };
    auto const plyVertex = [&ply](char const* x, char const* nx) {
        return ply + x + " 0 0 " + nx + " 0 1\n1 0 0 0 0 1\n0 1 0 0 0 1\n3 0 1 2\n";
    };
    std::string const triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        std::string outcome;
        std::string expected;
    };
    // The cases with outcome "read" are the counterpart: "0x1p-1" and "0x.8" are both 0.5, and
    // "0x.0" has its digit after the point. The STL reader quotes the whole word it refused, while
    // the other two give a fixed text.
    for (auto const& [outcome, expected] : {
             Case{outcomeOf<WavefrontObjectReader>("vn 0xinf 0 0\n"), "IOException: Invalid value"},
             Case{outcomeOf<WavefrontObjectReader>("vn 0XNAN(7) 0 1\n"), "IOException: Invalid value"},
             Case{outcomeOf<WavefrontObjectReader>("v 0 0xinfinity 0\n"), "IOException: Invalid value"},
             Case{outcomeOf<WavefrontObjectReader>("v 0 0 0x\n"), "IOException: Invalid value"},
             Case{outcomeOf<WavefrontObjectReader>(triangle + "vn 0x1p-1 0x.8 0X0\nf 1//1 2//1 3//1\n"), "read"},
             Case{outcomeOf<ASCIISTLReader>(stl("0xnan 0 1", "0")),
                  "ParseException: Parse error: expected a number, found \"0xnan\""},
             Case{outcomeOf<ASCIISTLReader>(stl("0 0 1", "-0xinf")),
                  "ParseException: Parse error: expected a number, found \"-0xinf\""},
             Case{outcomeOf<ASCIISTLReader>(stl("0x0p0 0 0x1", "0x.8")), "read"},
             Case{outcomeOf<StanfordReader>(plyVertex("0xinf", "0")), "IOException: Invalid value."},
             Case{outcomeOf<StanfordReader>(plyVertex("0", "0xnan")), "IOException: Invalid value."},
             Case{outcomeOf<StanfordReader>(plyVertex("0x0", "0x.0")), "read"},
         }) {
        EXPECT_EQ(outcome, expected);
    }
}
