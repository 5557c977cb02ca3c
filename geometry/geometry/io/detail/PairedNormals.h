#pragma once
// Two normals made unit at once: one square root and three divisions serve both, with the same
// correctly rounded results as `getNormalized` gives each. Callers gather a batch's normals first
// and make them unit together. SSE2 belongs to every 64-bit x86; other
// machines take the plain path.

#include <platform/math/Vector3D.h>

#include <cstddef>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELK_PAIRED_NORMALS 1
#endif

namespace Velk::detail {

/// `u = u.getNormalized()` and `v = v.getNormalized()`.
inline void normalizePair(Vector3D& u, Vector3D& v) noexcept {
#if defined(VELK_PAIRED_NORMALS)
    __m128d const modulus = _mm_sqrt_pd(_mm_set_pd(v.getSquareModulus(), u.getSquareModulus()));
    double m[2];
    _mm_storeu_pd(m, modulus);
    auto const isPlain = [](double x) {
        return x >= std::numeric_limits<double>::min() && x <= std::numeric_limits<double>::max();
    };
    // Lengths too short or too long to square go the careful way of `getNormalized`.
    if (isPlain(m[0]) && isPlain(m[1])) {
        double x[2], y[2], z[2];
        _mm_storeu_pd(x, _mm_div_pd(_mm_set_pd(v.getX(), u.getX()), modulus));
        _mm_storeu_pd(y, _mm_div_pd(_mm_set_pd(v.getY(), u.getY()), modulus));
        _mm_storeu_pd(z, _mm_div_pd(_mm_set_pd(v.getZ(), u.getZ()), modulus));
        u = Vector3D(x[0], y[0], z[0]);
        v = Vector3D(x[1], y[1], z[1]);
        return;
    }
#endif
    u = u.getNormalized();
    v = v.getNormalized();
}

/// `normalizePair` over `n` vectors in place, the last alone when `n` is odd. A loop that does
/// nothing else keeps the square roots and divisions of many facets in flight at once.
inline void normalizeAll(Vector3D* v, std::size_t n) noexcept {
    std::size_t i = 0;
    for (; i + 1 < n; i += 2)
        normalizePair(v[i], v[i + 1]);
    if (i < n) v[i] = v[i].getNormalized();
}

}  // namespace Velk::detail
