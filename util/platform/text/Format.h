#pragma once
// Numbers as text, always in the C locale's form whatever locale the host has set.

#include <platform/Export.h>

#include <string>

namespace Velk {

class VELK_UTILS_EXPORT Format {
public:
    /// `value` with at most `significantDigits` significant digits, in the form printf's "%.*g" gives
    /// in the C locale: 1 prints as 1, 0.1 as 0.1, 1e-10 as 1e-10; NaN as nan, infinity as inf.
    static std::string getGeneral(double value, int significantDigits);
    /// The shortest text that reads back as exactly `value`.
    static std::string getShortest(double value);
};

}  // namespace Velk
