#pragma once
// Building binary files in tests, value by value in either byte order, a seekable input over them,
// and a sink that keeps indexed batches as they come.

#include <geometry/Facet.h>
#include <platform/io/InputStream.h>
#include <support/RecordingStream.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace Velk::test {

/// Bytes appended value by value; `big` turns every later value big-endian.
class Bytes {
public:
    bool big = false;
    std::string data;

    Bytes& raw(std::string const& text) {
        data += text;
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        data.append(n, '\0');
        return *this;
    }
    Bytes& u8(std::uint8_t v) { return put(v, 1); }
    Bytes& u16(std::uint16_t v) { return put(v, 2); }
    Bytes& u32(std::uint32_t v) { return put(v, 4); }
    Bytes& i32(std::int32_t v) { return put(static_cast<std::uint32_t>(v), 4); }
    Bytes& u64(std::uint64_t v) { return put(v, 8); }
    Bytes& i16(std::int16_t v) { return put(static_cast<std::uint16_t>(v), 2); }
    Bytes& f32(float v) { return put(std::bit_cast<std::uint32_t>(v), 4); }
    Bytes& f64(double v) { return put(std::bit_cast<std::uint64_t>(v), 8); }
    std::size_t size() const { return data.size(); }
    /// Overwrites the little- or big-endian u32 at `offset`.
    void setU32(std::size_t offset, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            int const shift = big ? 8 * (3 - i) : 8 * i;
            data[offset + i] = static_cast<char>(v >> shift);
        }
    }

private:
    Bytes& put(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) {
            int const shift = big ? 8 * (width - 1 - i) : 8 * i;
            data.push_back(static_cast<char>(v >> shift));
        }
        return *this;
    }
};

/// An input over bytes in memory that can seek, as files can.
class SeekableInputStream : public InputStream {
public:
    explicit SeekableInputStream(std::string bytes_) : bytes(std::move(bytes_)) {}
    std::uint64_t read(void* buffer, std::uint64_t n) override;
    bool isSeekable() const override { return true; }
    std::int64_t seek(std::int64_t offset, int origin) override;
    std::uint64_t getSize() const override { return bytes.size(); }

private:
    std::string bytes;
    std::uint64_t position = 0;
};

/// Records an indexed batch as "indexed <vertices> <facets>" and keeps it, instead of the
/// conversion to facets.
class IndexedRecorder : public RecordingStream {
public:
    struct Batch {
        std::vector<Vertex3D> vertices;
        std::vector<Stereolithography::ReferenceFacet> facets;
    };
    std::vector<Batch> indexed;

    using RecordingStream::onFacets;
    bool onFacets(Vertex3D const* vertices, std::uint64_t numberOfVertices,
                  Stereolithography::ReferenceFacet const* facets, std::uint64_t numberOfFacets) override;
    /// `refuseAt` counts indexed batches too.
    int refuseIndexedAt = -1;
};

}  // namespace Velk::test
