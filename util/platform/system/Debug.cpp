/*
 * Holds one atomic handler pointer that doubles as the testing switch, null meaning off; a failed
 * check loads it, tidies the source path and calls it.
 */
#include <platform/system/Debug.h>

#include <atomic>
#include <string>

namespace Velk {
namespace {
std::atomic<_debug::AssertHandler> assertHandler{nullptr};
}

bool _debug::isTesting() noexcept { return assertHandler.load(std::memory_order_relaxed) != nullptr; }

void _debug::setTesting(AssertHandler handler) noexcept { assertHandler.store(handler); }

void _debug::failTestForAssert(char const* condition, char const* sourcePath, unsigned line) noexcept {
    // Loaded once and tested again, since another thread may turn testing off after the caller
    // asked.
    AssertHandler const handler = assertHandler.load();
    if (handler == nullptr) return;
    // Report the path as the library names its sources: without the extension.
    std::string path = sourcePath != nullptr ? sourcePath : "";
    std::size_t const slash = path.find_last_of("/\\");
    std::size_t const dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/c" stays whole, "a.b/c.cpp" becomes
    // "a.b/c".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    handler(condition, path.c_str(), line);
}

void Debug::breakpoint() noexcept {}

}  // namespace Velk
