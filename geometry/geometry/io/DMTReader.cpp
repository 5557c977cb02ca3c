// The byte order is settled by the header's version word: 1000 to 1023 read little-endian means a
// little-endian file, anything else a big-endian one. Every value is then decoded in that order.
//
// The indexed batch addresses its vertices with 16 bits, so a block of more nodes is cut into
// batches by its triangles: each batch gathers the nodes its triangles use, renumbered from 0,
// until one more triangle would need a node beyond the 65,536th.

#include <geometry/io/DMTReader.h>
#include <platform/system/Debug.h>

#include <cstring>
#include <set>

#include "detail/Bytes.h"
#include "detail/ReaderRun.h"

namespace Velk {
namespace {

constexpr std::uint16_t FIRST_VERSION = 1000;
constexpr std::uint16_t LAST_LITTLE_ENDIAN_VERSION = 1023;
constexpr std::uint32_t MAXIMUM_SHORT_NODES = 65536;
// This and the next two serve twice: as bits of the header's flags and as ids of the sections at
// the end of the file.
constexpr int COLOURS = 4;
constexpr int TEXTURE_COORDINATES = 8;
constexpr int TRIANGLE_COLOURS = 16;
constexpr std::int64_t LONG_FOOTER_START = 2147483648LL;
constexpr std::size_t HEADER_TEXT_LIMIT = 254;

}  // namespace

bool DMTReader::read(InputStream& input, FacetStream& stream) {
    std::int64_t const start = input.isSeekable() ? input.seek(0, 1) : 0;
    detail::ByteSource source(input, detail::ByteOrder::LITTLE, start > 0 ? std::uint64_t(start) : 0);
    m_input = &source;
    m_stream = &input;
    m_sequence = DMT_RW_HEAD;
    m_version = 0;
    m_byte_swap = false;
    m_read_ijks = false;
    bool result = read_header();
    for (std::uint32_t i = 0; result && i < m_num_blocks; ++i)
        result = read_block(stream);
    // Cleared because `source` ends with this call and the input belongs to the caller.
    m_input = nullptr;
    m_stream = nullptr;
    return result;
}

// Reads up to three values of one width, turns them into the machine's byte order and answers
// `count`, or 0 with `data` untouched. Floating values travel as integers of the same width, their
// bits unchanged: a big-endian 3f 80 00 00 becomes 1.0f.
int DMTReader::read_data(void* data, int size, int count) {
    VELK_CHECK_TEXT(count > 0, "num > 0");
    VELK_CHECK(size == 2 || size == 4 || size == 8);
    unsigned char bytes[3 * 8];
    if (count <= 0 || count > 3 || !m_input->tryRead(bytes, std::uint64_t(size) * count)) return 0;
    auto* out = static_cast<unsigned char*>(data);
    auto const width = static_cast<std::size_t>(size);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        unsigned char const* p = bytes + width * i;
        auto const order = m_input->getOrder();
        if (size == 2) {
            std::uint16_t const v = detail::decode<std::uint16_t>(p, order);
            std::memcpy(out + 2 * i, &v, 2);
        } else if (size == 4) {
            std::uint32_t const v = detail::decode<std::uint32_t>(p, order);
            std::memcpy(out + 4 * i, &v, 4);
        } else {
            std::uint64_t const v = detail::decode<std::uint64_t>(p, order);
            std::memcpy(out + 8 * i, &v, 8);
        }
    }
    return count;
}

bool DMTReader::read_header() {
    VELK_CHECK(m_sequence == DMT_RW_HEAD);
    m_sequence = DMT_RW_BLOCK;
    std::string text;
    for (;;) {
        char c = 0;
        if (!m_input->tryRead(&c, 1)) return false;
        if (c == '\0') break;
        // Tested after the zero, so 254 characters and their terminator pass and a 255th character
        // fails.
        if (text.size() == HEADER_TEXT_LIMIT) return false;
        text.push_back(c);
    }
    if (!read_version()) return false;
    std::uint32_t flags = 0;
    if (read_data(&flags, 4, 1) != 1) return false;
    m_single_precision = (flags & 1) != 0;
    // The size test keeps the unsigned subtraction from wrapping. "Part in MM" has 10 characters,
    // so the compare starts at 4 and matches.
    m_millimeters = (flags & 2) != 0 || (text.size() >= 6 && text.compare(text.size() - 6, 6, " in MM") == 0);
    m_colours = (flags & COLOURS) != 0;
    m_tus = (flags & TEXTURE_COORDINATES) != 0;
    m_tricols = (flags & TRIANGLE_COLOURS) != 0;
    if (read_data(&m_num_blocks, 4, 1) != 1 || read_data(m_reserved, 4, 2) != 2) return false;
    m_blocks_remaining = m_num_blocks;
    // The sections lie behind the blocks; each call seeks there and comes back here, so the blocks
    // can be read next. Skipping their content needs the block count and the precision, which must
    // therefore be set before.
    if (m_colours && !read_colour_section()) return false;
    if (m_tus && !read_tus_section()) return false;
    if (m_tricols && !read_tricols_section()) return false;
    return true;
}

bool DMTReader::read_version() {
    unsigned char bytes[2];
    if (!m_input->tryRead(bytes, 2)) return false;
    if (m_version == 0) {
        // 1000 is stored as e8 03 in a little-endian file. A big-endian one has 03 e8, which reads
        // as 59395 here and lies outside the range, so the order switches to big and the version
        // becomes 1000.
        std::uint16_t const little = detail::getUInt16LE(bytes);
        m_byte_swap = little < FIRST_VERSION || little > LAST_LITTLE_ENDIAN_VERSION;
        m_input->setOrder(m_byte_swap ? detail::ByteOrder::BIG : detail::ByteOrder::LITTLE);
        m_version = m_byte_swap ? detail::getUInt16BE(bytes) : little;
    }
    std::uint16_t const version = detail::decode<std::uint16_t>(bytes, m_input->getOrder());
    // Later version words may be older than the header's but not newer. The lower bound also stops
    // a little-endian 1024, which the range above takes for a big-endian 4.
    return version >= FIRST_VERSION && version <= m_version;
}

bool DMTReader::read_block_information() {
    VELK_CHECK(m_sequence == DMT_RW_BLOCK);
    --m_blocks_remaining;
    std::uint32_t normals = 0;
    std::uint32_t counts[2] = {};
    if (read_data(&normals, 4, 1) != 1 || read_data(counts, 4, 2) != 2) return false;
    m_block_has_normals = normals != 0;
    m_num_nodes = m_nodes_remaining = counts[0];
    m_num_tris = m_tris_remaining = counts[1];
    // The width of the indices in the file depends on the node count: 65,536 nodes have 2-byte
    // indices, 65,537 have 4-byte ones.
    m_short_indices = m_num_nodes <= MAXIMUM_SHORT_NODES;
    m_sequence = m_num_nodes > 0 ? DMT_RW_NODE : m_num_tris > 0 ? DMT_RW_TRI : DMT_RW_BLOCK;
    return true;
}

bool DMTReader::read_array(double* values) {
    if (m_single_precision) {
        float f[3];
        if (read_data(f, 4, 3) != 3) return false;
        for (int i = 0; i < 3; ++i)
            values[i] = f[i];
        return true;
    }
    return read_data(values, 8, 3) == 3;
}

bool DMTReader::read_node(double* position) {
    VELK_CHECK(!m_read_ijks);
    return read_array(position);
}

// The normal is dropped by `read_nodes` but has to be read, or the next node would begin in the
// middle of this one.
bool DMTReader::read_node(double* position, double* normal) { return read_node(position) && read_array(normal); }

bool DMTReader::read_nodes(std::vector<Vertex3D>& nodes) {
    VELK_CHECK(m_sequence == DMT_RW_NODE);
    for (; m_nodes_remaining > 0; --m_nodes_remaining) {
        double position[3];
        double normal[3];
        if (!(m_block_has_normals ? read_node(position, normal) : read_node(position))) return false;
        // The nodes go out as they are, used or not: one that is not finite would leave a hole.
        if (!detail::isFinitePosition(Vector3D(position[0], position[1], position[2]))) return false;
        // The list grows with the data read instead of being reserved by the count, which a
        // damaged file could set to billions.
        nodes.push_back(
            {static_cast<float>(position[0]), static_cast<float>(position[1]), static_cast<float>(position[2])});
    }
    m_sequence = m_num_tris > 0 ? DMT_RW_TRI : DMT_RW_BLOCK;
    return true;
}

bool DMTReader::read_tri(int* indices) {
    VELK_CHECK(m_read_ijks);
    if (m_short_indices) {
        std::uint16_t shorts[3];
        if (read_data(shorts, 2, 3) != 3) return false;
        for (int i = 0; i < 3; ++i)
            indices[i] = shorts[i];
    } else if (read_data(indices, 4, 3) != 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // A 4-byte index of 2147483648 or more turns up negative in an int, hence the first test.
        // The second matters to `deliver`, which uses the indices unchecked.
        if (indices[i] < 0 || std::uint32_t(indices[i]) >= m_num_nodes) return false;
    }
    return true;
}

bool DMTReader::read_triangles(std::vector<std::uint32_t>& corners) {
    VELK_CHECK(m_sequence == DMT_RW_TRI);
    m_read_ijks = true;
    for (; m_tris_remaining > 0; --m_tris_remaining) {
        int indices[3];
        if (!read_tri(indices)) return false;
        corners.insert(corners.end(),
                       {std::uint32_t(indices[0]), std::uint32_t(indices[1]), std::uint32_t(indices[2])});
    }
    m_read_ijks = false;
    m_sequence = DMT_RW_BLOCK;
    return read_version();
}

// Reads the block whole before sending it, so a damaged block sends nothing, while the blocks
// before it have already gone out.
bool DMTReader::read_block(FacetStream& stream) {
    if (!read_block_information()) return false;
    std::vector<Vertex3D> nodes;
    std::vector<std::uint32_t> corners;
    if (m_num_nodes > 0 && !read_nodes(nodes)) return false;
    if (m_num_tris > 0 && !read_triangles(corners)) return false;
    return deliver(stream, nodes, corners);
}

bool DMTReader::deliver(FacetStream& stream, std::vector<Vertex3D> const& nodes,
                        std::vector<std::uint32_t> const& corners) {
    auto const toFacet = [&corners](std::size_t t) {
        return Stereolithography::ReferenceFacet{static_cast<std::uint16_t>(corners[3 * t]),
                                                 static_cast<std::uint16_t>(corners[3 * t + 1]),
                                                 static_cast<std::uint16_t>(corners[3 * t + 2])};
    };
    std::size_t const triangles = corners.size() / 3;
    if (nodes.size() <= MAXIMUM_SHORT_NODES) {
        std::vector<Stereolithography::ReferenceFacet> facets(triangles);
        for (std::size_t t = 0; t < triangles; ++t)
            facets[t] = toFacet(t);
        return stream.onFacets(nodes.data(), nodes.size(), facets.data(), facets.size());
    }
    if (triangles == 0) return stream.onFacets(nodes.data(), nodes.size(), nullptr, 0);
    // `slot[n]` is node n's number in the batch being built, valid while `stamp[n]` is the batch's.
    std::vector<std::uint32_t> slot(nodes.size());
    // Batches count from 1, so 0 means used by none yet. Raising `batch` makes all stamps stale at
    // once, with no need to clear the arrays.
    std::vector<std::uint32_t> stamp(nodes.size(), 0);
    std::uint32_t batch = 1;
    std::vector<Vertex3D> vertices;
    std::vector<Stereolithography::ReferenceFacet> facets;
    auto const flush = [&]() {
        bool const ok = stream.onFacets(vertices.data(), vertices.size(), facets.data(), facets.size());
        vertices.clear();
        facets.clear();
        ++batch;
        return ok;
    };
    for (std::size_t t = 0; t < triangles; ++t) {
        std::uint32_t const* corner = &corners[3 * t];
        // Counts the nodes this triangle would add, a repeated one once: corners 7, 7 and 9, all
        // new, give 1 + 0 + 1 = 2.
        std::size_t const fresh = (stamp[corner[0]] != batch) + (stamp[corner[1]] != batch && corner[1] != corner[0]) +
                                  (stamp[corner[2]] != batch && corner[2] != corner[0] && corner[2] != corner[1]);
        // With 65,535 vertices gathered, one new node still fits and two do not. After a flush
        // every corner is new again, so a node shared by two batches is sent in both.
        if (vertices.size() + fresh > MAXIMUM_SHORT_NODES && !flush()) return false;
        std::uint16_t local[3];
        for (int k = 0; k < 3; ++k) {
            std::uint32_t const n = corner[k];
            if (stamp[n] != batch) {
                stamp[n] = batch;
                slot[n] = static_cast<std::uint32_t>(vertices.size());
                vertices.push_back(nodes[n]);
            }
            local[k] = static_cast<std::uint16_t>(slot[n]);
        }
        facets.push_back({local[0], local[1], local[2]});
    }
    // Each pass of the loop adds its triangle after any flush, so this last batch is not empty.
    // Nodes that no triangle uses are not sent on this path.
    return flush();
}

bool DMTReader::read_section_header(DMTDataSectionHeader& header) {
    return read_version() && read_data(&header.id, 4, 1) == 1;
}

bool DMTReader::read_section_footer(DMTDataSectionFooter& footer) {
    if (!read_version()) return false;
    if (read_data(&footer.id, 4, 1) != 1) return false;
    return true;
}

// The footers are chained backwards from the end of the file: each names the start of its section,
// where the footer of the section before it ends. A chain that does not move strictly backwards
// is damaged and ends the search.
std::int64_t DMTReader::find_section(int id) {
    VELK_CHECK_TEXT(m_stream->isSeekable(), "input.isSeekable()");
    // The answer on success is this old position, not the section's, so that `read_section` can go
    // back to it.
    std::int64_t const remembered = static_cast<std::int64_t>(m_input->getPosition());
    std::int64_t end = m_input->seekToEnd();
    while (end > 0) {
        bool const wide = end >= LONG_FOOTER_START;
        // A footer is 2 bytes of version, 4 of id and 4 or 8 of offset: with the end at 1000 it
        // starts at 990.
        std::int64_t const footerStart = end - (wide ? 14 : 10);
        if (footerStart < 0 || !m_input->seek(footerStart)) return -1;
        DMTDataSectionFooter footer;
        if (!read_section_footer(footer)) return -1;
        if (wide) {
            std::uint64_t offset = 0;
            if (read_data(&offset, 8, 1) != 1) return -1;
            footer.offset = static_cast<std::int64_t>(offset);
        } else {
            std::uint32_t offset = 0;
            if (read_data(&offset, 4, 1) != 1) return -1;
            footer.offset = static_cast<std::int32_t>(offset);
        }
        // A section must start before its own footer, so `end` shrinks with each step and the loop
        // ends even on a damaged chain. A 4-byte offset with its top bit set came out negative and
        // is refused here as well.
        if (footer.offset < 0 || footer.offset >= footerStart || !m_input->seek(footer.offset)) return -1;
        if (footer.id == std::uint32_t(id)) {
            DMTDataSectionHeader header;
            if (!read_section_header(header) || header.id != std::uint32_t(id)) return -1;
            return remembered;
        }
        end = footer.offset;
    }
    return -1;
}

bool DMTReader::skip_section_content(int id) {
    std::uint64_t const coordinate = m_single_precision ? 4 : 8;
    for (std::uint32_t b = 0; b < m_num_blocks; ++b) {
        if (id == COLOURS) {
            if (!m_input->trySkip(4)) return false;
            continue;
        }
        std::uint32_t count = 0;
        if (read_data(&count, 4, 1) != 1) return false;
        // A texture entry is two coordinates: 100 of them in double precision make 1600 bytes. The
        // product below is taken in 64 bits, so no 32-bit count can wrap it.
        std::uint64_t const width = id == TEXTURE_COORDINATES ? 2 * coordinate : 4;
        if (!m_input->trySkip(std::uint64_t(count) * width)) return false;
    }
    return true;
}

// Finds the section, passes over its content without keeping it, checks the version word that
// follows and returns to where the search began.
bool DMTReader::read_section(int id) {
    std::int64_t const back = find_section(id);
    if (back < 0) return false;
    if (!skip_section_content(id)) return false;
    if (!read_version()) return false;
    return m_input->seek(back);
}

// The flag stands while the section is read and is lowered on failure too; the next two methods
// work the same way with their own ids.
bool DMTReader::read_colour_section() {
    m_read_colours = true;
    VELK_CHECK(m_read_colours);
    bool const ok = read_section(COLOURS);
    m_read_colours = false;
    return ok;
}

bool DMTReader::read_tus_section() {
    m_read_tus = true;
    VELK_CHECK(m_read_tus);
    bool const ok = read_section(TEXTURE_COORDINATES);
    m_read_tus = false;
    return ok;
}

bool DMTReader::read_tricols_section() {
    m_read_tricols = true;
    VELK_CHECK(m_read_tricols);
    bool const ok = read_section(TRIANGLE_COLOURS);
    m_read_tricols = false;
    return ok;
}

}  // namespace Velk
