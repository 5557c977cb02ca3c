#pragma once
// A value with a validity flag. Test `isValid()` before reading the value.

#include <platform/system/Debug.h>

namespace Velk {

template <class T>
class Validified {
public:
    /// Invalid, with a default value.
    constexpr Validified() = default;
    /// Valid.
    constexpr Validified(T const& value_) : value(value_), m_valid(true) {}  // NOLINT(modernize-pass-by-value)
    constexpr Validified(T const& value_, bool valid) : value(value_), m_valid(valid) {}

    constexpr bool isValid() const noexcept { return m_valid; }
    T const& getValue() const noexcept {
        VELK_CHECK(m_valid);
        return value;
    }
    void setValue(T const& v) {
        value = v;
        m_valid = true;
    }
    void invalidate() noexcept { m_valid = false; }

private:
    T value{};
    bool m_valid = false;
};

}  // namespace Velk
