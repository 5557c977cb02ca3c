/*
 * A flag guarded by a mutex, with a condition variable to wake the waiters; waiting leaves the
 * flag set.
 */
#include <platform/system/Event.h>

#include <chrono>

namespace Velk {
namespace {

// In microseconds, about 285 years.
constexpr std::uint64_t LONGEST = std::uint64_t(1) << 53;

}  // namespace

Event::Event(bool signalled_) noexcept : signalled(signalled_) {}

void Event::signal() {
    {
        std::lock_guard<std::mutex> const lock(mutex);
        signalled = true;
    }
    // Notified after the lock is released, so a woken thread need not block on it again.
    condition.notify_all();
}

void Event::reset() {
    std::lock_guard<std::mutex> const lock(mutex);
    signalled = false;
}

bool Event::isSignalled() const {
    std::lock_guard<std::mutex> const lock(mutex);
    return signalled;
}

bool Event::wait(std::uint64_t timeoutMicroseconds) {
    std::unique_lock<std::mutex> lock(mutex);
    // Beyond some centuries a deadline would overflow the clock; such a wait has no end.
    if (timeoutMicroseconds >= LONGEST) {
        condition.wait(lock, [this] { return signalled; });
        return true;
    }
    // The predicate absorbs spurious wake-ups, and its value at the deadline is the result; a
    // time-out of 0 merely polls.
    return condition.wait_for(lock, std::chrono::microseconds(timeoutMicroseconds), [this] { return signalled; });
}

}  // namespace Velk
