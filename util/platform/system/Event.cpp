#include <platform/system/Event.h>

#include <chrono>

namespace Velk {

Event::Event(bool signalled_) noexcept : signalled(signalled_) {}

void Event::signal() {
    {
        std::lock_guard<std::mutex> const lock(mutex);
        signalled = true;
    }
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
    if (timeoutMicroseconds == INFINITE) {
        condition.wait(lock, [this] { return signalled; });
        return true;
    }
    return condition.wait_for(lock, std::chrono::microseconds(timeoutMicroseconds), [this] { return signalled; });
}

}  // namespace Velk
