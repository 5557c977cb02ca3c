#pragma once
// A sink of bytes.

#include <platform/Export.h>

#include <cstdint>

namespace Velk {

class VELK_UTILS_EXPORT OutputStream {
public:
    enum Relative { START = 0, CURRENT = 1, END = 2 };

    virtual ~OutputStream();

    /// Writes up to `n` bytes: the number written, fewer (or 0) when the destination takes no more.
    virtual std::uint64_t write(void const* bytes, std::uint64_t n) = 0;
    virtual bool isSeekable() const { return false; }
    /// The new position, negative on failure.
    virtual std::int64_t seek(std::int64_t offset, Relative origin);
    /// Hands buffered bytes on; false when that fails.
    virtual bool flush() { return true; }
    /// Ends the output; false when what was written could not be kept.
    virtual bool close() { return true; }
    virtual bool isOpen() const { return true; }
};

}  // namespace Velk
