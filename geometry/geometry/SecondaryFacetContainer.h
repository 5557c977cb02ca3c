#pragma once
// One page of 2,048 facets, allocated and zero-filled once. A container of its own, and the storage
// unit of the paged container, the octree and the facet generator.

#include <geometry/Export.h>
#include <geometry/FacetContainerInterface.h>

namespace Velk {

class VELK_GEOMETRY_EXPORT SecondaryFacetContainer : public FacetContainerInterface {
public:
    static constexpr std::uint64_t BLOCK_SIZE = 2048;

    SecondaryFacetContainer();
    SecondaryFacetContainer(SecondaryFacetContainer const& other);
    SecondaryFacetContainer& operator=(SecondaryFacetContainer const& other);
    ~SecondaryFacetContainer() override;

    std::uint64_t getCapacity() const noexcept { return BLOCK_SIZE; }
    std::uint64_t getAvailable() const noexcept { return static_cast<std::uint64_t>(facetsEnd - writeHead); }
    bool hasAvailable() const noexcept { return writeHead < facetsEnd; }
    bool isFull() const noexcept { return writeHead >= facetsEnd; }
    std::uint64_t getNumberOfFacets() const override { return static_cast<std::uint64_t>(writeHead - facets); }
    std::uint64_t getNumberOfEdges() const noexcept { return 3 * getNumberOfFacets(); }
    Facet* getBegin() noexcept { return facets; }
    Facet const* getBegin() const noexcept { return facets; }
    Facet* getEnd() noexcept { return writeHead; }
    Facet const* getEnd() const noexcept { return writeHead; }
    /// The stored facets seen as three corner records each.
    FacetVertex* getEdges() noexcept { return reinterpret_cast<FacetVertex*>(facets); }
    FacetVertex const* getEdges() const noexcept { return reinterpret_cast<FacetVertex const*>(facets); }

    /// Stores one facet; a full page is reported by the check "hasAvailable()" and stores nothing.
    void add(Facet const& facet);
    /// Moves the end of the stored facets; beyond the block is reported and clamped.
    void setSize(std::uint64_t numberOfFacets);
    /// Moves the last facet into slot `index`; the order of the others is not kept.
    void remove(std::uint64_t index);
    /// Deletes [_begin, _end) and moves the following facets down in order.
    void remove(std::uint64_t _begin, std::uint64_t _end);
    /// Pages keep their order.
    void sort() noexcept {}

    /// True while the page has room.
    bool onOpen() override;
    using FacetContainerInterface::onFacets;
    /// All or nothing: a batch larger than the free room is refused and nothing is stored.
    bool onFacets(Facet const* batch, std::uint64_t n) override;
    bool onClose() override;
    bool isReadOnly() const override;
    /// Rewinds the page; the block keeps its contents.
    void clear() override;
    /// `onOpen`, the whole page as one batch, `onClose`; the listener is not called.
    bool traverse(FacetStream* stream, ProgressListener* listener) const override;
    bool transform(FacetModificationStream* stream) override;

private:
    Facet* facets;
    Facet* facetsEnd;
    Facet* writeHead;
};

}  // namespace Velk
