#pragma once
// Short critical sections without a system call. `SpinLock` yields to other threads while it waits;
// `FastSpinLock` only spins, for sections of a few instructions. Both meet the standard Lockable
// requirements, so std::lock_guard and std::unique_lock take them.

#include <atomic>
#include <thread>

namespace Velk {

class SpinLock {
public:
    SpinLock() noexcept = default;
    SpinLock(SpinLock const&) = delete;
    SpinLock& operator=(SpinLock const&) = delete;

    void lock() noexcept {
        while (flag.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    bool try_lock() noexcept { return !flag.test_and_set(std::memory_order_acquire); }
    void unlock() noexcept { flag.clear(std::memory_order_release); }

private:
    std::atomic_flag flag = ATOMIC_FLAG_INIT;
};

class FastSpinLock {
public:
    FastSpinLock() noexcept = default;
    FastSpinLock(FastSpinLock const&) = delete;
    FastSpinLock& operator=(FastSpinLock const&) = delete;

    void lock() noexcept {
        while (flag.test_and_set(std::memory_order_acquire)) {
        }
    }
    bool try_lock() noexcept { return !flag.test_and_set(std::memory_order_acquire); }
    void unlock() noexcept { flag.clear(std::memory_order_release); }

private:
    std::atomic_flag flag = ATOMIC_FLAG_INIT;
};

}  // namespace Velk
