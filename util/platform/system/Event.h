#pragma once
// A manual-reset event: once signalled it stays signalled, releasing every waiter, until reset.
// Waits block on a condition variable; they never spin.

#include <platform/Export.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Velk {

class VELK_UTILS_EXPORT Event {
public:
    /// A time-out that never ends.
    static constexpr std::uint64_t UNLIMITED = UINT64_MAX;

    explicit Event(bool signalled = false) noexcept;
    Event(Event const&) = delete;
    Event& operator=(Event const&) = delete;

    /// Releases the waiters, and every later wait until `reset`.
    void signal();
    void reset();
    bool isSignalled() const;
    /// Blocks until the event is signalled or `timeoutMicroseconds` have passed; true when
    /// signalled. The event stays signalled. A time-out of centuries counts as `UNLIMITED`.
    bool wait(std::uint64_t timeoutMicroseconds = UNLIMITED);

private:
    mutable std::mutex mutex;
    std::condition_variable condition;
    bool signalled;
};

}  // namespace Velk
