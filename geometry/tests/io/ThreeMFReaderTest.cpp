/*
 * Tests the 3MF reader, which loads its library at run time from a folder given to each import.
 * Most tests use a fake library that takes a short text as a package: "o" opens an object, "v"
 * adds a vertex and "t" a triangle by indices from 0. A recording stream keeps the events and
 * facets for comparison, and a second hold on the fake library counts the handles still open. The
 * last test builds a real package as a zip archive in memory and is skipped unless a folder of the
 * real lib3mf is configured.
 */
#include <geometry/io/ThreeMFReader.h>
#include <platform/io/FileOutputStream.h>
#include <platform/system/DynamicLibrary.h>
#include <platform/text/Messages.h>
#include <support/BinaryFiles.h>
#include <support/RecordingStream.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <sstream>

using namespace Velk;
using test::RecordingStream;
using Events = std::vector<std::string>;

namespace {

std::wstring const fake = Messages::getAsWideString(VELK_FAKE3MF_DIR);
std::wstring const oldFake = Messages::getAsWideString(VELK_OLD_FAKE3MF_DIR);

/// Keeps the stand-in loaded beside the reader's own loading, to ask it what is still held.
class HeldFake {
public:
    // Opens the same file as the reader does. The system loads a library file once per process, so
    // the counter asked here is the one the reader's calls change.
    HeldFake() {
        EXPECT_TRUE(library.open(DynamicLibrary::getPathInFolder(fake, FILE_NAME))) << library.getError();
        count = reinterpret_cast<int (*)()>(library.getSymbol("fake3mf_getlivehandles"));
    }
    // Without the counter function the answer is -1, so a check for 0 handles fails and cannot
    // pass by accident.
    int getLiveHandles() const { return count != nullptr ? count() : -1; }

private:
#ifdef _WIN32
    static constexpr wchar_t const* FILE_NAME = L"lib3mf.2.dll";
#else
    static constexpr wchar_t const* FILE_NAME = L"lib3mf.so.2";
#endif
    DynamicLibrary library;
    // Points into the library's code and is valid only while the member above keeps it open.
    int (*count)() = nullptr;
};

struct Package {
    test::TemporaryFolder folder;
    // Initialised from folder, so it has to stay declared after it.
    std::wstring path = folder.getPath(L"part.3mf");

    explicit Package(std::string const& text) {
        // The stream is gone when the constructor ends, before a test passes the path to a reader.
        FileOutputStream out(path);
        out.write(text.data(), text.size());
    }
};

// A unit square at z = 0, split into two triangles that run counterclockwise seen from above. The
// argument goes in front of the object, for lines that concern the whole package.
std::string square(char const* extra = "") {
    return std::string(extra) + "o\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nt 0 1 2\nt 0 2 3\n";
}

struct Import {
    bool result;
    RecordingStream sink;
};

// The reader keeps the address of this run's sink, so afterwards it may be asked for its box but
// needs a new stream before another import.
Import import(ThreeMFReader& reader, std::wstring const& folder, std::wstring const& path) {
    Import run{false, {}};
    reader.setStream(&run.sink);
    run.result = reader.import(folder, path);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(run.sink.faults.empty()) << run.sink.faults.front();
    return run;
}

}  // namespace

TEST(ThreeMFReader, ReadsTheFirstMeshObjectThroughTheLibrary) {
    HeldFake held;
    // The second object lies at z = 5, so one of its facets or corners would show in the event
    // list and in the box.
    Package const package(square("nomerge\n") + "o\nv 5 5 5\nv 6 5 5\nv 5 6 5\nt 0 1 2\n");
    ThreeMFReader reader;
    reader.setDefaultScale(25.4);
    Import const run = import(reader, fake, package.path);
    ASSERT_TRUE(run.result);
    // Facets arrive one by one, and no "progress 1" closes the run.
    EXPECT_EQ(run.sink.events, (Events{"open", "progress 0", "facets 1", "facets 1", "box", "close"}));
    EXPECT_EQ(run.sink.facets[0].b.vertex.x, static_cast<float>(25.4));
    EXPECT_EQ(run.sink.facets[1].a.normal.z, 1.0f) << "counterclockwise seen from above";
    // The box holds the coordinate after rounding to float, so the expected value is rounded in
    // the same way and is not the double 25.4.
    EXPECT_EQ(reader.getBoundingBox().getMaximum().getY(), double(static_cast<float>(25.4)));
    EXPECT_EQ(reader.getBoundingBox().getMaximum().getZ(), 0.0) << "only the first object";
    // The reader still exists here, so the handles must have been released by import and not by
    // its destructor.
    EXPECT_EQ(held.getLiveHandles(), 0);
}

TEST(ThreeMFReader, ReportsProgressEveryThousandTriangles) {
    std::ostringstream text;
    text << "o\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 2500; ++i)
        text << "t 0 1 2\n";
    Package const package(text.str());
    ThreeMFReader reader;
    Import const run = import(reader, fake, package.path);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.sink.count("facets"), 2500u);
    // Events 0 and 1 are "open" and "progress 0", and 2 to 1001 are the first thousand facets.
    // Event 1002 then reports 1000 / 2500 = 0.4; another thousand facets later, 2003 reports 0.8.
    // The last 500 facets bring no report.
    EXPECT_EQ(run.sink.events[1002], "progress 0.4");
    EXPECT_EQ(run.sink.events[2003], "progress 0.8");
    EXPECT_EQ(run.sink.count("progress"), 3u);
}

TEST(ThreeMFReader, FailsWithoutClosingAndReleasesEverything) {
    HeldFake held;
    test::TemporaryFolder empty;
    Package const broken("broken\n");
    // The first triangle is valid and the second names vertex 3 of 0 to 2. As no facet event is
    // expected, the whole mesh must be checked before anything is sent.
    Package const outside("o\nv 0 0 0\nv 1 0 0\nv 0 1 0\nt 0 1 2\nt 0 1 3\n");
    Package const none("");
    Package const good(square());
    Package const notANumber("o\nv 0 0 0\nv 1 nan 0\nv 0 1 0\nt 0 1 2\n");
    Package const infinite("o\nv 0 0 0\nv 1 0 -inf\nv 0 1 0\nt 0 1 2\n");
    // 3e38 still fits a float, whose largest value is about 3.4e38, but 3e38 * 25.4 = 7.62e39 does
    // not. The check has to come after scaling.
    Package const huge("o\nv 0 0 0\nv 3e38 0 0\nv 0 1 0\nt 0 1 2\n");
    struct Case {
        char const* why;
        std::wstring folder;
        std::wstring path;
        double scale = 1.0;
    };
    // Only the last case sets a scale; the others take the default of 1.
    for (auto const& [why, folder, path, scale] : {
             Case{"no library in the folder", empty.getPath(L""), good.path},
             Case{"a library of version 2.3", oldFake, good.path},
             Case{"a package the library cannot read", fake, broken.path},
             Case{"a missing package", fake, good.folder.getPath(L"missing.3mf")},
             Case{"a triangle index equal to the vertex count", fake, outside.path},
             Case{"no mesh object", fake, none.path},
             Case{"a vertex that is not a number", fake, notANumber.path},
             Case{"an infinite vertex", fake, infinite.path},
             Case{"a vertex beyond the float range once scaled", fake, huge.path, 25.4},
         }) {
        ThreeMFReader reader;
        reader.setDefaultScale(scale);
        Import const run = import(reader, folder, path);
        EXPECT_FALSE(run.result) << why;
        EXPECT_EQ(run.sink.events, (Events{"open", "progress 0"})) << why;
        EXPECT_TRUE(reader.getBoundingBox().isEmpty()) << why;
        // Holds for the missing library too, because the fake one is kept loaded by this test
        // itself.
        EXPECT_EQ(held.getLiveHandles(), 0) << why;
    }
}

TEST(ThreeMFReader, SendsTheStartingBoxForAMeshWithoutTriangles) {
    Package const package("o\nv 0 0 0\n");
    ThreeMFReader reader;
    Import const run = import(reader, fake, package.path);
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.sink.events, (Events{"open", "progress 0", "box", "close"}));
    // With no triangle to extend it, the box goes out as it started, its minimum at the largest
    // float. The lone vertex does not count.
    EXPECT_EQ(run.sink.lastBox.getMinimum().getX(), double(FLT_MAX));
    ThreeMFReader idle;
    EXPECT_FALSE(idle.import(fake, package.path)) << "no stream";
}

namespace {

// The CRC-32 that zip uses, taken bit by bit from the low end. 0 - (crc & 1) is all ones when the
// low bit is set and 0 otherwise, so the polynomial is applied without a branch. Empty data gives
// ~0xFFFFFFFF = 0.
[[maybe_unused]] std::uint32_t crc32(std::string const& data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// A zip archive of stored (uncompressed) entries.
[[maybe_unused]] std::string makeZip(std::vector<std::pair<std::string, std::string>> const& entries) {
    test::Bytes body;
    test::Bytes directory;
    for (auto const& [name, data] : entries) {
        // Taken before the local header is written, because the directory must point at the
        // header's first byte. The header has 30 bytes plus the name, so after an entry with a
        // 19-character name the next offset is 49 plus the data size.
        std::uint32_t const offset = std::uint32_t(body.size());
        std::uint32_t const crc = crc32(data);
        auto const size = std::uint32_t(data.size());
        auto const nameSize = std::uint16_t(name.size());
        // The size appears twice, compressed and uncompressed, which are equal for stored data.
        body.u32(0x04034b50).u16(20).u16(0).u16(0).u16(0).u16(0x21).u32(crc).u32(size).u32(size);
        body.u16(nameSize).u16(0).raw(name).raw(data);
        directory.u32(0x02014b50).u16(20).u16(20).u16(0).u16(0).u16(0).u16(0x21).u32(crc).u32(size).u32(size);
        directory.u16(nameSize).u16(0).u16(0).u16(0).u16(0).u32(0).u32(offset).raw(name);
    }
    test::Bytes end;
    auto const count = std::uint16_t(entries.size());
    end.u32(0x06054b50).u16(0).u16(0).u16(count).u16(count).u32(std::uint32_t(directory.size()));
    // The directory follows the body directly, so the size of the body is its offset.
    end.u32(std::uint32_t(body.size())).u16(0);
    return body.data + directory.data + end.data;
}

}  // namespace

TEST(ThreeMFReader, ReadsARealPackageThroughTheRealLibrary) {
#ifndef VELK_LIB3MF_DIR
    GTEST_SKIP() << "VELK_LIB3MF_DIR names no folder of the real lib3mf";
#else
    std::string const model =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<model unit=\"millimeter\" xml:lang=\"en-US\" "
        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">"
        "<resources><object id=\"1\" type=\"model\"><mesh><vertices>"
        "<vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"10\" y=\"0\" z=\"0\"/>"
        "<vertex x=\"10\" y=\"10\" z=\"0\"/><vertex x=\"0\" y=\"10\" z=\"5\"/>"
        "</vertices><triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\"/><triangle v1=\"0\" v2=\"2\" v3=\"3\"/>"
        "</triangles></mesh></object></resources><build><item objectid=\"1\"/></build></model>";
    std::string const types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
        "</Types>";
    std::string const relations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
        "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>";
    // The library finds the model through the relationship, so its target must match the third
    // entry's name, and the content types must cover the "rels" and "model" extensions.
    Package const package(
        makeZip({{"[Content_Types].xml", types}, {"_rels/.rels", relations}, {"3D/3dmodel.model", model}}));
    ThreeMFReader reader;
    Import const run = import(reader, Messages::getAsWideString(VELK_LIB3MF_DIR), package.path);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.sink.facets.size(), 2u);
    // Only the fourth vertex has z = 5, and only the second triangle uses it, so this shows that
    // both were read.
    EXPECT_EQ(reader.getBoundingBox().getMaximum().getZ(), 5.0);
    EXPECT_EQ(run.sink.facets[0].a.normal.z, 1.0f);
#endif
}
