#include <geometry/PrimaryFacetContainer.h>

#include <algorithm>
#include <memory>

namespace Velk {

PrimaryFacetContainer::PrimaryFacetContainer() = default;

PrimaryFacetContainer::PrimaryFacetContainer(PrimaryFacetContainer const& other) : FacetContainerInterface(other) {
    copyPagesOf(other);
}

PrimaryFacetContainer& PrimaryFacetContainer::operator=(PrimaryFacetContainer const& other) {
    if (this == &other) return *this;
    releasePages();
    copyPagesOf(other);
    return *this;
}

PrimaryFacetContainer::~PrimaryFacetContainer() { releasePages(); }

void PrimaryFacetContainer::copyPagesOf(PrimaryFacetContainer const& other) {
    for (SafePointer<SecondaryFacetContainer> const& page : other.pages) {
        appendPage(new SecondaryFacetContainer(*page));
        numberOfFacets += page->getNumberOfFacets();
    }
    openClose = other.openClose;
}

void PrimaryFacetContainer::appendPage(SecondaryFacetContainer* page) {
    // The list takes the page only once it can hold it, so a failed insertion leaks nothing.
    std::unique_ptr<SecondaryFacetContainer> owned(page);
    pages.push_back(owned.get());
    static_cast<void>(owned.release());
}

void PrimaryFacetContainer::addImpl(Facet const& facet) {
    if (pages.empty() || pages.back()->isFull()) appendPage(new SecondaryFacetContainer());
    pages.back()->add(facet);
    ++numberOfFacets;
    currentPage = pages.back();
}

void PrimaryFacetContainer::append(SafePointer<SecondaryFacetContainer> secondary) {
    VELK_CHECK(secondary.isValid());
    std::uint64_t const n = secondary->getNumberOfFacets();
    std::uint64_t moved = 0;
    if (!pages.empty() && pages.back()->getAvailable() > 0) {
        moved = std::min(pages.back()->getAvailable(), n);
        pages.back()->onFacets(secondary->getBegin(), moved);
        numberOfFacets += moved;
        secondary->remove(0, moved);
    }
    if (secondary->getNumberOfFacets() == 0) {
        delete secondary.getPointer();
        return;
    }
    appendPage(secondary.getPointer());
    numberOfFacets += n - moved;
    currentPage = secondary;
}

SafePointer<SecondaryFacetContainer> PrimaryFacetContainer::detach() {
    if (pages.empty()) {
        currentPage = nullptr;
        return {};
    }
    SafePointer<SecondaryFacetContainer> const page = pages.front();
    pages.pop_front();
    numberOfFacets -= page->getNumberOfFacets();
    if (currentPage.getPointer() == page.getPointer()) currentPage = nullptr;
    return page;
}

bool PrimaryFacetContainer::onOpen() { return true; }
bool PrimaryFacetContainer::onClose() { return true; }
bool PrimaryFacetContainer::isReadOnly() const { return false; }

bool PrimaryFacetContainer::onFacets(Facet const* facets, std::uint64_t n) {
    if (!pages.empty() && pages.back()->getAvailable() > 0) {
        std::uint64_t const m = std::min(n, pages.back()->getAvailable());
        if (!pages.back()->onFacets(facets, m)) return false;
        numberOfFacets += m;
        facets += m;
        n -= m;
    }
    while (n > 0) {
        std::uint64_t const m = std::min(n, SecondaryFacetContainer::BLOCK_SIZE);
        auto page = std::make_unique<SecondaryFacetContainer>();
        page->onFacets(facets, m);
        appendPage(page.release());
        numberOfFacets += m;
        facets += m;
        n -= m;
    }
    return true;
}

void PrimaryFacetContainer::clear() { releasePages(); }

void PrimaryFacetContainer::releasePages() {
    while (!pages.empty()) {
        SafePointer<SecondaryFacetContainer> const page = pages.front();
        numberOfFacets -= page->getNumberOfFacets();
        delete page.getPointer();
        pages.pop_front();
    }
    currentPage = nullptr;
    VELK_CHECK(numberOfFacets == 0);
}

bool PrimaryFacetContainer::traverse(FacetStream* stream, ProgressListener* listener) const {
    SafePointer<FacetStream> const sink(stream);
    std::uint64_t const total = getNumberOfFacets();
    std::uint64_t done = 0;
    if (openClose && !sink->onOpen()) return false;
    for (SafePointer<SecondaryFacetContainer> const& page : pages) {
        if (listener != nullptr && !listener->onProgress(done, total)) return false;
        if (!sink->onFacets(page->getBegin(), page->getNumberOfFacets())) return false;
        done += page->getNumberOfFacets();
    }
    if (openClose && !sink->onClose()) return false;
    return listener == nullptr || listener->onProgress(total, total);
}

bool PrimaryFacetContainer::transform(FacetModificationStream* stream) {
    SafePointer<FacetModificationStream> const modifier(stream);
    if (!modifier->onOpen()) return false;
    for (SafePointer<SecondaryFacetContainer> const& page : pages) {
        if (!modifier->onFacets(page->getBegin(), page->getNumberOfFacets())) return false;
    }
    return modifier->onClose();
}

}  // namespace Velk
