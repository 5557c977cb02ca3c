#pragma once
// A file opened for reading, or for reading and writing in place.

#include <platform/Export.h>
#include <utility/System.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Velk {

namespace detail {
class FileHandle;
}

class VELK_UTILS_EXPORT File {
public:
    /// Access 1 reads; access 3 reads and writes. Both need the file to exist.
    enum Access : unsigned { READ = 1, WRITE = 2, READ_WRITE = 3 };
    /// The status of a failed call.
    static constexpr std::uint32_t FAILED = 1;

    File();
    File(File const&) = delete;
    File& operator=(File const&) = delete;
    ~File();

    /// `flags` is accepted for callers that pass the library's open flags; it changes nothing.
    System::Status open(std::wstring const& path, unsigned access, unsigned flags = 0);
    void close();
    bool isOpen() const;

    /// Reads up to `n` bytes; the number read and the status.
    System::Result<unsigned> read(void* buffer, unsigned n);
    /// Writes `n` bytes; a short write is a failure.
    System::Result<unsigned> write(void const* bytes, unsigned n);
    /// The length, 0 when unknown.
    std::uint64_t getSize() const;
    /// Moves to `offset` from the start (0), the current position (1) or the end (2).
    System::Status setPosition(std::int64_t offset, int origin);
    /// Ends the file at the current position.
    System::Status setEndOfFile();

private:
    std::unique_ptr<detail::FileHandle> handle;
};

}  // namespace Velk
