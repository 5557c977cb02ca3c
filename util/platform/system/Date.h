#pragma once
// A moment in time as whole seconds since 1970-01-01 00:00:00 UTC; the value 0 means unset.

#include <platform/Export.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_UTILS_EXPORT Date {
public:
    Date() noexcept = default;
    explicit Date(std::int64_t seconds_) noexcept : seconds(seconds_) {}

    /// The present moment, from the system clock.
    static Date getNow();
    std::int64_t getValue() const noexcept { return seconds; }
    /// The moment in UTC as "YYYY-MM-DD hh:mm:ss".
    std::wstring getTimeAsString() const;

    friend bool operator==(Date const&, Date const&) = default;

private:
    std::int64_t seconds = 0;
};

}  // namespace Velk
