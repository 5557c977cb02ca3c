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
