#pragma once
// A non-owning pointer whose use while empty throws NullPointerException.

#include <platform/system/Debug.h>
#include <platform/system/Exception.h>

namespace Velk {

template <class T>
class SafePointer {
public:
    constexpr SafePointer() noexcept = default;
    constexpr SafePointer(T* object_) noexcept : object(object_) {}

    /// The object; throws NullPointerException when there is none.
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }

    /// The plain pointer, unchecked.
    constexpr T* getPointer() const noexcept { return object; }
    constexpr operator T*() const noexcept { return object; }
    constexpr bool isValid() const noexcept { return object != nullptr; }

private:
    // A held object passes the check, so only an empty pointer asks whether testing is on: every
    // member access goes through here.
    T* checked() const {
        if (object == nullptr) [[unlikely]] {
            VELK_CHECK(object);
            throw withTypeName(NullPointerException());
        }
        return object;
    }

    T* object = nullptr;
};

}  // namespace Velk
