/*
 * Owns a block of plain records and passes its allocation, resizing and freeing through one
 * reallocate call. Copies are made bytewise and no constructors or destructors run, so T must be a
 * type that allows this. The public data and size describe the same block and must change
 * together.
 */
#pragma once
// Raw storage for plain records. Elements are neither initialised nor cleared.

#include <platform/system/Memory.h>

#include <cstdint>
#include <utility>

namespace Velk {

template <class T>
class Buffer {
public:
    Buffer() noexcept = default;
    explicit Buffer(std::uint64_t n) { setSize(n); }
    Buffer(Buffer const& other) {
        // An empty source leaves the defaults, null and 0, with nothing allocated.
        if (other.size == 0) return;
        data = static_cast<T*>(BufferImpl::reallocate(nullptr, bytes(other.size)));
        size = other.size;
        Memory::copy(data, other.data, bytes(size));
    }
    // Emptying the source keeps its destructor from freeing the block that moved.
    Buffer(Buffer&& other) noexcept : data(std::exchange(other.data, nullptr)), size(std::exchange(other.size, 0)) {}
    Buffer& operator=(Buffer const& other) {
        if (this == &other) return *this;
        if (size != other.size) {
            // The old contents need not survive, as the copy below overwrites them; a new size of
            // 0 asks for 0 bytes, which frees the block.
            data = static_cast<T*>(BufferImpl::reallocate(data, bytes(other.size)));
            size = other.size;
        }
        Memory::copy(data, other.data, bytes(size));
        return *this;
    }
    Buffer& operator=(Buffer&& other) noexcept {
        if (this != &other) {
            // The old block goes to the other buffer and is freed with it, not here.
            std::swap(data, other.data);
            std::swap(size, other.size);
        }
        return *this;
    }
    ~Buffer() {
        if (size != 0) BufferImpl::reallocate(data, 0);
    }

    /// Resizes to `n` elements; those kept keep their values, new ones are undefined.
    void setSize(std::uint64_t n) {
        if (n == size) return;
        data = static_cast<T*>(BufferImpl::reallocate(data, bytes(n)));
        // Pointers taken from begin() or data before a resize may no longer be valid.
        size = n;
    }
    std::uint64_t getSize() const noexcept { return size; }
    T* begin() noexcept { return data; }
    T const* begin() const noexcept { return data; }
    T* end() noexcept { return data + size; }
    T const* end() const noexcept { return data + size; }
    T& operator[](std::uint64_t i) noexcept { return data[i]; }
    T const& operator[](std::uint64_t i) const noexcept { return data[i]; }

    T* data = nullptr;
    std::uint64_t size = 0;

private:
    static std::size_t bytes(std::uint64_t n) { return static_cast<std::size_t>(n * sizeof(T)); }
};

}  // namespace Velk
