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
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/TextImport.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>

using namespace Velk;

namespace {

std::vector<Facet> const PART = test::makeTurnedPart(-1.5, 12.25, 7, 3, [](double t) { return 2.5 + 0.75 * t; });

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

Texts writeAll() {
    return {write<ASCIISTLWriter>(), write<ProEngineerSLPWriter>(), write<WavefrontObjectWriter>(),
            write<VRMLWriter>(),     write<InventorWriter>(),       write<SVGFacetWriter>()};
}

std::string plyOf(std::vector<Facet> const& facets) {
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(3 * facets.size()) +
                       "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                       std::to_string(facets.size()) + "\nproperty list uchar int vertex_indices\nend_header\n";
    char line[200];
    for (Facet const& f : facets) {
        for (Vertex3D const& v : {f.a.vertex, f.b.vertex, f.c.vertex}) {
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

Reads readAll(Texts const& texts, std::string const& ply, std::string const& eol = "\n", std::uint64_t chunk = ~0ull,
              bool cutLastEnd = false) {
    auto const prepare = [&](std::string const& text) {
        std::string bytes = test::withLineEnds(text, eol);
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

bool same(std::vector<Facet> const& a, std::vector<Facet> const& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Facet)) == 0;
}

/// Sets a locale with a decimal comma for the C library and the standard streams, and restores the
/// classic one when it goes.
class CommaLocale {
public:
    CommaLocale() {
        for (char const* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "German_Germany.1252"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                std::locale::global(std::locale(name));
                active = std::localeconv()->decimal_point[0] == ',';
                return;
            }
        }
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }
    CommaLocale(CommaLocale const&) = delete;
    CommaLocale& operator=(CommaLocale const&) = delete;
    bool active = false;
};

}  // namespace

TEST(TextFormats, WriteTheSameBytesAndReadTheSameFacetsUnderADecimalComma) {
    Texts const texts = writeAll();
    std::string const ply = plyOf(PART);
    Reads const reads = readAll(texts, ply);
    EXPECT_NE(texts.stl.find("1.5"), std::string::npos);
    CommaLocale comma;
    if (!comma.active) GTEST_SKIP() << "no locale with a decimal comma is installed";
    char text[32];
    std::snprintf(text, sizeof text, "%g", 1.5);
    ASSERT_STREQ(text, "1,5") << "the host's own printing uses the comma";
    Texts const commaTexts = writeAll();
    EXPECT_EQ(commaTexts.stl, texts.stl);
    EXPECT_EQ(commaTexts.slp, texts.slp);
    EXPECT_EQ(commaTexts.obj, texts.obj);
    EXPECT_EQ(commaTexts.vrml, texts.vrml);
    EXPECT_EQ(commaTexts.inventor, texts.inventor);
    EXPECT_EQ(commaTexts.svg, texts.svg);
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
    ASSERT_EQ(reference.stl.size(), PART.size());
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
