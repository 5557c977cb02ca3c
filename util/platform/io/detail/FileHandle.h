#pragma once
// The operating system's file calls, behind one small class. Not installed.

#include <cstdint>
#include <string>

namespace Velk::detail {

class FileHandle {
public:
    enum class Mode { Read, ReadWrite, Create };

    FileHandle() noexcept = default;
    FileHandle(FileHandle const&) = delete;
    FileHandle& operator=(FileHandle const&) = delete;
    ~FileHandle();

    /// Opens `path`; on failure false, with the system's reason in `getError()`.
    bool open(std::wstring const& path, Mode mode);
    /// False when the system reports that the file could not be closed cleanly.
    bool close() noexcept;
    bool isOpen() const noexcept { return descriptor >= 0; }

    /// Bytes read, 0 at the end; -1 on error.
    std::int64_t read(void* buffer, std::uint64_t n) noexcept;
    /// Bytes written before the first failure.
    std::uint64_t write(void const* bytes, std::uint64_t n) noexcept;
    /// The new position, -1 on failure.
    std::int64_t seek(std::int64_t offset, int origin) noexcept;
    /// The length, -1 on failure.
    std::int64_t getSize() const noexcept;
    bool truncateHere() noexcept;
    bool isRegular() const noexcept;

    /// The system's reason for the last failure.
    std::string const& getError() const noexcept { return error; }
    void recordError();

private:
    int descriptor = -1;
    std::string error;
};

}  // namespace Velk::detail
