#pragma once
// The status of a platform file operation, and a value with its status.

#include <platform/system/Debug.h>

#include <cstdint>

namespace Velk::System {

class Status {
public:
    constexpr Status() noexcept = default;
    constexpr explicit Status(std::uint32_t code_) noexcept : code(code_) {}
    /// 0 is success.
    constexpr bool isOk() const noexcept { return code == 0; }
    constexpr std::uint32_t getCode() const noexcept { return code; }

private:
    std::uint32_t code = 0;
};

template <class T>
class Result {
public:
    constexpr Result(T value_, Status status_) noexcept : value(value_), status(status_) {}
    constexpr bool isOk() const noexcept { return status.isOk(); }
    constexpr Status getStatus() const noexcept { return status; }
    T getValue() const noexcept {
        VELK_CHECK(status.isOk());
        return value;
    }

private:
    T value;
    Status status;
};

}  // namespace Velk::System
