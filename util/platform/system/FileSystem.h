#pragma once
// Paths of the file system.

#include <platform/Export.h>
#include <utility/Validified.h>

#include <string>

namespace Velk {

class VELK_UTILS_EXPORT FileSystem {
public:
    /// `path` as an absolute path of this machine; invalid for an empty path, one holding a NUL
    /// character, or one the system cannot resolve.
    static Validified<std::wstring> getAsLocalPath(std::wstring const& path);
};

}  // namespace Velk
