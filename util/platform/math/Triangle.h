#pragma once
// A triangle in 3D, in 64-bit floats.

#include <platform/math/Vector3D.h>
#include <utility/Validified.h>

namespace Velk {

class Triangle {
public:
    Triangle() noexcept = default;
    Triangle(Vector3D const& a_, Vector3D const& b_, Vector3D const& c_) noexcept : a(a_), b(b_), c(c_) {}

    Vector3D const& getA() const noexcept { return a; }
    Vector3D const& getB() const noexcept { return b; }
    Vector3D const& getC() const noexcept { return c; }

    /// Where the whole line through `p` and `q` meets the closed triangle, edges and corners
    /// included, given as dot(hit, q - p): the hit's projection on the line's direction. Invalid
    /// when the line misses, runs parallel to the plane, or the triangle or line is collapsed.
    /// A line through an edge shared by two triangles meets at least one of them.
    Validified<double> getIntersection(Vector3D const& p, Vector3D const& q) const noexcept {
        Vector3D const d = q - p;
        Vector3D const pa = a - p;
        Vector3D const pb = b - p;
        Vector3D const pc = c - p;
        // The side of each edge on which the line passes. Each is a function of the edge's two
        // ends alone, evaluated the same way for a neighbour that shares the edge, so two
        // triangles cannot both miss a line through their common edge.
        double const sab = side(d, pa, pb);
        double const sbc = side(d, pb, pc);
        double const sca = side(d, pc, pa);
        bool const inside = (sab >= 0 && sbc >= 0 && sca >= 0) || (sab <= 0 && sbc <= 0 && sca <= 0);
        if (!inside) return {};
        Vector3D const n = Vector3D::cross(b - a, c - a);
        double const along = Vector3D::dot(n, d);
        if (along == 0 || !std::isfinite(along)) return {};
        double const t = Vector3D::dot(n, pa) / along;
        return Validified<double>(Vector3D::dot(p + d * t, d));
    }

private:
    static double side(Vector3D const& d, Vector3D const& u, Vector3D const& v) noexcept {
        return Vector3D::dot(d, Vector3D::cross(u, v));
    }

    Vector3D a, b, c;
};

}  // namespace Velk
