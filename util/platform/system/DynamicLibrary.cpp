/*
 * Wraps the system's loader, LoadLibraryExW on Windows and dlopen elsewhere, behind one owned
 * handle. A null handle means nothing is loaded, and opening, moving and closing all keep to that,
 * so each loaded handle is released once. A failed open leaves its reason as UTF-8 text.
 */
#include <platform/system/DynamicLibrary.h>

#include <platform/text/Messages.h>
#include <filesystem>

#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace Velk {

// The source is left with a null handle, so its destructor unloads nothing.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)), error(std::move(other.error)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    // Without this test, self-assignment would unload the library it is meant to keep.
    if (this != &other) {
        close();
        handle = std::exchange(other.handle, nullptr);
        error = std::move(other.error);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() { close(); }

std::wstring DynamicLibrary::getPathInFolder(std::wstring const& folder, std::wstring const& fileName) {
#ifdef _WIN32
    wchar_t const separator = L'\\';
    bool const ends = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
#else
    wchar_t const separator = L'/';
    bool const ends = !folder.empty() && folder.back() == L'/';
#endif
    // No folder is the current one, never the system's search path.
    if (folder.empty()) return std::wstring(L".") + separator + fileName;
    // Both "lib" and "lib/" joined with "a.so" give "lib/a.so".
    return ends ? folder + fileName : folder + separator + fileName;
}

#ifdef _WIN32

bool DynamicLibrary::open(std::wstring const& path) {
    close();
    // An absolute path, searched for its dependencies from its own folder: a library of the same name
    // beside the host program or on the search path must not be taken instead.
    std::error_code ignored;
    // With an error code, failure gives an empty path instead of an exception; the load then falls
    // back to the path as given.
    std::wstring const absolute = std::filesystem::absolute(std::filesystem::path(path), ignored).wstring();
    handle = reinterpret_cast<void*>(
        ::LoadLibraryExW(absolute.empty() ? path.c_str() : absolute.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (handle == nullptr)
        error = "cannot load " + Messages::getAsUTF8String(path) + " (error " + std::to_string(::GetLastError()) + ")";
    return handle != nullptr;
}

void DynamicLibrary::close() noexcept {
    if (handle != nullptr) ::FreeLibrary(reinterpret_cast<HMODULE>(handle));
    // Cleared so that closing again, or destruction after a close, does nothing.
    handle = nullptr;
}

void* DynamicLibrary::getSymbol(char const* name) const noexcept {
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}

#else

bool DynamicLibrary::open(std::wstring const& path) {
    close();
    // RTLD_NOW resolves undefined symbols here, so a missing function fails the open and not a
    // later call; RTLD_LOCAL keeps this library's symbols from serving libraries loaded later.
    handle = ::dlopen(Messages::getAsUTF8String(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Reading the message also clears it, so it is fetched once and kept.
        char const* reason = ::dlerror();
        error = reason != nullptr ? reason : "cannot load " + Messages::getAsUTF8String(path);
    }
    return handle != nullptr;
}

void DynamicLibrary::close() noexcept {
    if (handle != nullptr) ::dlclose(handle);
    handle = nullptr;
}

void* DynamicLibrary::getSymbol(char const* name) const noexcept {
    if (handle == nullptr) return nullptr;
    return ::dlsym(handle, name);
}

#endif

}  // namespace Velk
