/*
 * Holds one C runtime file pointer, null whenever nothing is open; `open` and the destructor both
 * go through `close`, so a second open never leaks the first file.
 */
#include <platform/io/StdioFile.h>
#include <platform/text/Messages.h>

namespace Velk {

StdioFile::~StdioFile() { close(); }

bool StdioFile::open(std::string const& path, char const* mode) {
    close();
#ifdef _WIN32
    std::wstring const wideMode = Messages::getAsWideString(mode);
    file = _wfopen(Messages::getAsWideString(path).c_str(), wideMode.c_str());
#else
    file = std::fopen(path.c_str(), mode);
#endif
    return file != nullptr;
}

bool StdioFile::write(std::string_view text) {
    if (file == nullptr) return false;
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

void StdioFile::close() noexcept {
    if (file != nullptr) std::fclose(file);
    // Makes a repeated close do nothing.
    file = nullptr;
}

}  // namespace Velk
