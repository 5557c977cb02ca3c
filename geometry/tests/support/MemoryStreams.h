#pragma once
// Byte streams in memory for tests: an input that can deliver a few bytes at a time or fail at a
// chosen byte, and an output that can refuse to seek or take no more after a chosen byte.

#include <geometry/Facet.h>
#include <platform/io/InputStream.h>
#include <platform/io/OutputStream.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velk::test {

class MemoryInputStream : public InputStream {
public:
    explicit MemoryInputStream(std::string bytes_, std::uint64_t chunk_ = ~std::uint64_t(0))
        : bytes(std::move(bytes_)), chunk(chunk_) {}

    /// Throw IOException on the read that would deliver the byte at this offset.
    std::uint64_t failAt = ~std::uint64_t(0);
    /// Whether `getSize` tells the length.
    bool knowsSize = true;

    std::uint64_t read(void* buffer, std::uint64_t n) override;
    std::uint64_t getSize() const override { return knowsSize ? bytes.size() : 0; }

private:
    std::string bytes;
    std::uint64_t chunk;
    std::uint64_t position = 0;
};

class MemoryOutputStream : public OutputStream {
public:
    std::string bytes;
    bool seekable = true;
    /// The stream takes no byte beyond this offset: a write reaching it falls short.
    std::uint64_t capacity = ~std::uint64_t(0);
    std::uint64_t writes = 0;

    std::uint64_t write(void const* data, std::uint64_t n) override;
    bool isSeekable() const override { return seekable; }
    std::int64_t seek(std::int64_t offset, Relative origin) override;

private:
    std::uint64_t position = 0;
};

/// A binary STL file in memory, with `facets` records after the head.
std::string makeBinarySTL(std::vector<Facet> const& facets, std::string const& header = "");

}  // namespace Velk::test
