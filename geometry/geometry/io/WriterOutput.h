#pragma once
// Where a writer's bytes go: a stream the caller gave, which the writer never closes, or a file the
// writer creates from its name at the start of a run and owns until its end. Copies of a writer
// share an owned file, which is closed exactly once, by its last holder.

#include <geometry/Export.h>
#include <platform/io/OutputStream.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT WriterOutput {
public:
    WriterOutput() noexcept = default;
    explicit WriterOutput(std::wstring fileName);
    explicit WriterOutput(OutputStream* stream_) noexcept : stream(stream_) {}

    std::wstring const& getFileName() const noexcept { return fileName; }
    bool hasFileName() const noexcept { return !fileName.empty(); }
    OutputStream* getStream() const noexcept { return stream; }

    /// Starts a run. With a file name, creates the file: false when a run already holds it, and
    /// IOException with the path when it cannot be created (the output stays closed). False when
    /// there is neither a name nor a stream.
    bool open();
    /// Ends a run: releases a file created by `open`, which closes it once no copy holds it. False
    /// when the system reports that the file could not be closed cleanly.
    bool close();
    /// Writes all `n` bytes; false when the stream took fewer or there is none.
    bool write(void const* bytes, std::uint64_t n);

private:
    std::wstring fileName;
    OutputStream* stream = nullptr;
    std::shared_ptr<OutputStream> owned;
};

}  // namespace Velk
