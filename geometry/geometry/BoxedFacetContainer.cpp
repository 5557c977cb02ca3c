#include <geometry/BoxedFacetContainer.h>
#include <platform/math/Triangle.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

// `divide` moves facets in whole pages: the node's pages are detached one by one and read through,
// each facet is copied once into a staging page of its octant or into a keep page, full staging
// pages go to the child as they are, and every page read is deleted at once. So the memory in use
// stays close to that of the facets themselves.

namespace Velk {
namespace {

using Page = SecondaryFacetContainer;
using OwnedPage = std::unique_ptr<Page>;

// The largest projection on the line's direction of the points where it meets the facets.
class ProjectionFacetStream : public FacetStream {
public:
    ProjectionFacetStream(Vector3D const& position_, Vector3D const& direction_)
        : position(position_),
          direction(direction_),
          maximum(static_cast<float>(Vector3D::dot(position_, direction_))) {}

    bool onOpen() override { return true; }
    bool onClose() override { return true; }
    using FacetStream::onFacets;
    bool onFacets(Facet const* facets, std::uint64_t count) override {
        Vector3D const through = position + direction;
        for (std::uint64_t i = 0; i < count; ++i) {
            Triangle const triangle(Stereolithography::getVertexA(facets[i]), Stereolithography::getVertexB(facets[i]),
                                    Stereolithography::getVertexC(facets[i]));
            Validified<double> const hit = triangle.getIntersection(position, through);
            if (hit.isValid()) maximum = std::max(maximum, static_cast<float>(hit.getValue()));
        }
        return true;
    }

    float getMaximum() const noexcept { return maximum; }

private:
    Vector3D position;
    Vector3D direction;
    float maximum;
};

// Pages filled in order, the last one partly; handed on in the order they were filled.
void appendAll(PrimaryFacetContainer& to, std::vector<OwnedPage>& pages) {
    for (OwnedPage& page : pages) {
        if (page->getNumberOfFacets() == 0) continue;
        page->setSize(page->getNumberOfFacets());
        to.append(page.release());
    }
    pages.clear();
}

/// Facets on their way down: a page per octant, and the facets that straddle the centre and stay.
struct Sorting {
    std::array<OwnedPage, 8> staging;
    std::vector<OwnedPage> keep;
};

/// Puts `facet` on the page of its octant around `centre`, or with those that stay; a full octant
/// page is handed to `spill` first, which empties the place.
template <class Spill>
void sortFacet(Facet const& facet, Vector3D const& centre, Sorting& sorting, Spill const& spill) {
    int const o = BoxedFacetContainer::getOctant(centre, facet);
    if (o < 0) {
        std::vector<OwnedPage>& keep = sorting.keep;
        if (keep.empty() || keep.back()->isFull()) keep.push_back(std::make_unique<Page>());
        keep.back()->add(facet);
        return;
    }
    OwnedPage& page = sorting.staging[o];
    if (page && page->isFull()) spill(o, page);
    if (!page) page = std::make_unique<Page>();
    page->add(facet);
}

}  // namespace

// ---- Entry

BoxedFacetContainer::Entry::Entry() = default;

BoxedFacetContainer::Entry::Entry(Entry const& other) : facets(other.facets) {
    for (int o = 0; o < 8; ++o) {
        if (other.children[o]) children[o] = std::make_unique<Entry>(*other.children[o]);
    }
}

BoxedFacetContainer::Entry& BoxedFacetContainer::Entry::operator=(Entry const& other) {
    if (this == &other) return *this;
    Entry copy(other);
    facets = copy.facets;
    children = std::move(copy.children);
    return *this;
}

BoxedFacetContainer::Entry::~Entry() = default;

void BoxedFacetContainer::Entry::clear() {
    facets.clear();
    for (std::unique_ptr<Entry>& child : children)
        child.reset();
}

BoxedFacetContainer::Entry& BoxedFacetContainer::Entry::getOrCreateChild(int octant) {
    if (!children[octant]) children[octant] = std::make_unique<Entry>();
    return *children[octant];
}

void BoxedFacetContainer::Entry::divide(std::uint32_t level, std::uint32_t minimum, BoundingBox3D const& box) {
    if (level == 0 || facets.getNumberOfFacets() < minimum) return;
    Vector3D const centre = box.getCenter();
    Sorting sorting;
    std::array<OwnedPage, 8>& staging = sorting.staging;
    auto const spill = [this](int o, OwnedPage& full) { getOrCreateChild(o).facets.append(full.release()); };
    while (OwnedPage source{facets.detach().getPointer()}) {
        for (Facet const* f = source->getBegin(); f != source->getEnd(); ++f)
            sortFacet(*f, centre, sorting, spill);
    }
    VELK_CHECK(facets.getNumberOfFacets() == 0);
    appendAll(facets, sorting.keep);
    for (int o = 0; o < 8; ++o) {
        if (!staging[o] || staging[o]->getNumberOfFacets() == 0) continue;
        staging[o]->setSize(staging[o]->getNumberOfFacets());
        bool const staysHere = !children[o] && staging[o]->getNumberOfFacets() < minimum;
        (staysHere ? facets : getOrCreateChild(o).facets).append(staging[o].release());
    }
    for (int o = 0; o < 8; ++o) {
        if (children[o] && level - 1 != 0 && children[o]->facets.getNumberOfFacets() > minimum)
            children[o]->divide(level - 1, minimum, box.getOctant(o));
    }
}

bool BoxedFacetContainer::Entry::traverse(FacetStream* stream) const {
    if (!facets.traverse(stream, nullptr)) return false;
    for (int o = 7; o >= 0; --o) {
        if (children[o] && !children[o]->traverse(stream)) return false;
    }
    return true;
}

std::uint64_t BoxedFacetContainer::Entry::getNumberOfFacets() const {
    std::uint64_t n = facets.getNumberOfFacets();
    for (std::unique_ptr<Entry> const& child : children) {
        if (child) n += child->getNumberOfFacets();
    }
    return n;
}

bool BoxedFacetContainer::Entry::isLeaf() const noexcept {
    return std::none_of(children.begin(), children.end(), [](auto const& child) { return child != nullptr; });
}

void BoxedFacetContainer::Entry::getBoundingBoxes(std::list<BoundingBox3D>& boxes, BoundingBox3D const& box) const {
    if (isLeaf()) {
        boxes.push_back(box);
        return;
    }
    for (int o = 0; o < 8; ++o) {
        if (children[o]) children[o]->getBoundingBoxes(boxes, box.getOctant(o));
    }
}

void BoxedFacetContainer::Entry::dump(std::uint32_t) const {}

// ---- BoxedFacetContainer

BoxedFacetContainer::BoxedFacetContainer() = default;
BoxedFacetContainer::~BoxedFacetContainer() = default;

bool BoxedFacetContainer::onOpen() {
    boundingBox = BoundingBox3D();
    numberOfFacets = 0;
    return true;
}

bool BoxedFacetContainer::onFacets(Facet const* facets, std::uint64_t n) {
    if (n == 0) return true;
    if (!root.facets.onFacets(facets, n)) return false;
    numberOfFacets += n;
    return true;
}

bool BoxedFacetContainer::onClose() { return true; }
bool BoxedFacetContainer::isReadOnly() const { return true; }
void BoxedFacetContainer::clear() { root.clear(); }
bool BoxedFacetContainer::transform(FacetModificationStream*) { return false; }
void BoxedFacetContainer::dump() {}

bool BoxedFacetContainer::traverse(FacetStream* stream, ProgressListener*) const { return root.traverse(stream); }

void BoxedFacetContainer::divide(BoundingBox3D const& box, ProgressListener*) {
    root.divide(maximumLevel, minimumNumberOfFacetsPerLeaf, box);
}

// NOLINTNEXTLINE(readability-make-member-function-const): the public signature is not const.
float BoxedFacetContainer::sample(Vector3D const& position, Vector3D const& direction) {
    ProjectionFacetStream projection(position, direction);
    traverse(&projection, nullptr);
    return projection.getMaximum();
}

std::list<BoundingBox3D> BoxedFacetContainer::getBoundingBoxes(BoundingBox3D const& box) const {
    std::list<BoundingBox3D> boxes;
    root.getBoundingBoxes(boxes, box);
    return boxes;
}

int BoxedFacetContainer::getOctant(Vector3D const& centre, Facet const& facet) {
    std::uint32_t const a = getOctant(centre, facet.a);
    if (getOctant(centre, facet.b) != a || getOctant(centre, facet.c) != a) return -1;
    return static_cast<int>(a);
}

std::uint32_t BoxedFacetContainer::getOctant(Vector3D const& centre, FacetVertex const& corner) {
    Vertex3D const& p = corner.vertex;
    return (double(p.x) >= centre.getX() ? 1u : 0u) | (double(p.y) >= centre.getY() ? 2u : 0u) |
           (double(p.z) >= centre.getZ() ? 4u : 0u);
}

}  // namespace Velk
