#pragma once
// Paths in the system's temporary folder for tests that touch files, with any Unicode name.

#include <platform/text/Messages.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace Velk::test {

/// `path` as the standard library names files here, without a trip through the host's locale.
inline std::filesystem::path toFilesystemPath(std::wstring const& path) {
#ifdef _WIN32
    return std::filesystem::path(path);
#else
    return std::filesystem::path(Messages::getAsUTF8String(path));
#endif
}

inline std::wstring fromFilesystemPath(std::filesystem::path const& path) {
#ifdef _WIN32
    return path.wstring();
#else
    return Messages::getAsWideString(path.string());
#endif
}

/// A file name in a folder of its own that is removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder() {
        static int serial = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("velk-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                  std::to_string(serial++));
        std::filesystem::create_directories(folder);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    TemporaryFolder(TemporaryFolder const&) = delete;
    TemporaryFolder& operator=(TemporaryFolder const&) = delete;

    std::wstring getPath(std::wstring const& name) const { return fromFilesystemPath(folder) + L"/" + name; }

private:
    std::filesystem::path folder;
};

}  // namespace Velk::test
