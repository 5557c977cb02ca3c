#pragma once
// A source of text lines, read one after the other.

#include <platform/Export.h>

#include <cstddef>
#include <string_view>

namespace Velk {

class VELK_UTILS_EXPORT SequentialLineReader {
public:
    /// One line without its line end, NUL-terminated, valid until the next read.
    struct Line {
        char* text = nullptr;
        std::size_t length = 0;

        std::string_view getView() const noexcept { return {text, length}; }
    };

    virtual ~SequentialLineReader();
    /// The next line; EndOfStreamException once none is left.
    virtual Line readLine() = 0;
};

}  // namespace Velk
