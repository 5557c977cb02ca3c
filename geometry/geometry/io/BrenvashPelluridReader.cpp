// Every chunk's length is checked against what remains of its parent before anything of it is read,
// so a damaged length cannot carry the walk into its neighbours' bytes.

#include <geometry/io/BrenvashPelluridReader.h>
#include <platform/io/FileInputStream.h>
#include <platform/math/Matrix4x4.h>
#include <platform/system/Exception.h>

#include <algorithm>
#include <string>
#include <vector>

#include "detail/Bytes.h"
#include "detail/ParseErrors.h"
#include "detail/ReaderRun.h"

namespace Velk {
namespace {

constexpr std::uint16_t MAIN = 0x4D4D;
constexpr std::uint16_t MODEL = 0x3D3D;
constexpr std::uint16_t OBJECT = 0x4000;
constexpr std::uint16_t MESH = 0x4100;
constexpr std::uint16_t VERTICES = 0x4110;
constexpr std::uint16_t FACES = 0x4120;
constexpr std::uint16_t MATRIX = 0x4160;
// Bytes of a chunk's head: 2 for the id and 4 for the length. A length counts the head too, so 6
// is the smallest valid one.
constexpr std::uint64_t HEAD = 6;

/// Malformed chunks; the format has no lines.
[[noreturn]] void fail(std::string const& cause) { detail::failParse(0, cause); }

std::string hex(std::uint16_t id) {
    static char const* const digits = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4)
        text += digits[(id >> shift) & 15];
    return text;
}

}  // namespace

// The state of one import. It refers to the reader and the run, so it may not outlive them.
struct BrenvashPelluridReader::Walk {
    BrenvashPelluridReader& reader;
    detail::ReaderRun& run;
    detail::ByteSource source;
    std::vector<Vector3D> vertices;
    Matrix4x4 transform;
    bool firstFacet = true;
    /// The input ended inside a vertex or face list.
    bool cut = false;

    Walk(BrenvashPelluridReader& reader_, detail::ReaderRun& run_, InputStream& input)
        : reader(reader_), run(run_), source(input) {}

    /// The whole file; false when the stream refused.
    bool file() {
        std::uint16_t const id = source.get<std::uint16_t>();
        std::uint32_t const length = source.get<std::uint32_t>();
        if (id != MAIN) fail("a first chunk of id " + hex(id) + " where the main chunk 0x4d4d belongs");
        if (length < HEAD) fail("a main chunk of " + std::to_string(length) + " bytes, shorter than its head");
        // The main chunk does not let a zero length end its children, so there it fails as a
        // length below 6; models, objects and meshes pass true.
        return children(length - HEAD, false, [this](std::uint16_t child, std::uint32_t size, std::uint64_t& used) {
            return child == MODEL ? nested(size, used, &Walk::model) : true;
        });
    }

    /// Walks the children in `remaining` bytes; `handle(id, length, consumed)` reads a child and
    /// adds what it read to `consumed`.
    template <class Handle>
    bool children(std::uint64_t remaining, bool zeroEnds, Handle handle) {
        // `remaining` counts the parent's bytes not yet walked and must reach exactly 0. With 20
        // left, a child of 14 leaves 6, just enough for one more head without content.
        while (remaining != 0) {
            // A child's head may not reach into what follows the parent.
            if (remaining < HEAD)
                fail("a chunk whose children leave " + std::to_string(remaining) + " bytes, too few for a head");
            std::uint16_t const id = source.get<std::uint16_t>();
            std::uint32_t const length = source.get<std::uint32_t>();
            // Tested before the length check below, which refuses 0. Once the rest is passed over,
            // the source stands at the parent's end, where the level above goes on.
            if (zeroEnds && length == 0) {
                // The parent counts as read whole: pass over what follows the empty child in it.
                source.skip(remaining - std::min<std::uint64_t>(remaining, HEAD));
                return true;
            }
            // A longer child would run into its parent's neighbours, and one below 6 could not
            // even hold the head just read; `nested` and `object` rely on this when they subtract
            // from the length.
            if (length > remaining || length < HEAD) {
                fail("chunk " + hex(id) + " of " + std::to_string(length) + " bytes where " +
                     std::to_string(remaining) + " remain in its parent");
            }
            std::uint64_t used = HEAD;
            if (!handle(id, length, used)) return false;
            if (length < used) {
                fail("chunk " + hex(id) + " of " + std::to_string(length) + " bytes holds " + std::to_string(used));
            }
            // Passes over what the handler left: the whole content of an unknown chunk, or the
            // tail of a list. A list of one vertex in a chunk of 30 bytes has used 6 + 2 + 12 =
            // 20, so 10 are skipped.
            source.skip(length - used);
            remaining -= length;
        }
        return true;
    }

    // Claims the whole chunk as used before walking it, since `children` either ends exactly at
    // the chunk's end, throws or answers false; the caller then has nothing left to skip.
    bool nested(std::uint32_t length, std::uint64_t& used, bool (Walk::*walk)(std::uint64_t)) {
        used = length;
        return (this->*walk)(length - HEAD);
    }

    bool model(std::uint64_t remaining) {
        return children(remaining, true, [this](std::uint16_t id, std::uint32_t length, std::uint64_t& used) {
            return id == OBJECT ? object(length, used) : true;
        });
    }

    // The name stands between the head and the children and has no length of its own, so its bytes
    // are counted up to and including the zero: "Box" makes `name` 4 and leaves length - 10 bytes
    // for the children.
    bool object(std::uint32_t length, std::uint64_t& used) {
        std::uint64_t name = 0;
        for (char c = 1; c != '\0'; ++name) {
            if (HEAD + name + 1 > length) fail("an object name that runs past its chunk");
            source.read(&c, 1);
        }
        used = length;
        return children(length - HEAD - name, true, [this](std::uint16_t id, std::uint32_t size, std::uint64_t& inner) {
            return id == MESH ? nested(size, inner, &Walk::mesh) : true;
        });
    }

    bool mesh(std::uint64_t remaining) {
        // Face indices count within one mesh, so the list starts empty: a face list that comes
        // before its vertex list fails on its first face.
        vertices.clear();
        transform = Matrix4x4();
        bool const result =
            children(remaining, true, [this](std::uint16_t id, std::uint32_t length, std::uint64_t& used) {
                if (id == VERTICES) return readVertices(length, used);
                if (id == FACES) return readFaces(length, used);
                if (id == MATRIX) {
                    if (length < HEAD + 48) fail("a matrix chunk of " + std::to_string(length) + " bytes");
                    unsigned char scratch[48];
                    source.read(scratch, sizeof scratch);
                    used += 48;
                }
                return true;
            });
        vertices = {};
        return result;
    }

    /// Reads a list, noting an input that ends inside it.
    template <class Body>
    bool list(Body body) {
        // Notes the end and throws it on, since the run treats an end of data as normal; `import`
        // reads `cut` afterwards to turn the answer into false.
        try {
            return body();
        } catch (EndOfStreamException const&) {
            cut = true;
            throw;
        }
    }

    bool readVertices(std::uint32_t length, std::uint64_t& used) {
        return list([&] {
            std::uint64_t const n = source.get<std::uint16_t>();
            // Three vertices need 6 + 2 + 36 = 44 bytes. Surplus bytes are allowed and skipped by
            // `children`.
            if (HEAD + 2 + 12 * n > length) {
                fail(std::to_string(n) + " vertices in a chunk of " + std::to_string(length) + " bytes");
            }
            vertices.clear();
            for (std::uint64_t i = 0; i < n; ++i) {
                // Separate statements fix the order of the reads; as arguments of one call they
                // could be evaluated in another order.
                double const x = source.get<float>();
                double const y = source.get<float>();
                double const z = source.get<float>();
                vertices.emplace_back(x, y, z);
            }
            used += 2 + 12 * n;
            return true;
        });
    }

    bool readFaces(std::uint32_t length, std::uint64_t& used) {
        return list([&] {
            std::uint64_t const n = source.get<std::uint16_t>();
            if (HEAD + 2 + 8 * n > length) {
                fail(std::to_string(n) + " faces in a chunk of " + std::to_string(length) + " bytes");
            }
            for (std::uint64_t i = 0; i < n; ++i) {
                // A face takes 8 bytes: three corner indices and a fourth value that is read to
                // keep in step and not used further.
                std::uint16_t corner[4];
                for (std::uint16_t& value : corner)
                    value = source.get<std::uint16_t>();
                if (!addFacet(corner)) return false;
            }
            used += 2 + 8 * n;
            return true;
        });
    }

    bool addFacet(std::uint16_t const* corner) {
        for (int k = 0; k < 3; ++k) {
            if (corner[k] >= vertices.size()) {
                fail("vertex index " + std::to_string(corner[k]) + " outside the " + std::to_string(vertices.size()) +
                     " vertices of its mesh");
            }
        }
        Vector3D const a = transform.transformPoint(vertices[corner[0]]);
        Vector3D const b = transform.transformPoint(vertices[corner[1]]);
        Vector3D const c = transform.transformPoint(vertices[corner[2]]);
        if (firstFacet) {
            // The box is this import's alone; the run grows it by the corners it accepts.
            reader.boundingBox = BoundingBox3D();
            firstFacet = false;
        }
        // The normal follows the right-hand rule: corners (0,0,0), (1,0,0) and (0,1,0) give
        // (0,0,1).
        Stereolithography::setFacet(run.next(), Vector3D::cross(b - a, c - a).getNormalized(), a, b, c);
        if (!run.commit()) return false;
        return run.getPending() < BATCH_SIZE || run.deliver();
    }
};

bool BrenvashPelluridReader::import(std::wstring const& path) {
    FileInputStream input(path, 80);
    return import(&input);
}

bool BrenvashPelluridReader::import(InputStream* input) {
    // Set before the null checks, so an import refused for want of a stream reports 0 facets.
    numberOfFacets = 0;
    if (stream == nullptr || input == nullptr) return false;
    detail::ReaderRun run(*stream, boundingBox, numberOfFacets, nullptr);
    if (!run.open() || !run.start()) return false;
    Walk walk(*this, run, *input);
    bool const result = run.runTextPattern([&walk] { return walk.file(); }, false);
    return result && !walk.cut;
}

bool BrenvashPelluridReader::isValid(std::wstring const& path) {
    FileInputStream input;
    if (!input.open(path, 80)) return false;
    // A file too short for a head counts as not valid: exceptions end here and do not reach the
    // caller. The length in the head is not looked at.
    try {
        detail::ByteSource source(input);
        unsigned char head[6];
        source.read(head, sizeof head);
        return detail::getUInt16LE(head) == MAIN;
    } catch (...) {
        return false;
    }
}

}  // namespace Velk
