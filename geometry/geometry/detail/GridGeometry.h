#pragma once
// The per-facet geometry of the grid's filing and queries.
//
// Filing asks whether a facet meets a cell, borders included, and must answer exactly: CAD meshes
// put corners and edges on cell borders, where any rounding files a facet into a cell it misses or
// loses it from one it touches. The sides of the separating-axis test are decided by an orientation
// that is exact: evaluated in doubles where the rounding cannot change its sign, otherwise summed
// without loss from the error-free products of the coordinates.
//
// Vertical queries decide inside and outside with edge functions in doubles. Each edge is evaluated
// with its end points in one fixed order, so two facets that share an edge see the same value with
// opposite signs and no position slips between them. Heights are convex combinations of the
// corners, so they stay within the facet's z range.

#include <geometry/FixedBoxedFacetContainer.h>
#include <platform/math/Region.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Velk::detail {

using GridFacet = FixedBoxedFacetContainer::Facet;

inline bool isBefore(Vector3Df const& p, Vector3Df const& q) noexcept {
    if (p.getX() != q.getX()) return p.getX() < q.getX();
    if (p.getY() != q.getY()) return p.getY() < q.getY();
    return p.getZ() < q.getZ();
}

/// The product a * b as the double nearest it and the exact rest, by splitting each factor into
/// halves whose products are exact.
inline void getExactProduct(double a, double b, double& product, double& rest) noexcept {
    constexpr double SPLITTER = 134217729.0;  // 2^27 + 1
    auto const split = [](double v, double& high, double& low) {
        double const c = SPLITTER * v;
        high = c - (c - v);
        low = v - high;
    };
    product = a * b;
    double ah = 0, al = 0, bh = 0, bl = 0;
    split(a, ah, al);
    split(b, bh, bl);
    rest = al * bl - (((product - ah * bh) - al * bh) - ah * bl);
}

/// Adds `term` to the exact sum held in `parts[0, count)`, smallest first and without overlap, and
/// returns the new count. The sign of the sum is that of its last part.
inline int addExactly(double* parts, int count, double term) noexcept {
    double carry = term;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        double const sum = carry + parts[i];
        double const virtualPart = sum - carry;
        double const rest = (carry - (sum - virtualPart)) + (parts[i] - virtualPart);
        if (rest != 0) parts[kept++] = rest;
        carry = sum;
    }
    if (carry != 0) parts[kept++] = carry;
    return kept;
}

/// The sign of (e - s) x (q - s), the turn from s through e to q, summed exactly from the error-free
/// products of the coordinates: ex qy - ex sy - sx qy - ey qx + ey sx + sy qx.
inline int getExactTurn(Vector2D const& s, Vector2D const& e, Vector2D const& q) noexcept {
    double const factors[6][2] = {{e.getX(), q.getY()},  {-e.getX(), s.getY()}, {-s.getX(), q.getY()},
                                  {-e.getY(), q.getX()}, {e.getY(), s.getX()},  {s.getY(), q.getX()}};
    double parts[12];
    int count = 0;
    for (auto const& [a, b] : factors) {
        double product = 0, rest = 0;
        getExactProduct(a, b, product, rest);
        count = addExactly(parts, count, rest);
        count = addExactly(parts, count, product);
    }
    return count == 0 ? 0 : (parts[count - 1] > 0 ? 1 : -1);
}

/// The sign of the turn from s through e to q, whose differences e - s are `dx` and `dy`: 1 when q
/// lies to the left of the line from s to e, -1 to its right, 0 on it. Exact for any finite
/// coordinates whose products neither overflow nor underflow.
inline int getTurn(Vector2D const& s, double dx, double dy, Vector2D const& e, Vector2D const& q) noexcept {
    double const left = dx * (q.getY() - s.getY());
    double const right = dy * (q.getX() - s.getX());
    double const turn = left - right;
    // Beyond this the rounding of the differences, the products and their difference cannot reach zero.
    double const bound = 3.4e-16 * (std::fabs(left) + std::fabs(right));
    if (turn > bound) return 1;
    if (turn < -bound) return -1;
    return getExactTurn(s, e, q);
}

inline int getTurn(Vector2D const& s, Vector2D const& e, Vector2D const& q) noexcept {
    return getTurn(s, e.getX() - s.getX(), e.getY() - s.getY(), e, q);
}

/// A facet's triangle in xy, tested exactly against closed boxes: it meets one unless an axis of the
/// box or an edge of the triangle separates them. A triangle collapsed to a segment or a point, as
/// every vertical wall is, is tested as that.
class FacetFootprint {
public:
    explicit FacetFootprint(GridFacet const& f) noexcept
        : low(std::min({f.a.getX(), f.b.getX(), f.c.getX()}), std::min({f.a.getY(), f.b.getY(), f.c.getY()})),
          high(std::max({f.a.getX(), f.b.getX(), f.c.getX()}), std::max({f.a.getY(), f.b.getY(), f.c.getY()})) {
        Vector2D const corners[3] = {Vector2D(f.a.getX(), f.a.getY()), Vector2D(f.b.getX(), f.b.getY()),
                                     Vector2D(f.c.getX(), f.c.getY())};
        int const turn = getTurn(corners[0], corners[1], corners[2]);
        for (int k = 0; k < 3; ++k) {
            Edge& edge = edges[k];
            edge.start = corners[k];
            edge.end = corners[(k + 1) % 3];
            edge.dx = edge.end.getX() - edge.start.getX();
            edge.dy = edge.end.getY() - edge.start.getY();
            // The box corner farthest to the left of the edge takes the high x when the edge runs
            // down and the high y when it runs right; the one farthest to the right, the others.
            edge.highX = edge.dy < 0;
            edge.highY = edge.dx > 0;
            bool const used = edge.start != edge.end;
            edge.left = used && turn >= 0;
            edge.right = used && turn <= 0;
        }
    }

    /// Whether the closed triangle meets the closed box from `begin` to `end`.
    bool isMeeting(Vector2D const& begin, Vector2D const& end) const noexcept {
        if (high.getX() < begin.getX() || low.getX() > end.getX() || high.getY() < begin.getY() ||
            low.getY() > end.getY()) {
            return false;
        }
        for (Edge const& edge : edges) {
            // The box lies wholly right of an edge that has the triangle on its left, or the reverse.
            if (edge.left) {
                Vector2D const q(edge.highX ? end.getX() : begin.getX(), edge.highY ? end.getY() : begin.getY());
                if (getTurn(edge.start, edge.dx, edge.dy, edge.end, q) < 0) return false;
            }
            if (edge.right) {
                Vector2D const q(edge.highX ? begin.getX() : end.getX(), edge.highY ? begin.getY() : end.getY());
                if (getTurn(edge.start, edge.dx, edge.dy, edge.end, q) > 0) return false;
            }
        }
        return true;
    }

    /// The x extent of the triangle's part between the heights `y0` and `y1`, in doubles and so only
    /// near the exact one; false where that part looks empty.
    bool getRowExtent(double y0, double y1, double& from, double& to) const noexcept {
        from = std::numeric_limits<double>::infinity();
        to = -from;
        auto const take = [&](double x) {
            from = std::min(from, x);
            to = std::max(to, x);
        };
        for (Edge const& edge : edges) {
            double const sy = edge.start.getY(), ey = edge.end.getY();
            if (sy >= y0 && sy <= y1) take(edge.start.getX());
            if (sy == ey) continue;
            for (double const y : {y0, y1}) {
                if ((y - sy) * (y - ey) < 0) take(edge.start.getX() + (y - sy) / (ey - sy) * edge.dx);
            }
        }
        return from <= to;
    }

private:
    struct Edge {
        Vector2D start, end;
        double dx = 0, dy = 0;
        bool highX = false, highY = false;
        /// Whether the triangle lies on the edge's left (right), so that a box wholly to its right
        /// (left) is separated. Both for a collapsed triangle, neither for an edge of no length.
        bool left = false, right = false;
    };
    Vector2D low, high;
    Edge edges[3];
};

/// Twice the signed area of (p, q, (x, y)) in the xy plane; exactly negated when p and q trade places.
inline double getEdgeFunction(Vector3Df const& p, Vector3Df const& q, double x, double y) noexcept {
    bool const swapped = isBefore(q, p);
    Vector3Df const& s = swapped ? q : p;
    Vector3Df const& e = swapped ? p : q;
    double const value =
        (double(e.getX()) - s.getX()) * (y - s.getY()) - (double(e.getY()) - s.getY()) * (x - s.getX());
    return swapped ? -value : value;
}

/// The volume spanned by `axis` and the edge (p, q) seen from `origin`; exactly negated when p and q
/// trade places.
inline double getEdgeVolume(Vector3Df const& p, Vector3Df const& q, Vector3D const& origin,
                            Vector3D const& axis) noexcept {
    bool const swapped = isBefore(q, p);
    Vector3D const s = toDouble(swapped ? q : p) - origin;
    Vector3D const e = toDouble(swapped ? p : q) - origin;
    double const value = Vector3D::dot(axis, Vector3D::cross(s, e));
    return swapped ? -value : value;
}

/// Whether three edge values put a point inside or on the boundary of a facet that is not flat in
/// the direction they measure.
inline bool isInside(double wa, double wb, double wc) noexcept {
    bool const positive = wa >= 0 && wb >= 0 && wc >= 0;
    bool const negative = wa <= 0 && wb <= 0 && wc <= 0;
    return (positive || negative) && (wa + wb + wc) != 0;
}

/// The height of the facet over (x, y), when (x, y) lies in its xy footprint and it is not vertical.
inline bool getHeight(GridFacet const& f, double x, double y, float& z) noexcept {
    if (x < std::min({f.a.getX(), f.b.getX(), f.c.getX()}) || x > std::max({f.a.getX(), f.b.getX(), f.c.getX()}) ||
        y < std::min({f.a.getY(), f.b.getY(), f.c.getY()}) || y > std::max({f.a.getY(), f.b.getY(), f.c.getY()})) {
        return false;
    }
    double const wa = getEdgeFunction(f.b, f.c, x, y);
    double const wb = getEdgeFunction(f.c, f.a, x, y);
    double const wc = getEdgeFunction(f.a, f.b, x, y);
    if (!isInside(wa, wb, wc)) return false;
    double const height = (wa * f.a.getZ() + wb * f.b.getZ() + wc * f.c.getZ()) / (wa + wb + wc);
    float const low = std::min({f.a.getZ(), f.b.getZ(), f.c.getZ()});
    float const high = std::max({f.a.getZ(), f.b.getZ(), f.c.getZ()});
    z = std::clamp(static_cast<float>(height), low, high);
    return true;
}

/// The facet with the highest height at (x, y), the first of equals, and that height; null where
/// none covers it. The first `sorted` facets come with their highest corner first and highest
/// first, so once the best height lies above a facet's top, none of them after it can reach it.
/// The facets are read in place: their own box rejects them as cheaply as any bounds.
inline GridFacet const* findHighest(GridFacet const* facets, std::size_t count, std::size_t sorted, float x, float y,
                                    float& height) noexcept {
    float best = -std::numeric_limits<float>::infinity();
    GridFacet const* hit = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        GridFacet const& f = facets[i];
        if (i < sorted && hit != nullptr && best > f.a.getZ()) {
            i = sorted - 1;
            continue;
        }
        float z = 0;
        if (getHeight(f, x, y, z) && z > best) {
            best = z;
            hit = &f;
        }
    }
    height = best;
    return hit;
}

/// The parameter along `axis` at which the line through `origin` meets the facet.
inline bool getLineHit(GridFacet const& f, Vector3D const& origin, Vector3D const& axis, double& t) noexcept {
    double const wa = getEdgeVolume(f.b, f.c, origin, axis);
    double const wb = getEdgeVolume(f.c, f.a, origin, axis);
    double const wc = getEdgeVolume(f.a, f.b, origin, axis);
    if (!isInside(wa, wb, wc)) return false;
    Vector3D const a = toDouble(f.a);
    Vector3D const n = Vector3D::cross(toDouble(f.b) - a, toDouble(f.c) - a);
    double const den = Vector3D::dot(n, axis);
    if (den == 0) return false;
    t = Vector3D::dot(n, a - origin) / den;
    return std::isfinite(t);
}

/// The float facet normal, unit length or zero.
inline Vector3Df getNormal(GridFacet const& f) noexcept {
    return Vector3Df::cross(f.b - f.a, f.c - f.a).getNormalized();
}

/// Whether `p` and `c` lie on the same side of the line through a and b, within the facet's plane.
inline bool isSameSide(Vector3D const& a, Vector3D const& b, Vector3D const& c, Vector3D const& p) noexcept {
    Vector3D const ab = b - a;
    return Vector3D::dot(Vector3D::cross(ab, c - a), Vector3D::cross(ab, p - a)) >= 0;
}

inline Vector3D getEdgePoint(Vector3D const& s, Vector3D const& e, Vector3D const& p) noexcept {
    Vector3D const d = e - s;
    double const lengthSq = d.getSquareModulus();
    double t = lengthSq > 0 ? Vector3D::dot(p - s, d) / lengthSq : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return s * (1 - t) + e * t;
}

/// The nearest point of the facet to `p`, and whether `p` lies below the facet's plane. A facet with
/// collinear corners has no plane: its nearest edge point counts, with false. In doubles, whose
/// squares of the normal and of distances hold for any coordinates a float can carry.
inline std::pair<Vector3D, bool> getClosestPoint(GridFacet const& f, Vector3D const& p) noexcept {
    Vector3D const a = toDouble(f.a), b = toDouble(f.b), c = toDouble(f.c);
    Vector3D const n = Vector3D::cross(b - a, c - a);
    double const nn = n.getSquareModulus();
    bool below = false;
    if (nn > 0) {
        Vector3D const q = p - n * (Vector3D::dot(n, p - a) / nn);
        below = q.getZ() > p.getZ();
        if (isSameSide(a, b, c, q) && isSameSide(b, c, a, q) && isSameSide(c, a, b, q)) return {q, below};
    }
    Vector3D const e1 = getEdgePoint(a, b, p), e2 = getEdgePoint(b, c, p), e3 = getEdgePoint(c, a, p);
    double const d1 = (e1 - p).getSquareModulus(), d2 = (e2 - p).getSquareModulus(), d3 = (e3 - p).getSquareModulus();
    if (d2 > d1) return {d3 > d1 ? e1 : e3, below};
    return {d3 > d2 ? e2 : e3, below};
}

/// The squared distance from `p` to the box from `low` to `high`, in doubles.
inline double getSquareDistance(Vector3Df const& p, Vector3Df const& low, Vector3Df const& high) noexcept {
    auto const gap = [](double v, double lo, double hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0); };
    double const dx = gap(p.getX(), low.getX(), high.getX());
    double const dy = gap(p.getY(), low.getY(), high.getY());
    double const dz = gap(p.getZ(), low.getZ(), high.getZ());
    return dx * dx + dy * dy + dz * dz;
}

/// A region of the xy plane in floats, to which boxes are cut before their distance is taken.
struct PlaneClip {
    float low[2];
    float high[2];
    explicit PlaneClip(Region const& reach) noexcept
        : low{static_cast<float>(reach.getBegin().getX()), static_cast<float>(reach.getBegin().getY())},
          high{static_cast<float>(reach.getEnd().getX()), static_cast<float>(reach.getEnd().getY())} {}
    /// The squared distance from `p` to the part over the region of the box from `low` to `high`.
    double getSquareDistance(Vector3Df const& p, Vector3Df const& boxLow, Vector3Df const& boxHigh) const noexcept {
        Vector3Df const from(std::max(boxLow.getX(), low[0]), std::max(boxLow.getY(), low[1]), boxLow.getZ());
        Vector3Df const to(std::min(boxHigh.getX(), high[0]), std::min(boxHigh.getY(), high[1]), boxHigh.getZ());
        return detail::getSquareDistance(p, from, to);
    }
};

/// The squared distance from `p` to the part over `reach` of the box from `low` to `high`.
inline double getSquareDistance(Vector3Df const& p, Vector3Df const& low, Vector3Df const& high,
                                Region const& reach) noexcept {
    return PlaneClip(reach).getSquareDistance(p, low, high);
}

inline Vector3Df getFacetMinimum(GridFacet const& f) noexcept {
    return Vector3Df::getMinimum(f.a, Vector3Df::getMinimum(f.b, f.c));
}
inline Vector3Df getFacetMaximum(GridFacet const& f) noexcept {
    return Vector3Df::getMaximum(f.a, Vector3Df::getMaximum(f.b, f.c));
}

}  // namespace Velk::detail
