/*
 * Binds a set of lib3mf's C functions at construction and wraps them in methods that turn a
 * failing code into an exception and a returned object into an owning Handle. Data flows from
 * createModel through queryReader and readFromFile into the model, then through a mesh iterator to
 * flat vertex and index arrays. Each Handle made here points back to its Lib3MF and releases
 * through it, so that object must stay at its address while handles exist.
 */
#include "Lib3MF.h"

#include <platform/text/Messages.h>

#include <utility>

namespace Velk::detail {

#ifdef _WIN32
wchar_t const* const Lib3MF::FILE_NAME = L"lib3mf.2.dll";
#else
wchar_t const* const Lib3MF::FILE_NAME = L"lib3mf.so.2";
#endif

// The source is left with two nulls, so its destructor releases nothing and the object keeps a
// single owner.
Lib3MF::Handle::Handle(Handle&& other) noexcept
    : library(std::exchange(other.library, nullptr)), object(std::exchange(other.object, nullptr)) {}

Lib3MF::Handle& Lib3MF::Handle::operator=(Handle&& other) noexcept {
    // Without this test, a self-move would release the object and leave the handle empty.
    if (this != &other) {
        reset();
        library = std::exchange(other.library, nullptr);
        object = std::exchange(other.object, nullptr);
    }
    return *this;
}

void Lib3MF::Handle::reset() noexcept {
    // A default or moved-from handle holds nulls and is skipped. The release code is dropped
    // because this runs in destructors and must not throw.
    if (object != nullptr && library != nullptr) library->release(object);
    object = nullptr;
}

// F comes from the member pointer being filled, so the cast follows that declaration; the lookup
// checks the name alone, not the signature.
template <class F>
F Lib3MF::find(char const* name) const {
    void* const symbol = library.getSymbol(name);
    if (symbol == nullptr) throw Lib3MFException(-1, std::string("lib3mf lacks ") + name);
    return reinterpret_cast<F>(symbol);
}

Lib3MF::Lib3MF(std::wstring const& folder) {
    std::wstring const path = DynamicLibrary::getPathInFolder(folder, FILE_NAME);
    if (!library.open(path)) throw Lib3MFException(-1, library.getError());
    getLibraryVersion = find<decltype(getLibraryVersion)>("lib3mf_getlibraryversion");
    createModelCall = find<decltype(createModelCall)>("lib3mf_createmodel");
    queryReaderCall = find<decltype(queryReaderCall)>("lib3mf_model_queryreader");
    readFromFileCall = find<decltype(readFromFileCall)>("lib3mf_reader_readfromfile");
    mergeToModelCall = find<decltype(mergeToModelCall)>("lib3mf_model_mergetomodel");
    getMeshObjectsCall = find<decltype(getMeshObjectsCall)>("lib3mf_model_getmeshobjects");
    moveNextCall = find<decltype(moveNextCall)>("lib3mf_resourceiterator_movenext");
    getCurrentMeshObjectCall =
        find<decltype(getCurrentMeshObjectCall)>("lib3mf_meshobjectiterator_getcurrentmeshobject");
    getVerticesCall = find<decltype(getVerticesCall)>("lib3mf_meshobject_getvertices");
    getTriangleIndicesCall = find<decltype(getTriangleIndicesCall)>("lib3mf_meshobject_gettriangleindices");
    getLastError = find<decltype(getLastError)>("lib3mf_getlasterror");
    release = find<decltype(release)>("lib3mf_release");

    std::uint32_t major = 0, minor = 0, micro = 0;
    // No object exists yet to ask for a message, hence the null instance.
    check(getLibraryVersion(&major, &minor, &micro), nullptr);
    // Versions 2.4 and 2.9 pass, while 2.3, 1.9 and 3.0 throw.
    if (major != 2 || minor < 4) throw Lib3MFException(INCOMPATIBLE_BINARY_VERSION, "INCOMPATIBLEBINARYVERSION");
}

// The message is fetched in two calls, one for its size and one for its text. If either fails, the
// original code is still thrown with the plain "lib3mf error N".
void Lib3MF::check(Result code, void* instance) const {
    if (code == 0) return;
    std::string message = "lib3mf error " + std::to_string(code);
    if (instance != nullptr) {
        std::uint32_t needed = 0;
        bool hasError = false;
        if (getLastError(instance, 0, &needed, nullptr, &hasError) == 0 && hasError && needed > 0) {
            std::string text(needed, '\0');
            if (getLastError(instance, needed, &needed, text.data(), &hasError) == 0) {
                // Cuts the buffer at its first NUL: six bytes holding "error" and a terminator
                // become five characters.
                text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
                message += ": " + text;
            }
        }
    }
    throw Lib3MFException(code, message);
}

Lib3MF::Handle Lib3MF::createModel() const {
    void* model = nullptr;
    check(createModelCall(&model), nullptr);
    return Handle(*this, model);
}

Lib3MF::Handle Lib3MF::queryReader(Handle const& model, char const* kind) const {
    void* reader = nullptr;
    // On failure there is no reader, so the model is asked for the message.
    check(queryReaderCall(model.get(), kind, &reader), model.get());
    return Handle(*this, reader);
}

void Lib3MF::readFromFile(Handle const& reader, std::string const& utf8Path) const {
    check(readFromFileCall(reader.get(), utf8Path.c_str()), reader.get());
}

Lib3MF::Handle Lib3MF::mergeToModel(Handle const& model) const {
    void* merged = nullptr;
    check(mergeToModelCall(model.get(), &merged), model.get());
    return Handle(*this, merged);
}

Lib3MF::Handle Lib3MF::getMeshObjects(Handle const& model) const {
    void* iterator = nullptr;
    check(getMeshObjectsCall(model.get(), &iterator), model.get());
    return Handle(*this, iterator);
}

// Advances the iterator and tells whether it now stands on an item, so it must be called before
// each getCurrentMeshObject, the first included.
bool Lib3MF::moveNext(Handle const& iterator) const {
    bool hasNext = false;
    check(moveNextCall(iterator.get(), &hasNext), iterator.get());
    return hasNext;
}

Lib3MF::Handle Lib3MF::getCurrentMeshObject(Handle const& iterator) const {
    void* mesh = nullptr;
    check(getCurrentMeshObjectCall(iterator.get(), &mesh), iterator.get());
    return Handle(*this, mesh);
}

std::vector<float> Lib3MF::getVertices(Handle const& mesh) const {
    std::uint64_t needed = 0;
    // With no buffer, this call only reports the vertex count.
    check(getVerticesCall(mesh.get(), 0, &needed, nullptr), mesh.get());
    // The count is in vertices, so 8 of them need 24 floats.
    std::vector<float> values(static_cast<std::size_t>(needed) * 3);
    // The capacity goes by value, so the call may overwrite needed; the cast views the flat floats
    // as rows of three.
    check(getVerticesCall(mesh.get(), needed, &needed, reinterpret_cast<float(*)[3]>(values.data())), mesh.get());
    return values;
}

std::vector<std::uint32_t> Lib3MF::getTriangleIndices(Handle const& mesh) const {
    std::uint64_t needed = 0;
    check(getTriangleIndicesCall(mesh.get(), 0, &needed, nullptr), mesh.get());
    // Sized like the vertices: 12 triangles give 36 indices.
    std::vector<std::uint32_t> values(static_cast<std::size_t>(needed) * 3);
    check(getTriangleIndicesCall(mesh.get(), needed, &needed, reinterpret_cast<std::uint32_t(*)[3]>(values.data())),
          mesh.get());
    return values;
}

}  // namespace Velk::detail
