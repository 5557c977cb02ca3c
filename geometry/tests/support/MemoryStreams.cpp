/*
 * Moves a position through a string of bytes, so that tests can set where a transfer falls short
 * or fails, and lays out binary STL files by hand. Reads and writes answer the count they moved,
 * which may be less than asked. The STL builder uses neither stream; its string can be handed to
 * the input.
 */
#include "MemoryStreams.h"

#include <geometry/Facet.h>
#include <platform/system/Exception.h>

#include <algorithm>
#include <cstring>

namespace Velk::test {

std::uint64_t MemoryInputStream::read(void* buffer, std::uint64_t n) {
    std::uint64_t const take = std::min({n, chunk, bytes.size() - position});
    // Thrown before anything is copied or the position moves, so a repeated read fails again. With
    // chunk 4 and `failAt` 10, the reads at 0 and 4 succeed and the one covering 8 to 11 throws.
    if (failAt >= position && failAt < position + take) {
        throw IOException(std::string("read failed"));
    }
    std::memcpy(buffer, bytes.data() + position, take);
    position += take;
    return take;
}

std::uint64_t MemoryOutputStream::write(void const* data, std::uint64_t n) {
    ++writes;
    std::uint64_t const room = position < capacity ? capacity - position : 0;
    std::uint64_t const take = std::min(n, room);
    // After a seek beyond the end this also fills the gap with zero bytes.
    if (bytes.size() < position + take) bytes.resize(position + take);
    std::memcpy(bytes.data() + position, data, take);
    position += take;
    return take;
}

std::int64_t MemoryOutputStream::seek(std::int64_t offset, Relative origin) {
    if (!seekable) return -1;
    std::int64_t const base = origin == START     ? 0
                              : origin == CURRENT ? std::int64_t(position)
                                                  : std::int64_t(bytes.size());
    position = static_cast<std::uint64_t>(base + offset);
    return std::int64_t(position);
}

std::string makeBinarySTL(std::vector<Facet> const& facets, std::string const& header) {
    std::string file(84, ' ');
    std::memcpy(file.data(), header.data(), std::min<std::size_t>(header.size(), 80));
    auto const count = static_cast<std::uint32_t>(facets.size());
    for (int i = 0; i < 4; ++i)
        file[80 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    for (Facet const& f : facets) {
        float const values[12] = {f.a.normal.x, f.a.normal.y, f.a.normal.z, f.a.vertex.x, f.a.vertex.y, f.a.vertex.z,
                                  f.b.vertex.x, f.b.vertex.y, f.b.vertex.z, f.c.vertex.x, f.c.vertex.y, f.c.vertex.z};
        // Twelve floats take 48 bytes; the last two, the attribute count, stay zero.
        char record[50] = {};
        std::memcpy(record, values, 48);  // The test machines are little-endian.
        file.append(record, 50);
    }
    return file;
}

}  // namespace Velk::test
