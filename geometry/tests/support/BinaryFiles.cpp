/*
 * Serves a string of bytes as a seekable input and keeps indexed facet batches for tests to
 * inspect. Reads and seeks share one position, so a read carries on from wherever the last call
 * left it.
 */
#include "BinaryFiles.h"

#include <algorithm>
#include <cstring>

namespace Velk::test {

std::uint64_t SeekableInputStream::read(void* buffer, std::uint64_t n) {
    if (position >= bytes.size()) return 0;
    std::uint64_t const take = std::min<std::uint64_t>(n, bytes.size() - position);
    std::memcpy(buffer, bytes.data() + position, take);
    position += take;
    return take;
}

std::int64_t SeekableInputStream::seek(std::int64_t offset, int origin) {
    std::int64_t const base = origin == 0 ? 0 : origin == 1 ? std::int64_t(position) : std::int64_t(bytes.size());
    if (base + offset < 0) return -1;
    position = static_cast<std::uint64_t>(base + offset);
    return std::int64_t(position);
}

bool IndexedRecorder::onFacets(Vertex3D const* vertices, std::uint64_t numberOfVertices,
                               Stereolithography::ReferenceFacet const* batch, std::uint64_t numberOfFacets) {
    indexed.push_back({{vertices, vertices + numberOfVertices}, {batch, batch + numberOfFacets}});
    events.push_back("indexed " + std::to_string(numberOfVertices) + " " + std::to_string(numberOfFacets));
    // The batch is already stored, so its zero-based index is size minus one: with refuseIndexedAt
    // 0 the first batch is refused yet kept.
    return refuseIndexedAt != int(indexed.size()) - 1;
}

}  // namespace Velk::test
