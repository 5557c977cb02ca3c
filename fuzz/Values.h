#pragma once
// Numbers for the geometry targets, taken from the fuzzer's bytes: each is one of a few hostile or
// telling values (NaN, infinities, 1e30, zero, tiny steps) or a plain value from the bytes. The
// bytes run out into zeros.

#include <platform/math/Vector2D.h>
#include <platform/math/Vector3D.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Velk::fuzz {

class Values {
public:
    Values(std::uint8_t const* data_, std::size_t size_) : data(data_), size(size_) {}

    bool isEmpty() const noexcept { return position >= size; }
    std::uint8_t byte() noexcept { return position < size ? data[position++] : 0; }
    /// A count in [0, limit].
    std::size_t count(std::size_t limit) noexcept { return byte() % (limit + 1); }

    /// A coordinate in millimetres: mostly small grid steps, sometimes hostile.
    double number() noexcept {
        constexpr double inf = std::numeric_limits<double>::infinity();
        static double const special[] = {std::numeric_limits<double>::quiet_NaN(),
                                         inf,
                                         -inf,
                                         1e30,
                                         -1e30,
                                         0.0,
                                         -0.0,
                                         1e-9,
                                         1e-300,
                                         1000.0,
                                         -1000.0,
                                         0.001,
                                         5e-10,
                                         3.0e38,
                                         1e15,
                                         0.5};
        std::uint8_t const b = byte();
        if (b < 32) return special[b % 16];
        if (b < 48) {
            double value = 0;
            std::uint8_t raw[8] = {};
            for (std::uint8_t& r : raw)
                r = byte();
            std::memcpy(&value, raw, 8);
            return value;
        }
        // A step of 1/8 mm within about +-26 mm, with a fraction from the next byte.
        return (double(b) - 152.0) / 4.0 + double(byte()) / 2048.0;
    }
    Vector2D point2() noexcept {
        double const x = number();
        return Vector2D(x, number());
    }
    Vector3D point3() noexcept {
        double const x = number();
        double const y = number();
        return Vector3D(x, y, number());
    }

private:
    std::uint8_t const* data;
    std::size_t size;
    std::size_t position = 0;
};

}  // namespace Velk::fuzz
