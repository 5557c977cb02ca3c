// The main road: binary STL into the grid, sorted, and out again.

#include <geometry/FacetSinks.h>
#include <geometry/FixedBoxedFacetContainer.h>
#include <geometry/io/BinarySTLReader.h>
#include <geometry/io/BinarySTLWriter.h>
#include <platform/io/FileOutputStream.h>
#include <support/MemoryStreams.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>
#include <support/TemporaryFiles.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

using namespace Velk;

namespace {

using Corners = std::array<float, 9>;

/// A facet's positions, turned so that the smallest corner comes first: facets that differ only by
/// a rotation of their corners, which keeps the winding, compare equal.
Corners canonical(Facet const& f) {
    // For corners A, B, C the rows are ABC, BCA and CAB, and the lexicographically smallest is
    // returned. ACB is not among them, so a facet turned over compares unequal to the original.
    std::array<Corners, 3> turns;
    Vertex3D const v[3] = {f.a.vertex, f.b.vertex, f.c.vertex};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < 3; ++i) {
            Vertex3D const& p = v[(r + i) % 3];
            turns[r][3 * i] = p.x, turns[r][3 * i + 1] = p.y, turns[r][3 * i + 2] = p.z;
        }
    }
    return *std::min_element(turns.begin(), turns.end());
}

// Sorting removes the order in which the grid hands facets out. Duplicates stay, so a facet lost
// or delivered twice still shows; normals are not compared.
std::vector<Corners> canonical(std::vector<Facet> const& facets) {
    std::vector<Corners> result;
    for (Facet const& f : facets)
        result.push_back(canonical(f));
    std::sort(result.begin(), result.end());
    return result;
}

double stepped(double t) { return t < 0.5 ? 10.0 : 6.0; }
// Falls from 10 at t = 0 to 4 at t = 1.
double conical(double t) { return 10.0 - 6.0 * t; }

std::vector<std::pair<char const*, std::vector<Facet>>> closedMeshes() {
    return {{"box", test::makeBox(Vector3D(-3, -2, -1), Vector3D(4, 5, 6))},
            {"stepped shaft", test::makeTurnedPart(0, 40, 48, 2, stepped)},
            {"cone", test::makeTurnedPart(-5, 20, 64, 8, conical)},
            {"bumpy ball far out", test::makeBumpyBall(Vector3D(1000, -1000, 500), 30, 24, 9)}};
}

// Takes the mesh through reader, grid and writer, then reads the written bytes back, so the facets
// returned have passed both directions. `written` receives the same bytes for the check with
// admesh.
std::vector<Facet> throughTheGrid(std::vector<Facet> const& mesh, std::string& written) {
    BinarySTLReader reader;
    FixedBoxedFacetContainer grid;
    BoundingBox3D const box = Stereolithography::getBoundingBox(mesh.data(), mesh.size());
    // The grid gets its box and box width before `prepare`, and all of that before the reader
    // delivers the first facet. The width is a fortieth of the larger extent in x or y: the 7 by 7
    // box mesh gives 0.175.
    grid.setBox(box);
    grid.setBoxWidth(std::max(box.getDimension().getX(), box.getDimension().getY()) / 40);
    grid.prepare();
    reader.setStream(&grid);
    test::MemoryInputStream input(test::makeBinarySTL(mesh));
    EXPECT_TRUE(reader.import(&input));
    grid.sort(true);
    test::MemoryOutputStream output;
    BinarySTLWriter writer(&output);
    EXPECT_TRUE(grid.traverse(&writer, nullptr));
    written = output.bytes;

    test::RecordingStream back;
    BinarySTLReader again;
    again.setStream(&back);
    test::MemoryInputStream writtenInput(written);
    EXPECT_TRUE(again.import(&writtenInput));
    return back.facets;
}

/// `admesh`'s count of facets it had to turn over, or -1 when the program is missing.
int countReversedByAdmesh(std::string const& bytes) {
#ifdef _WIN32
    (void)bytes;
    return -1;
#else
    // The folder has to outlive the command, which reads the file by its path.
    test::TemporaryFolder folder;
    std::wstring const path = folder.getPath(L"written.stl");
    FileOutputStream(path).write(bytes.data(), bytes.size());
    std::string const command = "admesh '" + test::toFilesystemPath(path).string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    // Stays -1 if no line of the output matches, since sscanf leaves the variable alone when it
    // converts nothing.
    int reversed = -1;
    char line[512];
    // Reads to the end even after a match: closing the pipe early could end the program by a
    // signal and spoil its exit status.
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        // A blank in the format matches any run of white space, so the padding before the colon
        // does not matter.
        std::sscanf(line, "Facets reversed : %d", &reversed);
    }
    // A shell that cannot find the program exits with a status other than 0, which ends here as
    // -1.
    return pclose(pipe) == 0 ? reversed : -1;
#endif
}

}  // namespace

TEST(MainRoad, ClosedMeshesComeOutWithTheSameFacetsAndVolume) {
    for (auto const& [name, mesh] : closedMeshes()) {
        std::string written;
        std::vector<Facet> const out = throughTheGrid(mesh, written);
        std::vector<Facet> narrowed;
        for (Facet const& f : mesh)
            narrowed.push_back(f);
        EXPECT_EQ(canonical(out), canonical(narrowed)) << name;
        double const volume = test::getSignedVolume(mesh);
        // A positive volume means the facets are wound outwards; a mesh turned inside out would
        // give a negative one.
        EXPECT_GT(volume, 0) << name;
        // Relative and absolute parts add up: for the box of volume 343 the tolerance is about
        // 1.34e-6.
        EXPECT_NEAR(test::getSignedVolume(out), volume, 1e-9 * std::fabs(volume) + 1e-6) << name;
        int const reversed = countReversedByAdmesh(written);
        if (reversed >= 0) {
            EXPECT_EQ(reversed, 0) << name << ": admesh turned facets over";
        }
    }
}

namespace {

/// A binary STL stream of `count` facets, made as it is read.
class GeneratedSTL : public InputStream {
public:
    explicit GeneratedSTL(std::uint64_t count_)
        : count(count_), record(test::makeBinarySTL(test::makeStrip(1)).substr(84)) {}
    // Works out each byte from its position, so the stream keeps one record however long it is. At
    // the end `done` is 0, and `position` cannot pass the size.
    std::uint64_t read(void* buffer, std::uint64_t n) override {
        auto* out = static_cast<char*>(buffer);
        std::uint64_t const size = getSize(), done = std::min(n, size - position);
        for (std::uint64_t i = 0; i < done; ++i, ++position) {
            // Blanks fill the count field too, which then reads 0x20202020 and not `count`; the
            // number the test expects has to come from the records. Byte 84 is the first of a
            // record, as is byte 134.
            out[i] = position < 84 ? ' ' : record[(position - 84) % 50];
        }
        return done;
    }
    std::uint64_t getSize() const override { return 84 + 50 * count; }

private:
    std::uint64_t count;
    std::string record;
    std::uint64_t position = 0;
};

class Discard : public OutputStream {
public:
    std::uint64_t write(void const*, std::uint64_t n) override { return n; }
};

/// Peak resident memory in KiB, or 0 where the system does not tell.
long getPeakKiB() {
    // Where this file does not exist the stream fails to open, the loop does not run and the
    // result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // `stol` skips the blanks after the label and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

}  // namespace

TEST(MainRoad, ReadingAndWritingDoNotHoldTheFile) {
    if (getPeakKiB() == 0) GTEST_SKIP() << "no peak memory figure on this system";
    // Taken once before both passes, so the limit at the end covers reading and writing together.
    long const before = getPeakKiB();
    std::uint64_t const count = 2000000;  // 100 MB of records.
    IgnoreFacetStream ignore;
    BinarySTLReader reader;
    reader.setStream(&ignore);
    GeneratedSTL input(count);
    ASSERT_TRUE(reader.import(&input));
    EXPECT_EQ(reader.getNumberOfFacets(), count);

    Discard discard;
    BinarySTLWriter writer(&discard);
    std::vector<Facet> const batch = test::makeStrip(910);
    ASSERT_TRUE(writer.onOpen());
    // The last batch is not shortened: 2198 batches of 910 make 2,000,180 facets, slightly more
    // than were read.
    for (std::uint64_t done = 0; done < count; done += batch.size()) {
        ASSERT_TRUE(writer.onFacets(batch.data(), batch.size()));
    }
    ASSERT_TRUE(writer.onClose());
    // 8 MiB against about 100 MB each way: holding the whole file in either pass would go far over
    // it.
    EXPECT_LT(getPeakKiB() - before, 8 * 1024) << "KiB held beyond the start";
}
