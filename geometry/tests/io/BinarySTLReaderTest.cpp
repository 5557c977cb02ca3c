/*
 * Feeds binary STL bytes built in memory to BinarySTLReader, 84 bytes of head and 50 per facet,
 * and compares the answer of `import` with what a RecordingStream noted: the events in order, the
 * facets and the box. Most tests go through `importBytes`, which gives each run a new sink. Some
 * keep one reader for two imports, because its count and box carry on from file to file while the
 * unit words must not.
 */
#include <geometry/io/BinarySTLReader.h>
#include <platform/io/FileOutputStream.h>
#include <platform/system/Exception.h>
#include <platform/text/Messages.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace Velk;
using test::MemoryInputStream;
using test::RecordingStream;

namespace {

std::string file(std::size_t facets, std::string const& header = "") {
    return test::makeBinarySTL(test::makeStrip(facets), header);
}

struct Import {
    bool result;
    RecordingStream sink;
};

// `chunk` limits what one read brings; the default, the greatest 64-bit value, splits nothing. The
// sink belongs to this one run, so the stream is set anew on each call.
Import importBytes(std::string const& bytes, BinarySTLReader& reader, std::uint64_t chunk = ~std::uint64_t(0)) {
    Import run{false, {}};
    MemoryInputStream input(bytes, chunk);
    reader.setStream(&run.sink);
    run.result = reader.import(&input);
    // googletest evaluates the streamed message only when the check fails, so `front()` is not
    // reached on an empty list.
    EXPECT_TRUE(run.sink.faults.empty()) << run.sink.faults.front();
    return run;
}

Import importBytes(std::string const& bytes) {
    BinarySTLReader reader;
    return importBytes(bytes, reader);
}

}  // namespace

// The count is announced before any facet, as the number of whole records behind the head. Ten
// facets and 7 more bytes make 591 bytes: (591 - 84) / 50 gives 10, all ten are delivered, and
// only then does the rest fail the import. A failed run never sends "close", which tells the sink
// that its data is incomplete.
TEST(BinarySTLReader, EndsAsTheFileLengthSays) {
    using Events = std::vector<std::string>;
    struct Case {
        char const* why;
        std::string bytes;
        bool result;
        Events events;
    };
    std::string const ten = file(10);
    for (auto const& [why, bytes, result, events] : {
             Case{"head only", file(0), true, {"open", "count 0", "progress 0", "box", "progress 1", "close"}},
             Case{"empty input", "", false, {"open"}},
             Case{"cut inside the head", file(0).substr(0, 40), false, {"open"}},
             Case{"one byte", "x", false, {"open"}},
             Case{"cut inside a record", ten + "1234567", false, {"open", "count 10", "progress 0", "facets 10"}},
             Case{"cut inside the first record",
                  file(0) + std::string(49, 'x'),
                  false,
                  {"open", "count 0", "progress 0"}},
             Case{"a partial record after a whole read",
                  file(1310) + "1234567",
                  false,
                  {"open", "count 1310", "progress 0", "facets 1310"}},
         }) {
        Import const run = importBytes(bytes);
        EXPECT_EQ(run.result, result) << why;
        EXPECT_EQ(run.sink.events, events) << why;
    }
}

// Reads of 1 and 49 bytes never bring a whole record, so the reader must join pieces across reads;
// 4096 is no multiple of 50 and cuts records at changing places.
TEST(BinarySTLReader, DeliversBatchesOf1310WhateverTheReadsBring) {
    std::vector<Facet> const expected = test::makeFan(3000);
    std::string const bytes = test::makeBinarySTL(expected);
    for (std::uint64_t chunk : {~std::uint64_t(0), std::uint64_t(1), std::uint64_t(49), std::uint64_t(4096)}) {
        BinarySTLReader reader;
        Import const run = importBytes(bytes, reader, chunk);
        ASSERT_TRUE(run.result) << chunk;
        EXPECT_EQ(run.sink.facets.size(), 3000u);
        EXPECT_EQ(run.sink.events[1], "count 3000");
        // A full batch takes 1310 * 50 = 65,500 bytes. The exact batch sizes are checked only
        // where one read can bring that much.
        if (chunk > 65500) {
            EXPECT_EQ(run.sink.batchSizes, (std::vector<std::uint64_t>{1310, 1310, 380}));
        }
        EXPECT_EQ(std::memcmp(run.sink.facets.data(), expected.data(), 3000 * sizeof(Facet)), 0) << chunk;
    }
}

TEST(BinarySTLReader, CountsFromTheSizeNotTheCountField) {
    std::string bytes = file(7);
    // Byte 80 is the lowest of the little-endian count field, so the head now says 5 while 84 +
    // 350 bytes hold 7 records.
    bytes[80] = 5;
    Import const run = importBytes(bytes);
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.sink.facets.size(), 7u);
}

// The words count only in capitals, directly after "application/sla;" at the very start of the
// header: "mm", a blank before "MM" or other text in front leave the unit at none. `getUnit`
// reports inches even when scaling is off.
TEST(BinarySTLReader, ReadsUnitWordsAndScalesOnlyWithAutoScale) {
    struct Case {
        char const* header;
        bool autoScale, strict;
        BinarySTLReader::Unit unit;
        float x;
    };
    for (auto const& [header, autoScale, strict, unit, x] :
         {Case{"application/sla;STRICT;IN", true, true, BinarySTLReader::UNIT_INCHES, 25.4f},
          Case{"application/sla;STRICT;IN", false, true, BinarySTLReader::UNIT_INCHES, 1.0f},
          Case{"application/sla;STRICT;MM;my part", true, true, BinarySTLReader::UNIT_MILLIMETERS, 1.0f},
          Case{"application/sla;mm", true, false, BinarySTLReader::UNIT_NONE, 1.0f},
          Case{"application/sla; MM", true, false, BinarySTLReader::UNIT_NONE, 1.0f},
          Case{"solid application/sla;IN", true, false, BinarySTLReader::UNIT_NONE, 1.0f}}) {
        BinarySTLReader reader;
        reader.setAutoScale(autoScale);
        Import const run = importBytes(file(2, header), reader);
        ASSERT_TRUE(run.result) << header;
        EXPECT_EQ(reader.isStrict(), strict) << header;
        EXPECT_EQ(reader.getUnit(), unit) << header;
        // This corner lies at x = 2 in the file, so scaled inches give 2 * 25.4 = 50.8.
        EXPECT_FLOAT_EQ(run.sink.facets[1].b.vertex.x, 2 * x) << header;
        EXPECT_EQ(reader.getDescription().substr(0, 15), Messages::getAsWideString(header).substr(0, 15));
    }
}

TEST(BinarySTLReader, UnitWordsDoNotCarryOverToTheNextFile) {
    BinarySTLReader reader;
    reader.setAutoScale(true);
    ASSERT_TRUE(importBytes(file(1, "application/sla;IN"), reader).result);
    // Were the inches of the first file kept, this corner would come at 25.4 instead of 1.
    Import const plain = importBytes(file(1, "plain"), reader);
    ASSERT_TRUE(plain.result);
    EXPECT_EQ(reader.getUnit(), BinarySTLReader::UNIT_NONE);
    EXPECT_FLOAT_EQ(plain.sink.facets[0].b.vertex.x, 1.0f);
}

TEST(BinarySTLReader, RefusesCoordinatesBeyond1e30WithoutSpoilingTheBox) {
    std::vector<Facet> facets = test::makeStrip(3);
    facets[2].c.vertex.z = 2e30f;
    BinarySTLReader reader;
    Import const far = importBytes(test::makeBinarySTL(facets), reader);
    EXPECT_FALSE(far.result);
    EXPECT_EQ(far.sink.count("facets"), 0u);
    // The box goes on from one import to the next. Had the refused batch been merged before the
    // check, the top would now be 2e30 and not 0.5.
    Import const next = importBytes(file(2), reader);
    EXPECT_TRUE(next.result) << "a refused batch must not grow the box";
    EXPECT_EQ(reader.getBoundingBox().getMaximum().getZ(), 0.5);
}

TEST(BinarySTLReader, RefusesCoordinatesThatAreNotNumbers) {
    std::vector<Facet> facets = test::makeStrip(3);
    // NaN compares false with any bound, so a check that only asks whether a value is too large
    // would let it pass.
    facets[1].b.vertex.y = std::numeric_limits<float>::quiet_NaN();
    Import const run = importBytes(test::makeBinarySTL(facets));
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.sink.count("facets"), 0u) << "a hole in the surface must not pass in silence";
}

TEST(BinarySTLReader, TwoImportsAddUpCountAndBox) {
    BinarySTLReader reader;
    ASSERT_TRUE(importBytes(file(3), reader).result);
    // The counts add, 3 + 5 = 8, but the boxes unite: the longer strip decides, and x ends at 5.
    ASSERT_TRUE(importBytes(file(5), reader).result);
    EXPECT_EQ(reader.getNumberOfFacets(), 8u);
    EXPECT_EQ(reader.getBoundingBox().getMaximum().getX(), 5.0);
}

TEST(BinarySTLReader, ReadsBigEndianFloatsAndKeepsStoredNormalsOnRequest) {
    std::vector<Facet> facets = {test::makeFacet({1, 2, 3}, {4, 5, 6}, {7, 8, 10})};
    // The normal computed from these corners points along (1, -1, 0) and has z = 0, so the z of 1
    // expected below can come only from this stored one.
    facets[0].a.normal = {0, 0, 2};
    std::string little = test::makeBinarySTL(facets);
    std::string big = little;
    // Turns the twelve floats of the record, bytes 84 to 131; the head and the two attribute bytes
    // stay as they are.
    for (std::size_t at = 84; at + 4 <= 84 + 48; at += 4)
        std::reverse(big.begin() + at, big.begin() + at + 4);
    BinarySTLReader reader;
    reader.setBigEndian(true);
    reader.setRecalculateNormals(false);
    Import const run = importBytes(big, reader);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.sink.facets[0].c.vertex.z, 10.0f);
    EXPECT_EQ(run.sink.facets[0].b.normal.z, 1.0f) << "the stored normal, normalised";
}

TEST(BinarySTLReader, StopsAtARefusalOrAFailedRead) {
    for (int refuseAt = 0; refuseAt < 7; ++refuseAt) {
        BinarySTLReader reader;
        RecordingStream sink;
        sink.refuseAt = refuseAt;
        MemoryInputStream input(file(2000));
        reader.setStream(&sink);
        EXPECT_FALSE(reader.import(&input)) << refuseAt;
        // The refused event is itself recorded, hence the + 1; nothing may follow it.
        EXPECT_EQ(sink.events.size(), std::size_t(refuseAt + 1));
        EXPECT_TRUE(sink.faults.empty());
    }
    BinarySTLReader reader;
    RecordingStream sink;
    MemoryInputStream failing(file(2000));
    // Byte 75,084 lies in the second batch, records 1310 to 1999, so the read fails after facets
    // have already been delivered.
    failing.failAt = 84 + 50 * 1500;
    reader.setStream(&sink);
    EXPECT_FALSE(reader.import(&failing));
    EXPECT_EQ(sink.count("close"), 0u);
    reader.setStream(nullptr);
    EXPECT_FALSE(reader.import(&failing));
}

TEST(BinarySTLReader, OpensFilesByPath) {
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"part \u00e9.stl");
    BinarySTLReader reader;
    EXPECT_FALSE(reader.isValid(path));
    // No stream is set yet, and still the missing file is what gets reported.
    try {
        reader.import(path);
        FAIL() << "no exception";
    } catch (IOException const& e) {
        EXPECT_NE(std::string(e.what()).find("part"), std::string::npos);
    }
    std::string const bytes = file(4);
    ASSERT_EQ(FileOutputStream(path).write(bytes.data(), bytes.size()), bytes.size());
    EXPECT_TRUE(reader.isValid(path));
    RecordingStream sink;
    reader.setStream(&sink);
    EXPECT_TRUE(reader.import(path));
    EXPECT_EQ(sink.facets.size(), 4u);
    EXPECT_EQ(reader.getSize(), 84 + 200);
}

TEST(BinarySTLReader, MakesEachStoredNormalUnitWhateverItsNeighbours) {
    // Stored normals of every kind, among them zero, NaN, infinite, subnormal and the largest
    // floats, in a cycle of nine, so that each lands beside each other kind, on odd and even
    // records and at the ends of whatever the reads bring.
    float const inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    float const big = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
    float const stored[9][3] = {{0, 0, 0},        {3, 4, 12},     {nan, 1, 2},
                                {inf, 0, 0},      {-inf, inf, 1}, {tiny, 0, 0},
                                {big, big, -big}, {0, -0.0f, 2},  {1e-40f, -1e-40f, 1e-40f}};
    constexpr std::size_t COUNT = 1403;
    std::string bytes(84, '\0');
    std::uint32_t const count = COUNT;
    std::memcpy(bytes.data() + 80, &count, 4);
    std::vector<Facet> expected;
    Vector3D lo = Vector3D::getInfinity(), hi = -Vector3D::getInfinity();
    for (std::size_t i = 0; i < COUNT; ++i) {
        // The smallest x comes as +0 first and as -0 later: the first stays.
        float const x = i == 1204 ? -0.0f : 0.25f * float(i % 301), y = float(i / 301) - 2;
        float const values[12] = {
            stored[i % 9][0], stored[i % 9][1], stored[i % 9][2], x, y, 1, x + 1, y, -3, x, y + 0.5f, 7};
        bytes.append(reinterpret_cast<char const*>(values), sizeof values);
        bytes.append(2, '\0');
        // The reference takes one normal at a time through the ordinary vector code, and the
        // reader must match it bit for bit.
        Vertex3D const n = Stereolithography::getAsVertex(Vector3D(values[0], values[1], values[2]).getNormalized());
        Facet f{};
        f.a = {n, {values[3], values[4], values[5]}};
        f.b = {n, {values[6], values[7], values[8]}};
        f.c = {n, {values[9], values[10], values[11]}};
        expected.push_back(f);
        // +0 and -0 compare equal, so the order of the arguments decides which one stays: the new
        // corner goes first, the box so far second. The byte comparison of the boxes at the end
        // would notice the other sign.
        for (int k = 3; k < 12; k += 3) {
            lo = Vector3D::getMinimum(Vector3D(values[k], values[k + 1], values[k + 2]), lo);
            hi = Vector3D::getMaximum(Vector3D(values[k], values[k + 1], values[k + 2]), hi);
        }
    }
    BoundingBox3D const box(lo, hi);
    for (std::uint64_t chunk : {~std::uint64_t(0), std::uint64_t(1), std::uint64_t(3333)}) {
        BinarySTLReader reader;
        reader.setRecalculateNormals(false);
        Import const run = importBytes(bytes, reader, chunk);
        ASSERT_TRUE(run.result) << chunk;
        ASSERT_EQ(run.sink.facets.size(), COUNT) << chunk;
        // Bytes are compared because == cannot do it here: NaN differs from itself, and -0 equals
        // +0.
        for (std::size_t i = 0; i < COUNT; ++i)
            ASSERT_EQ(std::memcmp(&run.sink.facets[i], &expected[i], sizeof(Facet)), 0) << chunk << ": record " << i;
        EXPECT_EQ(std::memcmp(&run.sink.lastBox, &box, sizeof box), 0) << chunk;
    }
}
