#include <geometry/SecondaryFacetContainer.h>
#include <platform/system/Memory.h>
#include <utility/SafePointer.h>

namespace Velk {

SecondaryFacetContainer::SecondaryFacetContainer()
    : facets(static_cast<Facet*>(BufferImpl::reallocate(nullptr, BLOCK_SIZE * sizeof(Facet)))),
      facetsEnd(facets + BLOCK_SIZE),
      writeHead(facets) {
    Memory::clear(facets, BLOCK_SIZE * sizeof(Facet));
}

SecondaryFacetContainer::SecondaryFacetContainer(SecondaryFacetContainer const& other) : SecondaryFacetContainer() {
    *this = other;
}

SecondaryFacetContainer& SecondaryFacetContainer::operator=(SecondaryFacetContainer const& other) {
    if (this != &other) {
        Memory::copy(facets, other.facets, BLOCK_SIZE * sizeof(Facet));
        writeHead = facets + other.getNumberOfFacets();
    }
    return *this;
}

SecondaryFacetContainer::~SecondaryFacetContainer() { BufferImpl::reallocate(facets, 0); }

void SecondaryFacetContainer::add(Facet const& facet) {
    VELK_CHECK(hasAvailable());
    if (!hasAvailable()) return;
    *writeHead++ = facet;
}

void SecondaryFacetContainer::setSize(std::uint64_t numberOfFacets) {
    VELK_CHECK(numberOfFacets <= BLOCK_SIZE);
    writeHead = facets + (numberOfFacets <= BLOCK_SIZE ? numberOfFacets : BLOCK_SIZE);
}

void SecondaryFacetContainer::remove(std::uint64_t index) {
    VELK_CHECK(index < getNumberOfFacets());
    if (index >= getNumberOfFacets()) return;
    facets[index] = *--writeHead;
}

void SecondaryFacetContainer::remove(std::uint64_t _begin, std::uint64_t _end) {
    VELK_CHECK(_begin <= _end);
    VELK_CHECK_TEXT(_end <= BLOCK_SIZE, "_end <= static_cast<Pointer::Offset>(facetsEnd - facets)");
    std::uint64_t const count = getNumberOfFacets();
    if (_end > count) _end = count;
    if (_begin >= _end) return;
    Memory::move(facets + _begin, facets + _end, (count - _end) * sizeof(Facet));
    writeHead -= _end - _begin;
}

bool SecondaryFacetContainer::onOpen() { return hasAvailable(); }

bool SecondaryFacetContainer::onFacets(Facet const* batch, std::uint64_t n) {
    if (n > getAvailable()) return false;
    Memory::copy(writeHead, batch, n * sizeof(Facet));
    writeHead += n;
    return true;
}

bool SecondaryFacetContainer::onClose() { return true; }
bool SecondaryFacetContainer::isReadOnly() const { return false; }
void SecondaryFacetContainer::clear() { writeHead = facets; }

bool SecondaryFacetContainer::traverse(FacetStream* stream, ProgressListener*) const {
    SafePointer<FacetStream> const sink(stream);
    return sink->onOpen() && sink->onFacets(facets, getNumberOfFacets()) && sink->onClose();
}

bool SecondaryFacetContainer::transform(FacetModificationStream* stream) {
    SafePointer<FacetModificationStream> const modifier(stream);
    return modifier->onOpen() && modifier->onFacets(facets, getNumberOfFacets()) && modifier->onClose();
}

}  // namespace Velk
