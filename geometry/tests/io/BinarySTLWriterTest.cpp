/*
 * Drives BinarySTLWriter through its run, `onOpen`, optionally `onNumberOfFacets`, any number of
 * `onFacets`, then `onClose`, and checks the bytes left in a memory stream or a file. Opening does
 * not write the head yet, so a count announced afterwards still gets into it; at the close a
 * seekable stream receives the true count. Some tests limit the room of the output or read the
 * result back with BinarySTLReader, so both classes must agree on the layout. `repair` works on a
 * finished file by its path, outside any run.
 */
#include <geometry/io/BinarySTLReader.h>
#include <geometry/io/BinarySTLWriter.h>
#include <platform/io/FileInputStream.h>
#include <platform/io/FileOutputStream.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace Velk;
using test::MemoryOutputStream;

namespace {

// Copies the four bytes behind the 80 of text, as they need not be aligned for a direct read.
// `bytes` must hold at least 84.
std::uint32_t countField(std::string const& bytes) {
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    return count;
}

std::string readFile(std::wstring const& path) {
    FileInputStream input(path);
    std::string bytes(input.getSize(), '\0');
    input.read(bytes.data(), bytes.size());
    return bytes;
}

// The stream lives only within this statement, so it no longer holds the file when `repair` or
// `readFile` opens it.
void writeFile(std::wstring const& path, std::string const& bytes) {
    FileOutputStream(path).write(bytes.data(), bytes.size());
}

}  // namespace

TEST(BinarySTLWriter, WritesTheHeaderTextPaddedWithSpaces) {
    struct Case {
        bool strict;
        BinarySTLWriter::Unit unit;
        std::string description, header;
    };
    // "application/sla;" takes 16 of the 80 bytes, so only 64 of the hundred x stay. A longer text
    // would run into the count field right behind.
    std::string const hundred(100, 'x');
    for (auto const& [strict, unit, description, header] :
         {Case{false, BinarySTLWriter::UNIT_NONE, "", "application/sla"},
          Case{true, BinarySTLWriter::UNIT_MILLIMETERS, "part", "application/sla;STRICT;MM;part"},
          Case{false, BinarySTLWriter::UNIT_INCHES, "", "application/sla;IN"},
          Case{false, BinarySTLWriter::UNIT_NONE, hundred, ("application/sla;" + hundred).substr(0, 80)}}) {
        MemoryOutputStream out;
        BinarySTLWriter writer(&out);
        writer.setStrict(strict);
        writer.setUnit(unit);
        writer.setDescription(description);
        ASSERT_TRUE(writer.onOpen());
        ASSERT_TRUE(writer.onClose());
        ASSERT_EQ(out.bytes.size(), 84u);
        EXPECT_EQ(out.bytes.substr(0, 80), header + std::string(80 - header.size(), ' '));
        EXPECT_EQ(countField(out.bytes), 0u);
    }
}

TEST(BinarySTLWriter, RewritesTheCountOnlyOnASeekableStream) {
    std::vector<Facet> const facets = test::makeStrip(12);
    for (bool seekable : {false, true}) {
        MemoryOutputStream out;
        out.seekable = seekable;
        BinarySTLWriter writer(&out);
        ASSERT_TRUE(writer.onOpen());
        // Ten are announced but twelve come. The head is already out when the difference shows, so
        // a stream that cannot seek keeps 10. Both files have 684 bytes, and a reader that counts
        // from the size finds 12 in either.
        ASSERT_TRUE(writer.onNumberOfFacets(10));
        ASSERT_TRUE(writer.onFacets(facets.data(), facets.size()));
        ASSERT_TRUE(writer.onClose());
        EXPECT_EQ(out.bytes.size(), 84u + 50 * 12);
        EXPECT_EQ(countField(out.bytes), seekable ? 12u : 10u);
    }
}

// A run without facets still leaves a file: its head, with the count 0, on either kind of stream,
// however the run announced (or did not announce) that it has nothing.
TEST(BinarySTLWriter, WritesAHeadItsReaderTakesForARunWithoutFacets) {
    // The three ways to have nothing: no word of it, a count of 0, or a batch of size 0. None may
    // leave an empty output, which the reader refuses, and none may lead to a second head.
    enum Announce { NOTHING, COUNT, EMPTY_BATCH };
    for (bool seekable : {false, true}) {
        for (Announce announce : {NOTHING, COUNT, EMPTY_BATCH}) {
            MemoryOutputStream out;
            out.seekable = seekable;
            BinarySTLWriter writer(&out);
            writer.setUnit(BinarySTLWriter::UNIT_INCHES);
            ASSERT_TRUE(writer.onOpen());
            if (announce == COUNT) {
                ASSERT_TRUE(writer.onNumberOfFacets(0));
            }
            if (announce == EMPTY_BATCH) {
                // `onFacets` also takes ColorFacet records, so a bare nullptr would not say which
                // kind is meant.
                ASSERT_TRUE(writer.onFacets(static_cast<Facet const*>(nullptr), 0));
            }
            ASSERT_TRUE(writer.onClose());
            std::string const why =
                std::string(seekable ? "seekable, " : "cannot seek, ") + "announced " + std::to_string(int(announce));
            ASSERT_EQ(out.bytes.size(), 84u) << why;
            EXPECT_EQ(out.bytes.substr(0, 18), "application/sla;IN") << why;
            EXPECT_EQ(countField(out.bytes), 0u) << why;
            BinarySTLReader reader;
            test::RecordingStream sink;
            reader.setStream(&sink);
            test::MemoryInputStream input(out.bytes);
            EXPECT_TRUE(reader.import(&input)) << why;
            EXPECT_TRUE(sink.facets.empty()) << why;
        }
    }
}

TEST(BinarySTLWriter, WritesRecordsWithRecomputedNormalsAndColourAttributes) {
    MemoryOutputStream out;
    BinarySTLWriter writer(&out);
    std::vector<Facet> facets = test::makeStrip(3000);
    // This normal does not fit the corners; the writer has to compute its own and not pass (9, 9,
    // 9) on.
    facets[0].a.normal = {9, 9, 9};
    ASSERT_TRUE(writer.onOpen());
    ASSERT_TRUE(writer.onFacets(facets.data(), facets.size()));
    // Checked before the next calls, as these write further.
    EXPECT_EQ(out.writes, 4u) << "the head, then 1,310 + 1,310 + 380 records";
    // The attribute bytes take the low 16 bits of the colour, low byte first: 0xDD, then 0xCC,
    // while 0xAABB is dropped. Facets without a colour get zeros.
    Stereolithography::ColorFacet colored{0xAABBCCDD, facets[1]};
    ASSERT_TRUE(writer.onFacets(&colored, 1));
    ASSERT_TRUE(writer.onClose());
    ASSERT_EQ(out.bytes.size(), 84u + 50 * 3001);
    float normal[3];
    std::memcpy(normal, out.bytes.data() + 84, 12);
    Vector3D const expected = Stereolithography::getFacetNormal(facets[0]);
    EXPECT_EQ(normal[1], float(expected.getY()));
    std::string const last = out.bytes.substr(84 + 50 * 3000, 50);
    EXPECT_EQ(static_cast<unsigned char>(last[48]), 0xDD);
    EXPECT_EQ(static_cast<unsigned char>(last[49]), 0xCC);
    EXPECT_EQ(out.bytes[84 + 48], 0);
}

TEST(BinarySTLWriter, WritesEachRecordWithTheNormalOfItsOwnCorners) {
    MemoryOutputStream out;
    BinarySTLWriter writer(&out);
    std::vector<Facet> const facets = test::makeFan(3000);
    ASSERT_TRUE(writer.onOpen());
    // The split at 1001 puts the calls out of step with the pieces of 1310: the second call brings
    // 1999 facets, written as 1310 and 689. A slip at any of these seams would pair a normal with
    // foreign corners.
    ASSERT_TRUE(writer.onFacets(facets.data(), 1001));
    ASSERT_TRUE(writer.onFacets(facets.data() + 1001, facets.size() - 1001));
    ASSERT_TRUE(writer.onClose());
    ASSERT_EQ(out.bytes.size(), 84u + 50 * facets.size());
    for (std::size_t i = 0; i < facets.size(); ++i) {
        Vertex3D const normal = Stereolithography::getAsVertex(Stereolithography::getFacetNormal(facets[i]));
        float const values[12] = {normal.x,
                                  normal.y,
                                  normal.z,
                                  facets[i].a.vertex.x,
                                  facets[i].a.vertex.y,
                                  facets[i].a.vertex.z,
                                  facets[i].b.vertex.x,
                                  facets[i].b.vertex.y,
                                  facets[i].b.vertex.z,
                                  facets[i].c.vertex.x,
                                  facets[i].c.vertex.y,
                                  facets[i].c.vertex.z};
        std::string record(reinterpret_cast<char const*>(values), 48);
        record += std::string(2, '\0');
        ASSERT_EQ(out.bytes.substr(84 + 50 * i, 50), record) << "record " << i;
    }
}

TEST(BinarySTLWriter, RefusesASecondOpenAndEventsWithoutARun) {
    MemoryOutputStream out;
    BinarySTLWriter writer(&out);
    std::vector<Facet> const facets = test::makeStrip(2);
    EXPECT_FALSE(writer.onFacets(facets.data(), 2));
    EXPECT_FALSE(writer.onClose());
    ASSERT_TRUE(writer.onOpen());
    // The second open is turned down without harm to the run in progress: the two facets after it
    // still go in and are counted.
    EXPECT_FALSE(writer.onOpen());
    EXPECT_TRUE(writer.onFacets(facets.data(), 2));
    EXPECT_TRUE(writer.onClose());
    EXPECT_EQ(countField(out.bytes), 2u);
    // Built with neither a stream nor a path, this writer has nowhere to write and refuses to
    // open.
    BinarySTLWriter nothing;
    EXPECT_FALSE(nothing.onOpen());
}

TEST(BinarySTLWriter, NeverEndsAsSuccessWhenTheOutputFallsShort) {
    std::vector<Facet> const facets = test::makeStrip(30);
    std::uint64_t const total = 84 + 50 * 30;
    for (bool seekable : {false, true}) {
        // Each room from 0 to 1583 bytes is too small for the 1584 needed, so the cut falls once
        // at every byte: in the head, between records and inside them.
        for (std::uint64_t capacity = 0; capacity < total; ++capacity) {
            MemoryOutputStream out;
            out.seekable = seekable;
            out.capacity = capacity;
            BinarySTLWriter writer(&out);
            bool success = false;
            try {
                // A shortfall shows either as a false, at which the chain stops, or as an
                // exception, which leaves `success` at false.
                success = writer.onOpen() && writer.onNumberOfFacets(30) && writer.onFacets(facets.data(), 10) &&
                          writer.onFacets(facets.data() + 10, 20) && writer.onClose();
            } catch (IOException const& e) {
                EXPECT_STREQ(e.what(), "Would block.");
                EXPECT_STREQ(e.getTypeName(), "Velk::IOException");
            }
            EXPECT_FALSE(success) << capacity;
        }
    }
}

// A host may go on after a batch was refused and close the run all the same: `onClose` then answers
// true exactly when the file left reads back, whichever write fell short or took nothing, and the
// file holds at least the facets counted (a batch cut short is not counted, though some of its
// records may have reached the file whole). Facets at 1e29 and inches set after them put any record
// written beyond what the reader takes.
TEST(BinarySTLWriter, AnswersAtCloseWhetherItsReaderTakesWhatIsLeftOfAShortOutput) {
    std::vector<Facet> facets = test::makeStrip(3);
    // As it stands, 1e29 is within the reader's limit of 1e30; scaled from inches it becomes
    // 2.54e30 and is refused.
    facets[1].b.vertex.x = 1e29f;
    std::uint64_t const total = 84 + 50 * 3;
    for (bool seekable : {false, true}) {
        for (bool inchesLate : {false, true}) {
            // The room goes up to the full 234 bytes, so the sweep also includes a run in which
            // nothing falls short.
            for (std::uint64_t capacity = 0; capacity <= total; ++capacity) {
                MemoryOutputStream out;
                out.seekable = seekable;
                out.capacity = capacity;
                BinarySTLWriter writer(&out);
                ASSERT_TRUE(writer.onOpen());
                // Neither a false nor an exception ends this loop, so the second batch is tried
                // even after the first was cut.
                for (auto const& [first, count] : {std::pair<std::size_t, std::size_t>{0, 2}, {2, 1}}) {
                    try {
                        writer.onFacets(facets.data() + first, count);
                    } catch (IOException const&) {
                        // Would block: nothing of that buffer was written.
                    }
                }
                if (inchesLate) writer.setUnit(BinarySTLWriter::UNIT_INCHES);
                bool const closed = writer.onClose();
                BinarySTLReader reader;
                // Without scaling the reader would take 1e29 whatever the unit, and the late
                // inches would make no difference.
                reader.setAutoScale(true);
                test::RecordingStream sink;
                reader.setStream(&sink);
                test::MemoryInputStream input(out.bytes);
                bool taken = false;
                try {
                    taken = reader.import(&input);
                } catch (Exception const&) {
                }
                std::string const why = std::string(seekable ? "seekable" : "cannot seek") +
                                        (inchesLate ? ", inches late" : "") + ", room " + std::to_string(capacity);
                EXPECT_EQ(closed, taken) << why;
                // More facets than counted are allowed: with room for 134 bytes the head and one
                // record of the first batch fit, the cut batch is not counted, and the reader
                // still finds that one facet.
                if (taken) {
                    EXPECT_GE(sink.facets.size(), writer.getNumberOfFacets()) << why;
                }
            }
        }
    }
}

TEST(BinarySTLWriter, CreatesItsFileAndCanBeOpenedAgainAfterAFailure) {
    test::TemporaryFolder folder;
    // A failed open must leave no run behind; otherwise the second call would return false, as it
    // does on a writer already open, and not throw again.
    BinarySTLWriter missing(folder.getPath(L"no-such-folder/part.stl"));
    EXPECT_THROW(missing.onOpen(), IOException);
    EXPECT_THROW(missing.onOpen(), IOException) << "not refused as if a run were open";

    std::wstring const path = folder.getPath(L"\u6f22\u5b57.stl");
    BinarySTLWriter writer(path);
    std::vector<Facet> const facets = test::makeStrip(5);
    // The second run brings four facets after three through the same writer and path. The file
    // must start over, with 284 bytes and a count of 4, not 7.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(writer.onOpen());
        ASSERT_TRUE(writer.onFacets(facets.data(), 3 + run));
        ASSERT_TRUE(writer.onClose());
        std::string const bytes = readFile(path);
        EXPECT_EQ(bytes.size(), 84u + 50 * (3 + run));
        EXPECT_EQ(countField(bytes), 3u + run);
    }
    // A run abandoned without onClose, by a writer copied while open: the file is released once.
    {
        BinarySTLWriter abandoned(path);
        ASSERT_TRUE(abandoned.onOpen());
        // The copy goes on with the run of the original and writes without an `onOpen` of its own.
        // The file is read only after both are destroyed at the end of the block.
        BinarySTLWriter copy(abandoned);
        EXPECT_TRUE(copy.onFacets(facets.data(), 1));
    }
    EXPECT_EQ(readFile(path).size(), 84u + 50);
}

TEST(BinarySTLWriter, RepairMendsTheCountInPlace) {
    struct Case {
        std::uint32_t announced;
        std::size_t records, trailing;
        unsigned flags;
        bool result;
        std::size_t size;
        std::uint32_t count;
    };
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"repair.stl");
    // With flags 0 the file is only judged: 7 trailing bytes give false and stay. 1 cuts them off
    // but leaves the count alone, so 12 announced for 10 records still fails. 2 cuts as well,
    // without 1 being set, and also writes the count that the size gives.
    for (auto const& [announced, records, trailing, flags, result, size, count] :
         {Case{10, 10, 7, 2, true, 584, 10}, Case{10, 10, 7, 1, true, 584, 10}, Case{10, 10, 7, 0, false, 591, 10},
          Case{12, 10, 0, 2, true, 584, 10}, Case{12, 10, 0, 1, false, 584, 12}, Case{10, 10, 0, 0, true, 584, 10}}) {
        std::string bytes = test::makeBinarySTL(test::makeStrip(records)) + std::string(trailing, 'x');
        // The helper has already written a count, so the announced one is laid over it afterwards.
        std::memcpy(bytes.data() + 80, &announced, 4);
        writeFile(path, bytes);
        EXPECT_EQ(BinarySTLWriter::repair(path, flags), result) << announced << " " << flags;
        std::string const after = readFile(path);
        EXPECT_EQ(after.size(), size);
        EXPECT_EQ(countField(after), count);
    }
    // 83 bytes are one short of a head, so there is no whole count field to mend. A missing file
    // also gives a plain false, unlike `onOpen`, which throws.
    writeFile(path, std::string(83, ' '));
    EXPECT_FALSE(BinarySTLWriter::repair(path, 2));
    EXPECT_FALSE(BinarySTLWriter::repair(folder.getPath(L"missing.stl"), 2));
}
