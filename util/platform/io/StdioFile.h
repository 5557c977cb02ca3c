#pragma once
// A file through the C runtime's file functions, opened for one short write and closed again.

#include <platform/Export.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace Velk {

class VELK_UTILS_EXPORT StdioFile {
public:
    StdioFile() noexcept = default;
    StdioFile(StdioFile const&) = delete;
    StdioFile& operator=(StdioFile const&) = delete;
    /// Closes the file.
    ~StdioFile();

    /// Opens `path` (UTF-8; relative to the current folder) in text mode: "w" creates or empties it,
    /// "a" appends, creating it when missing. False when it cannot be opened.
    bool open(std::string const& path, char const* mode);
    bool isOpen() const noexcept { return file != nullptr; }
    /// Writes `text`; false when not all of it was written.
    bool write(std::string_view text);
    void close() noexcept;

private:
    std::FILE* file = nullptr;
};

}  // namespace Velk
