#pragma once
// Raw storage and counted objects.

#include <platform/Export.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Velk {

class VELK_UTILS_EXPORT BufferImpl {
public:
    /// Resizes `data` to `bytes`, keeping what fits; 0 bytes frees it and gives null.
    /// Throws MemoryException when storage cannot be had.
    static void* reallocate(void* data, std::size_t bytes);
};

class Memory {
public:
    static void copy(void* to, void const* from, std::size_t bytes) noexcept {
        if (bytes != 0) std::memcpy(to, from, bytes);
    }
    static void move(void* to, void const* from, std::size_t bytes) noexcept {
        if (bytes != 0) std::memmove(to, from, bytes);
    }
    static void clear(void* data, std::size_t bytes) noexcept {
        if (bytes != 0) std::memset(data, 0, bytes);
    }
};

class Pointer {
public:
    /// A distance between two positions in one array.
    using Offset = std::ptrdiff_t;
};

/// An object shared by counted handles (`Reference`). A new object counts 0.
class VELK_UTILS_EXPORT ReferenceCountable {
public:
    ReferenceCountable() noexcept = default;
    /// A copy is a new object: it starts without counts.
    ReferenceCountable(ReferenceCountable const&) noexcept {}
    ReferenceCountable& operator=(ReferenceCountable const&) noexcept { return *this; }
    virtual ~ReferenceCountable();

    /// The new count.
    std::uint32_t acquireReference() const noexcept { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
    /// The new count; the caller deletes the object at 0.
    std::uint32_t releaseReference() const noexcept { return count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    std::uint32_t getNumberOfReferences() const noexcept { return count.load(std::memory_order_relaxed); }

private:
    friend class ReferenceSTImpl;
    mutable std::atomic<std::uint32_t> count{0};
};

/// Counts of an object held from one thread only: a plain increment and decrement, with none of the
/// cost of an atomic read-modify-write.
class ReferenceSTImpl {
public:
    static void acquire(ReferenceCountable const& object) noexcept {
        object.count.store(object.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    /// Whether the count reached 0, so that the caller deletes the object.
    static bool release(ReferenceCountable const& object) noexcept {
        std::uint32_t const left = object.count.load(std::memory_order_relaxed) - 1;
        object.count.store(left, std::memory_order_relaxed);
        return left == 0;
    }
};

}  // namespace Velk
