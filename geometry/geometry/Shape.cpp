#include <geometry/Shape.h>
#include <platform/system/Debug.h>

#include <mutex>

namespace Velk {

namespace {
// A refusal empties the buffer, but a throwing sink leaves facets in it; they go with the walk.
template <class Walk>
bool walkThrough(BufferedFacetStream& buffer, Walk&& walk) {
    try {
        return walk();
    } catch (...) {
        buffer.discard();
        throw;
    }
}
}  // namespace

Shape::~Shape() = default;
bool Shape::hasFaces() const { return false; }
std::uint32_t Shape::getNumberOfFaces() const { return 0; }
std::uint64_t Shape::getMemoryUsage() const { return 0; }
bool Shape::traverse(FacetStream*, ProgressListener*) const { return false; }

// A copy starts with a count of its own, and copies the faces only under the other's lock.
// NOLINTNEXTLINE(bugprone-copy-constructor-init)
SequentialShape::SequentialShape(SequentialShape const& other)
    // NOLINTNEXTLINE(readability-redundant-member-init)
    : ReferenceCountable(), Shape(other), displayList(other.displayList) {
    std::lock_guard<FastSpinLock> guard(other.lock);
    faces = other.faces;  // NOLINT(cppcoreguidelines-prefer-member-initializer)
}

SequentialShape& SequentialShape::operator=(SequentialShape const& other) {
    if (this == &other) return *this;
    Faces copied;
    {
        std::lock_guard<FastSpinLock> guard(other.lock);
        copied = other.faces;
    }
    std::lock_guard<FastSpinLock> guard(lock);
    faces = std::move(copied);
    displayList = other.displayList;
    return *this;
}

SequentialShape::~SequentialShape() = default;

void SequentialShape::addFace(Reference<Face> face) {
    std::lock_guard<FastSpinLock> guard(lock);
    faces.push_back(std::move(face));
}

SequentialShape::Faces::const_iterator SequentialShape::begin() const {
    std::lock_guard<FastSpinLock> guard(lock);
    return faces.begin();
}

SequentialShape::Faces::const_iterator SequentialShape::end() const {
    std::lock_guard<FastSpinLock> guard(lock);
    return faces.end();
}

bool SequentialShape::hasFaces() const { return !faces.empty(); }
std::uint32_t SequentialShape::getNumberOfFaces() const { return static_cast<std::uint32_t>(faces.size()); }

std::uint64_t SequentialShape::getMemoryUsage() const {
    std::uint64_t total = 0;
    for (Reference<Face> const& face : faces) {
        if (face) total += face->getMemoryUsage();
    }
    return total;
}

bool SequentialShape::traverse(BufferedFacetStream& buffer, ProgressListener*) const {
    for (Reference<Face> const& face : faces) {
        if (!face || !face->hasFacets()) continue;
        std::vector<Facet> const& facets = face->getFacets();
        if (!buffer.onFacets(facets.data(), facets.size())) return false;
    }
    return true;
}

bool SequentialShape::traverse(FacetStream* _stream, ProgressListener* listener) const {
    VELK_CHECK(_stream);
    if (_stream == nullptr) return false;
    BufferedFacetStream buffer(_stream);
    return walkThrough(buffer, [&] {
        return _stream->onOpen() && traverse(buffer, listener) && buffer.flush() && _stream->onClose();
    });
}

CompositeShape::~CompositeShape() = default;

void CompositeShape::addShape(Reference<Shape> shape) { shapes.push_back(std::move(shape)); }

bool CompositeShape::hasFaces() const {
    for (Reference<Shape> const& shape : shapes) {
        if (shape && shape->hasFaces()) return true;
    }
    return false;
}

std::uint32_t CompositeShape::getNumberOfFaces() const {
    std::uint32_t total = 0;
    for (Reference<Shape> const& shape : shapes) {
        if (shape) total += shape->getNumberOfFaces();
    }
    return total;
}

std::uint64_t CompositeShape::getMemoryUsage() const {
    std::uint64_t total = 0;
    for (Reference<Shape> const& shape : shapes) {
        if (shape) total += shape->getMemoryUsage();
    }
    return total;
}

bool CompositeShape::traverse(FacetStream* _stream, ProgressListener* listener) const {
    VELK_CHECK(_stream);
    if (_stream == nullptr) return false;
    BufferedFacetStream buffer(_stream);
    return walkThrough(buffer, [&] {
        if (!_stream->onOpen()) return false;
        for (Reference<Shape> const& shape : shapes) {
            if (shape && !shape->traverse(&buffer, listener)) {
                buffer.discard();  // A child that refused may have left facets behind.
                return false;
            }
        }
        return buffer.flush() && _stream->onClose();
    });
}

}  // namespace Velk
