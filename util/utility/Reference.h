#pragma once
// A counted handle to a ReferenceCountable object, which is deleted when its last handle goes.
// A null handle is reported by a check when used, never thrown.

#include <platform/system/Debug.h>
#include <platform/system/Memory.h>

#include <utility>

namespace Velk {

template <class T>
class Reference {
public:
    constexpr Reference() noexcept = default;
    Reference(T* object) noexcept : value(object) { acquire(); }
    Reference(Reference const& other) noexcept : value(other.value) { acquire(); }
    Reference(Reference&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
    ~Reference() { release(); }

    Reference& operator=(Reference const& other) noexcept {
        if (this != &other) {
            T* const object = other.value;
            if (object != nullptr) object->acquireReference();
            release();
            value = object;
        }
        return *this;
    }
    Reference& operator=(Reference&& other) noexcept {
        if (this != &other) {
            release();
            value = std::exchange(other.value, nullptr);
        }
        return *this;
    }

    T* operator->() const noexcept {
        VELK_CHECK(value);
        return value;
    }
    T& operator*() const noexcept {
        VELK_CHECK(value);
        return *value;
    }
    T* getPointer() const noexcept { return value; }
    bool isValid() const noexcept { return value != nullptr; }
    explicit operator bool() const noexcept { return value != nullptr; }
    std::uint32_t getNumberOfReferences() const noexcept { return value ? value->getNumberOfReferences() : 0; }

    /// Drops this handle's count; the object goes with the last one.
    void release() noexcept {
        if (value == nullptr) return;
        T* const object = std::exchange(value, nullptr);
        if (object->releaseReference() == 0) delete object;
    }

private:
    void acquire() noexcept {
        if (value != nullptr) value->acquireReference();
        VELK_CHECK(!value || (getNumberOfReferences() >= 1));
    }

    T* value = nullptr;
};

}  // namespace Velk
