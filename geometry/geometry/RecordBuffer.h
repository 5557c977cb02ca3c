#pragma once
// The fixed buffer under the buffered streams and binders: records are appended until it is full,
// then taken out whole. Its storage is allocated once and never resized; a copy holds its own
// storage with the same records.

#include <utility/Buffer.h>

#include <cstdint>

namespace Velk {

template <class T>
class RecordBuffer {
public:
    /// A buffer without storage, for one that is allocated at first use.
    RecordBuffer() noexcept = default;
    explicit RecordBuffer(std::uint64_t capacity) : storage(capacity) {}

    bool isAllocated() const noexcept { return storage.getSize() != 0; }
    /// Gives the buffer `capacity` places unless it has storage already.
    void allocate(std::uint64_t capacity) {
        if (!isAllocated()) storage.setSize(capacity);
    }

    T* getData() noexcept { return storage.data; }
    T const* getData() const noexcept { return storage.data; }
    std::uint64_t getCount() const noexcept { return count; }
    std::uint64_t getCapacity() const noexcept { return storage.getSize(); }
    std::uint64_t getAvailable() const noexcept { return storage.getSize() - count; }
    bool isEmpty() const noexcept { return count == 0; }
    bool isFull() const noexcept { return count == storage.getSize(); }

    /// The next free place, which then counts as taken; the caller has made room.
    T& append() noexcept { return storage.data[count++]; }
    void append(T const& record) noexcept { storage.data[count++] = record; }
    /// Copies `n` records behind those held; the caller has made room.
    void append(T const* records, std::uint64_t n) noexcept {
        Memory::copy(storage.data + count, records, static_cast<std::size_t>(n * sizeof(T)));
        count += n;
    }
    /// Empties the buffer and returns how many records it held; they stay readable until the next
    /// append.
    std::uint64_t take() noexcept {
        std::uint64_t const n = count;
        count = 0;
        return n;
    }
    void clear() noexcept { count = 0; }

private:
    Buffer<T> storage;
    std::uint64_t count = 0;
};

}  // namespace Velk
