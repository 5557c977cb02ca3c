#pragma once
// A named scope timer. It marks the span of a piece of work under a name that profiling tools can
// find; this build keeps no measurements, so a timer costs nothing beyond its name.

namespace Velk {

class AutoTimer {
public:
    /// Starts timing the enclosing scope under `name`, which must outlive the timer.
    explicit AutoTimer(char const* name_) noexcept : name(name_) {}
    AutoTimer(AutoTimer const&) = delete;
    AutoTimer& operator=(AutoTimer const&) = delete;
    ~AutoTimer() = default;

    char const* getName() const noexcept { return name; }

private:
    char const* name;
};

}  // namespace Velk
