// Every reader over damaged copies of a small valid file of its format, over inputs that deliver a
// byte at a time or fail at a read, and into sinks that refuse or throw at each event; every writer
// into an output that takes no more after each byte. Each run must end in a return value or one
// of the library's exceptions, keep the push protocol, bound its work by its input, and never
// report a failure as success.

#include <geometry/io/ASCIISTLReader.h>
#include <geometry/io/ASCIISTLWriter.h>
#include <geometry/io/BinarySTLReader.h>
#include <geometry/io/BinarySTLWriter.h>
#include <geometry/io/BrenvashPelluridReader.h>
#include <geometry/io/DMTReader.h>
#include <geometry/io/ExtensibleBinarySurfaceReader.h>
#include <geometry/io/ExtensibleBinarySurfaceWriter.h>
#include <geometry/io/GOM3DReader.h>
#include <geometry/io/InventorWriter.h>
#include <geometry/io/MD3Reader.h>
#include <geometry/io/ProEngineerSLPReader.h>
#include <geometry/io/ProEngineerSLPWriter.h>
#include <geometry/io/SVGFacetWriter.h>
#include <geometry/io/StanfordReader.h>
#include <geometry/io/VRMLWriter.h>
#include <geometry/io/WavefrontObjectReader.h>
#include <geometry/io/WavefrontObjectWriter.h>
#include <platform/system/Exception.h>
#include <support/BinaryFiles.h>
#include <support/DamagedInput.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/TemporaryFiles.h>
#include <support/ValidFiles.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

using namespace Velk;
using test::HostileInputStream;
using test::ProtocolSink;

namespace {

/// One import of `input` into `sink`; false or an exception.
using Import = std::function<bool(InputStream& input, ProtocolSink& sink)>;
/// `isValid` of the file at the path, and for binary STL its repair.
using PathCheck = std::function<void(std::wstring const& path)>;

struct ReaderCase {
    char const* name = "";
    std::string valid = {};
    Import import = {};
    PathCheck onPath = {};
    bool needsSeek = false;
    /// The reader sends batches only; the caller opens the run.
    bool batchesOnly = false;
    /// The format sends batches of no facets.
    bool emptyBatches = false;
    /// On an exception the reader sends `onBoundingBox` and `onClose` with their answers ignored.
    bool textPattern = false;
    std::uint64_t maximumBatch = 1310;
};

template <class Reader>
Import importWith(void (*setUp)(Reader&) = nullptr) {
    return [setUp](InputStream& input, ProtocolSink& sink) {
        Reader reader;
        if (setUp) setUp(reader);
        reader.setStream(&sink);
        return reader.import(&input);
    };
}

template <class Reader>
PathCheck isValidOf() {
    return [](std::wstring const& path) { (void)Reader().isValid(path); };
}

std::vector<ReaderCase> readerCases() {
    using namespace test::valid;
    PathCheck const binarySTLChecks = [](std::wstring const& path) {
        (void)BinarySTLReader().isValid(path);
        for (unsigned flags : {1u, 2u, 3u})
            (void)BinarySTLWriter::repair(path, flags);
    };
    auto const bigEndian = [](BinarySTLReader& r) { r.setBigEndian(true); };
    Import const dmtImport = [](InputStream& input, ProtocolSink& sink) {
        sink.openedByCaller = true;
        return DMTReader().read(input, sink);
    };
    return {
        {.name = "binary STL",
         .valid = binarySTL(),
         .import = importWith<BinarySTLReader>(),
         .onPath = binarySTLChecks,
         .emptyBatches = true},
        {.name = "big-endian binary STL",
         .valid = bigEndianBinarySTL(),
         .import = importWith<BinarySTLReader>(bigEndian),
         .emptyBatches = true},
        {.name = "ASCII STL",
         .valid = asciiSTL(),
         .import = importWith<ASCIISTLReader>(),
         .onPath = isValidOf<ASCIISTLReader>(),
         .textPattern = true},
        {.name = "SLP",
         .valid = slp(),
         .import = importWith<ProEngineerSLPReader>(),
         .onPath = isValidOf<ProEngineerSLPReader>(),
         .textPattern = true},
        {.name = "OBJ",
         .valid = obj(),
         .import = importWith<WavefrontObjectReader>(),
         .onPath = isValidOf<WavefrontObjectReader>(),
         .textPattern = true},
        {.name = "ASCII PLY",
         .valid = asciiPLY(),
         .import = importWith<StanfordReader>(),
         .onPath = isValidOf<StanfordReader>(),
         .textPattern = true},
        {.name = "binary PLY", .valid = binaryPLY(), .import = importWith<StanfordReader>(), .textPattern = true},
        {.name = "Pellurid",
         .valid = pellurid(),
         .import = importWith<BrenvashPelluridReader>(),
         .onPath = isValidOf<BrenvashPelluridReader>(),
         .textPattern = true},
        {.name = "DMT",
         .valid = dmt(),
         .import = dmtImport,
         .needsSeek = true,
         .batchesOnly = true,
         .emptyBatches = true,
         .maximumBatch = 65536},
        {.name = "GOM 3D",
         .valid = gom3D(),
         .import = importWith<GOM3DReader>(),
         .onPath = isValidOf<GOM3DReader>(),
         .needsSeek = true},
        {.name = "MD3", .valid = md3(), .import = importWith<MD3Reader>(), .onPath = isValidOf<MD3Reader>()},
        {.name = "xbsrf",
         .valid = test::valid::xbsrf(),
         .import = importWith<ExtensibleBinarySurfaceReader>(),
         .onPath = isValidOf<ExtensibleBinarySurfaceReader>(),
         .emptyBatches = true,
         .maximumBatch = 33554432},
    };
}

struct Outcome {
    bool returned = false;
    bool result = false;
    /// An exception that is none of the library's, or a fault of the run.
    std::string fault;
    /// The library exception the run ended with.
    std::string error;
    /// The line of the ParseException the run ended with, if any.
    unsigned line = 0;
    bool parseError = false;
    /// Reads asked of the input.
    std::int64_t reads = 0;
};

struct Setting {
    int refuseAt = -1;
    int throwAt = -1;
    std::uint64_t chunk = ~std::uint64_t(0);
    std::int64_t failAtRead = -1;
    bool seekable = true;
    bool signalsEnd = false;
};

/// Runs the case's import over `bytes` and checks what can be checked without knowing the file.
Outcome runOver(ReaderCase const& c, std::string const& bytes, Setting const& setting, ProtocolSink& sink) {
    HostileInputStream input(bytes, setting.seekable || c.needsSeek);
    input.chunk = setting.chunk;
    input.failAtRead = setting.failAtRead;
    input.signalsEnd = setting.signalsEnd;
    sink.refuseAt = setting.refuseAt;
    sink.throwAt = setting.throwAt;
    sink.maximumBatch = c.maximumBatch;
    sink.allowEmptyBatches = c.emptyBatches;
    sink.closesAfterRefusedBox = c.textPattern;
    sink.finitePositions = true;
    Outcome run;
    auto const start = std::chrono::steady_clock::now();
    try {
        run.result = c.import(input, sink);
        run.returned = true;
    } catch (ParseException const& e) {
        run.error = e.what();
        run.line = e.getLine();
        run.parseError = true;
        // "Parse error at line 3." alone leaves the host no way to tell its user what is wrong.
        if (run.error.find(": ") == std::string::npos) run.fault = "a parse error that names no cause: " + run.error;
    } catch (Exception const& e) {
        run.error = e.what();
    } catch (test::SinkException const&) {
        if (!sink.threw) run.fault = "a sink exception the sink did not throw";
    } catch (std::exception const& e) {
        run.fault = std::string("foreign exception: ") + e.what();
    } catch (...) {
        run.fault = "unknown exception";
    }
    auto const elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed > std::chrono::seconds(2)) run.fault = "took more than two seconds";
    if (!sink.faults.empty()) run.fault = "protocol: " + sink.faults.front() + " in " + sink.trace;
    if (run.returned && run.result) {
        if (sink.refused) run.fault = "success after a refusal";
        if (input.failed) run.fault = "success after a failed read";
        if (!c.batchesOnly && !sink.closed) run.fault = "success without onClose";
    }
    // Work bounded by the input: no format spends fewer than two bytes on a facet.
    if (sink.facets > bytes.size())
        run.fault = std::to_string(sink.facets) + " facets from " + std::to_string(bytes.size()) + " bytes";
    run.reads = input.reads;
    return run;
}

Outcome runOver(ReaderCase const& c, std::string const& bytes, Setting const& setting = {}) {
    ProtocolSink sink;
    return runOver(c, bytes, setting, sink);
}

std::string describe(std::string const& bytes) {
    std::string text;
    for (unsigned char ch : bytes) {
        static char const* const digits = "0123456789abcdef";
        text += digits[ch >> 4];
        text += digits[ch & 15];
    }
    return text;
}

class DamagedInput : public ::testing::TestWithParam<ReaderCase> {};

/// The valid file reads whole, the same with a byte a time, without seeking where the reader
/// allows it, and from an input that tells its end by EndOfStreamException.
TEST_P(DamagedInput, ValidFileReadsWholeInEveryDelivery) {
    ReaderCase const& c = GetParam();
    ProtocolSink whole;
    Outcome const run = runOver(c, c.valid, {}, whole);
    ASSERT_EQ(run.fault, "");
    ASSERT_TRUE(run.returned && run.result) << run.error;
    ASSERT_GT(whole.facets, 0u);
    for (Setting const setting : {Setting{.chunk = 1}, Setting{.chunk = 3, .seekable = false},
                                  Setting{.signalsEnd = true}, Setting{.chunk = 7, .signalsEnd = true}}) {
        ProtocolSink sink;
        Outcome const again = runOver(c, c.valid, setting, sink);
        EXPECT_EQ(again.fault, "") << setting.chunk << " " << setting.signalsEnd;
        EXPECT_TRUE(again.returned && again.result) << again.error << " " << setting.chunk << " " << setting.signalsEnd;
        EXPECT_EQ(sink.facets, whole.facets);
    }
}

TEST_P(DamagedInput, EveryCutAndChangedByteEndsSoundly) {
    ReaderCase const& c = GetParam();
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"damaged");
    int faults = 0;
    for (std::string const& copy : test::makeDamagedCopies(c.valid)) {
        for (Setting const setting : {Setting{}, Setting{.chunk = 5, .seekable = false}}) {
            Outcome const run = runOver(c, copy, setting);
            if (!run.fault.empty() && faults++ < 5) ADD_FAILURE() << run.fault << " on " << describe(copy);
        }
        if (c.onPath) {
            std::ofstream(test::toFilesystemPath(path), std::ios::binary | std::ios::trunc) << copy;
            try {
                c.onPath(path);
            } catch (Exception const&) {
            } catch (std::exception const& e) {
                if (faults++ < 5) ADD_FAILURE() << "foreign exception " << e.what() << " on " << describe(copy);
            }
        }
    }
    EXPECT_EQ(faults, 0);
}

/// A sink that refuses or throws at each event in turn, over the valid file and over one cut in
/// half (which ends on an error for the text formats).
TEST_P(DamagedInput, SinkThatRefusesOrThrowsAtEachEvent) {
    ReaderCase const& c = GetParam();
    for (std::string const& bytes : {c.valid, c.valid.substr(0, c.valid.size() / 2)}) {
        ProtocolSink clean;
        (void)runOver(c, bytes, {}, clean);
        for (int k = 0; k <= clean.events; ++k) {
            Outcome const refused = runOver(c, bytes, {.refuseAt = k});
            EXPECT_EQ(refused.fault, "") << "refusing event " << k;
            Outcome const thrown = runOver(c, bytes, {.throwAt = k});
            EXPECT_EQ(thrown.fault, "") << "throwing at event " << k;
        }
    }
}

TEST_P(DamagedInput, InputThatFailsAtEachRead) {
    ReaderCase const& c = GetParam();
    for (std::uint64_t chunk : {~std::uint64_t(0), std::uint64_t(7)}) {
        ProtocolSink clean;
        std::int64_t const reads = runOver(c, c.valid, {.chunk = chunk}, clean).reads;
        for (std::int64_t r = 0; r <= reads; ++r) {
            Outcome const run = runOver(c, c.valid, {.chunk = chunk, .failAtRead = r});
            EXPECT_EQ(run.fault, "") << "failing read " << r;
        }
    }
}

/// A failure names the reader, not the bytes of its case.
void PrintTo(ReaderCase const& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Readers, DamagedInput, ::testing::ValuesIn(readerCases()),
                         [](::testing::TestParamInfo<ReaderCase> const& param) {
                             std::string name;
                             for (char ch : std::string(param.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

struct WriterCase {
    char const* name = "";
    std::function<std::unique_ptr<FacetStream>(OutputStream*)> make;
};

/// The events a writer is given, in order; true when every one answered true.
bool writeAll(FacetStream& writer) {
    std::vector<Facet> const facets = test::makeStrip(3);
    BoundingBox3D box;
    for (Facet const& f : facets)
        box.add(Vector3D(f.a.vertex.x, f.a.vertex.y, f.a.vertex.z));
    bool ok = writer.onOpen();
    ok = writer.onNumberOfFacets(facets.size()) && ok;
    ok = writer.onFacets(facets.data(), facets.size()) && ok;
    ok = writer.onBoundingBox(box) && ok;
    ok = writer.onClose() && ok;
    return ok;
}

template <class Writer>
std::function<std::unique_ptr<FacetStream>(OutputStream*)> writerOf() {
    return [](OutputStream* out) { return std::make_unique<Writer>(out); };
}

TEST(DamagedOutput, WriterThatRunsOutOfRoomNeverEndsInSuccess) {
    WriterCase const cases[] = {
        {"binary STL", writerOf<BinarySTLWriter>()}, {"ASCII STL", writerOf<ASCIISTLWriter>()},
        {"SLP", writerOf<ProEngineerSLPWriter>()},   {"OBJ", writerOf<WavefrontObjectWriter>()},
        {"SVG", writerOf<SVGFacetWriter>()},         {"VRML", writerOf<VRMLWriter>()},
        {"Inventor", writerOf<InventorWriter>()},    {"xbsrf", writerOf<ExtensibleBinarySurfaceWriter>()},
    };
    for (WriterCase const& c : cases) {
        test::MemoryOutputStream whole;
        ASSERT_TRUE(writeAll(*c.make(&whole))) << c.name;
        ASSERT_GT(whole.bytes.size(), 0u) << c.name;
        for (std::uint64_t n = 0; n < whole.bytes.size(); ++n) {
            test::MemoryOutputStream out;
            out.capacity = n;
            bool success = false;
            try {
                success = writeAll(*c.make(&out));
            } catch (Exception const&) {
            } catch (std::exception const& e) {
                ADD_FAILURE() << c.name << ": foreign exception " << e.what() << " after " << n << " bytes";
            }
            EXPECT_FALSE(success) << c.name << " reported success with room for " << n << " of " << whole.bytes.size()
                                  << " bytes";
        }
    }
}

}  // namespace

namespace {

/// A GOM 3D file with two mesh views: both headers first, then the records they name. With
/// `shared` both views name the same records.
std::string twoGOMViews(bool shared) {
    test::Bytes b;
    b.raw("%GOM-3DH").u16(1).u16(0).u32(96).zeros(8).u32(0).u32(96).zeros(96 - 32);
    std::uint32_t const first = 96, second = first + 168, records = second + 168;
    std::uint32_t const block = 4 * 28 + 2 * 12;
    for (std::uint32_t view : {first, second}) {
        std::uint32_t const vertices = records + (shared || view == first ? 0 : block);
        b.u32(view == first ? second : 0).u32(168).u32(0).u32(0).zeros(144 - 16);
        b.u32(4).u32(vertices).u32(28).u32(2).u32(vertices + 4 * 28).u32(12);
    }
    for (int copy = 0; copy < (shared ? 1 : 2); ++copy) {
        for (int i = 0; i < 4; ++i)
            b.f64(i).f64(i % 3).f64(copy).zeros(4);
        b.u32(0).u32(1).u32(2).u32(1).u32(2).u32(3);
    }
    return b.data;
}

/// An MD3 model of two surfaces; with `reaching` the first surface's triangles are those of the
/// second, beyond its own end.
std::string twoMD3Surfaces(bool reaching) {
    test::Bytes b;
    b.raw("IDP3").zeros(80).u32(2).zeros(12).u32(108).zeros(4);
    std::uint32_t const size = 108 + 12 + 3 * 8;
    for (int s = 0; s < 2; ++s) {
        std::uint32_t const triangles = reaching && s == 0 ? size + 108 : 108;
        b.raw("IDP3").zeros(80).u32(1).u32(triangles).zeros(8).u32(120).u32(size);
        b.u32(0).u32(1).u32(2);
        for (std::int16_t x : {std::int16_t(0), std::int16_t(64), std::int16_t(0)})
            b.i16(x).i16(std::int16_t(64 - x)).i16(std::int16_t(s)).u8(0).u8(0);
    }
    return b.data;
}

}  // namespace

/// Views or surfaces that name one shared array would let a small file yield very many facets;
/// each must use bytes of its own. Records apart from their headers stay readable.
TEST(DamagedInput, ViewsAndSurfacesDoNotShareRecords) {
    struct Case {
        char const* name;
        std::string bytes;
        bool needsSeek;
        bool result;
        std::uint64_t facets;
    };
    Case const cases[] = {
        {"GOM 3D views with records of their own", twoGOMViews(false), true, true, 4},
        {"GOM 3D views naming one array", twoGOMViews(true), true, false, 2},
        {"MD3 surfaces within their bounds", twoMD3Surfaces(false), false, true, 2},
        {"MD3 surface whose triangles lie in the next", twoMD3Surfaces(true), false, false, 0},
    };
    for (Case const& c : cases) {
        ReaderCase const reader{.name = c.name,
                                .import = c.needsSeek ? importWith<GOM3DReader>() : importWith<MD3Reader>(),
                                .needsSeek = c.needsSeek};
        ProtocolSink sink;
        Outcome const run = runOver(reader, c.bytes, {}, sink);
        EXPECT_EQ(run.fault, "") << c.name;
        EXPECT_TRUE(run.returned) << c.name << ": " << run.error;
        EXPECT_EQ(run.result, c.result) << c.name;
        EXPECT_EQ(sink.facets, c.facets) << c.name;
    }
}

namespace {

std::string withU32(std::string bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

std::string replaced(std::string text, std::string const& what, std::string const& by) {
    std::size_t const at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), by);
    return text;
}

}  // namespace

/// Counts and indices at the top of their range in small files: nothing is allocated or done for
/// what the bytes do not hold.
TEST(DamagedInput, HugeCountsCostNoMoreThanTheBytes) {
    std::map<std::string, ReaderCase> readers;
    for (ReaderCase const& c : readerCases())
        readers[c.name] = c;
    using namespace test::valid;
    std::uint32_t const most = 0xFFFFFFFF;
    std::pair<char const*, std::string> const cases[] = {
        {"binary STL", withU32(binarySTL(), 80, most)},
        {"ASCII PLY", replaced(asciiPLY(), "element vertex 4", "element vertex 4294967295")},
        {"ASCII PLY", replaced(asciiPLY(), "element face 2", "element face 4294967295")},
        {"binary PLY", replaced(binaryPLY(), "element face 2", "element face 4294967295")},
        {"OBJ", replaced(obj(), "f 1 2 3 4", "f 1 2 3 4294967296")},
        {"OBJ", replaced(obj(), "f 1 2 3 4", "f 1 2 3 18446744073709551617")},
        {"DMT", withU32(dmt(), 37, most)},
        {"DMT", withU32(dmt(), 41, most)},
        {"DMT", withU32(dmt(), 21, most)},
        {"GOM 3D", withU32(gom3D(), 96 + 144, most)},
        {"GOM 3D", withU32(gom3D(), 96 + 156, most)},
        {"MD3", withU32(md3(), 84, most)},
        {"MD3", withU32(md3(), 108 + 84, most)},
    };
    for (auto const& [name, bytes] : cases) {
        ASSERT_EQ(readers.count(name), 1u) << name;
        for (Setting const setting : {Setting{}, Setting{.chunk = 3, .seekable = false}}) {
            Outcome const run = runOver(readers[name], bytes, setting);
            EXPECT_EQ(run.fault, "") << name;
        }
    }
}

namespace {

/// `bytes` with the first occurrence of `what` replaced by `by`, and the line it stands on.
std::pair<std::string, unsigned> replacedOnLine(std::string text, std::string const& what, std::string const& by) {
    std::size_t const at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at == std::string::npos) return {text, 0};
    text.replace(at, what.size(), by);
    return {text, 1 + static_cast<unsigned>(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'))};
}

template <class T>
std::string bytesOf(T value, bool big = false) {
    test::Bytes b;
    b.big = big;
    if constexpr (sizeof(T) == 4) {
        b.f32(value);
    } else {
        b.f64(value);
    }
    return b.data;
}

}  // namespace

/// A position that is not finite as the float a facet carries would be dropped by a container,
/// leaving a hole: each reader ends its import instead, a text reader with a ParseException at the
/// number's line, a binary one as for other damage. The sink checks that every position and box
/// it is given is finite.
TEST(DamagedInput, PositionsThatAreNotFiniteEndTheImport) {
    std::map<std::string, ReaderCase> readers;
    for (ReaderCase const& c : readerCases())
        readers[c.name] = c;
    using namespace test::valid;
    struct Case {
        std::string reader;
        std::string bytes;
        /// The line of the number in a text format; 0 in a binary one.
        unsigned line;
        /// The facets before it, delivered all the same.
        std::uint64_t before;
    };
    std::vector<Case> cases;
    for (char const* number : {"nan", "-inf", "1e39", "1e400"}) {
        std::string const x(number);
        // In the third facet where the format puts vertices among the facets.
        for (auto const& [name, text, what, by, before] : {
                 std::tuple{"ASCII STL", asciiSTL(), "vertex 3 0 0", "vertex " + x + " 0 0", 2},
                 std::tuple{"SLP", slp(), "vertex 3 0 0", "vertex 3 " + x + " 0", 2},
                 std::tuple{"OBJ", obj(), "v 1 0 0", "v 1 0 " + x, 0},
                 std::tuple{"ASCII PLY", asciiPLY(), "1 0 0\n", x + " 0 0\n", 0},
             }) {
            auto const [bytes, line] = replacedOnLine(text, what, by);
            cases.push_back({name, bytes, line, std::uint64_t(before)});
        }
    }
    for (float value : {NAN, INFINITY, -INFINITY}) {
        std::string const one = bytesOf(1.0f), bad = bytesOf(value);
        for (auto const& [name, valid] :
             {std::pair{"binary STL", binarySTL()}, std::pair{"binary PLY", binaryPLY()},
              std::pair{"Pellurid", pellurid()}, std::pair{"DMT", dmt()}, std::pair{"xbsrf", test::valid::xbsrf()}}) {
            cases.push_back({name, replacedOnLine(valid, one, bad).first, 0, 0});
        }
        cases.push_back({"big-endian binary STL",
                         replacedOnLine(bigEndianBinarySTL(), bytesOf(1.0f, true), bytesOf(value, true)).first, 0, 0});
    }
    for (double value : {double(NAN), double(INFINITY), 1e39})
        cases.push_back({"GOM 3D", replacedOnLine(gom3D(), bytesOf(1.0), bytesOf(value)).first, 0, 0});

    for (Case const& c : cases) {
        ASSERT_EQ(readers.count(c.reader), 1u) << c.reader;
        ReaderCase const& reader = readers[c.reader];
        for (Setting const setting : {Setting{}, Setting{.chunk = 3, .seekable = false}}) {
            ProtocolSink sink;
            Outcome const run = runOver(reader, c.bytes, setting, sink);
            EXPECT_EQ(run.fault, "") << c.reader << " line " << c.line;
            EXPECT_EQ(sink.facets, c.before) << c.reader;
            if (reader.textPattern) {
                // The text pattern: what was read before is delivered and closed, the error thrown on.
                EXPECT_TRUE(run.parseError) << c.reader << ": " << (run.returned ? "returned" : run.error);
                EXPECT_EQ(run.line, c.line) << c.reader;
            } else {
                EXPECT_TRUE(run.returned && !run.result) << c.reader << ": " << run.error;
            }
        }
    }
}

namespace {

/// An xbsrf text block.
std::string xbsrfText(std::string const& value) {
    test::Bytes b;
    b.raw("TEXT").u32(static_cast<std::uint32_t>(4 + (value.size() + 3) / 4 * 4)).u32(std::uint32_t(value.size()));
    return b.raw(value).zeros((4 - value.size() % 4) % 4).data;
}

}  // namespace

/// What fuzzing found, kept small: each input goes through the sweep's checks.
TEST(DamagedInput, FuzzingFindingsEndSoundly) {
    std::map<std::string, ReaderCase> readers;
    for (ReaderCase const& c : readerCases())
        readers[c.name] = c;
    std::string const xbsrfHead = xbsrfText(std::string(xbsrf::NAMESPACE_URI)) + xbsrfText("VERSION=1");
    struct Finding {
        char const* reader;
        char const* what;
        std::string bytes;
        /// The events the sink saw, as its trace.
        char const* trace;
    };
    Finding const findings[] = {
        {"xbsrf", "a plain facet block of no facets goes out as an empty batch",
         xbsrfHead + test::Bytes().raw("NFCT").u32(4).u32(0).raw("ENDM").u32(0).data, "open, facets 0, close, "},
        {"ASCII PLY", "a list in a vertex line whose count runs far beyond the line's numbers",
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
         "property list uchar int vertex_indices\nelement face 1\nproperty list uchar int vertex_indices\n"
         "end_header\n0 0 0 4294967295 7\n1 0 0 0\n0 1 0 1 7\n3 0 1 2\n",
         "open, progress, facets 1, progress, box, progress, close, "},
    };
    for (Finding const& f : findings) {
        ASSERT_EQ(readers.count(f.reader), 1u) << f.reader;
        ProtocolSink sink;
        Outcome const run = runOver(readers[f.reader], f.bytes, {}, sink);
        EXPECT_EQ(run.fault, "") << f.what;
        EXPECT_EQ(sink.trace, f.trace) << f.what << ": " << run.error;
    }
}
