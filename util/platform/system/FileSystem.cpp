#include <platform/system/FileSystem.h>
#include <platform/text/Messages.h>

#include <filesystem>
#include <system_error>

namespace Velk {

namespace {
// Wide names are UTF-8 on POSIX whatever the locale, and the system's own on Windows.
std::filesystem::path toPath(std::wstring const& path) {
#ifdef _WIN32
    return std::filesystem::path(path);
#else
    return std::filesystem::path(Messages::getAsUTF8String(path));
#endif
}
std::wstring toWide(std::filesystem::path const& path) {
#ifdef _WIN32
    return path.wstring();
#else
    return Messages::getAsWideString(path.string());
#endif
}
}  // namespace

Validified<std::wstring> FileSystem::getAsLocalPath(std::wstring const& path) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos) return {};
    std::error_code error;
    std::filesystem::path const absolute = std::filesystem::absolute(toPath(path), error);
    if (error) return {};
    return Validified<std::wstring>(toWide(absolute));
}

}  // namespace Velk
