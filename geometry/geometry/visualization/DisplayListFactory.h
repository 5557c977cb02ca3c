#pragma once
// Implemented by the host renderer: issues and takes back display-list ids.

#include <geometry/Export.h>

#include <cstdint>

namespace Velk {

class VELK_GEOMETRY_EXPORT DisplayListFactory {
public:
    /// Whether `list` may be drawn; false unless the host says otherwise.
    virtual bool isAvailable(std::uint32_t list) const;
    /// Whether `list` is in use; false unless the host says otherwise.
    virtual bool isUsed(std::uint32_t list) const;
    /// Takes `list` back; also called with 0 when a handle held none. The answer is not used.
    virtual bool releaseDisplayList(std::uint32_t list) = 0;
    /// The first id of `count` new lists.
    virtual std::uint32_t generateDisplayLists(std::uint32_t count) = 0;

    /// `generateDisplayLists(1)`.
    std::uint32_t generateDisplayList() const;

protected:
    DisplayListFactory() = default;
    DisplayListFactory(DisplayListFactory const&) = default;
    DisplayListFactory& operator=(DisplayListFactory const&) = default;
    /// Not virtual: the host owns and deletes its factory as what it is.
    ~DisplayListFactory() = default;
};

}  // namespace Velk
