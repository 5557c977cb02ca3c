#pragma once
// Implemented by the host to follow, and cancel, a long walk.

#include <platform/Export.h>

#include <cstdint>

namespace Velk {

class VELK_UTILS_EXPORT ProgressListener {
public:
    virtual ~ProgressListener();
    /// `done` of `total` units; false cancels the walk.
    virtual bool onProgress(std::uint64_t done, std::uint64_t total) = 0;
};

}  // namespace Velk
