#pragma once
// Judges of outlines written apart from the planar subdivision: test curves, their distance, a raster
// of what they enclose, the area and closure of outlines, and point containment by fine chords.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <platform/math/Boundary2D.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace Velk::test {

inline constexpr double PI = 3.141592653589793;
inline auto const NONE = PlanarSubdivision::emptyBases;

struct TestCurve {
    Vector2D a, b, c;
    bool arc = false;
};

inline TestCurve line(double ax, double ay, double bx, double by) { return {{ax, ay}, {bx, by}, {}, false}; }
/// The counterclockwise arc about (cx, cy) of radius r from angle a0 to a1 (radians, a1 > a0).
inline TestCurve arcAt(double cx, double cy, double r, double a0, double a1) {
    Vector2D const c(cx, cy);
    return {c + Vector2D(std::cos(a0), std::sin(a0)) * r, c + Vector2D(std::cos(a1), std::sin(a1)) * r, c, true};
}

inline PlanarSubdivision makeSubdivision(std::vector<TestCurve> const& curves, bool removeInner, Region const& region,
                                         double tolerance = 0.001) {
    PlanarSubdivision ps(region, tolerance, removeInner);
    for (TestCurve const& k : curves) {
        if (k.arc) {
            ps.addSegment(k.a, k.b, k.c, NONE, true);
        } else {
            ps.addSegment(k.a, k.b, NONE, true);
        }
    }
    return ps;
}

inline PlanarSubdivision makeSubdivision(std::vector<TestCurve> const& curves, bool removeInner, double half = 50) {
    return makeSubdivision(curves, removeInner, Region({-half, -half}, {half, half}));
}

inline double distanceTo(TestCurve const& k, Vector2D const& p) {
    if (!k.arc) return PlanarSubdivision::distPointSegment(p, k.a, k.b);
    auto angle = [](Vector2D const& v) { return std::atan2(v.getY(), v.getX()); };
    double const r = (k.a - k.c).getModulus();
    double sweep = angle(k.b - k.c) - angle(k.a - k.c), at = angle(p - k.c) - angle(k.a - k.c);
    while (sweep < 0)
        sweep += 2 * PI;
    while (at < 0)
        at += 2 * PI;
    if (at <= sweep) return std::fabs((p - k.c).getModulus() - r);
    return std::min((p - k.a).getModulus(), (p - k.b).getModulus());
}

/// Pixels flooded from the border without touching a curve: outside (1), enclosed (0), or too near a
/// curve to tell (2): a pixel that a curve passes blocks the flood, one within three pixels of a
/// curve is not judged.
struct Raster {
    double low, pixel;
    int n;
    std::vector<int> state;

    Raster(std::vector<TestCurve> const& curves, double low_, double high, int n_)
        : low(low_), pixel((high - low_) / n_), n(n_), state(static_cast<std::size_t>(n_) * n_, 0) {
        std::vector<bool> touched(state.size(), false), near(state.size(), false);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                for (TestCurve const& k : curves) {
                    double const d = distanceTo(k, center(i, j));
                    if (d < pixel) touched[j * n + i] = true;
                    if (d < 3 * pixel) near[j * n + i] = true;
                }
            }
        }
        std::deque<int> queue;
        for (int i = 0; i < n; ++i)
            for (int cell : {i, (n - 1) * n + i, i * n, i * n + n - 1})
                if (!touched[cell] && state[cell] == 0) state[cell] = 1, queue.push_back(cell);
        while (!queue.empty()) {
            int const cell = queue.front();
            queue.pop_front();
            int const i = cell % n, j = cell / n;
            for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                int const ni = i + di, nj = j + dj;
                if (ni < 0 || nj < 0 || ni >= n || nj >= n) continue;
                int const next = nj * n + ni;
                if (touched[next] || state[next] != 0) continue;
                state[next] = 1;
                queue.push_back(next);
            }
        }
        for (std::size_t k = 0; k < state.size(); ++k)
            if (near[k]) state[k] = 2;
    }
    Vector2D center(int i, int j) const { return {low + (i + 0.5) * pixel, low + (j + 0.5) * pixel}; }
    /// Enclosed area and the area that the raster cannot tell.
    std::pair<double, double> getArea() const {
        double enclosed = 0, unsure = 0;
        for (int s : state) {
            if (s == 0) enclosed += pixel * pixel;
            if (s == 2) unsure += pixel * pixel;
        }
        return {enclosed, unsure};
    }
};

inline double totalArea(std::list<std::shared_ptr<Boundary2D>> const& profiles) {
    double area = 0;
    for (auto const& p : profiles)
        area += p->getSignedArea();
    return area;
}

inline void expectClosedCounterclockwise(std::list<std::shared_ptr<Boundary2D>> const& profiles) {
    for (auto const& p : profiles) {
        ASSERT_TRUE(p->hasEntities());
        for (std::size_t k = 0; k < p->entities.size(); ++k)
            EXPECT_EQ(p->entities[k].end, p->entities[(k + 1) % p->entities.size()].start);
        EXPECT_GE(p->getSignedArea(), -1e-9);
    }
}

inline TestCurve mirrored(TestCurve const& k) {
    auto const m = PlanarSubdivision::mirrorPoint;
    return k.arc ? TestCurve{m(k.b), m(k.a), m(k.c), true} : TestCurve{m(k.a), m(k.b), {}, false};
}

/// Whether p lies inside one of the outlines, their arcs followed in fine chords.
inline bool insideAny(std::list<std::shared_ptr<Boundary2D>> const& profiles, Vector2D const& p) {
    for (auto const& outline : profiles) {
        bool inside = false;
        auto cross = [&](Vector2D const& a, Vector2D const& b) {
            if ((a.getY() > p.getY()) != (b.getY() > p.getY()) &&
                p.getX() < a.getX() + (b.getX() - a.getX()) * (p.getY() - a.getY()) / (b.getY() - a.getY()))
                inside = !inside;
        };
        for (Boundary2D::Entity const& e : outline->entities) {
            if (!e.isArc()) {
                cross(e.start, e.end);
                continue;
            }
            Vector2D const u = e.start - e.center, v = e.end - e.center;
            double sweep = std::atan2(v.getY(), v.getX()) - std::atan2(u.getY(), u.getX());
            if (e.clockwise) {
                while (sweep >= 0)
                    sweep -= 2 * PI;
            } else {
                while (sweep <= 0)
                    sweep += 2 * PI;
            }
            Vector2D previous = e.start;
            for (int k = 1; k <= 64; ++k) {
                double const t = sweep * k / 64;
                Vector2D const next = k == 64 ? e.end
                                              : e.center + Vector2D(u.getX() * std::cos(t) - u.getY() * std::sin(t),
                                                                    u.getX() * std::sin(t) + u.getY() * std::cos(t));
                cross(previous, next);
                previous = next;
            }
        }
        if (inside) return true;
    }
    return false;
}

}  // namespace Velk::test
