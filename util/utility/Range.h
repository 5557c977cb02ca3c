#pragma once
// A minimum and a maximum.

#include <platform/system/Debug.h>

namespace Velk {

template <class T>
class Range {
public:
    /// Keeps both values as given; a minimum above the maximum is reported while testing.
    constexpr Range(T minimum_, T maximum_) : minimum(minimum_), maximum(maximum_) {
        VELK_CHECK_TEXT(minimum <= maximum, "EXPECTS:minimum <= maximum");
    }
    /// The range (1, 0), which stands for no value at all; built without the report.
    static constexpr Range getNone() noexcept { return Range(T(1), T(0), Unchecked{}); }

    constexpr T getMinimum() const noexcept { return minimum; }
    constexpr T getMaximum() const noexcept { return maximum; }
    constexpr bool isEmpty() const noexcept { return !(minimum <= maximum); }
    constexpr bool operator==(Range const& o) const noexcept { return minimum == o.minimum && maximum == o.maximum; }

    T minimum;
    T maximum;

private:
    struct Unchecked {};
    constexpr Range(T minimum_, T maximum_, Unchecked) noexcept : minimum(minimum_), maximum(maximum_) {}
};

}  // namespace Velk
