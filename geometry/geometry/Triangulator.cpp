/*
 * Cuts boxes, quadrilaterals, flat polygons and upright walls into triangles and hands them to
 * `onFacet`, in most cases by way of `addFacet` or `addCWFacet`. A false answer ends the work at
 * once and is returned, and facets handed over earlier are not taken back. The polygon and wall
 * overloads call `flush` after their last facet; the box and quadrilateral ones do not, so their
 * caller has to see to it.
 */
#include <geometry/Triangulator.h>
#include <geometry/detail/EarClipping.h>
#include <platform/math/Math.h>

#include <algorithm>

namespace Velk {

namespace {

Vector3D at(Vector2D const& p, double z) { return {p.getX(), p.getY(), z}; }

// The tangent turned a quarter to the left: (1,0) gives (0,1). Its length is kept, so a unit
// normal needs a unit tangent.
Vector3D getTangentNormal(PointTangent2D const& p) { return {-p.getTangent().getY(), p.getTangent().getX(), 0}; }

}  // namespace

Triangulator::~Triangulator() = default;

bool Triangulator::addFacet(Vector3D const& a, Vector3D const& b, Vector3D const& c) { return onFacet(a, b, c); }

// Exchanging two corners reverses the winding, so corners given clockwise are handed on
// counterclockwise.
bool Triangulator::addCWFacet(Vector3D const& a, Vector3D const& b, Vector3D const& c) { return onFacet(a, c, b); }

bool Triangulator::addFacet(Vector3D const& a, Vector3D const& normalA, Vector3D const& b, Vector3D const& normalB,
                            Vector3D const& c, Vector3D const& normalC) {
    Facet facet{};
    Stereolithography::setFacet(facet, normalA, a, normalB, b, normalC, c);
    return onFacet(facet);
}

bool Triangulator::addCWFacet(Vector3D const& a, Vector3D const& normalA, Vector3D const& b, Vector3D const& normalB,
                              Vector3D const& c, Vector3D const& normalC) {
    // Swapping b and c with their normals turns the winding round.
    return addFacet(a, normalA, c, normalC, b, normalB);  // NOLINT(readability-suspicious-call-argument)
}

bool Triangulator::triangulate(BoundingBox3D const& box) {
    // Two facets per side, each pair sharing its first corner; every facet faces out of the box.
    static constexpr int CORNERS[12][3] = {{4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4}, {1, 3, 7}, {1, 7, 5},
                                           {3, 2, 6}, {3, 6, 7}, {2, 0, 4}, {2, 4, 6}, {0, 3, 1}, {0, 2, 3}};
    // The indices rely on the corner numbering of `getCorner`; table and numbering can only change
    // together.
    for (auto const& facet : CORNERS) {
        if (!addFacet(box.getCorner(facet[0]), box.getCorner(facet[1]), box.getCorner(facet[2]))) return false;
    }
    return true;
}

// The corners must follow one another around the outline, and the diagonal from a to c must lie
// inside it. A quadrilateral that is not flat is folded along that diagonal.
bool Triangulator::triangulate(Vector3D const& a, Vector3D const& b, Vector3D const& c, Vector3D const& d) {
    return addFacet(a, b, c) && addFacet(a, c, d);
}

bool Triangulator::triangulate(double z, std::vector<Vector2D> const& polygon, bool downward) {
    std::size_t count = polygon.size();
    // A repeated first point at the end would make an edge of length zero. A square given with 5
    // points counts 4 corners from here on.
    if (count > 1 && polygon.front() == polygon.back()) --count;
    // Too few corners enclose no area; that counts as success with nothing to write.
    if (count < 3) return true;
    Vector3D const normal(0, 0, downward ? -1 : 1);
    if (count == 3) {
        // A triangle needs no cutting, so its corners go on as given, without the ring. `flush` is
        // reached only if the facet was accepted.
        return onFacet(normal, at(polygon[0], z), at(polygon[1], z), at(polygon[2], z)) && flush();
    }
    // Facets hold floats: cut the ears that the written corners make, or a flat ear could be written
    // running clockwise under an upward normal.
    std::vector<Vector2D> corners;
    corners.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        corners.emplace_back(Math::toFloat(polygon[i].getX()), Math::toFloat(polygon[i].getY()));
    }
    std::vector<Vector2D> const ring = detail::buildCornerRing(corners, count);
    // The ears are found before any is written, so an outline that cannot be cut leaves nothing
    // behind, neither in the buffer nor at the sink.
    std::vector<detail::Ear> ears;
    ears.reserve(ring.size());
    if (!detail::clipEars(ring, ears)) return false;
    for (detail::Ear const& ear : ears) {
        // The ears index the ring, not the polygon passed in, so the corners have to be looked up
        // there.
        if (!onFacet(normal, at(ring[ear[0]], z), at(ring[ear[1]], z), at(ring[ear[2]], z))) return false;
    }
    return flush();
}

bool Triangulator::triangulateWall(double z1, double z2, std::vector<Vector2D> const& points, bool clockwise) {
    if (points.size() < 2) return true;
    // Sorting the heights makes the winding independent of the order in which z1 and z2 are given.
    double const low = std::min(z1, z2), high = std::max(z1, z2);
    auto const pair = [&](Vector2D const& p, Vector2D const& q) {
        Vector3D const pHigh = at(p, high), pLow = at(p, low), qHigh = at(q, high), qLow = at(q, low);
        if (clockwise) return addCWFacet(pHigh, pLow, qHigh) && addCWFacet(qHigh, pLow, qLow);
        // The two facets share the edge from pLow to qHigh. With p = (0,0), q = (1,0) and heights
        // 0 and 2, the first has the edges (0,0,-2) and (1,0,0) and faces (0,-1,0), to the right
        // of the way from p to q, which is outwards on a counterclockwise outline.
        return addFacet(pHigh, pLow, qHigh) && addFacet(qHigh, pLow, qLow);
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (!pair(points[i], points[i + 1])) return false;
    }
    // The outline is closed here unless its last point already repeats the first. Four distinct
    // points give 4 pairs and 8 facets, and so do five points with a repeated one.
    if (points.front() != points.back() && !pair(points.back(), points.front())) return false;
    return flush();
}

bool Triangulator::triangulateWall(double z1, double z2, std::vector<PointTangent2D> const& points, bool clockwise) {
    if (points.size() < 2) return true;
    double const low = std::min(z1, z2), high = std::max(z1, z2);
    auto const pair = [&](PointTangent2D const& p, PointTangent2D const& q) {
        Vector3D const pHigh = at(p.getPoint(), high), pLow = at(p.getPoint(), low);
        Vector3D const qHigh = at(q.getPoint(), high), qLow = at(q.getPoint(), low);
        // The normal belongs to the point, not to the facet, so wall pieces that meet at a point
        // share it and can be shaded smoothly.
        Vector3D const pNormal = getTangentNormal(p), qNormal = getTangentNormal(q);
        if (clockwise) {
            return addCWFacet(pHigh, pNormal, pLow, pNormal, qHigh, qNormal) &&
                   addCWFacet(qHigh, qNormal, pLow, pNormal, qLow, qNormal);
        }
        return addFacet(pHigh, pNormal, pLow, pNormal, qHigh, qNormal) &&
               addFacet(qHigh, qNormal, pLow, pNormal, qLow, qNormal);
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (!pair(points[i], points[i + 1])) return false;
    }
    // Just the positions are compared: an outline whose tangents differ where it closes still
    // counts as closed and gets no extra piece.
    if (points.front().getPoint() != points.back().getPoint() && !pair(points.back(), points.front())) return false;
    return flush();
}

bool Triangulator::triangulateWall(double tolerance, double z1, double z2, Curve2D const& curve, bool clockwise) {
    Curve2D::ParameterRange const range = curve.getParameterRange();
    // The curve becomes points with tangents over its whole parameter range, and the overload
    // above builds the wall from them.
    std::vector<PointTangent2D> const points = curve.sample(tolerance, range.start, range.end);
    if (points.empty()) return true;
    return triangulateWall(z1, z2, points, clockwise);
}

}  // namespace Velk
