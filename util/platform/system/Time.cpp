#include <platform/system/Time.h>

#include <chrono>

namespace Velk {

std::uint64_t Time::getMicroseconds() noexcept {
    auto const now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

Time::Update::Update(std::uint64_t intervalMicroseconds) noexcept
    : interval(intervalMicroseconds), last(getMicroseconds()) {}

bool Time::Update::update() noexcept {
    std::uint64_t const now = getMicroseconds();
    if (now - last < interval) return false;
    last = now;
    return true;
}

}  // namespace Velk
