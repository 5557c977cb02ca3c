#pragma once
// Bytes read from a file.

#include <platform/Export.h>
#include <platform/io/InputStream.h>

#include <memory>
#include <string>

namespace Velk {

namespace detail {
class FileHandle;
}

class VELK_UTILS_EXPORT FileInputStream : public InputStream {
public:
    FileInputStream();
    /// Opens `path` for reading; throws IOException with the path and the system's reason.
    /// `flags` is accepted for callers that pass the library's read flags; it changes nothing.
    explicit FileInputStream(std::wstring const& path, unsigned flags = 0);
    FileInputStream(FileInputStream const&) = delete;
    FileInputStream& operator=(FileInputStream const&) = delete;
    ~FileInputStream() override;

    /// Opens `path`, closing any file open before; false when it cannot be opened.
    bool open(std::wstring const& path, unsigned flags = 0);
    void close();
    bool isOpen() const;

    std::uint64_t read(void* buffer, std::uint64_t n) override;
    bool isSeekable() const override;
    std::int64_t seek(std::int64_t offset, int origin) override;
    std::uint64_t getSize() const override;

private:
    std::unique_ptr<detail::FileHandle> file;
    std::wstring path;
};

}  // namespace Velk
