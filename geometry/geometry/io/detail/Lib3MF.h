#pragma once
// A small binding to the C interface of lib3mf, loaded at run time from a folder the caller names.
//
// Every call that lib3mf answers with a code other than 0 throws Lib3MFException with the message
// lib3mf gives for it. Each object lib3mf hands out is held by a `Handle`, which releases it; the
// library itself stays loaded while the `Lib3MF` object lives, so handles must go first.

#include <platform/system/DynamicLibrary.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velk::detail {

class Lib3MFException : public std::runtime_error {
public:
    Lib3MFException(std::int32_t code_, std::string const& message) : std::runtime_error(message), code(code_) {}
    std::int32_t getCode() const noexcept { return code; }

private:
    std::int32_t code;
};

class Lib3MF {
public:
    /// The library's file name.
    static wchar_t const* const FILE_NAME;
    /// The error code of a library too old or too new.
    static constexpr std::int32_t INCOMPATIBLE_BINARY_VERSION = 8;

    class Handle {
    public:
        Handle() noexcept = default;
        Handle(Lib3MF const& library_, void* object_) noexcept : library(&library_), object(object_) {}
        Handle(Handle&& other) noexcept;
        Handle& operator=(Handle&& other) noexcept;
        Handle(Handle const&) = delete;
        Handle& operator=(Handle const&) = delete;
        ~Handle() { reset(); }

        void* get() const noexcept { return object; }
        void reset() noexcept;

    private:
        Lib3MF const* library = nullptr;
        void* object = nullptr;
    };

    /// Loads the library from `folder` and checks its version: major 2, minor at least 4.
    explicit Lib3MF(std::wstring const& folder);
    Lib3MF(Lib3MF const&) = delete;
    Lib3MF& operator=(Lib3MF const&) = delete;

    Handle createModel() const;
    Handle queryReader(Handle const& model, char const* kind) const;
    void readFromFile(Handle const& reader, std::string const& utf8Path) const;
    Handle mergeToModel(Handle const& model) const;
    Handle getMeshObjects(Handle const& model) const;
    bool moveNext(Handle const& iterator) const;
    Handle getCurrentMeshObject(Handle const& iterator) const;
    /// The vertices as three floats each.
    std::vector<float> getVertices(Handle const& mesh) const;
    /// The triangles as three vertex indices each.
    std::vector<std::uint32_t> getTriangleIndices(Handle const& mesh) const;

private:
    using Result = std::int32_t;
    template <class F>
    F find(char const* name) const;
    /// Throws for a code other than 0, with the message `instance` holds.
    void check(Result code, void* instance) const;

    DynamicLibrary library;
    Result (*getLibraryVersion)(std::uint32_t*, std::uint32_t*, std::uint32_t*) = nullptr;
    Result (*createModelCall)(void**) = nullptr;
    Result (*queryReaderCall)(void*, char const*, void**) = nullptr;
    Result (*readFromFileCall)(void*, char const*) = nullptr;
    Result (*mergeToModelCall)(void*, void**) = nullptr;
    Result (*getMeshObjectsCall)(void*, void**) = nullptr;
    Result (*moveNextCall)(void*, bool*) = nullptr;
    Result (*getCurrentMeshObjectCall)(void*, void**) = nullptr;
    Result (*getVerticesCall)(void*, std::uint64_t, std::uint64_t*, float (*)[3]) = nullptr;
    Result (*getTriangleIndicesCall)(void*, std::uint64_t, std::uint64_t*, std::uint32_t (*)[3]) = nullptr;
    Result (*getLastError)(void*, std::uint32_t, std::uint32_t*, char*, bool*) = nullptr;
    Result (*release)(void*) = nullptr;
};

}  // namespace Velk::detail
