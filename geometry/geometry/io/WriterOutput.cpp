/*
 * Opens and closes a writer's output, where a set stream marks a named run as open.
 */
#include <geometry/io/WriterOutput.h>
#include <platform/io/FileOutputStream.h>

#include <utility>

namespace Velk {

WriterOutput::WriterOutput(std::wstring fileName_) : fileName(std::move(fileName_)) {}

bool WriterOutput::open() {
    if (hasFileName()) {
        if (stream != nullptr) return false;
        owned = std::make_shared<FileOutputStream>(fileName);
        stream = owned.get();
    }
    return stream != nullptr;
}

bool WriterOutput::close() {
    if (!hasFileName()) return true;
    // The count includes this copy: at 2 another holder remains and only this share is dropped, at
    // 1 the file is closed here to learn the result.
    bool const ok = !owned || owned.use_count() > 1 || owned->close();
    owned.reset();
    stream = nullptr;
    return ok;
}

bool WriterOutput::write(void const* bytes, std::uint64_t n) {
    if (stream == nullptr) return false;
    return n == 0 || stream->write(bytes, n) == n;
}

}  // namespace Velk
