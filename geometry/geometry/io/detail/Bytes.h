#pragma once
// Little- and big-endian values taken from bytes, whatever the machine's own order.

#include <bit>
#include <cstdint>
#include <cstring>

namespace Velk::detail {

inline std::uint32_t getUInt32LE(unsigned char const* p) noexcept {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint32_t getUInt32BE(unsigned char const* p) noexcept {
    return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[0]) << 24;
}
inline float getFloatLE(unsigned char const* p) noexcept { return std::bit_cast<float>(getUInt32LE(p)); }
inline float getFloatBE(unsigned char const* p) noexcept { return std::bit_cast<float>(getUInt32BE(p)); }

inline void putUInt32LE(unsigned char* p, std::uint32_t v) noexcept {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
inline void putFloatLE(unsigned char* p, float v) noexcept { putUInt32LE(p, std::bit_cast<std::uint32_t>(v)); }

}  // namespace Velk::detail

namespace Velk::detail {

inline std::uint16_t getUInt16LE(unsigned char const* p) noexcept { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint16_t getUInt16BE(unsigned char const* p) noexcept { return std::uint16_t(p[1] | p[0] << 8); }
inline std::uint64_t getUInt64LE(unsigned char const* p) noexcept {
    return std::uint64_t(getUInt32LE(p)) | std::uint64_t(getUInt32LE(p + 4)) << 32;
}
inline std::uint64_t getUInt64BE(unsigned char const* p) noexcept {
    return std::uint64_t(getUInt32BE(p + 4)) | std::uint64_t(getUInt32BE(p)) << 32;
}

/// Values of 1, 2, 4 or 8 bytes in the byte order of a file.
struct ByteOrder {
    bool bigEndian = false;

    std::uint16_t getUInt16(unsigned char const* p) const noexcept {
        return bigEndian ? getUInt16BE(p) : getUInt16LE(p);
    }
    std::uint32_t getUInt32(unsigned char const* p) const noexcept {
        return bigEndian ? getUInt32BE(p) : getUInt32LE(p);
    }
    std::uint64_t getUInt64(unsigned char const* p) const noexcept {
        return bigEndian ? getUInt64BE(p) : getUInt64LE(p);
    }
    float getFloat(unsigned char const* p) const noexcept { return std::bit_cast<float>(getUInt32(p)); }
    double getDouble(unsigned char const* p) const noexcept { return std::bit_cast<double>(getUInt64(p)); }
};

}  // namespace Velk::detail
