#pragma once
// A handle on one display-list id issued by a host's `DisplayListFactory`. The handle hands its id
// back to the factory when it lets it go. A copy never shares an id: it gets the factory, no list
// and is not valid.

#include <geometry/Export.h>
#include <geometry/visualization/DisplayListFactory.h>

#include <cstdint>

namespace Velk {

class VELK_GEOMETRY_EXPORT DisplayList {
public:
    /// Not valid, no list, no factory.
    DisplayList() noexcept = default;
    /// The source's factory, no list, not valid.
    DisplayList(DisplayList const& other) noexcept;
    /// Takes the source's list and factory over, leaving it empty.
    DisplayList(DisplayList&& other) noexcept;
    /// Releases the list held first, then takes the source's factory, with no list.
    DisplayList& operator=(DisplayList const& other);
    /// Releases the list held first, then takes the source's list and factory over. Not noexcept:
    /// the release calls into the host's factory.
    DisplayList& operator=(DisplayList&& other);  // NOLINT(performance-noexcept-move-constructor)
    /// Hands the list back through an attached factory; a list left without one is reported by the
    /// check "list == 0".
    ~DisplayList();

    /// Changes the factory; the list of the old one goes back to it first.
    void attachFactory(DisplayListFactory* factory);
    /// Hands the list back and forgets the factory.
    void detachFactory();
    /// A new list from the factory when the handle has none; not valid until `validate`. Without a
    /// factory it is reported by the check "displayListFactory" and nothing happens.
    void generateList();
    /// Hands the list back through an attached factory; in any case no list and not valid.
    void release();
    /// Takes a list issued elsewhere, for a handle without a factory (the check
    /// "!isFactoryAttached()"); the old list goes back to an attached factory all the same.
    void setList(std::uint32_t list);
    /// Marks the list's contents as drawn; the check "list != 0".
    void validate();
    void invalidate() noexcept { valid = false; }

    std::uint32_t getList() const noexcept { return list; }
    bool isDisplayList() const noexcept { return list != 0; }
    bool isFactoryAttached() const noexcept { return displayListFactory != nullptr; }
    bool isValid() const noexcept { return valid && list != 0; }
    DisplayListFactory* getFactory() const noexcept { return displayListFactory; }

private:
    friend class Visualizeable;
    void forget() noexcept;

    bool valid = false;
    std::uint32_t list = 0;
    DisplayListFactory* displayListFactory = nullptr;
};

}  // namespace Velk
