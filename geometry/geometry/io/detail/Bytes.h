#pragma once
// The one way the binary readers take values from bytes: little- or big-endian, whatever the
// machine's own order, and never past the bytes that are there.
//
// `ByteView` reads values at offsets inside bytes already in memory and answers false for any
// value that would reach past them. `ByteSource` reads values in sequence from an input stream: its
// `read` delivers all that was asked or throws EndOfStreamException, its `tryRead` answers false
// instead. Counts taken from a file are compared in 64 bits, and arrays grow in pieces as their
// bytes arrive, so a short file cannot make a reader reserve storage for data it does not hold.

#include <platform/io/InputStream.h>
#include <platform/system/Exception.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace Velk::detail {

inline std::uint16_t getUInt16LE(unsigned char const* p) noexcept {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint16_t getUInt16BE(unsigned char const* p) noexcept {
    return static_cast<std::uint16_t>(p[1] | p[0] << 8);
}
inline std::uint32_t getUInt32LE(unsigned char const* p) noexcept {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint32_t getUInt32BE(unsigned char const* p) noexcept {
    return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[0]) << 24;
}
inline std::uint64_t getUInt64LE(unsigned char const* p) noexcept {
    return std::uint64_t(getUInt32LE(p)) | std::uint64_t(getUInt32LE(p + 4)) << 32;
}
inline std::uint64_t getUInt64BE(unsigned char const* p) noexcept {
    return std::uint64_t(getUInt32BE(p + 4)) | std::uint64_t(getUInt32BE(p)) << 32;
}
inline float getFloatLE(unsigned char const* p) noexcept { return std::bit_cast<float>(getUInt32LE(p)); }
inline float getFloatBE(unsigned char const* p) noexcept { return std::bit_cast<float>(getUInt32BE(p)); }
inline double getDoubleLE(unsigned char const* p) noexcept { return std::bit_cast<double>(getUInt64LE(p)); }
inline double getDoubleBE(unsigned char const* p) noexcept { return std::bit_cast<double>(getUInt64BE(p)); }

inline void putUInt16LE(unsigned char* p, std::uint16_t v) noexcept {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void putUInt32LE(unsigned char* p, std::uint32_t v) noexcept {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
inline void putUInt64LE(unsigned char* p, std::uint64_t v) noexcept {
    putUInt32LE(p, static_cast<std::uint32_t>(v));
    putUInt32LE(p + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void putFloatLE(unsigned char* p, float v) noexcept { putUInt32LE(p, std::bit_cast<std::uint32_t>(v)); }
inline void putDoubleLE(unsigned char* p, double v) noexcept { putUInt64LE(p, std::bit_cast<std::uint64_t>(v)); }

enum class ByteOrder { LITTLE, BIG };

/// Decodes one value of type T from its bytes in the given order.
template <class T>
T decode(unsigned char const* p, ByteOrder order) noexcept {
    bool const big = order == ByteOrder::BIG;
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        return p[0];
    } else if constexpr (sizeof(T) == 2) {
        return std::bit_cast<T>(big ? getUInt16BE(p) : getUInt16LE(p));
    } else if constexpr (sizeof(T) == 4) {
        return std::bit_cast<T>(big ? getUInt32BE(p) : getUInt32LE(p));
    } else {
        static_assert(sizeof(T) == 8);
        return std::bit_cast<T>(big ? getUInt64BE(p) : getUInt64LE(p));
    }
}

/// Whether [offset, offset + n) lies within `size` bytes, without wrapping.
constexpr bool fits(std::uint64_t offset, std::uint64_t n, std::uint64_t size) noexcept {
    return offset <= size && n <= size - offset;
}

/// `count` records of `width` bytes, or the largest value when the product does not fit 64 bits.
constexpr std::uint64_t getSpan(std::uint64_t count, std::uint64_t width) noexcept {
    return width != 0 && count > std::numeric_limits<std::uint64_t>::max() / width
               ? std::numeric_limits<std::uint64_t>::max()
               : count * width;
}

/// Values at offsets inside bytes held in memory.
class ByteView {
public:
    ByteView(unsigned char const* data_, std::uint64_t size_, ByteOrder order_ = ByteOrder::LITTLE) noexcept
        : data(data_), size(size_), order(order_) {}

    std::uint64_t getSize() const noexcept { return size; }
    bool has(std::uint64_t offset, std::uint64_t n) const noexcept { return fits(offset, n, size); }
    /// The bytes at `offset`; only after `has(offset, n)`.
    unsigned char const* at(std::uint64_t offset) const noexcept { return data + offset; }

    /// The value at `offset`; false, leaving `value` alone, when it reaches past the bytes.
    template <class T>
    bool get(std::uint64_t offset, T& value) const noexcept {
        if (!has(offset, sizeof(T))) return false;
        value = decode<T>(data + offset, order);
        return true;
    }

private:
    unsigned char const* data;
    std::uint64_t size;
    ByteOrder order;
};

/// Values read in sequence from an input stream through a buffer of its own. The stream's own
/// exceptions pass through; only a short read is turned into EndOfStreamException (`read`) or
/// false (`tryRead`).
class ByteSource {
public:
    static constexpr std::uint64_t BUFFER_SIZE = 65536;
    /// Largest piece in which an array from the file grows.
    static constexpr std::uint64_t PIECE_SIZE = 1 << 20;

    /// `start` is the input's present position, for a caller that seeks back to where it was.
    explicit ByteSource(InputStream& input_, ByteOrder order_ = ByteOrder::LITTLE, std::uint64_t start = 0)
        : input(input_), order(order_), buffer(BUFFER_SIZE), position(start) {}
    ByteSource(ByteSource const&) = delete;
    ByteSource& operator=(ByteSource const&) = delete;

    void setOrder(ByteOrder value) noexcept { order = value; }
    ByteOrder getOrder() const noexcept { return order; }
    /// Bytes consumed since construction or the last seek, counted from the seek's target.
    std::uint64_t getPosition() const noexcept { return position; }

    /// Up to `n` bytes; fewer only at the end of the input. With `endOnException`, an input that
    /// signals its end by EndOfStreamException ends the read with what had come.
    std::uint64_t readSome(void* target, std::uint64_t n, bool endOnException = false) {
        auto* out = static_cast<unsigned char*>(target);
        std::uint64_t done = 0;
        while (done < n) {
            if (first == last && !fill(endOnException)) break;
            std::uint64_t const take = std::min<std::uint64_t>(n - done, last - first);
            std::memcpy(out + done, buffer.data() + first, static_cast<std::size_t>(take));
            first += take;
            done += take;
        }
        position += done;
        return done;
    }
    /// All `n` bytes, or false when the input ended first.
    bool tryRead(void* target, std::uint64_t n) { return readSome(target, n) == n; }
    /// All `n` bytes, or EndOfStreamException.
    void read(void* target, std::uint64_t n) {
        if (!tryRead(target, n)) throw EndOfStreamException();
    }
    /// Passes over `n` bytes, or false when the input ended first.
    bool trySkip(std::uint64_t n) {
        unsigned char scratch[4096];
        while (n > 0) {
            std::uint64_t const step = std::min<std::uint64_t>(n, sizeof scratch);
            if (!tryRead(scratch, step)) return false;
            n -= step;
        }
        return true;
    }
    /// Passes over `n` bytes, or EndOfStreamException.
    void skip(std::uint64_t n) {
        if (!trySkip(n)) throw EndOfStreamException();
    }
    /// Whether no byte remains.
    bool atEnd() { return first == last && !fill(); }

    /// One value, or false at the end of the input.
    template <class T>
    bool tryGet(T& value) {
        unsigned char bytes[sizeof(T)];
        if (!tryRead(bytes, sizeof(T))) return false;
        value = decode<T>(bytes, order);
        return true;
    }
    /// One value, or EndOfStreamException.
    template <class T>
    T get() {
        T value{};
        if (!tryGet(value)) throw EndOfStreamException();
        return value;
    }
    /// Appends `n` bytes to `out`, growing it piece by piece as they arrive; false when the input
    /// ended first (what came is kept).
    bool tryReadInto(std::vector<unsigned char>& out, std::uint64_t n) {
        while (n > 0) {
            std::uint64_t const step = std::min(n, PIECE_SIZE);
            std::size_t const start = out.size();
            out.resize(start + static_cast<std::size_t>(step));
            std::uint64_t const got = readSome(out.data() + start, step);
            out.resize(start + static_cast<std::size_t>(got));
            if (got != step) return false;
            n -= step;
        }
        return true;
    }
    void readInto(std::vector<unsigned char>& out, std::uint64_t n) {
        if (!tryReadInto(out, n)) throw EndOfStreamException();
    }

    /// Moves the input to `offset` from the start; false when it cannot seek there.
    bool seek(std::int64_t offset) {
        first = last = 0;
        if (offset < 0 || input.seek(offset, 0) != offset) return false;
        position = static_cast<std::uint64_t>(offset);
        return true;
    }
    /// The length found by seeking to the end, or -1; the position is then the end.
    std::int64_t seekToEnd() {
        first = last = 0;
        std::int64_t const end = input.seek(0, 2);
        if (end >= 0) position = static_cast<std::uint64_t>(end);
        return end;
    }

private:
    bool fill(bool endOnException = false) {
        first = last = 0;
        try {
            last = input.read(buffer.data(), BUFFER_SIZE);
        } catch (EndOfStreamException const&) {
            if (!endOnException) throw;
        }
        return last != 0;
    }

    InputStream& input;
    ByteOrder order;
    std::vector<unsigned char> buffer;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t position = 0;
};

}  // namespace Velk::detail
