#pragma once
// A shared library loaded at run time, and the functions looked up in it. The library is unloaded
// when the object goes or `close` is called; a function taken from it must not be used after that.

#include <platform/Export.h>

#include <string>

namespace Velk {

class VELK_UTILS_EXPORT DynamicLibrary {
public:
    DynamicLibrary() noexcept = default;
    DynamicLibrary(DynamicLibrary const&) = delete;
    DynamicLibrary& operator=(DynamicLibrary const&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    ~DynamicLibrary();

    /// `fileName` in `folder`, joined with the system's separator; an empty folder is the current
    /// one, so that the system's search path is never consulted.
    static std::wstring getPathInFolder(std::wstring const& folder, std::wstring const& fileName);

    /// Loads the library at `path`, unloading any loaded before; false, with the system's reason in
    /// `getError`, when it cannot be loaded.
    bool open(std::wstring const& path);
    bool isOpen() const noexcept { return handle != nullptr; }
    void close() noexcept;
    /// The address of the exported symbol `name`, or null when the library has none (or none is
    /// loaded).
    void* getSymbol(char const* name) const noexcept;
    /// The reason the last `open` failed.
    std::string const& getError() const noexcept { return error; }

private:
    void* handle = nullptr;
    std::string error;
};

}  // namespace Velk
