#pragma once
// Shapes: triangulated geometry kept for display and export. A `SequentialShape` is an ordered
// list of faces, a `CompositeShape` an ordered list of shapes. Counted: hold them by `Reference`;
// copies share the faces and shapes they hold.

#include <geometry/BufferedFacetStream.h>
#include <geometry/Export.h>
#include <geometry/Face.h>
#include <geometry/FacetStream.h>
#include <geometry/visualization/DisplayList.h>
#include <platform/system/Memory.h>
#include <platform/system/ProgressListener.h>
#include <platform/system/SpinLock.h>
#include <utility/Reference.h>

#include <cstdint>
#include <list>

namespace Velk {

class VELK_GEOMETRY_EXPORT Shape : public virtual ReferenceCountable {
public:
    ~Shape() override;

    /// False unless a shape says otherwise.
    virtual bool hasFaces() const;
    virtual std::uint32_t getNumberOfFaces() const;
    virtual std::uint64_t getMemoryUsage() const;
    /// Sends the facets to `stream` as a run of its own; false unless a shape says otherwise.
    virtual bool traverse(FacetStream* stream, ProgressListener* listener) const;
};

class VELK_GEOMETRY_EXPORT SequentialShape : public Shape {
public:
    using Faces = std::list<Reference<Face>>;

    SequentialShape() = default;
    /// The same faces, a lock of its own (free), and a display list without an id.
    SequentialShape(SequentialShape const& other);
    SequentialShape& operator=(SequentialShape const& other);
    ~SequentialShape() override;

    /// Appends under the lock.
    void addFace(Reference<Face> face);
    /// Iterators over the faces, each read under the lock.
    Faces::const_iterator begin() const;
    Faces::const_iterator end() const;

    bool hasFaces() const override;
    std::uint32_t getNumberOfFaces() const override;
    /// The sum over the faces.
    std::uint64_t getMemoryUsage() const override;
    /// `onOpen`, the faces' facets in order through a 910-facet buffer, `onClose`; stops at the
    /// first false. The listener is not called. A null stream is reported by the check "_stream"
    /// and gives false.
    bool traverse(FacetStream* _stream, ProgressListener* listener) const override;
    /// Each face's facets into `buffer`, in order, without opening or closing it.
    bool traverse(BufferedFacetStream& buffer, ProgressListener* listener) const;

    DisplayList displayList;

private:
    Faces faces;
    mutable FastSpinLock lock;
};

class VELK_GEOMETRY_EXPORT CompositeShape : public Shape {
public:
    using Shapes = std::list<Reference<Shape>>;

    CompositeShape() = default;
    ~CompositeShape() override;

    /// Keeps `shape` behind the others; an empty reference is kept and passed over by the queries.
    void addShape(Reference<Shape> shape);
    /// Lets go of every shape.
    void clear() noexcept { shapes.clear(); }
    Shapes::const_iterator begin() const noexcept { return shapes.begin(); }
    Shapes::const_iterator end() const noexcept { return shapes.end(); }

    /// Whether any shape has faces, asked in order.
    bool hasFaces() const override;
    std::uint32_t getNumberOfFaces() const override;
    std::uint64_t getMemoryUsage() const override;
    /// Nested runs: its own `onOpen`, then each child's whole run (its `onOpen`, batches and
    /// `onClose`) through one 910-facet buffer, then its own `onClose`. A stream that must see a
    /// single run, such as a file writer, needs a merge stream in front. The listener goes to the
    /// children. A null stream is reported by the check "_stream" and gives false.
    bool traverse(FacetStream* _stream, ProgressListener* listener) const override;

private:
    Shapes shapes;
};

}  // namespace Velk
