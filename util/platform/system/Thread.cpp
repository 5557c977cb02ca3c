#include <platform/system/Thread.h>

namespace Velk {

Thread::ThreadListener::~ThreadListener() = default;

Thread::~Thread() { close(); }

bool Thread::create(Function function, void* argument) noexcept {
    if (created || function == nullptr) return false;
    escaped = nullptr;
    try {
        // `escaped` is written on the thread and read by the owner only after `wait`.
        thread = std::thread([this, function, argument] {
            try {
                function(argument);
            } catch (...) {
                escaped = std::current_exception();
            }
        });
    } catch (...) {
        return false;
    }
    created = true;
    return true;
}

void Thread::wait() {
    if (thread.joinable()) thread.join();
}

void Thread::close() {
    wait();
    created = false;
}

}  // namespace Velk
