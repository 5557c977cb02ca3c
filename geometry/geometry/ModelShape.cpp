#include <geometry/ModelShape.h>

namespace Velk {

ModelShape::~ModelShape() = default;
std::uint64_t ModelShape::getMemoryUsage() const { return 0; }
std::uint32_t ModelShape::getNumberOfFaces() const { return 0; }
bool ModelShape::triangulate(double, double, FacetStream*, ProgressListener*) const { return false; }
Reference<Face> ModelShape::triangulate(double, double, std::uint32_t, ProgressListener*) const { return {}; }
Reference<Shape> ModelShape::triangulate(double, double, ProgressListener*) const { return {}; }

CompositeModelShape::~CompositeModelShape() = default;

void CompositeModelShape::addModel(Reference<ModelShape> model) {
    if (model) models.push_back(std::move(model));
}

std::uint64_t CompositeModelShape::getMemoryUsage() const {
    std::uint64_t total = 0;
    for (Reference<ModelShape> const& model : models)
        total += model->getMemoryUsage();
    return total;
}

ModelShape* CompositeModelShape::clone() const { return new CompositeModelShape(*this); }

Reference<Shape> CompositeModelShape::triangulate(double tolerance, double angle, ProgressListener* listener) const {
    if (models.empty()) return {};
    auto* const composite = new CompositeShape;
    Reference<Shape> result(composite);
    std::uint64_t const n = models.size();
    if (listener != nullptr && !listener->onProgress(0, n)) return result;
    std::uint64_t done = 0;
    for (Reference<ModelShape> const& model : models) {
        Reference<Shape> shape = model->triangulate(tolerance, angle, nullptr);
        if (shape) composite->addShape(std::move(shape));
        ++done;
        if (listener != nullptr && !listener->onProgress(done, n)) {
            listener->onProgress(n, n);
            return result;
        }
    }
    if (listener != nullptr) listener->onProgress(n, n);
    return result;
}

}  // namespace Velk
