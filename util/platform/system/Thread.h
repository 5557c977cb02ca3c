#pragma once
// One thread of the system, started on a plain function and argument, waited for and closed by its
// owner.

#include <platform/Export.h>

#include <exception>
#include <thread>

namespace Velk {

class VELK_UTILS_EXPORT Thread {
public:
    /// Implemented by an object that must be told on the thread itself when a worker thread starts
    /// and when it ends, for instance to set up and release what belongs to the thread.
    class VELK_UTILS_EXPORT ThreadListener {
    public:
        virtual ~ThreadListener();
        /// Called on the new thread before its work.
        virtual void onThreadStart() = 0;
        /// Called on the thread after its work.
        virtual void onThreadEnd() = 0;
    };

    using Function = void (*)(void* argument);

    Thread() noexcept = default;
    Thread(Thread const&) = delete;
    Thread& operator=(Thread const&) = delete;
    /// Waits for a thread still running.
    ~Thread();

    /// Starts a thread that runs `function(argument)`. False when the system cannot start one or a
    /// thread exists already (close it first).
    bool create(Function function, void* argument) noexcept;
    /// True from `create` until `close`, also after the function has returned.
    bool exists() const noexcept { return created; }
    /// Blocks until the function has returned; at once when there is no thread.
    void wait();
    /// Waits, then lets the thread go, so that `create` may start another.
    void close();
    /// What escaped the function of the last thread, or null. The function is meant to catch its
    /// own exceptions; this only keeps one from ending the process.
    std::exception_ptr getException() const noexcept { return escaped; }

private:
    std::thread thread;
    std::exception_ptr escaped;
    bool created = false;
};

}  // namespace Velk
