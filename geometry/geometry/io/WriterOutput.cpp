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

void WriterOutput::close() noexcept {
    if (!hasFileName()) return;
    owned.reset();
    stream = nullptr;
}

bool WriterOutput::write(void const* bytes, std::uint64_t n) {
    if (stream == nullptr) return false;
    return n == 0 || stream->write(bytes, n) == n;
}

}  // namespace Velk
