// The spun profile.
//
// A triangle's image in the half-plane is bounded by the images of its edges, and, where the axis
// projects onto the triangle's plane across the triangle, by the image of that projection line L:
// on every line of the plane at one axial coordinate the point nearest the axis lies on L. So the
// edges are cut where L crosses them, and the piece of L inside the triangle (bent through the point
// where the axis pierces the plane, if it does inside) is added too. A straight 3D segment images to
// a hyperbola arc, which is approximated by chords within a tenth of the tolerance, or within the
// rounding of 32-bit corners where that is coarser: finer chords would only follow that rounding.
// An edge that passes the axis is cut where it comes nearest, and that point put on the axis: the
// outline closes along the axis only where an image meets it, and the section is solid only there.
//
// The subdivision holds only its region, so an image that reaches beyond it would be lost and the
// outline come out wrong; instead the profile refuses such input and stays failed.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/SpunProfile.h>
#include <geometry/spunprofile/detail/BitmapFilter.h>
#include <geometry/spunprofile/detail/CoordinateSnap.h>
#include <geometry/spunprofile/detail/Curves.h>
#include <platform/math/Math.h>
#include <platform/system/Debug.h>
#include <platform/system/Exception.h>
#include <utility/SafePointer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace Velk {

namespace {

/// The most pieces one edge's image is cut into: it bounds the work for a corner far outside the box.
constexpr std::size_t MOST_PIECES = 4096;
/// The finest tolerance served, ten times the subdivision's snapping distance. Below it the outline's
/// pieces and the snapping of near-twin coordinates shrink to that distance, and the arrangement can no
/// longer tell noise from shape; such a profile is refused rather than computed wrongly.
constexpr double MINIMUM_TOLERANCE = 1e-5;
/// Half a unit in the last place of a 32-bit value, relative to its magnitude: how far a float corner
/// may lie from the point it stands for.
constexpr double FLOAT_ROUNDING = 0x1p-24;

bool onClosedSegment(Vector2D const& a, Vector2D const& b, Vector2D const& x) {
    return (a - x).getSquareModulus() <= 0 || (b - x).getSquareModulus() <= 0 || Vector2D::dot(a - x, x - b) >= 0;
}

/// Whether `holds` takes every point of the entity: its ends and, for an arc, each of its points that
/// reaches furthest along x or y.
template <class Holds>
bool holdsEntity(Boundary2D::Entity const& e, Holds const& holds) {
    if (!holds(e.start) || !holds(e.end)) return false;
    if (!e.isArc()) return true;
    Vector2D const a = (e.clockwise ? e.end : e.start) - e.center, b = (e.clockwise ? e.start : e.end) - e.center;
    double const a0 = std::atan2(a.getY(), a.getX());
    auto turn = [a0](Vector2D const& v) {
        double const t = std::atan2(v.getY(), v.getX()) - a0;
        return t <= 0 ? t + 2 * Math::PI : t;
    };
    double const sweep = turn(b), r = std::max(a.getModulus(), b.getModulus());
    for (Vector2D const& d : {Vector2D(1, 0), Vector2D(0, 1), Vector2D(-1, 0), Vector2D(0, -1)})
        if (turn(d) <= sweep && !holds(e.center + d * r)) return false;
    return true;
}

/// A triangle in coordinates of its own plane, and where the spin axis meets or projects onto it.
struct TrianglePlane {
    Vector3D p[3];
    Vector2D r[3];
    Vector3D axis1, axis2;
    bool pierced = false;
    bool piercedInside = false;
    Vector3D piercing;
    bool axisAlongPlane = false;
    Vector2D lineOrigin, lineDirection;

    Vector3D toSpace(Vector2D const& q) const { return p[0] + axis1 * q.getX() + axis2 * q.getY(); }
    Vector2D toPlane(Vector3D const& q) const {
        return {Vector3D::dot(q - p[0], axis1), Vector3D::dot(q - p[0], axis2)};
    }
};

TrianglePlane makePlane(Vector3D const& p0, Vector3D const& p1, Vector3D const& p2, Vector3D const& n,
                        Vector3D const& origin, Vector3D const& axis) {
    TrianglePlane t;
    t.p[0] = p0;
    t.p[1] = p1;
    t.p[2] = p2;
    Vector3D const axis3 = n.getNormalized();
    t.axis1 = (p1 - p0).getNormalized();
    t.axis2 = Vector3D::cross(t.axis1, axis3).getNormalized();
    VELK_CHECK_TEXT(Math::isImproper(Vector3D::dot(t.axis1, t.axis2)), "Math::isImproper(dot(axis1, axis2))");
    VELK_CHECK_TEXT(Math::isImproper(Vector3D::dot(t.axis1, axis3)), "Math::isImproper(dot(axis1, axis3))");
    VELK_CHECK_TEXT(Math::isImproper(Vector3D::dot(t.axis2, axis3)), "Math::isImproper(dot(axis2, axis3))");
    for (int k = 0; k < 3; ++k)
        t.r[k] = t.toPlane(t.p[k]);
    VELK_CHECK_TEXT((p0 - t.toSpace(t.r[0])).getSquareModulus() < 1e-7,
                    "(p0 - (p0 + axis1 * rp0.getX() + axis2 * rp0.getY())).getSquareModulus() < 1e-7");
    VELK_CHECK_TEXT((p1 - t.toSpace(t.r[1])).getSquareModulus() < 1e-7,
                    "(p1 - (p0 + axis1 * rp1.getX() + axis2 * rp1.getY())).getSquareModulus() < 1e-7");
    VELK_CHECK_TEXT((p2 - t.toSpace(t.r[2])).getSquareModulus() < 1e-7,
                    "(p2 - (p0 + axis1 * rp2.getX() + axis2 * rp2.getY())).getSquareModulus() < 1e-7");
    double const d = Vector3D::dot(axis3, axis);
    if (Math::isProper(d)) {
        t.pierced = true;
        t.piercing = origin + axis * (Vector3D::dot(p0 - origin, axis3) / d);
        Vector2D const x = t.toPlane(t.piercing);
        auto left = [](Vector2D const& a, Vector2D const& b, Vector2D const& c) {
            return PlanarSubdivision::leftTurn(a, b, c);
        };
        t.piercedInside = (left(x, t.r[0], t.r[1]) && left(x, t.r[1], t.r[2]) && left(x, t.r[2], t.r[0])) ||
                          (left(x, t.r[1], t.r[0]) && left(x, t.r[2], t.r[1]) && left(x, t.r[0], t.r[2]));
    }
    Vector3D const axisP = axis - axis3 * Vector3D::dot(axis, axis3);
    if (axisP.isProper()) {
        Vector3D const originP = origin - axis3 * Vector3D::dot(origin - p0, axis3);
        t.lineOrigin = t.toPlane(originP);
        t.lineDirection = {Vector3D::dot(axisP, t.axis1), Vector3D::dot(axisP, t.axis2)};
        // A direction whose components in space reach the tolerance may have none that do in the plane's
        // own frame: such an axis stands across the plane as far as the plane can tell.
        t.axisAlongPlane = t.lineDirection.isProper();
    }
    return t;
}

/// A hash of coordinates taken exactly, 0 and -0 as one value.
template <std::size_t N>
std::size_t hashOfValues(double const (&values)[N]) noexcept {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (double d : values) {
        std::uint64_t bits = 0;
        if (d != 0) std::memcpy(&bits, &d, sizeof bits);
        h = (h ^ bits) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
}

/// The pieces inserted lately, exactly as given. One inserted again adds nothing, as what the outline
/// encloses only grows; skipping it saves its walk through the subdivision. A piece comes again mostly
/// with the neighbour of its facet, soon after, so two tables of `LIMIT` pieces each are kept, the older
/// forgotten when the newer fills up: that bounds the memory.
class PieceSet {
public:
    /// Whether the piece from a to b is new; it is remembered then.
    bool insert(Vector2D const& a, Vector2D const& b) {
        Key const key{{a.getX(), a.getY(), b.getX(), b.getY()}};
        std::size_t const hash = hashOf(key);
        if (older.holds(key, hash) || newer.holds(key, hash)) return false;
        if (newer.count >= LIMIT) {
            std::swap(newer, older);
            newer.clear();
        }
        newer.add(key, hash);
        return true;
    }

private:
    static constexpr std::size_t LIMIT = std::size_t(1) << 13;
    struct Key {
        double v[4];
        bool operator==(Key const& o) const noexcept {
            return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
        }
    };
    struct Slot {
        Key key;
        bool used = false;
    };
    /// Open addressing, at most half full.
    struct Table {
        bool holds(Key const& key, std::size_t hash) const noexcept {
            if (slots.empty()) return false;
            for (std::size_t i = hash & (slots.size() - 1); slots[i].used; i = (i + 1) & (slots.size() - 1))
                if (slots[i].key == key) return true;
            return false;
        }
        void add(Key const& key, std::size_t hash) {
            if (2 * (count + 1) > slots.size()) grow();
            std::size_t i = hash & (slots.size() - 1);
            while (slots[i].used)
                i = (i + 1) & (slots.size() - 1);
            slots[i] = {key, true};
            ++count;
        }
        void clear() noexcept {
            std::fill(slots.begin(), slots.end(), Slot{});
            count = 0;
        }
        void grow() {
            std::vector<Slot> old = std::move(slots);
            slots.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
            count = 0;
            for (Slot const& s : old)
                if (s.used) add(s.key, hashOf(s.key));
        }
        std::vector<Slot> slots;
        std::size_t count = 0;
    };

    static std::size_t hashOf(Key const& key) noexcept { return hashOfValues(key.v); }

    Table newer;
    Table older;
};

/// The edges of a batch's triangles, by their corners. An edge that two triangles share, with the
/// images of their third corners on either side of the chord between its corners' images, mostly lies
/// inside the image of the two together (the chord only stands for the edge's curved image), so it
/// seldom bounds the outline. Such edges are inserted after the others, by which time the outline
/// mostly encloses them already and they add nothing; inserted first, each would close a face only for
/// the next triangle to take it apart again. This only orders: every edge is inserted.
class EdgeTable {
public:
    /// The number of the edge from p to q of a triangle whose third corner's image lies on the left of
    /// the edge's image (`side` > 0), on its right (< 0), or on its line (0).
    int note(Vector3D const& p, Vector3D const& q, int side) {
        bool const swap =
            q.getX() < p.getX() ||
            (q.getX() == p.getX() && (q.getY() < p.getY() || (q.getY() == p.getY() && q.getZ() < p.getZ())));
        Vector3D const& u = swap ? q : p;
        Vector3D const& v = swap ? p : q;
        Key const key{{u.getX(), u.getY(), u.getZ(), v.getX(), v.getY(), v.getZ()}};
        if (swap) side = -side;
        if (2 * (entries.size() + 1) > slots.size()) grow();
        std::size_t const mask = slots.size() - 1;
        std::size_t i = hashOf(key) & mask;
        for (; slots[i] != 0; i = (i + 1) & mask) {
            Entry& e = entries[slots[i] - 1];
            if (!(e.key == key)) continue;
            // Only an edge of exactly two triangles, one on each side, lies inside.
            e.inside = ++e.triangles == 2 && side != 0 && e.side == -side;
            return static_cast<int>(slots[i] - 1);
        }
        entries.push_back({key, side, 1, false});
        slots[i] = entries.size();
        return static_cast<int>(entries.size() - 1);
    }
    bool isInside(int edge) const noexcept {
        return edge >= 0 && static_cast<std::size_t>(edge) < entries.size() && entries[edge].inside;
    }
    void clear() noexcept {
        std::fill(slots.begin(), slots.end(), 0);
        entries.clear();
    }

private:
    struct Key {
        double v[6];
        bool operator==(Key const& o) const noexcept { return std::equal(v, v + 6, o.v); }
    };
    struct Entry {
        Key key;
        int side;
        int triangles;
        bool inside;
    };
    static std::size_t hashOf(Key const& key) noexcept { return hashOfValues(key.v); }
    void grow() {
        slots.assign(slots.empty() ? 1024 : 2 * slots.size(), 0);
        std::size_t const mask = slots.size() - 1;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            std::size_t i = hashOf(entries[k].key) & mask;
            while (slots[i] != 0)
                i = (i + 1) & mask;
            slots[i] = k + 1;
        }
    }
    /// Entry numbers plus one; 0 is free.
    std::vector<std::size_t> slots;
    std::vector<Entry> entries;
};

/// Where the edge from p to q comes nearest the axis through `origin` along the unit `axis`, when that
/// lies between its ends and no further from the axis than `reach`; `pRadius` and `qRadius` are the
/// ends' own distances from it.
bool findTipOnAxis(Vector3D const& origin, Vector3D const& axis, double reach, Vector3D const& p, double pRadius,
                   Vector3D const& q, double qRadius, Vector3D& nearest) {
    // The distance from the axis is convex along the edge: least at one point, growing away from it at
    // most as fast as the edge runs across the axis. So an edge whose ends lie further from the axis,
    // together, than it runs across it and twice the reach comes nowhere near.
    Vector3D const along = q - p;
    Vector3D const across = along - axis * Vector3D::dot(along, axis);
    double const lengthSq = across.getSquareModulus();
    double const clearance = pRadius + qRadius - 2 * reach;
    if (!(lengthSq > 0) || (clearance > 0 && clearance * clearance > lengthSq)) return false;
    Vector3D const from = p - origin;
    Vector3D const start = from - axis * Vector3D::dot(from, axis);
    double const towards = -Vector3D::dot(start, across);
    if (!(towards > 0 && towards < lengthSq)) return false;
    double const share = towards / lengthSq;
    if (!((start + across * share).getSquareModulus() <= reach * reach)) return false;
    nearest = p + along * share;
    return true;
}

/// Whether every point of the triangle lies within `reach` of one of its edges: whether its inradius,
/// twice its area over its perimeter, is no larger; `n` is the cross product of two of its sides.
bool isNarrow(Vector3D const (&corners)[3], Vector3D const& n, double reach) {
    double const perimeter = (corners[1] - corners[0]).getModulus() + (corners[2] - corners[1]).getModulus() +
                             (corners[0] - corners[2]).getModulus();
    return !(n.getModulus() > reach * perimeter);
}

}  // namespace

struct SpunProfile::ImagePoint {
    Vector3D point;
    Vector2D image;
};

/// What one subdivision's input needs beside it: where images may lie, whether some did not, the
/// coordinates in use, and scratch for cutting images.
struct SpunProfile::Snaps {
    /// Near-twin coordinates within a tenth of the tolerance are one, however far the part lies from
    /// the origin: that moves nothing by more than a tenth of the tolerance. Radius 0 is in use from
    /// the start, so that a corner meant to lie on the axis goes onto it.
    explicit Snaps(double tolerance) : reach(0.1 * tolerance), x(reach), y(reach), onAxis(reach) { y.snap(0.0); }
    /// Whether a point folded to (x, |y|) lies where the subdivision keeps it, and keeps its mirror
    /// image too when `mirrored`. Any finite point before there is a subdivision.
    bool holds(Vector2D const& p, bool mirrored) const noexcept {
        return lowX <= p.getX() && p.getX() < highX && std::fabs(p.getY()) < (mirrored ? -lowY : highY);
    }
    double lowX = -std::numeric_limits<double>::infinity();
    double highX = std::numeric_limits<double>::infinity();
    double lowY = -std::numeric_limits<double>::infinity();
    double highY = std::numeric_limits<double>::infinity();
    /// The largest distance from the axis of what was taken, which a mirror image must find room for.
    double highest = 0;
    bool inBox(Vector3D const& p) const noexcept {
        return box.getMinimum().getX() <= p.getX() && p.getX() <= box.getMaximum().getX() &&
               box.getMinimum().getY() <= p.getY() && p.getY() <= box.getMaximum().getY() &&
               box.getMinimum().getZ() <= p.getZ() && p.getZ() <= box.getMaximum().getZ();
    }
    /// The box the region was made for, and the frame it was made in: the box holds every image in
    /// the region only while the frame stays.
    BoundingBox3D box;
    Vector3D origin;
    Vector3D axis;
    bool complete = false;
    /// Whether the pieces of the triangle at hand may reach beyond the region.
    bool checkPieces = false;
    /// How finely 32-bit corners in the box resolve a point: the rounding of its largest coordinate.
    double resolution = 0;
    /// Some input reached beyond the region: the outline would be wrong, so there is none.
    bool refused = false;
    /// How far snapping may move a coordinate.
    double reach;
    detail::CoordinateSnap x;
    detail::CoordinateSnap y;
    PieceSet inserted;
    EdgeTable edges;
    /// The batch edge that the pieces being made belong to, or -1.
    int edge = -1;
    /// How near the axis a point goes onto it: as far as the snap of radii to 0 reaches.
    double onAxis;
    std::vector<ImagePoint> accepted;
    std::vector<ImagePoint> pending;
};

SpunProfile::SpunProfile() : m_snaps(std::make_shared<Snaps>(m_tolerance)) {}

SpunProfile::SpunProfile(Vector3D const& origin, Vector3D const& axis, double tolerance, bool completeProfile,
                         bool avoidHyperbolas)
    : m_origin(origin),
      m_axis(axis.getNormalized()),
      m_tolerance(tolerance),
      m_completeProfile(completeProfile),
      m_avoidHyperbolas(avoidHyperbolas),
      m_snaps(std::make_shared<Snaps>(m_tolerance)) {
    VELK_CHECK_TEXT(std::fabs(m_axis.getModulus() - 1) < 1e-6, "m_axis.isNormalized()");
    VELK_CHECK(0 < m_tolerance);
}

SpunProfile::SpunProfile(SpunProfile const& other) = default;

SpunProfile::~SpunProfile() = default;

Vector2D SpunProfile::getProjectedPoint(Vector3D const& p) const noexcept {
    double const t = Vector3D::dot(p - m_origin, m_axis);
    return {t, (p - (m_origin + m_axis * t)).getModulus()};
}

bool SpunProfile::leftOf(Vector2D const& a, Vector2D const& b) noexcept { return PlanarSubdivision::leftOf(a, b); }

void SpunProfile::setBoundingBox(BoundingBox3D const& box) {
    ps.reset();
    m_snaps = std::make_shared<Snaps>(m_tolerance);
    if (box.isEmpty() || !(m_tolerance >= MINIMUM_TOLERANCE) || !m_axis.isFinite() || !m_axis.isProper() ||
        !m_origin.isFinite())
        return;
    Vector2D begin, end;
    for (int i = 0; i < 8; ++i) {
        Vector3D const corner = box.getCorner(i);
        if (!corner.isFinite()) return;
        Vector2D const p = getProjectedPoint(corner);
        begin = Vector2D::getMinimum(begin, p);
        end = Vector2D::getMaximum(end, p);
    }
    begin = Vector2D(begin.getX(), m_completeProfile ? -end.getY() : 0.0);
    double const w = end.getX() - begin.getX(), h = end.getY() - begin.getY();
    end = w > h ? Vector2D(end.getX(), begin.getY() + w) : Vector2D(begin.getX() + h, end.getY());
    auto square = [&] {
        Vector2D const size = end - begin;
        return Math::isImproper(std::abs(size.getX() - size.getY()));
    };
    VELK_CHECK_TEXT(square(), "Math::isImproper(abs(region.getDimension().getX() - region.getDimension().getY()))");
    begin = begin - Vector2D(1, 1);
    end = end + Vector2D(1, 1);
    VELK_CHECK_TEXT(square(), "Math::isImproper(abs(region.getDimension().getX() - region.getDimension().getY()))");
    if (!begin.isFinite() || !end.isFinite()) return;
    ps = std::make_shared<PlanarSubdivision>(Region(begin, end), m_tolerance, true);
    m_snaps = std::make_shared<Snaps>(m_tolerance);
    m_snaps->box = box;
    m_snaps->origin = m_origin;
    m_snaps->axis = m_axis;
    m_snaps->complete = m_completeProfile;
    double largest = 0;
    for (Vector3D const& corner : {box.getMinimum(), box.getMaximum()})
        largest = std::max({largest, std::fabs(corner.getX()), std::fabs(corner.getY()), std::fabs(corner.getZ())});
    m_snaps->resolution = largest * FLOAT_ROUNDING;
    m_snaps->lowX = begin.getX();
    m_snaps->highX = end.getX();
    // A complete profile mirrors what it holds, so its images must stay above the region's bottom too.
    m_snaps->lowY = begin.getY();
    m_snaps->highY = end.getY();
}

void SpunProfile::refuse() {
    m_snaps->refused = true;
    m_segmentsToAdd.clear();
    m_snaps->edges.clear();
}

bool SpunProfile::onFacets(Facet const* facets, std::uint64_t count) {
    auto corner = [](Vertex3D const& v) { return Vector3D(v.x, v.y, v.z); };
    for (std::uint64_t k = 0; k < count; ++k)
        addTriangle(corner(facets[k].a.vertex), corner(facets[k].b.vertex), corner(facets[k].c.vertex));
    addSegmentsToAdd();
    return !m_snaps->refused;
}

bool SpunProfile::onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) {
    auto corner = [](Vertex3D const& v) { return Vector3D(v.x, v.y, v.z); };
    for (std::uint64_t k = 0; k < count; ++k) {
        Facet const& f = facets[k].facet;
        addTriangle(corner(f.a.vertex), corner(f.b.vertex), corner(f.c.vertex));
    }
    addSegmentsToAdd();
    return !m_snaps->refused;
}

void SpunProfile::addTriangle(Vector3D const& p0, Vector3D const& p1, Vector3D const& p2) {
    if (m_snaps->refused || !p0.isFinite() || !p1.isFinite() || !p2.isFinite()) return;
    if (ps && !holdsTriangle(p0, p1, p2)) {
        refuse();
        return;
    }
    if (isEnclosed(p0, p1, p2)) return;
    Vector3D const n = Vector3D::cross(p1 - p0, p2 - p0);
    Vector3D const corners[3] = {p0, p1, p2};
    // Taken as degenerate, a triangle adds only its edges. That loses only what lies within the snap
    // to the axis of them when the triangle is that narrow; a small triangle that is not, which the
    // absolute test for area also takes, may hold the axis further inside, and the section would not
    // close along it. Such a triangle is wide enough against its size for its own plane.
    if (!n.isProper() && isNarrow(corners, n, m_snaps->onAxis)) {
        for (int k = 0; k < 3; ++k)
            linearizeAndRotateSegment(corners[k], corners[(k + 1) % 3]);
        return;
    }
    TrianglePlane const t = makePlane(p0, p1, p2, n, m_origin, m_axis);
    Vector2D const images[3] = {getProjectedPoint(p0), getProjectedPoint(p1), getProjectedPoint(p2)};
    if (!t.axisAlongPlane) {
        // The axis stands across the plane: the image holds the rays from the piercing point.
        VELK_CHECK_TEXT(t.pierced, "intersectionExists");
        if (t.piercedInside)
            for (Vector3D const& c : corners)
                linearizeAndRotateSegment(t.piercing, c);
        for (int k = 0; k < 3; ++k) {
            noteEdge(corners, images, k);
            linearizeAndRotateSegment(corners[k], corners[(k + 1) % 3]);
        }
        m_snaps->edge = -1;
        return;
    }
    // Cut each edge where the projected axis L crosses it.
    Vector2D cuts[2];
    int numberOfCuts = 0;
    for (int k = 0; k < 3; ++k) {
        int const j = (k + 1) % 3;
        auto const c =
            PlanarSubdivision::intersectLineLine(t.r[k], t.r[j], t.lineOrigin, t.lineOrigin + t.lineDirection);
        Vector2D const x = c.second.first;
        bool counts = c.first && onClosedSegment(t.r[k], t.r[j], x);
        if (counts && numberOfCuts > 0 && (x - cuts[0]).getSquareModulus() <= PlanarSubdivision::minDistSq)
            counts = false;
        // A third cut can only be the second again, where L passes through a corner.
        VELK_CHECK_TEXT(!counts || numberOfCuts < 2 || (cuts[1] - x).getSquareModulus() < 1e-8,
                        "!i2Set || (ri2 - re).getSquareModulus() < 1e-8");
        noteEdge(corners, images, k);
        if (!counts || numberOfCuts == 2) {
            linearizeAndRotateSegment(corners[k], corners[j]);
            continue;
        }
        Vector3D const C = t.toSpace(x);
        linearizeAndRotateSegment(corners[k], C);
        linearizeAndRotateSegment(C, corners[j]);
        cuts[numberOfCuts++] = x;
    }
    m_snaps->edge = -1;
    if (numberOfCuts < 2) return;
    Vector3D const I1 = t.toSpace(cuts[0]), I2 = t.toSpace(cuts[1]);
    if (t.piercedInside) {
        linearizeAndRotateSegment(I1, t.piercing);
        linearizeAndRotateSegment(t.piercing, I2);
    } else {
        linearizeAndRotateSegment(I1, I2);
    }
}

void SpunProfile::noteEdge(Vector3D const (&corners)[3], Vector2D const (&images)[3], int k) {
    Vector2D const& rp = images[k];
    double const turn = Vector2D::cross(images[(k + 1) % 3] - rp, images[(k + 2) % 3] - rp);
    m_snaps->edge = m_snaps->edges.note(corners[k], corners[(k + 1) % 3], turn > 0 ? 1 : turn < 0 ? -1 : 0);
}

bool SpunProfile::holdsTriangle(Vector3D const& p0, Vector3D const& p1, Vector3D const& p2) {
    // Corners in the box have every point of the triangle imaged in the region, with the margin to
    // spare for rounding. For others the corners' images decide, as the largest radius and the axial
    // extremes of a triangle lie at corners, and each piece is checked too in case rounding carries
    // it out. An origin, axis or kind of profile changed since the box was set images the box
    // elsewhere, so then every triangle is checked.
    Snaps& s = *m_snaps;
    bool const sameFrame = m_origin == s.origin && m_axis == s.axis && m_completeProfile == s.complete;
    s.checkPieces = !(sameFrame && s.inBox(p0) && s.inBox(p1) && s.inBox(p2));
    auto holds = [&](Vector3D const& p) { return s.holds(getProjectedPoint(p), m_completeProfile); };
    return !s.checkPieces || (holds(p0) && holds(p1) && holds(p2));
}

bool SpunProfile::isEnclosed(Vector3D const& p0, Vector3D const& p1, Vector3D const& p2) {
    if (!ps || m_snaps->checkPieces) return false;
    // The axial coordinate is linear, so its extremes lie at corners, and so does the largest radius;
    // no point of the triangle lies nearer the axis than a corner less the longest edge. Every piece
    // of the image joins two points of it, and snapping moves their coordinates by the reach at most.
    Vector2D const r0 = getProjectedPoint(p0), r1 = getProjectedPoint(p1), r2 = getProjectedPoint(p2);
    double const edge =
        std::sqrt(std::max({(p1 - p0).getSquareModulus(), (p2 - p1).getSquareModulus(), (p0 - p2).getSquareModulus()}));
    double const reach = m_snaps->reach;
    double const highY = std::max({r0.getY(), r1.getY(), r2.getY()});
    Vector2D const low(std::min({r0.getX(), r1.getX(), r2.getX()}) - reach,
                       std::min({r0.getY(), r1.getY(), r2.getY()}) - edge - reach);
    Vector2D const high(std::max({r0.getX(), r1.getX(), r2.getX()}) + reach, highY + reach);
    if (!(low.getY() > 0) || !ps->isEnclosed(low, high)) return false;
    // The corners are ends of the pieces that are not made.
    m_snaps->highest = std::max(m_snaps->highest, highY);
    return true;
}

void SpunProfile::linearizeAndRotateSegment(Vector3D const& P, Vector3D const& Q) {
    ImagePoint const p{P, getProjectedPoint(P)}, q{Q, getProjectedPoint(Q)};
    // An edge that passes the axis images to a V with its tip on it, and the outline closes along the
    // axis only where some image reaches it. Neither the chords nor the snap are sure to: the chords
    // stop where they follow the curve closely enough, short of the tip, and a V shallower than the
    // tolerance is taken for straight. So the edge is cut at its tip, which then ends both halves.
    Vector3D nearest;
    if (findTipOnAxis(m_origin, m_axis, m_snaps->onAxis, P, p.image.getY(), Q, q.image.getY(), nearest)) {
        ImagePoint const tip{nearest, Vector2D(Vector3D::dot(nearest - m_origin, m_axis), 0)};
        linearizeImage(p, tip);
        linearizeImage(tip, q);
    } else {
        linearizeImage(p, q);
    }
}

void SpunProfile::linearizeImage(ImagePoint const& p, ImagePoint const& q) {
    Vector2D const rP = p.image, rQ = q.image;
    std::vector<ImagePoint>& accepted = m_snaps->accepted;
    std::vector<ImagePoint>& pending = m_snaps->pending;
    accepted.clear();
    pending.clear();
    accepted.push_back(q);
    pending.push_back(p);
    // Finer than the corners resolve, chords would trace their rounding, and their number would grow
    // without bound as the tolerance shrinks against the size of the part.
    double const resolution = m_snaps->resolution;
    double const deviation = std::max(0.1 * m_tolerance, resolution);
    double const limit = deviation * deviation;
    double const least = std::max(1.1 * PlanarSubdivision::minDistSq, resolution * resolution);
    double const straightness = std::max(m_tolerance, resolution);
    while (!pending.empty()) {
        ImagePoint const a = pending.back(), b = accepted.back();
        Vector3D const M = (a.point + b.point) * 0.5;
        Vector2D const rM = getProjectedPoint(M);
        bool const bends = ((a.image + b.image) * 0.5 - rM).getSquareModulus() > limit &&
                           (b.image - rM).getSquareModulus() > least && (a.image - rM).getSquareModulus() > least;
        if (bends && accepted.size() + pending.size() < MOST_PIECES) {
            pending.push_back({M, rM});
        } else {
            accepted.push_back(a);
            pending.pop_back();
        }
    }
    // accepted runs from Q to P.
    if (m_avoidHyperbolas) {
        bool straight = true;
        for (ImagePoint const& e : accepted) {
            if (e.image == rP) continue;
            if (PlanarSubdivision::distPointSegment(e.image, rP, rQ) > straightness) {
                straight = false;
                break;
            }
        }
        if (straight) {
            addRawSegment(rP, rQ);
            return;
        }
    }
    for (std::size_t k = accepted.size() - 1; k > 0; --k)
        addRawSegment(accepted[k].image, accepted[k - 1].image);
}

void SpunProfile::addRawSegment(Vector2D const& a0, Vector2D const& b0) {
    VELK_CHECK_TEXT(0 <= a0.getY() && 0 <= b0.getY(), "0 <= a.getY() && 0 <= b.getY()");
    if (!a0.isFinite() || !b0.isFinite()) return;
    // Checked before snapping: a value in use came from a point that was held, so a snapped one is too.
    if (m_snaps->checkPieces && (!m_snaps->holds(a0, m_completeProfile) || !m_snaps->holds(b0, m_completeProfile))) {
        refuse();
        return;
    }
    m_snaps->highest = std::max({m_snaps->highest, a0.getY(), b0.getY()});
    // 32-bit corners carry noise of about minDist; near-twin coordinates become one.
    Vector2D const a(m_snaps->x.snap(a0.getX()), m_snaps->y.snap(a0.getY()));
    Vector2D const b(m_snaps->x.snap(b0.getX()), m_snaps->y.snap(b0.getY()));
    if (a == b) return;
    m_segmentsToAdd.push_back(leftOf(a, b) ? Piece{a, b, m_snaps->edge} : Piece{b, a, m_snaps->edge});
}

void SpunProfile::addSegmentsToAdd() {
    std::vector<Piece>& queue = m_segmentsToAdd;
    if (queue.empty() || m_snaps->refused) {
        queue.clear();
        m_snaps->edges.clear();
        return;
    }
    // Without a subdivision the checked pointer reports "object" and throws NullPointerException.
    PlanarSubdivision& subdivision = *SafePointer<PlanarSubdivision>(ps.get());
    // Edges that lie inside the image of their two triangles go last. The filter orders the others:
    // what it sees from outside goes first, as it most likely bounds the rest; the rest follows, as
    // the filter's grid can miss narrow recesses. It only decides the order.
    EdgeTable const& edges = m_snaps->edges;
    auto const inside = std::stable_partition(queue.begin(), queue.end(),
                                              [&](Piece const& piece) { return !edges.isInside(piece.edge); });
    auto const outer = static_cast<std::size_t>(inside - queue.begin());
    std::size_t visible = 0;
    std::vector<int> order = detail::BitmapFilter::getInsertionOrder(queue.data(), outer, visible);
    (void)visible;
    for (std::size_t k = outer; k < queue.size(); ++k)
        order.push_back(static_cast<int>(k));
    for (int k : order) {
        Piece const& piece = queue[k];
        if (!m_snaps->inserted.insert(piece.a, piece.b)) continue;
        PlanarSubdivision::InputCurve curve(piece.a, piece.b);
        subdivision.addSegment(curve, PlanarSubdivision::emptyBases, true);
    }
    queue.clear();
    m_snaps->edges.clear();
}

bool SpunProfile::onClose() {
    if (!ps) {
        VELK_CHECK_TEXT(ps, "ps.getValue()");
        return false;
    }
    // What was taken for a half profile may have no room for its mirror image.
    if (m_completeProfile && m_snaps->highest >= -m_snaps->lowY) refuse();
    if (m_snaps->refused) return false;
    if (m_completeProfile) ps->addMirroredSegments();
    ps->thinComponents(PlanarSubdivision::minDist);
    return true;
}

std::list<std::shared_ptr<Boundary2D>> SpunProfile::getProfiles() const {
    if (!ps) {
        VELK_CHECK_TEXT(ps, "ps.getValue()");
        return {};
    }
    if (m_snaps->refused) return {};
    std::list<std::shared_ptr<Boundary2D>> result;
    for (auto const& profile : ps->getProfiles())
        result.push_back(std::make_shared<Boundary2D>(*profile));
    return result;
}

void SpunProfile::addProfiles(std::list<Boundary2D> const& profiles) {
    for (Boundary2D const& profile : profiles)
        addProfile(profile);
}

void SpunProfile::addProfile(Boundary2D const& profile) {
    if (!ps || m_snaps->refused) return;
    auto holds = [this](Vector2D const& p) {
        m_snaps->highest = std::max(m_snaps->highest, std::fabs(p.getY()));
        return m_snaps->holds(p, m_completeProfile);
    };
    for (Boundary2D::Entity const& entity : profile.entities) {
        if (!holdsEntity(entity, holds)) {
            refuse();
            return;
        }
    }
    for (Boundary2D::Entity const& entity : profile.entities) {
        if (!entity.isArc()) {
            addLineToPS(entity.start, entity.end);
            continue;
        }
        Vector2D const A = entity.clockwise ? entity.end : entity.start;
        Vector2D const B = entity.clockwise ? entity.start : entity.end;
        Vector2D const C = entity.center;
        double const a0 = std::atan2(A.getY() - C.getY(), A.getX() - C.getX());
        double sweep = std::atan2(B.getY() - C.getY(), B.getX() - C.getX()) - a0;
        if (sweep <= 0) sweep += 6.283185307179586;
        // Rounded ends lie at different distances from the centre: each piece of at most a half turn is
        // given the centre that both its ends are equally far from.
        auto piece = [&](Vector2D const& a, Vector2D const& b) {
            addArcToPS(a, b, detail::equidistantCenter(a, b, C));
        };
        if (sweep > 3.141592653589793) {
            double const r = ((A - C).getModulus() + (B - C).getModulus()) / 2;
            Vector2D const M = C + Vector2D(std::cos(a0 + sweep / 2), std::sin(a0 + sweep / 2)) * r;
            piece(A, M);
            piece(M, B);
        } else {
            piece(A, B);
        }
    }
}

void SpunProfile::addLineToPS(Vector2D const& S, Vector2D const& E) {
    auto mirror = [](Vector2D const& p) { return PlanarSubdivision::mirrorPoint(p); };
    auto add = [&](Vector2D const& a, Vector2D const& b) { ps->addSegment(a, b, PlanarSubdivision::emptyBases, true); };
    auto const X = PlanarSubdivision::intersectLineLine(S, E, Vector2D(0, 0), Vector2D(1, 0));
    Vector2D const x = X.second.first;
    if (X.first && onClosedSegment(S, E, x) && (S - x).getSquareModulus() > PlanarSubdivision::minDistSq &&
        (E - x).getSquareModulus() > PlanarSubdivision::minDistSq) {
        VELK_CHECK_TEXT(S.getY() != 0 && E.getY() != 0, "s->start.getY() != 0 && s->end.getY() != 0");
        Vector2D const Z(x.getX(), 0);
        if (S.getY() <= 0) {
            add(mirror(S), Z);
            add(Z, E);
        } else {
            VELK_CHECK_TEXT(E.getY() <= 0, "s->end.getY() <= 0");
            add(S, Z);
            add(Z, mirror(E));
        }
        return;
    }
    Vector2D const& far = std::fabs(S.getY()) > std::fabs(E.getY()) ? S : E;
    if (far.getY() < 0) {
        add(mirror(S), mirror(E));
    } else {
        add(S, E);
    }
}

void SpunProfile::addTouchingArcToPS(Vector2D const& A, Vector2D const& B, Vector2D const& C, double r) {
    auto add = [&](Vector2D const& a, Vector2D const& b, Vector2D const& c) {
        ps->addSegment(a, b, c, PlanarSubdivision::emptyBases, true);
    };
    auto piece = [&](Vector2D const& from, Vector2D const& to) {
        if ((to - from).getSquareModulus() < PlanarSubdivision::minDistSq) return;
        if (std::max(std::fabs(from.getY()), std::fabs(to.getY())) < PlanarSubdivision::minDist) {
            ps->addSegment(Vector2D(from.getX(), 0), Vector2D(to.getX(), 0), PlanarSubdivision::emptyBases, true);
        } else if (C.getY() < 0) {
            ps->addMirroredArc(from, to, C);
        } else {
            add(from, to, C);
        }
    };
    Vector2D const T(C.getX(), 0), extreme(C.getX(), C.getY() > 0 ? C.getY() - r : C.getY() + r);
    if (Vector2D::cross(A - B, extreme - A) >= 0) {
        piece(A, T);
        piece(T, B);
    } else {
        piece(A, B);
    }
}

void SpunProfile::addArcToPS(Vector2D const& A, Vector2D const& B, Vector2D C) {
    auto mirror = [](Vector2D const& p) { return PlanarSubdivision::mirrorPoint(p); };
    auto add = [&](Vector2D const& a, Vector2D const& b, Vector2D const& c) {
        ps->addSegment(a, b, c, PlanarSubdivision::emptyBases, true);
    };
    double const r = (A - C).getModulus();
    // A circle that reaches the axis line to within the snapping distance, from either side, only touches
    // it, and lies on its centre's side. An arc through the touching point is cut there, so that it meets
    // its mirror image at one shared vertex on the axis instead of at a pair of nearly tangent crossings.
    // A piece that keeps within the snapping distance of the axis is the straight piece of axis it snaps
    // to.
    if (std::fabs(C.getY()) > PlanarSubdivision::minDist &&
        std::fabs(r - std::fabs(C.getY())) < PlanarSubdivision::minDist) {
        addTouchingArcToPS(A, B, C, r);
        return;
    }
    auto const found =
        PlanarSubdivision::intersectSegmentArcSimple(Vector2D(C.getX() - r, 0), Vector2D(C.getX() + r, 0), A, B, C);
    VELK_CHECK_TEXT(found.size() <= 2, "zeros.size() <= 2");
    std::vector<Vector2D> zeros;
    for (unsigned k = 0; k < found.size(); ++k)
        zeros.emplace_back(found.points[k].getX(), 0);
    if (zeros.size() == 2 && !(zeros[0] - zeros[1]).isProper()) zeros.clear();
    if (zeros.size() == 1 && std::fabs(C.getX() - zeros[0].getX()) < 1e-9) zeros.clear();
    auto atEnd = [&](Vector2D const& z) {
        return (z - A).getSquareModulus() < PlanarSubdivision::minDistSq ||
               (z - B).getSquareModulus() < PlanarSubdivision::minDistSq;
    };
    if (!zeros.empty() && atEnd(zeros.back())) zeros.pop_back();
    if (!zeros.empty() && atEnd(zeros.front())) zeros.erase(zeros.begin());
    if (zeros.empty()) {
        VELK_CHECK_TEXT(A.getY() * B.getY() >= 0 || Math::isImproper(A.getY()) || Math::isImproper(B.getY()),
                        "start.getY() * end.getY() >= 0 || Math::isImproper(start.getY()) || "
                        "Math::isImproper(end.getY())");
        bool below = false;
        if (std::fabs(A.getY()) < 1e-9 && std::fabs(B.getY()) < 1e-9) {
            // Both ends on the axis: the side is the side of the arc's middle, whatever the centre's.
            double const a0 = std::atan2(A.getY() - C.getY(), A.getX() - C.getX());
            double const middle = a0 + PlanarSubdivision::InputCurve(A, B, C, false).getSweep() / 2;
            below = C.getY() + std::sin(middle) * r < 0;
        } else {
            below = (std::fabs(A.getY()) > std::fabs(B.getY()) ? A : B).getY() < 0;
        }
        if (below) {
            ps->addMirroredArc(A, B, C);
        } else {
            add(A, B, C);
        }
        return;
    }
    if (zeros.size() == 1) {
        Vector2D const Z = zeros[0];
        VELK_CHECK_TEXT(Math::isImproper(Z.getY()), "Math::isImproper(zero.getY())");
        VELK_CHECK_TEXT(Math::isImproper((Z - C).getModulus() - r),
                        "Math::isImproper((zero - center).getModulus() - radius)");
        if (Z.getX() > C.getX()) {
            add(mirror(Z), mirror(A), mirror(C));
            add(Z, B, C);
        } else {
            add(A, Z, C);
            add(mirror(B), mirror(Z), mirror(C));
        }
        return;
    }
    VELK_CHECK_TEXT(zeros.size() == 2, "zeros.size() == 2");
    bool const firstFirst = PlanarSubdivision::leftTurn(A, zeros[0], zeros[1]);
    Vector2D const Zs = firstFirst ? zeros[0] : zeros[1], Ze = firstFirst ? zeros[1] : zeros[0];
    if (Zs.getX() > C.getX()) {
        add(mirror(Zs), mirror(A), mirror(C));
        add(Zs, Ze, C);
        add(mirror(B), mirror(Ze), mirror(C));
    } else {
        add(A, Zs, C);
        add(mirror(Ze), mirror(Zs), mirror(C));
        add(Ze, B, C);
    }
}

SpunProfile::Segment::Segment(Vector2D const& a_, Vector2D const& b_) noexcept
    : a(leftOf(a_, b_) ? a_ : b_), b(leftOf(a_, b_) ? b_ : a_) {
    VELK_CHECK_TEXT(a_ != b_, "_a != _b");
}

SpunProfile::Segment::~Segment() = default;

}  // namespace Velk
