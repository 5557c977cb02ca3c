// A stand-in for lib3mf with the C interface the 3MF reader calls, for tests. A "package" is a text
// file of lines: "o" starts a mesh object, "v x y z" adds a vertex to it, "t a b c" a triangle;
// "nomerge" makes merging fail and "broken" makes reading fail. It counts the objects it has
// handed out and not yet had released, and tells the count through `fake3mf_getlivehandles`.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
// C linkage keeps the names unmangled, so that they can be looked up by name in the built library.
#define FAKE3MF_EXPORT extern "C" __declspec(dllexport)
#else
// Keeps the functions visible even when the library is built with hidden symbols by default.
#define FAKE3MF_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#ifndef FAKE3MF_MINOR
// Can be set by the build, to produce a library that reports another minor version.
#define FAKE3MF_MINOR 4
#endif

namespace {

// Both lists are flat, with three entries for each vertex or triangle.
struct MeshObject {
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
};

struct Model {
    std::vector<MeshObject> meshes;
    bool mergeFails = false;
};

// One type stands behind every handle, so any of them can be cast and released the same way. The
// shared model lives until the last handle to it is released, in whatever order that happens. The
// position is used by iterators and meshes only.
struct Object {
    enum Kind { MODEL, READER, ITERATOR, MESH } kind;
    std::shared_ptr<Model> model;
    std::size_t position = 0;
    bool started = false;
    std::string error;
};

std::atomic<int> live{0};

// Each handle made here must be matched by one lib3mf_release, or the live count stays above zero.
Object* make(Object::Kind kind, std::shared_ptr<Model> model) {
    ++live;
    return new Object{kind, std::move(model), 0, false, {}};
}

Object* cast(void* handle) { return static_cast<Object*>(handle); }

constexpr std::int32_t FAILED = 1;
constexpr std::int32_t INVALID_PARAM = 2;

// The message stays on the handle the failing call was made on, and lib3mf_getlasterror has to be
// asked with that same handle.
std::int32_t fail(Object* object, char const* message) {
    if (object != nullptr) object->error = message;
    return FAILED;
}

}  // namespace

FAKE3MF_EXPORT int fake3mf_getlivehandles() { return live; }

FAKE3MF_EXPORT std::int32_t lib3mf_getlibraryversion(std::uint32_t* major, std::uint32_t* minor, std::uint32_t* micro) {
    *major = 2;
    *minor = FAKE3MF_MINOR;
    *micro = 1;
    return 0;
}

FAKE3MF_EXPORT std::int32_t lib3mf_createmodel(void** model) {
    *model = make(Object::MODEL, std::make_shared<Model>());
    return 0;
}

// The reader shares the model, so what it reads shows up through the model's own handle.
FAKE3MF_EXPORT std::int32_t lib3mf_model_queryreader(void* model, char const* kind, void** reader) {
    if (std::strcmp(kind, "3mf") != 0) return fail(cast(model), "unknown reader");
    *reader = make(Object::READER, cast(model)->model);
    return 0;
}

FAKE3MF_EXPORT std::int32_t lib3mf_reader_readfromfile(void* reader, char const* path) {
    std::ifstream file(path);
    if (!file) return fail(cast(reader), "cannot open the package");
    Model& model = *cast(reader)->model;
    std::string line;
    // Lines that start with any other word are skipped. A failure at "broken" keeps whatever was
    // read before it.
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "broken") return fail(cast(reader), "the package is broken");
        if (word == "nomerge") model.mergeFails = true;
        if (word == "o") model.meshes.emplace_back();
        // Vertices and triangles go to the latest mesh, so an "o" line must come before them.
        if (word == "v") {
            // Through strtof, so that a package can hold what no valid one does: "nan", "inf".
            std::string x, y, z;
            words >> x >> y >> z;
            model.meshes.back().vertices.insert(
                model.meshes.back().vertices.end(),
                {std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr), std::strtof(z.c_str(), nullptr)});
        }
        if (word == "t") {
            std::uint32_t a = 0, b = 0, c = 0;
            words >> a >> b >> c;
            model.meshes.back().triangles.insert(model.meshes.back().triangles.end(), {a, b, c});
        }
    }
    return 0;
}

FAKE3MF_EXPORT std::int32_t lib3mf_model_mergetomodel(void* model, void** merged) {
    // The merged model is a full copy with handles of its own, not a view of the first.
    if (cast(model)->model->mergeFails) return fail(cast(model), "cannot merge");
    *merged = make(Object::MODEL, std::make_shared<Model>(*cast(model)->model));
    return 0;
}

FAKE3MF_EXPORT std::int32_t lib3mf_model_getmeshobjects(void* model, void** iterator) {
    *iterator = make(Object::ITERATOR, cast(model)->model);
    return 0;
}

FAKE3MF_EXPORT std::int32_t lib3mf_resourceiterator_movenext(void* iterator, bool* hasNext) {
    Object& it = *cast(iterator);
    // The first call only steps onto the first mesh. With two meshes the calls leave the position
    // at 0, 1 and 2 and answer true, true and false.
    if (it.started) ++it.position;
    it.started = true;
    *hasNext = it.position < it.model->meshes.size();
    return 0;
}

FAKE3MF_EXPORT std::int32_t lib3mf_meshobjectiterator_getcurrentmeshobject(void* iterator, void** mesh) {
    Object& it = *cast(iterator);
    // Asking before the first step or after the last one is an error, not a null mesh.
    if (!it.started || it.position >= it.model->meshes.size()) return fail(&it, "no current object");
    Object* object = make(Object::MESH, it.model);
    object->position = it.position;
    *mesh = object;
    return 0;
}

// Serves the usual two calls: one with no room that only learns the count, then one that copies.
// Counts are in triples, so 12 floats are reported as 4 vertices. With too little room nothing is
// copied.
template <class T>
std::int32_t copyOut(std::vector<T> const& values, std::uint64_t room, std::uint64_t* needed, T* buffer) {
    *needed = values.size() / 3;
    if (room == 0) return 0;
    if (room < *needed) return INVALID_PARAM;
    std::memcpy(buffer, values.data(), values.size() * sizeof(T));
    return 0;
}

FAKE3MF_EXPORT std::int32_t lib3mf_meshobject_getvertices(void* mesh, std::uint64_t room, std::uint64_t* needed,
                                                          float (*buffer)[3]) {
    Object& m = *cast(mesh);
    // The buffer may be null in the call that only asks for the count, so it is not dereferenced
    // then.
    return copyOut(m.model->meshes[m.position].vertices, room, needed, buffer ? &buffer[0][0] : nullptr);
}

FAKE3MF_EXPORT std::int32_t lib3mf_meshobject_gettriangleindices(void* mesh, std::uint64_t room, std::uint64_t* needed,
                                                                 std::uint32_t (*buffer)[3]) {
    Object& m = *cast(mesh);
    return copyOut(m.model->meshes[m.position].triangles, room, needed, buffer ? &buffer[0][0] : nullptr);
}

FAKE3MF_EXPORT std::int32_t lib3mf_getlasterror(void* instance, std::uint32_t room, std::uint32_t* needed, char* buffer,
                                                bool* hasError) {
    std::string const& error = cast(instance)->error;
    *hasError = !error.empty();
    *needed = static_cast<std::uint32_t>(error.size() + 1);
    // The size includes the closing zero: "cannot merge" needs 13 bytes. With less room nothing is
    // copied, but the needed size is still reported.
    if (room >= *needed && buffer != nullptr) std::memcpy(buffer, error.c_str(), error.size() + 1);
    return 0;
}

FAKE3MF_EXPORT std::int32_t lib3mf_release(void* instance) {
    delete cast(instance);
    --live;
    return 0;
}
