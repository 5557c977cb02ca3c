#pragma once
// Bytes written to a file, which is created or emptied when opened.

#include <platform/Export.h>
#include <platform/io/OutputStream.h>

#include <memory>
#include <string>

namespace Velk {

namespace detail {
class FileHandle;
}

class VELK_UTILS_EXPORT FileOutputStream : public OutputStream {
public:
    FileOutputStream();
    /// Creates `path`; throws IOException with the path and the system's reason.
    /// `flags` is accepted for callers that pass the library's create flags; it changes nothing.
    explicit FileOutputStream(std::wstring const& path, unsigned flags = 0);
    FileOutputStream(FileOutputStream const&) = delete;
    FileOutputStream& operator=(FileOutputStream const&) = delete;
    ~FileOutputStream() override;

    /// Creates `path`, closing any file open before; false when it cannot be created.
    bool open(std::wstring const& path, unsigned flags = 0);

    std::uint64_t write(void const* bytes, std::uint64_t n) override;
    bool isSeekable() const override;
    std::int64_t seek(std::int64_t offset, Relative origin) override;
    bool close() override;
    bool isOpen() const override;

private:
    std::unique_ptr<detail::FileHandle> file;
};

}  // namespace Velk
