#pragma once
// Debug checks: a failed check is reported to the host while testing is on, and costs nothing
// otherwise. A check never throws and never stops the program.

#include <platform/Export.h>

#include <cstddef>

namespace Velk {
namespace _debug {

/// Receives every failed check: its text, its source path under the source root without extension,
/// and its line.
using AssertHandler = void (*)(char const* condition, char const* sourcePath, unsigned line);

/// True while a host or a test has turned testing on.
VELK_UTILS_EXPORT bool isTesting() noexcept;
/// Turns testing on with `handler` as the receiver of reports, or off with null.
VELK_UTILS_EXPORT void setTesting(AssertHandler handler) noexcept;
/// Reports one failed check to the receiver; `sourcePath` may still carry its extension.
VELK_UTILS_EXPORT void failTestForAssert(char const* condition, char const* sourcePath, unsigned line) noexcept;

}  // namespace _debug

namespace Debug {
/// A place for a debugger to stop; does nothing by itself.
VELK_UTILS_EXPORT void breakpoint() noexcept;
}  // namespace Debug
}  // namespace Velk

/// Reports `condition` as written when it fails while testing. Outside testing it is not evaluated.
#define VELK_CHECK(condition) VELK_CHECK_TEXT(condition, #condition)

/// As VELK_CHECK, reporting `text` in place of the condition's own spelling.
#define VELK_CHECK_TEXT(condition, text)                                 \
    do {                                                                 \
        if (::Velk::_debug::isTesting() && !(condition)) {               \
            ::Velk::_debug::failTestForAssert(text, __FILE__, __LINE__); \
        }                                                                \
    } while (false)
