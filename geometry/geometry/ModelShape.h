#pragma once
// Models that triangulate themselves into shapes or faces. Counted: hold them by `Reference`.
// The two tolerances of `triangulate` belong to each model; a composite passes them on unchanged.

#include <geometry/Export.h>
#include <geometry/Face.h>
#include <geometry/FacetStream.h>
#include <geometry/Shape.h>
#include <platform/system/Memory.h>
#include <platform/system/ProgressListener.h>
#include <utility/Reference.h>

#include <cstdint>
#include <list>

namespace Velk {

class VELK_GEOMETRY_EXPORT ModelShape : public virtual ReferenceCountable {
public:
    ~ModelShape() override;

    /// 0 unless a model says otherwise.
    virtual std::uint64_t getMemoryUsage() const;
    /// A new model of the same kind and contents, sharing what this one refers to.
    virtual ModelShape* clone() const = 0;
    /// 0 unless a model says otherwise.
    virtual std::uint32_t getNumberOfFaces() const;
    /// The model's facets pushed to `stream`; false unless a model says otherwise.
    virtual bool triangulate(double tolerance, double angle, FacetStream* stream, ProgressListener* listener) const;
    /// Face `face` of the model; empty unless a model says otherwise.
    virtual Reference<Face> triangulate(double tolerance, double angle, std::uint32_t face,
                                        ProgressListener* listener) const;
    /// The whole model as a shape; empty unless a model says otherwise.
    virtual Reference<Shape> triangulate(double tolerance, double angle, ProgressListener* listener) const;
};

class VELK_GEOMETRY_EXPORT CompositeModelShape : public ModelShape {
public:
    using Models = std::list<Reference<ModelShape>>;

    CompositeModelShape() = default;
    ~CompositeModelShape() override;

    /// Appends a child model; an empty reference is skipped.
    void addModel(Reference<ModelShape> model);
    Models::const_iterator begin() const noexcept { return models.begin(); }
    Models::const_iterator end() const noexcept { return models.end(); }

    /// The sum over the models.
    std::uint64_t getMemoryUsage() const override;
    ModelShape* clone() const override;
    using ModelShape::triangulate;
    /// A `CompositeShape` of the children's shapes, in order; empty without models. The listener
    /// hears (0, n), then (i + 1, n) after each of the n models, then (n, n) once more; a refusal
    /// is told (n, n) and ends the run with the shapes gathered so far. The children get no
    /// listener.
    Reference<Shape> triangulate(double tolerance, double angle, ProgressListener* listener) const override;

private:
    Models models;
};

}  // namespace Velk
