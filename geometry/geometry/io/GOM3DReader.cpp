// Vertices are read in chunks of at most 131,072 bytes, each in storage of its own, and found by
// division, so a mesh of any size needs no single large block and a vertex count that the file
// does not back fails at the first short chunk.
//
// The bytes of a file serve one purpose each: every mesh view's header, vertex records and
// triangle records must lie in bytes that no earlier view of the chain used. Views cannot share
// one array, so the work stays bounded by the file: at most one facet for every 12 of its bytes.

#include <geometry/io/GOM3DReader.h>
#include <platform/io/FileInputStream.h>
#include <platform/system/Debug.h>

#include <cstring>
#include <map>
#include <vector>

#include "detail/Bytes.h"
#include "detail/ReaderRun.h"

namespace Velk {
namespace {

constexpr std::uint64_t HEADER_SIZE = 96;
constexpr std::uint64_t BLOCK_HEADER_SIZE = 16;
constexpr std::uint64_t VIEW_HEADER_SIZE = 168;
constexpr std::uint32_t TYPE_TRIANGLE_MESH = 0;
constexpr std::uint32_t TYPE_COLORED_TRIANGLE_MESH = 6;
constexpr char MARK[] = "%GOM-3DH";

// The words of a 16-byte block header that steer the chain: `next` is an absolute file offset,
// with 0 for the last block, `size` counts bytes from the block's own start, and `type` comes from
// byte 12. The word at byte 8 is not kept.
struct BlockHeader {
    std::uint32_t next = 0;
    std::uint32_t size = 0;
    std::uint32_t type = 0;
};

}  // namespace

// State of one import. The facet total and the box live in the reader and outlast it, while `used`
// starts empty each time, so importing the same file twice does not make its ranges clash.
struct GOM3DReader::Run {
    GOM3DReader& reader;
    FacetStream& stream;
    detail::ByteSource source;
    std::vector<Facet> batch;
    /// The byte ranges the views used so far, as start -> end.
    std::map<std::uint64_t, std::uint64_t> used;

    Run(GOM3DReader& reader_, InputStream& input) : reader(reader_), stream(*reader_.stream), source(input) {}

    // Also fails on a block that gives its size as less than 16 bytes: `views` adds the size to
    // the offset to pass a block and relies on it to move forward.
    bool readBlockHeader(std::uint64_t offset, BlockHeader& header) {
        unsigned char bytes[BLOCK_HEADER_SIZE];
        if (!source.seek(std::int64_t(offset)) || !source.tryRead(bytes, sizeof bytes)) return false;
        header = {detail::getUInt32LE(bytes), detail::getUInt32LE(bytes + 4), detail::getUInt32LE(bytes + 12)};
        return header.size >= BLOCK_HEADER_SIZE;
    }

    /// Marks the `n` bytes at `offset` used; false when some of them were used before.
    bool claim(std::uint64_t offset, std::uint64_t n) {
        if (n == 0) return true;
        std::uint64_t const end = offset + n;
        // The stored ranges never overlap, so only two neighbours can collide: the first that
        // starts at or after `offset` and the one before it. With 96 to 264 used, a claim of 200
        // to 210 fails the second test, since 264 > 200, while one may start at 264 exactly.
        auto after = used.lower_bound(offset);
        if (after != used.end() && after->first < end) return false;
        if (after != used.begin() && std::prev(after)->second > offset) return false;
        used.emplace_hint(after, offset, end);
        return true;
    }

    bool views(std::uint64_t offset) {
        BlockHeader header;
        if (!readBlockHeader(offset, header)) return false;
        for (;;) {
            bool const mesh = header.type == TYPE_TRIANGLE_MESH || header.type == TYPE_COLORED_TRIANGLE_MESH;
            if (mesh && !view(offset, header.type)) return false;
            if (header.next == 0) {
                return stream.onBoundingBox(reader.boundingBox) && stream.onClose();
            }
            // Each step must go forward, so the loop ends even on a chain that points back at
            // itself. A mesh view need only be passed by one byte here, because `claim` catches
            // views whose used bytes overlap; any other block must be passed whole.
            std::uint64_t const least = mesh ? offset + 1 : offset + header.size;
            if (header.next < least) return false;
            offset = header.next;
            if (!readBlockHeader(offset, header)) return false;
        }
    }

    bool view(std::uint64_t offset, std::uint32_t type) {
        unsigned char bytes[VIEW_HEADER_SIZE];
        if (!source.seek(std::int64_t(offset)) || !source.tryRead(bytes, sizeof bytes)) return false;
        if (detail::getUInt32LE(bytes + 4) < VIEW_HEADER_SIZE) return false;
        BlockHeader const viewHeader{0, 0, type};
        VELK_CHECK((viewHeader.type == TYPE_TRIANGLE_MESH) || (viewHeader.type == TYPE_COLORED_TRIANGLE_MESH));
        std::uint32_t const nv = detail::getUInt32LE(bytes + 144);
        std::uint32_t const vertexOffset = detail::getUInt32LE(bytes + 148);
        std::uint32_t const vertexSize = detail::getUInt32LE(bytes + 152);
        std::uint32_t const nt = detail::getUInt32LE(bytes + 156);
        std::uint32_t const triangleOffset = detail::getUInt32LE(bytes + 160);
        std::uint32_t const triangleSize = detail::getUInt32LE(bytes + 164);
        // A vertex record is three doubles, 24 bytes, plus 4 further bytes in type 0 or 8 in type
        // 6; `readMesh` loads those but does not decode them.
        std::uint32_t const expected = type == TYPE_TRIANGLE_MESH ? 28 : 32;
        // An empty mesh or an unexpected record size is no error: the view is skipped, nothing is
        // claimed for it and the chain goes on.
        if (nv == 0 || nt == 0 || vertexSize != expected || triangleSize != 12) return true;
        // Products are formed in 64 bits: 200,000,000 vertices of 28 bytes take 5,600,000,000
        // bytes, more than 32 bits hold. The claims also count against one another, so a view's
        // vertices cannot overlap its own header or triangles.
        if (!claim(offset, VIEW_HEADER_SIZE) || !claim(vertexOffset, std::uint64_t(nv) * vertexSize) ||
            !claim(triangleOffset, 12 * std::uint64_t(nt))) {
            return false;
        }
        return readMesh(nv, vertexOffset, vertexSize, nt, triangleOffset);
    }

    bool readMesh(std::uint64_t nv, std::uint64_t vertexOffset, std::uint64_t recordSize, std::uint64_t nt,
                  std::uint64_t triangleOffset) {
        // The most whole records that fit in 131,072 bytes: 4681 * 28 = 131,068 and 4096 * 32 =
        // 131,072. No record straddles two chunks.
        std::uint64_t const perChunk = recordSize == 28 ? 4681 : 4096;
        std::vector<std::vector<unsigned char>> chunks;
        if (!source.seek(std::int64_t(vertexOffset))) return false;
        for (std::uint64_t done = 0; done < nv; done += perChunk) {
            std::uint64_t const n = std::min(perChunk, nv - done);
            chunks.emplace_back();
            if (!source.tryReadInto(chunks.back(), n * recordSize)) return false;
        }
        // Needs `i < nv`. With 28-byte records, vertex 5000 is record 319 of chunk 1, at byte
        // 8932.
        auto const vertex = [&](std::uint64_t i) {
            unsigned char const* p = chunks[i / perChunk].data() + recordSize * (i % perChunk);
            return Vector3D(detail::getDoubleLE(p), detail::getDoubleLE(p + 8), detail::getDoubleLE(p + 16));
        };
        if (!source.seek(std::int64_t(triangleOffset))) return false;
        batch.resize(BATCH_SIZE);
        unsigned char records[BATCH_SIZE * 12];
        for (std::uint64_t done = 0; done < nt; done += BATCH_SIZE) {
            std::uint64_t const n = std::min(BATCH_SIZE, nt - done);
            if (!source.tryRead(records, 12 * n)) return false;
            for (std::uint64_t t = 0; t < n; ++t) {
                std::uint32_t index[3];
                for (std::uint64_t k = 0; k < 3; ++k) {
                    index[k] = detail::getUInt32LE(records + 12 * t + 4 * k);
                    // Must come before `vertex`, which checks nothing itself.
                    if (index[k] >= nv) return false;
                }
                Vector3D const a = vertex(index[0]), b = vertex(index[1]), c = vertex(index[2]);
                // Only corners that a triangle names are tested and added to the box; a vertex
                // that no triangle uses affects neither.
                if (!detail::isFinitePosition(a) || !detail::isFinitePosition(b) || !detail::isFinitePosition(c)) {
                    return false;
                }
                reader.boundingBox.add(a);
                reader.boundingBox.add(b);
                reader.boundingBox.add(c);
                Stereolithography::setFacet(batch[t], Vector3D::cross(b - a, c - a).getNormalized(), a, b, c);
            }
            if (!stream.onFacets(batch.data(), n)) return false;
            reader.numberOfFacets += n;
        }
        return true;
    }
};

bool GOM3DReader::import(std::wstring const& path) {
    FileInputStream input(path, 80);
    return import(&input);
}

bool GOM3DReader::import(InputStream* input) {
    if (stream == nullptr || input == nullptr || !input->isSeekable()) return false;
    if (!stream->onOpen()) return false;
    if (input->getSize() < HEADER_SIZE) return false;
    Run run(*this, *input);
    unsigned char header[HEADER_SIZE];
    if (!run.source.tryRead(header, sizeof header)) return false;
    if (std::memcmp(header, MARK, 8) != 0 || detail::getUInt16LE(header + 8) != 1) return false;
    std::uint32_t const headerSize = detail::getUInt32LE(header + 12);
    std::uint32_t const firstView = detail::getUInt32LE(header + 28);
    // Keeps the first view behind the file header and rules out 0 as its offset.
    if (headerSize < HEADER_SIZE || firstView < headerSize) return false;
    return run.views(firstView);
}

// Tests less than `import`: the mark alone, not the word at byte 8 or the offsets, so a file
// accepted here can still be refused there. A file that cannot be opened gives false, not an
// exception.
bool GOM3DReader::isValid(std::wstring const& path) {
    try {
        FileInputStream input(path, 80);
        detail::ByteSource source(input);
        unsigned char header[HEADER_SIZE];
        return source.tryRead(header, sizeof header) && std::memcmp(header, MARK, 8) == 0;
    } catch (...) {
        return false;
    }
}

}  // namespace Velk
