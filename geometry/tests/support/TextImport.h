#pragma once
// Runs a text reader over bytes in memory and keeps what its stream saw.

#include <support/MemoryStreams.h>
#include <support/RecordingStream.h>

#include <platform/system/Exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Velk::test {

struct TextImport {
    bool result = false;
    RecordingStream sink;
};

/// Imports `text` delivered `chunk` bytes at a time; exceptions reach the caller.
template <class Reader>
TextImport importText(std::string const& text, Reader& reader, std::uint64_t chunk = ~std::uint64_t(0)) {
    TextImport run;
    MemoryInputStream input(text, chunk);
    reader.setStream(&run.sink);
    run.result = reader.import(&input);
    EXPECT_TRUE(run.sink.faults.empty()) << run.sink.faults.front();
    return run;
}

template <class Reader>
TextImport importText(std::string const& text, std::uint64_t chunk = ~std::uint64_t(0)) {
    Reader reader;
    return importText(text, reader, chunk);
}

/// The unit normal of the facet a, b, c, worked out plainly: the cross product of b - a and
/// c - a over its length, or zero for a facet without area.
inline Vertex3D getPlainUnitNormal(Vector3D const& a, Vector3D const& b, Vector3D const& c) {
    Vector3D const u = b - a, w = c - a;
    double const x = u.getY() * w.getZ() - u.getZ() * w.getY();
    double const y = u.getZ() * w.getX() - u.getX() * w.getZ();
    double const z = u.getX() * w.getY() - u.getY() * w.getX();
    double const length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) return {0, 0, 0};
    return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
}

/// Reads `text` with `reader` into a sink that refuses event `refuseAt` (-1: none), expecting a
/// `ParseException` when `damaged`, and holds what the sink saw against the facets and box worked
/// out apart: each facet delivered bit for bit; without a refusal all of them and the box; with a
/// refusal of the first batch or of the report after it, that one full batch.
template <class Reader>
void expectFacetsAndBox(Reader& reader, std::string const& text, int refuseAt, bool damaged,
                        std::vector<Facet> const& facets, BoundingBox3D const& box, std::string const& why) {
    RecordingStream sink;
    sink.refuseAt = refuseAt;
    reader.setStream(&sink);
    MemoryInputStream input(text, 4093);
    if (damaged) {
        EXPECT_THROW(reader.import(&input), ParseException) << why;
    } else {
        EXPECT_EQ(reader.import(&input), refuseAt < 0) << why;
    }
    std::size_t const delivered = refuseAt < 0 ? facets.size() : sink.batchSizes.at(0);
    ASSERT_EQ(sink.facets.size(), delivered) << why;
    if (refuseAt >= 0) {
        EXPECT_EQ(sink.batchSizes, std::vector<std::uint64_t>{sink.batchSizes[0]}) << why;
        EXPECT_GE(delivered, 909u) << why;
    } else {
        EXPECT_EQ(std::memcmp(&sink.lastBox, &box, sizeof box), 0) << why;
    }
    for (std::size_t i = 0; i < delivered; ++i)
        ASSERT_EQ(std::memcmp(&sink.facets[i], &facets[i], sizeof(Facet)), 0) << why << ": facet " << i;
    EXPECT_TRUE(sink.faults.empty()) << why;
}

/// `text` with every LF replaced by `eol`.
inline std::string withLineEnds(std::string const& text, std::string const& eol) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += eol;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace Velk::test
