#pragma once
// Time in microseconds.

#include <platform/Export.h>

#include <cstdint>

namespace Velk {

class VELK_UTILS_EXPORT Time {
public:
    /// Microseconds on a steady clock.
    static std::uint64_t getMicroseconds() noexcept;

    /// A rate limit: `update()` is true at most once per interval.
    class VELK_UTILS_EXPORT Update {
    public:
        explicit Update(std::uint64_t intervalMicroseconds) noexcept;
        /// True when the interval has passed since construction or the last true.
        bool update() noexcept;

    private:
        std::uint64_t interval;
        std::uint64_t last;
    };
};

}  // namespace Velk
