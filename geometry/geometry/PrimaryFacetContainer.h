#pragma once
// An unbounded store of facets in pages of 2,048, filled page by page and walked page by page:
// each page goes to the walk's stream as one batch, straight from its block.

#include <geometry/Export.h>
#include <geometry/SecondaryFacetContainer.h>
#include <utility/SafePointer.h>

#include <list>

namespace Velk {

class VELK_GEOMETRY_EXPORT PrimaryFacetContainer : public FacetContainerInterface {
public:
    using Pages = std::list<SafePointer<SecondaryFacetContainer>>;

    PrimaryFacetContainer();
    /// Copies every page.
    PrimaryFacetContainer(PrimaryFacetContainer const& other);
    PrimaryFacetContainer& operator=(PrimaryFacetContainer const& other);
    ~PrimaryFacetContainer() override;

    /// Stores one facet behind the others.
    void add(Facet const& facet) {
        if (currentPage.isValid() && currentPage.getPointer()->hasAvailable()) {
            currentPage.getPointer()->add(facet);
            ++numberOfFacets;
            return;
        }
        addImpl(facet);
    }
    /// Takes over `secondary`: what fits tops up the last page, the rest stays in `secondary`, which
    /// becomes the last page; an emptied `secondary` is deleted. An empty pointer throws
    /// NullPointerException.
    void append(SafePointer<SecondaryFacetContainer> secondary);
    /// Hands the first page to the caller, who owns it from then on; empty when there is none.
    SafePointer<SecondaryFacetContainer> detach();

    Pages::const_iterator getBegin() const noexcept { return pages.begin(); }
    Pages::const_iterator getEnd() const noexcept { return pages.end(); }
    /// Whether `traverse` opens and closes its stream's run (on by default).
    bool getOpenClose() const noexcept { return openClose; }
    void setOpenClose(bool value) noexcept { openClose = value; }

    bool onOpen() override;
    using FacetContainerInterface::onFacets;
    bool onFacets(Facet const* facets, std::uint64_t n) override;
    bool onClose() override;
    bool isReadOnly() const override;
    void clear() override;
    /// Reports (done, total) to `listener` before each page and (total, total) at the end.
    bool traverse(FacetStream* stream, ProgressListener* listener) const override;
    bool transform(FacetModificationStream* stream) override;
    std::uint64_t getNumberOfFacets() const override { return numberOfFacets; }

private:
    void addImpl(Facet const& facet);
    void appendPage(SecondaryFacetContainer* page);
    /// Appends a copy of each page of `other`; the construction and assignment share it.
    void copyPagesOf(PrimaryFacetContainer const& other);
    /// Deletes every page; `clear`, the assignment and the destructor share it, so that neither the
    /// copy constructor nor the destructor calls a virtual function.
    void releasePages();

    Pages pages;
    std::uint64_t numberOfFacets = 0;
    SafePointer<SecondaryFacetContainer> currentPage;
    bool openClose = true;
};

}  // namespace Velk
