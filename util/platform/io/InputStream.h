#pragma once
// A source of bytes.

#include <platform/Export.h>

#include <cstdint>

namespace Velk {

class VELK_UTILS_EXPORT InputStream {
public:
    virtual ~InputStream();

    /// Up to `n` bytes into `buffer`: the number delivered, possibly fewer, 0 at the end.
    /// A read error throws IOException; it is never the end of the data.
    virtual std::uint64_t read(void* buffer, std::uint64_t n) = 0;
    virtual bool isSeekable() const { return false; }
    /// Moves to `offset` from the start (origin 0), the current position (1) or the end (2).
    /// The new position, negative on failure.
    virtual std::int64_t seek(std::int64_t offset, int origin);
    /// The length in bytes, or 0 when unknown.
    virtual std::uint64_t getSize() const { return 0; }
};

}  // namespace Velk
