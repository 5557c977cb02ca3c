#pragma once
// Tolerances and small numeric helpers shared by the geometry.

#include <cmath>

namespace Velk {

class Math {
public:
    /// The tolerance below which a length or component counts as none: 1e-9.
    static constexpr double getEpsilon() noexcept { return 1e-9; }
    /// A scalar is proper when its magnitude is at least the tolerance.
    static bool isProper(double value) noexcept { return std::fabs(value) >= getEpsilon(); }
    /// A scalar is improper when its magnitude is below the tolerance (or it is not a number).
    static bool isImproper(double value) noexcept { return !isProper(value); }
    static constexpr double PI = 3.14159265358979323846;

    /// `value` rounded to the nearest float, as a float, also where it is widened again at once: a
    /// compiler may not drop the rounding from the round trip. Some do: GCC 12's vectoriser turns a
    /// pair of narrowings of adjacent doubles, each widened back, into the doubles themselves. Here
    /// the float passes through an empty assembly statement that may, as far as the compiler knows,
    /// have changed it: it must form the float exactly, and knows nothing of it afterwards that would
    /// let a widening be folded away. The statement emits no instruction, and the float stays in
    /// its register. A compiler without such statements stores and reloads it through a volatile.
    static float toFloat(double value) noexcept {
        float narrowed = static_cast<float>(value);
#if defined(__GNUC__) && (defined(__SSE2__) || defined(__x86_64__))
        __asm__("" : "+x"(narrowed));
#elif defined(__GNUC__)
        __asm__("" : "+m"(narrowed));
#else
        volatile float kept = narrowed;
        narrowed = kept;
#endif
        return narrowed;
    }
};

}  // namespace Velk
