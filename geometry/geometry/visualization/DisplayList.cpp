/*
 * Ties a display-list id to the factory that takes it back, so that the id is handed over once and
 * then dropped. Assigning, attaching and detaching release through the old factory first and only
 * then overwrite the pointer, since the old id belongs to the old factory. After a release the
 * handle holds list 0 and is not valid. A move and forget() instead clear a handle without a
 * factory call.
 */
#include <geometry/visualization/DisplayList.h>
#include <platform/system/Debug.h>

#include <utility>

namespace Velk {

bool DisplayListFactory::isAvailable(std::uint32_t) const { return false; }
bool DisplayListFactory::isUsed(std::uint32_t) const { return false; }
std::uint32_t DisplayListFactory::generateDisplayList() const {
    // The host's factory hands out lists from a const context too; its interface is not const.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
    return const_cast<DisplayListFactory*>(this)->generateDisplayLists(1);
}

DisplayList::DisplayList(DisplayList const& other) noexcept : displayListFactory(other.displayListFactory) {}

// Exchanging leaves the source with no factory and list 0, so its destructor makes no factory call
// and its check holds.
DisplayList::DisplayList(DisplayList&& other) noexcept
    : valid(std::exchange(other.valid, false)),
      list(std::exchange(other.list, 0)),
      displayListFactory(std::exchange(other.displayListFactory, nullptr)) {}

DisplayList& DisplayList::operator=(DisplayList const& other) {
    // Going on would release the handle's own list.
    if (this == &other) return *this;
    release();
    displayListFactory = other.displayListFactory;
    return *this;
}

// Not noexcept: releasing the list held calls into the host's factory.
DisplayList& DisplayList::operator=(DisplayList&& other) {  // NOLINT(performance-noexcept-move-constructor)
    if (this == &other) return *this;
    release();
    valid = std::exchange(other.valid, false);
    list = std::exchange(other.list, 0);
    displayListFactory = std::exchange(other.displayListFactory, nullptr);
    return *this;
}

void DisplayList::attachFactory(DisplayListFactory* factory) {
    // Attaching the same factory again keeps the list and its validity.
    if (factory == displayListFactory) return;
    if (displayListFactory != nullptr) {
        displayListFactory->releaseDisplayList(list);
        list = 0;
        valid = false;
    }
    displayListFactory = factory;
}

void DisplayList::detachFactory() {
    if (displayListFactory == nullptr) return;
    displayListFactory->releaseDisplayList(list);
    list = 0;
    valid = false;
    displayListFactory = nullptr;
}

void DisplayList::validate() {
    VELK_CHECK(list != 0);
    valid = true;
}

void DisplayList::setList(std::uint32_t list_) {
    VELK_CHECK(!isFactoryAttached());
    if (displayListFactory != nullptr) displayListFactory->releaseDisplayList(list);
    list = list_;
    valid = false;
}

void DisplayList::generateList() {
    // A list already held is kept, valid or not, so a second call does not ask for another id.
    if (list != 0) return;
    VELK_CHECK(displayListFactory);
    if (displayListFactory == nullptr) return;
    list = displayListFactory->generateDisplayLists(1);
    valid = false;
}

void DisplayList::release() {
    if (displayListFactory != nullptr) displayListFactory->releaseDisplayList(list);
    list = 0;
    valid = false;
}

void DisplayList::forget() noexcept {
    valid = false;
    list = 0;
    displayListFactory = nullptr;
}

// With a factory attached, forget() has set list to 0 before the check runs, so only a list held
// without a factory trips it.
DisplayList::~DisplayList() {
    if (displayListFactory != nullptr) {
        displayListFactory->releaseDisplayList(list);
        forget();
    }
    VELK_CHECK(list == 0);
}

}  // namespace Velk
