#pragma once
// Named values shared by everything in the process, such as "RUNTIME/debug-folder".

#include <platform/Export.h>
#include <platform/text/Variant.h>

#include <string>

namespace Velk {

class VELK_UTILS_EXPORT ApplicationRegistry {
public:
    /// Stores `value` under `key`, replacing any value before.
    static void setValue(std::string const& key, Variant const& value);
    /// The value under `key`; a missing key gives an empty value, whose text is empty.
    static Variant getValue(std::string const& key);
};

}  // namespace Velk
