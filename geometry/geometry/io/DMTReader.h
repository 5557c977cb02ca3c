#pragma once
// Reads a DMT file: a header, blocks of nodes and triangles, and optional sections at the end that
// are found from the last footer backwards. Each block goes to the stream as indexed batches and
// nothing else is sent: the caller sends `onOpen` and `onClose` around `read`. The byte order is
// told by the first version word; the units the file names are recorded and not applied.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/io/InputStream.h>

#include <cstdint>
#include <vector>

namespace Velk {

namespace detail {
class ByteSource;
}

struct DMTDataSectionHeader {
    std::uint32_t id = 0;
};

struct DMTDataSectionFooter {
    std::uint16_t version = 0;
    std::uint32_t id = 0;
    std::int64_t offset = 0;
};

class VELK_GEOMETRY_EXPORT DMTReader {
public:
    enum Phase { DMT_RW_HEAD, DMT_RW_BLOCK, DMT_RW_NODE, DMT_RW_TRI };

    DMTReader() = default;

    /// Reads the whole file from the input's present position. A block of up to 65,536 nodes is
    /// one indexed batch; a larger one goes out as several, each addressing at most 65,536 of its
    /// nodes. True when the header and every block were read; false for a short read, an invalid
    /// version word, a bad index, a missing section or a refused batch, after the blocks before it
    /// were delivered. Exceptions of the input and the stream reach the caller.
    bool read(InputStream& input, FacetStream& stream);

private:
    bool read_header();
    bool read_version();
    bool read_block_information();
    bool read_block(FacetStream& stream);
    bool read_nodes(std::vector<Vertex3D>& nodes);
    bool read_node(double* position);
    bool read_node(double* position, double* normal);
    bool read_array(double* values);
    bool read_triangles(std::vector<std::uint32_t>& corners);
    bool read_tri(int* indices);
    std::int64_t find_section(int id);
    bool read_section_header(DMTDataSectionHeader& header);
    bool read_section_footer(DMTDataSectionFooter& footer);
    bool read_colour_section();
    bool read_tus_section();
    bool read_tricols_section();
    bool read_section(int id);
    bool skip_section_content(int id);
    int read_data(void* data, int size, int count);
    bool deliver(FacetStream& stream, std::vector<Vertex3D> const& nodes, std::vector<std::uint32_t> const& corners);

    InputStream* m_stream = nullptr;
    detail::ByteSource* m_input = nullptr;
    std::uint32_t m_num_blocks = 0;
    std::uint32_t m_blocks_remaining = 0;
    std::uint32_t m_reserved[2] = {};
    std::uint32_t m_num_nodes = 0;
    std::uint32_t m_num_tris = 0;
    std::uint32_t m_nodes_remaining = 0;
    std::uint32_t m_tris_remaining = 0;
    bool m_single_precision = false;
    bool m_millimeters = false;
    bool m_block_has_normals = false;
    bool m_short_indices = false;
    bool m_byte_swap = false;
    bool m_colours = false;
    bool m_tus = false;
    bool m_tricols = false;
    bool m_read_ijks = false;
    bool m_read_colours = false;
    bool m_read_tus = false;
    bool m_read_tricols = false;
    std::uint16_t m_version = 0;
    Phase m_sequence = DMT_RW_HEAD;
};

}  // namespace Velk
