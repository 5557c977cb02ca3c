// The grid held against a judge of its filing rule, on meshes whose corners lie on cell borders as
// CAD exports do: lattice height fields, blocks, fans of long thin facets, vertical walls.
//
// The judge knows only the rule. A position belongs to the cell that truncating its offset from
// the origin, in cell widths, gives. A facet within one cell is filed there. A facet that spans
// cells is offered to the cells from that of its lower corner to that of its upper one, row by row,
// and a cell takes it when the closed triangle meets the closed region of the positions that the
// rule gives the cell. With duplicate facets off only the first such cell takes it that holds a
// position of the facet, the cell's upper and right borders being its neighbours' positions. The judge
// decides each of these questions exactly wherever doubles can, and leaves it open where they
// cannot: a question it leaves open allows either answer. From the filing it derives what each
// query must answer, and the grid must answer that.

#include <geometry/FixedBoxedFacetContainer.h>
#include <platform/math/Line.h>
#include <platform/math/Math.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Velk;

namespace {

using Grid = FixedBoxedFacetContainer;
using Stored = Grid::Facet;
constexpr double INF = std::numeric_limits<double>::infinity();

// ---- Signs that doubles decide exactly, or leave open ----

enum class Sign { NEGATIVE, ZERO, POSITIVE, OPEN };
enum class Answer { NO, YES, OPEN };

int getHighBit(double v) { return std::ilogb(v); }

int getLowBit(double v) {
    int exponent = 0;
    double const mantissa = std::frexp(std::fabs(v), &exponent);
    auto const bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    return exponent - 53 + std::countr_zero(bits);
}

/// Whether a - b is a double, so that computing it loses nothing.
bool isExactDifference(double a, double b) {
    if (a == 0 || b == 0 || a == b) return true;
    return std::max(getHighBit(a), getHighBit(b)) - std::min(getLowBit(a), getLowBit(b)) + 2 <= 53;
}

/// Whether a * b is a double.
bool isExactProduct(double a, double b) {
    if (a == 0 || b == 0) return true;
    return (getHighBit(a) - getLowBit(a) + 1) + (getHighBit(b) - getLowBit(b) + 1) <= 53;
}

/// The side of q from the line through s and e, positive to the left. When the two products are
/// exact their difference has the right sign however it rounds; otherwise the sign is trusted only
/// far above the rounding.
Sign getSide(Vector2D const& s, Vector2D const& e, Vector2D const& q) {
    double const ux = e.getX() - s.getX(), uy = e.getY() - s.getY();
    double const vx = q.getX() - s.getX(), vy = q.getY() - s.getY();
    double const left = ux * vy, right = uy * vx;
    bool const exact = isExactDifference(e.getX(), s.getX()) && isExactDifference(e.getY(), s.getY()) &&
                       isExactDifference(q.getX(), s.getX()) && isExactDifference(q.getY(), s.getY()) &&
                       isExactProduct(ux, vy) && isExactProduct(uy, vx);
    double const d = left - right;
    if (!exact && !(std::fabs(d) > 1e-12 * (std::fabs(left) + std::fabs(right)))) return Sign::OPEN;
    return d > 0 ? Sign::POSITIVE : (d < 0 ? Sign::NEGATIVE : Sign::ZERO);
}

int toInt(Sign s) { return s == Sign::POSITIVE ? 1 : (s == Sign::NEGATIVE ? -1 : 0); }

/// Gathers answers: yes when any is yes, open when none is but one is open.
struct Verdict {
    bool yes = false, open = false;
    void add(Answer a) {
        yes = yes || a == Answer::YES;
        open = open || a == Answer::OPEN;
    }
    Answer get() const { return yes ? Answer::YES : (open ? Answer::OPEN : Answer::NO); }
};

/// Whether the closed segments pq and rs meet.
Answer meets(Vector2D const& p, Vector2D const& q, Vector2D const& r, Vector2D const& s) {
    Sign const d1 = getSide(r, s, p), d2 = getSide(r, s, q), d3 = getSide(p, q, r), d4 = getSide(p, q, s);
    if (d1 == Sign::OPEN || d2 == Sign::OPEN || d3 == Sign::OPEN || d4 == Sign::OPEN) return Answer::OPEN;
    if (d1 == Sign::ZERO && d2 == Sign::ZERO && d3 == Sign::ZERO && d4 == Sign::ZERO) {
        bool const overlap = std::max(p.getX(), q.getX()) >= std::min(r.getX(), s.getX()) &&
                             std::max(r.getX(), s.getX()) >= std::min(p.getX(), q.getX()) &&
                             std::max(p.getY(), q.getY()) >= std::min(r.getY(), s.getY()) &&
                             std::max(r.getY(), s.getY()) >= std::min(p.getY(), q.getY());
        return overlap ? Answer::YES : Answer::NO;
    }
    return toInt(d1) * toInt(d2) <= 0 && toInt(d3) * toInt(d4) <= 0 ? Answer::YES : Answer::NO;
}

struct Triangle {
    Vector2D a, b, c;
    explicit Triangle(Stored const& f)
        : a(f.a.getX(), f.a.getY()), b(f.b.getX(), f.b.getY()), c(f.c.getX(), f.c.getY()) {}
    Sign getTurn() const { return getSide(a, b, c); }

    /// Whether the closed triangle holds q.
    Answer holds(Vector2D const& q) const {
        Sign const turn = getTurn();
        if (turn == Sign::OPEN) return Answer::OPEN;
        if (turn == Sign::ZERO) {
            Verdict v;
            for (auto [s, e] : {std::pair(a, b), std::pair(b, c), std::pair(c, a)})
                v.add(meets(s, e, q, q));
            return v.get();
        }
        Verdict v;
        bool outside = false;
        for (Sign side : {getSide(a, b, q), getSide(b, c, q), getSide(c, a, q)}) {
            if (side == Sign::OPEN) v.add(Answer::OPEN);
            outside = outside || (side != Sign::OPEN && side != Sign::ZERO && side != turn);
        }
        if (outside) return Answer::NO;
        return v.open ? Answer::OPEN : Answer::YES;
    }

    /// Whether the closed triangle meets the closed box: a corner of either lies in the other, or
    /// an edge of one crosses an edge of the other.
    Answer meetsBox(double x0, double x1, double y0, double y1) const {
        for (Vector2D const& p : {a, b, c}) {
            if (p.getX() >= x0 && p.getX() <= x1 && p.getY() >= y0 && p.getY() <= y1) return Answer::YES;
        }
        Vector2D const corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        Verdict v;
        for (Vector2D const& corner : corners)
            v.add(holds(corner));
        for (auto [s, e] : {std::pair(a, b), std::pair(b, c), std::pair(c, a)}) {
            for (int k = 0; k < 4; ++k)
                v.add(meets(s, e, corners[k], corners[(k + 1) % 4]));
        }
        return v.get();
    }

    /// Whether the closed triangle holds a point of the box without its upper and right borders.
    /// It does when it meets the closed box, unless a line through the box's border separates the
    /// two and they share only points of those borders: the line x = x1 or y = y1 with the triangle
    /// beyond it, x = x0 (y = y0) touched only at the upper left (lower right) corner, or the line
    /// of an edge of the triangle that touches the box only at its other three corners. A part of
    /// the triangle nearer the upper borders than the next double below them holds no position.
    Answer meetsHalfOpenBox(double x0, double x1, double y0, double y1) const {
        Answer const closed = meetsBox(x0, x1, y0, y1);
        if (closed == Answer::NO) return Answer::NO;
        double const lowX = std::min({a.getX(), b.getX(), c.getX()}), highX = std::max({a.getX(), b.getX(), c.getX()});
        double const lowY = std::min({a.getY(), b.getY(), c.getY()}), highY = std::max({a.getY(), b.getY(), c.getY()});
        if (lowX >= x1 || lowY >= y1) return Answer::NO;
        // The least y (x) of the corners on the line x = line (y = line).
        auto const lowestOn = [this](bool onX, double line) {
            double least = INF;
            for (Vector2D const& p : {a, b, c}) {
                if ((onX ? p.getX() : p.getY()) == line) least = std::min(least, onX ? p.getY() : p.getX());
            }
            return least;
        };
        if (highX == x0 && lowestOn(true, x0) >= y1) return Answer::NO;
        if (highY == y0 && lowestOn(false, y0) >= x1) return Answer::NO;
        Sign const turn = getTurn();
        bool open = turn == Sign::OPEN;
        Vector2D const corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (auto [s, e] : {std::pair(a, b), std::pair(b, c), std::pair(c, a)}) {
            if (open) break;
            bool positive = false, negative = false, onLowerLeft = false, touches = false;
            for (int k = 0; k < 4; ++k) {
                Sign const side = getSide(s, e, corners[k]);
                open = open || side == Sign::OPEN;
                positive = positive || side == Sign::POSITIVE;
                negative = negative || side == Sign::NEGATIVE;
                if (side == Sign::ZERO) {
                    touches = true;
                    onLowerLeft = onLowerLeft || k == 0;
                }
            }
            // The box on the side away from the triangle, or on either side of a collapsed one.
            bool const apart =
                turn == Sign::POSITIVE ? !positive : (turn == Sign::NEGATIVE ? !negative : !(positive && negative));
            if (!open && touches && !onLowerLeft && apart) return Answer::NO;
        }
        if (open || closed == Answer::OPEN) return Answer::OPEN;
        // What lies within a double of the upper borders is no position: a sliver there holds none.
        return meetsBox(x0, std::nextafter(x1, -INF), y0, std::nextafter(y1, -INF));
    }
};

// ---- The rule ----

/// Doubles in order as integers, for a search over every double between two.
std::int64_t toKey(double d) {
    auto const bits = std::bit_cast<std::int64_t>(d);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}
double fromKey(std::int64_t key) {
    return std::bit_cast<double>(key < 0 ? std::numeric_limits<std::int64_t>::min() - key : key);
}

/// One axis of the grid: its cells by the rule, and the border below each cell, the least
/// position that the rule gives that cell or a later one.
struct Axis {
    double origin, inverse;
    int count;
    std::vector<double> borders;

    Axis(double origin_, double width, int count_) : origin(origin_), inverse(1 / width), count(count_) {
        // Truncation toward zero gives cell 0 the positions less than a width below the origin.
        for (int k = 0; k <= count; ++k) {
            std::int64_t low = toKey(origin - 2 * width), high = toKey(origin + 2 * (k + 1) * width);
            for (std::int64_t middle = std::midpoint(low, high); middle != low; middle = std::midpoint(low, high))
                (getCell(fromKey(middle)) >= k ? high : low) = middle;
            borders.push_back(fromKey(high));
        }
    }
    long long getCell(double p) const { return static_cast<long long>(std::trunc((p - origin) * inverse)); }
    int clamp(long long cell) const { return static_cast<int>(std::clamp<long long>(cell, 0, count - 1)); }
    bool holds(long long cell) const { return cell >= 0 && cell < count; }
};

/// The facets that the rule files into each cell: surely, and possibly where a question was left open.
struct Filing {
    struct Cell {
        int x, y;
        bool sure;
    };
    std::vector<std::vector<int>> sure, possible;
    /// The cells of each facet.
    std::vector<std::vector<Cell>> cells;
    std::uint64_t sureCount = 0, possibleCount = 0;
};

Filing fileByRule(std::vector<Stored> const& stored, Axis const& ax, Axis const& ay, bool duplicates) {
    Filing filing;
    std::size_t const cells = static_cast<std::size_t>(ax.count) * static_cast<std::size_t>(ay.count);
    filing.sure.resize(cells);
    filing.possible.resize(cells);
    filing.cells.resize(stored.size());
    auto const slot = [&ax](int x, int y) { return static_cast<std::size_t>(y) * ax.count + x; };
    auto const put = [&](int i, int x, int y, bool sure) {
        std::size_t const cell = slot(x, y);
        filing.cells[i].push_back({x, y, sure});
        filing.possible[cell].push_back(i);
        ++filing.possibleCount;
        if (sure) {
            filing.sure[cell].push_back(i);
            ++filing.sureCount;
        }
    };
    for (int i = 0; i < static_cast<int>(stored.size()); ++i) {
        Stored const& f = stored[i];
        float const lowX = std::min({f.a.getX(), f.b.getX(), f.c.getX()});
        float const highX = std::max({f.a.getX(), f.b.getX(), f.c.getX()});
        float const lowY = std::min({f.a.getY(), f.b.getY(), f.c.getY()});
        float const highY = std::max({f.a.getY(), f.b.getY(), f.c.getY()});
        long long const x0 = ax.getCell(lowX), x1 = ax.getCell(highX), y0 = ay.getCell(lowY), y1 = ay.getCell(highY);
        if (x0 == x1 && y0 == y1) {
            if (ax.holds(x0) && ay.holds(y0)) put(i, int(x0), int(y0), true);
            continue;
        }
        Triangle const triangle(f);
        bool openBefore = false;
        // Filed once, a facet goes to the first cell that holds a position of it, a cell's upper and
        // right borders being its neighbours'; only one that no cell holds is filed by the closed
        // regions, as duplicates are.
        auto const offer = [&](int x, int y, bool bordersAbove) {
            double const left = ax.borders[x], right = ax.borders[x + 1], bottom = ay.borders[y],
                         top = ay.borders[y + 1];
            Answer const a = bordersAbove ? triangle.meetsBox(left, right, bottom, top)
                                          : triangle.meetsHalfOpenBox(left, right, bottom, top);
            if (a == Answer::NO) return false;
            // Without duplicates, a cell after an open question may not be the first.
            put(i, x, y, a == Answer::YES && (duplicates || !openBefore));
            openBefore = openBefore || a == Answer::OPEN;
            return !duplicates && a == Answer::YES;
        };
        bool filed = false;
        for (bool const bordersAbove : {duplicates, true}) {
            for (int y = ay.clamp(y0); y <= ay.clamp(y1) && !filed; ++y) {
                for (int x = ax.clamp(x0); x <= ax.clamp(x1) && !filed; ++x)
                    filed = offer(x, y, bordersAbove);
            }
            if (filed || duplicates) break;
        }
    }
    return filing;
}

// ---- What the queries must answer ----

/// The height of the facet's plane over q, where the closed facet holds q and is not vertical.
Answer getHeight(Stored const& f, Vector2D const& q, double& z) {
    Triangle const t(f);
    Sign const turn = t.getTurn();
    if (turn == Sign::ZERO) return Answer::NO;
    Answer const held = t.holds(q);
    if (held == Answer::NO) return Answer::NO;
    double const area = Vector2D::cross(t.b - t.a, t.c - t.a);
    double const u = Vector2D::cross(t.b - q, t.c - q) / area, v = Vector2D::cross(t.c - q, t.a - q) / area;
    z = u * f.a.getZ() + v * f.b.getZ() + (1 - u - v) * f.c.getZ();
    return turn == Sign::OPEN ? Answer::OPEN : held;
}

/// Lowest and highest height over q among the facets that are surely in a cell and surely hold q,
/// and among those that possibly are and do.
struct Heights {
    double sureLow = INF, sureHigh = -INF, possibleLow = INF, possibleHigh = -INF;
    bool hasSure() const { return sureHigh > -INF; }
    bool hasPossible() const { return possibleHigh > -INF; }
};

Heights getHeights(std::vector<Stored> const& stored, std::vector<int> const& sure, std::vector<int> const& possible,
                   Vector2D const& q) {
    Heights h;
    for (int i : possible) {
        double z = 0;
        Answer const a = getHeight(stored[i], q, z);
        if (a == Answer::NO) continue;
        h.possibleLow = std::min(h.possibleLow, z);
        h.possibleHigh = std::max(h.possibleHigh, z);
        if (a == Answer::YES && std::find(sure.begin(), sure.end(), i) != sure.end()) {
            h.sureLow = std::min(h.sureLow, z);
            h.sureHigh = std::max(h.sureHigh, z);
        }
    }
    return h;
}

/// The parameter along u at which the line through p meets the facet: sure well inside it,
/// possible near its edges.
Answer getLineHit(Stored const& f, Vector3D const& p, Vector3D const& u, double& t) {
    Vector3D const a = toDouble(f.a), b = toDouble(f.b), c = toDouble(f.c);
    Vector3D const n = Vector3D::cross(b - a, c - a);
    double const den = Vector3D::dot(n, u);
    if (!(std::fabs(den) > 1e-9 * n.getModulus() * u.getModulus())) return Answer::NO;
    t = Vector3D::dot(n, a - p) / den;
    Vector3D const q = p + u * t;
    double const area = n.getSquareModulus();
    double const wa = Vector3D::dot(n, Vector3D::cross(b - q, c - q)) / area;
    double const wb = Vector3D::dot(n, Vector3D::cross(c - q, a - q)) / area;
    double const low = std::min({wa, wb, 1 - wa - wb});
    return low > 1e-6 ? Answer::YES : (low > -1e-6 ? Answer::OPEN : Answer::NO);
}

// ---- Meshes and views ----

/// A closed block whose top is a height field on a lattice of 1/2 mm, 16 steps a side.
std::vector<Facet> makeLatticeBlock() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(4, 40);
    int const n = 16;
    std::vector<std::vector<double>> top(n + 1, std::vector<double>(n + 1));
    for (auto& row : top) {
        for (double& z : row)
            z = level(random) / 4.0;
    }
    auto const p = [](int i, int j, double z) { return Vector3D(0.5 * i, 0.5 * j, z); };
    std::vector<Facet> facets;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            facets.push_back(
                test::makeFacet(p(i, j, top[i][j]), p(i + 1, j, top[i + 1][j]), p(i + 1, j + 1, top[i + 1][j + 1])));
            facets.push_back(
                test::makeFacet(p(i, j, top[i][j]), p(i + 1, j + 1, top[i + 1][j + 1]), p(i, j + 1, top[i][j + 1])));
            facets.push_back(test::makeFacet(p(i, j, 0), p(i + 1, j + 1, 0), p(i + 1, j, 0)));
            facets.push_back(test::makeFacet(p(i, j, 0), p(i, j + 1, 0), p(i + 1, j + 1, 0)));
        }
    }
    auto const wall = [&facets](Vector3D const& s, Vector3D const& e, double zs, double ze) {
        facets.push_back(test::makeFacet(s, e, e + Vector3D(0, 0, ze)));
        facets.push_back(test::makeFacet(s, e + Vector3D(0, 0, ze), s + Vector3D(0, 0, zs)));
    };
    for (int k = 0; k < n; ++k) {
        wall(p(k, 0, 0), p(k + 1, 0, 0), top[k][0], top[k + 1][0]);
        wall(p(n, k, 0), p(n, k + 1, 0), top[n][k], top[n][k + 1]);
        wall(p(k + 1, n, 0), p(k, n, 0), top[k + 1][n], top[k][n]);
        wall(p(0, k + 1, 0), p(0, k, 0), top[0][k + 1], top[0][k]);
    }
    return facets;
}

/// Blocks that touch along walls and corners, and a small facet under the top of one.
std::vector<Facet> makeBlocks() {
    std::vector<Facet> facets;
    for (auto [low, high] :
         {std::pair(Vector3D(0, 0, 0), Vector3D(2.5, 3, 8)), std::pair(Vector3D(2.5, 0, 0), Vector3D(4, 1.5, 3)),
          std::pair(Vector3D(1, 3, 0), Vector3D(3, 4.5, 5)), std::pair(Vector3D(4, 1.5, 0), Vector3D(7.5, 6, 2))}) {
        std::vector<Facet> const block = test::makeBox(low, high);
        facets.insert(facets.end(), block.begin(), block.end());
    }
    facets.push_back(test::makeFacet({0.2, 0.2, 1}, {0.8, 0.2, 1}, {0.2, 0.8, 1}));
    return facets;
}

/// Fans of long thin facets as CAD exports give them: a disc whose rim comes from cos and sin,
/// and a strip fanned from one corner to points along its far side.
std::vector<Facet> makeFans() {
    std::vector<Facet> facets;
    Vector3D const centre(4, 4, 5);
    int const segments = 48;
    for (int k = 0; k < segments; ++k) {
        double const a0 = 2 * std::numbers::pi * k / segments, a1 = 2 * std::numbers::pi * (k + 1) / segments;
        facets.push_back(test::makeFacet(centre, centre + Vector3D(std::cos(a0), std::sin(a0), 0) * 3.5,
                                         centre + Vector3D(std::cos(a1), std::sin(a1), 0) * 3.5));
    }
    for (int k = 0; k < 8; ++k) {
        facets.push_back(
            test::makeFacet({0, 8, 2}, {8, 8 + k / 8.0, 2 + k / 4.0}, {8, 8 + (k + 1) / 8.0, 2 + k / 4.0}));
    }
    return facets;
}

/// Vertical walls on cell borders, along and across, one diagonal, over a floor of two facets.
std::vector<Facet> makeWalls() {
    std::vector<Facet> facets = {test::makeFacet({0, 0, 0}, {8, 0, 0}, {8, 8, 0}),
                                 test::makeFacet({0, 0, 0}, {8, 8, 0}, {0, 8, 0})};
    auto const wall = [&facets](Vector2D const& s, Vector2D const& e, double height) {
        Vector3D const s0(s.getX(), s.getY(), 0), e0(e.getX(), e.getY(), 0);
        facets.push_back(test::makeFacet(s0, e0, e0 + Vector3D(0, 0, height)));
        facets.push_back(test::makeFacet(s0, e0 + Vector3D(0, 0, height), s0 + Vector3D(0, 0, height)));
    };
    wall({2, 0}, {2, 8}, 6);
    wall({0, 4}, {8, 4}, 3);
    wall({8, 0}, {8, 8}, 4);
    wall({0.5, 0.5}, {7.5, 7.5}, 5);
    wall({3, 5}, {3, 6.5}, 1.5);
    return facets;
}

/// Facets that span most of the grid, as a machined part's plate does: a plate split on its
/// diagonal, and a fan from one corner whose edges cross the rows at slopes of small fractions, so
/// that they pass through cell corners and their runs in a row end far from the ends of the row.
std::vector<Facet> makePlate() {
    std::vector<Facet> facets = {test::makeFacet({0, 0, 2}, {24, 0, 2}, {24, 15, 2}),
                                 test::makeFacet({0, 0, 2}, {24, 15, 2}, {0, 15, 2})};
    double const ends[] = {0, 2, 5, 7.5, 11, 15};
    for (std::size_t k = 0; k + 1 < std::size(ends); ++k)
        facets.push_back(test::makeFacet({0, 15, 6}, {24, ends[k], 4}, {24, ends[k + 1], 5}));
    return facets;
}

/// The farthest hits of the line through p along u among the facets filed into the cells of its
/// footprint: the cells that its run through the box's height range covers, a lower cell below the
/// grid read as the first, an upper one outside it as the last. Sure and possible, as above.
std::pair<double, double> getLineHits(BoundingBox3D const& box, Axis const& ax, Axis const& ay, Filing const& filing,
                                      std::vector<Stored> const& stored, Vector3D const& p, Vector3D const& u) {
    double fx0 = box.getMinimum().getX(), fx1 = box.getMaximum().getX();
    double fy0 = box.getMinimum().getY(), fy1 = box.getMaximum().getY();
    if (u.getX() == 0 && u.getZ() == 0) fx0 = fx1 = p.getX();
    if (u.getY() == 0 && u.getZ() == 0) fy0 = fy1 = p.getY();
    if (u.getZ() != 0) {
        Line const line = Line::getLine(p, u);
        Vector3D const s = line.getStart(), d = line.getDelta();
        Vector3D const e0 = line.getPosition((box.getMinimum().getZ() - s.getZ()) / d.getZ());
        Vector3D const e1 = line.getPosition((box.getMaximum().getZ() - s.getZ()) / d.getZ());
        fx0 = std::min(e0.getX(), e1.getX()), fx1 = std::max(e0.getX(), e1.getX());
        fy0 = std::min(e0.getY(), e1.getY()), fy1 = std::max(e0.getY(), e1.getY());
    }
    auto const lower = [](long long c) { return std::max<long long>(c, 0); };
    auto const upper = [](long long c, int count) { return c < 0 || c >= count ? count - 1 : c; };
    long long const x0 = lower(ax.getCell(fx0)), x1 = upper(ax.getCell(fx1), ax.count);
    long long const y0 = lower(ay.getCell(fy0)), y1 = upper(ay.getCell(fy1), ay.count);
    double sureBest = -INF, possibleBest = -INF;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        bool possible = false, sure = false;
        for (auto const& [x, y, isSure] : filing.cells[i]) {
            if (x < x0 || x > x1 || y < y0 || y > y1) continue;
            possible = true;
            sure = sure || isSure;
        }
        double t = 0;
        Answer const a = possible ? getLineHit(stored[i], p, u, t) : Answer::NO;
        if (a == Answer::NO) continue;
        possibleBest = std::max(possibleBest, t);
        if (a == Answer::YES && sure) sureBest = std::max(sureBest, t);
    }
    return {sureBest, possibleBest};
}

/// The view's transform of a position, in floats term by term as the grid is to make it.
Vector3Df place(Matrix4x4 const& view, Vertex3D const& v) {
    auto const row = [&](int r) {
        return float(view(r, 0)) * v.x + float(view(r, 1)) * v.y + float(view(r, 2)) * v.z + float(view(r, 3));
    };
    return {row(0), row(1), row(2)};
}

Matrix4x4 getView(int kind) {
    Matrix4x4 m;
    if (kind == 1) {  // A quarter turn about z, exact in floats.
        m(0, 0) = 0, m(0, 1) = -1, m(1, 0) = 1, m(1, 1) = 0;
    } else if (kind == 2) {  // 30 degrees about z, then 10 about x.
        double const cz = std::cos(std::numbers::pi / 6), sz = std::sin(std::numbers::pi / 6);
        double const cx = std::cos(std::numbers::pi / 18), sx = std::sin(std::numbers::pi / 18);
        double const r[3][3] = {{cz, -sz, 0}, {cx * sz, cx * cz, -sx}, {sx * sz, sx * cz, cx}};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m(i, j) = r[i][j];
        }
    }
    return m;
}

/// What went wrong of one kind, counted, with the first case.
struct Faults {
    std::uint64_t count = 0;
    std::string first;
    void add(std::string const& what) {
        if (count++ == 0) first = what;
    }
};

std::string at(char const* what, Vector2D const& q) {
    std::ostringstream text;
    text.precision(17);
    text << what << " at (" << q.getX() << ", " << q.getY() << ")";
    return text.str();
}

struct Case {
    char const* mesh;
    int view;
    double offset;
    bool aligned;  // Cells of exactly 1/2 mm from a lattice point, or of about 0.7 over the mesh's box.
    bool duplicates;
    /// A grid over the middle of the mesh only, so that facets reach out of it on every side.
    bool cut = false;
    std::string describe() const {
        std::ostringstream text;
        text << mesh << ", view " << view << ", offset " << offset << (aligned ? ", aligned cells" : ", cells of 0.7")
             << (duplicates ? ", duplicates on" : ", duplicates off") << (cut ? ", grid cut short" : "");
        return text.str();
    }
};

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void judge(Case const& setup, std::vector<Facet> facets) {
    for (Facet& f : facets) {
        for (FacetVertex* v : {&f.a, &f.b, &f.c}) {
            v->vertex.x += float(setup.offset);
            v->vertex.y += float(setup.offset);
        }
    }
    Matrix4x4 const view = getView(setup.view);
    std::vector<Stored> stored;
    BoundingBox3D box;
    for (Facet const& f : facets) {
        stored.push_back({place(view, f.a.vertex), place(view, f.b.vertex), place(view, f.c.vertex)});
        for (Vector3Df const& p : {stored.back().a, stored.back().b, stored.back().c})
            box.add(toDouble(p));
    }
    Vector3D const meshLow = box.getMinimum(), meshHigh = box.getMaximum();
    Grid grid;
    if (setup.aligned) {
        // Cells of exactly 1/2 mm need 250 of them along x; along y the box ends a little past the
        // mesh. Two cells and more lie to the low side of the mesh, for a facet to stray into.
        Vector3D const origin = meshLow - Vector3D(1, 1.5, 0);
        grid.setBox(BoundingBox3D(origin, Vector3D(origin.getX() + 125, meshHigh.getY() + 1, meshHigh.getZ())));
        grid.setBoxWidth(0.5);
    } else if (setup.cut) {
        Vector3D const margin = box.getDimension() * 0.3;
        grid.setBox(BoundingBox3D(meshLow + Vector3D(margin.getX(), margin.getY(), 0),
                                  meshHigh - Vector3D(margin.getX(), margin.getY(), 0)));
        grid.setBoxWidth(0.7);
    } else {
        grid.setBox(box);
        grid.setBoxWidth(0.7);
    }
    grid.setView(view);
    grid.setDuplicateFacets(setup.duplicates);
    grid.prepare();
    ASSERT_TRUE(grid.onOpen());
    ASSERT_TRUE(grid.onFacets(facets.data(), facets.size()));

    Axis const ax(grid.getBox().getMinimum().getX(), grid.getBoxWidth(), grid.getGridSize().x);
    Axis const ay(grid.getBox().getMinimum().getY(), grid.getBoxWidth(), grid.getGridSize().y);
    Filing const filing = fileByRule(stored, ax, ay, setup.duplicates);
    // Before sorting, each cell holds in the order they came every facet that the rule surely
    // files there, and of the others only some that it possibly does.
    auto const isSame = [](Stored const& f, Stored const& g) {
        auto const same = [](Vector3Df const& p, Vector3Df const& q) {
            return p.getX() == q.getX() && p.getY() == q.getY() && p.getZ() == q.getZ();
        };
        return same(f.a, g.a) && same(f.b, g.b) && same(f.c, g.c);
    };
    Faults misfiled;
    for (int y = 0; y < ay.count; ++y) {
        for (int x = 0; x < ax.count; ++x) {
            std::size_t const slot = static_cast<std::size_t>(y) * static_cast<std::size_t>(ax.count) + x;
            Reference<Grid::Box> const cell = grid.getBox(Grid::DP(x, y));
            std::vector<Stored> const held = cell ? cell->facets : std::vector<Stored>();
            std::vector<int> const& sure = filing.sure[slot];
            std::size_t k = 0, s = 0;
            bool right = true;
            for (int i : filing.possible[slot]) {
                bool const isSure = s < sure.size() && sure[s] == i;
                s += isSure ? 1 : 0;
                if (k < held.size() && isSame(held[k], stored[i])) {
                    ++k;
                } else {
                    right = right && !isSure;
                }
            }
            if (!right || k != held.size()) {
                misfiled.add(at("cell", Vector2D(x, y)) + " holds " + std::to_string(held.size()) + " facets, " +
                             std::to_string(sure.size()) + " to " + std::to_string(filing.possible[slot].size()) +
                             " by the rule");
            }
        }
    }
    EXPECT_EQ(misfiled.count, 0u) << "cells of " << setup.describe() << "; first: " << misfiled.first;
    grid.sort(true);
    if (setup.aligned && setup.view != 2 && setup.offset > 0) {
        // Lattice and borders alike on halves of a millimetre, and far enough from the origin of
        // the coordinates that the rule's subtraction is exact: every question is settled.
        EXPECT_EQ(filing.sureCount, filing.possibleCount) << setup.describe();
    }

    test::RecordingStream sink;
    ASSERT_TRUE(grid.traverse(&sink, nullptr));
    EXPECT_GE(sink.facets.size(), filing.sureCount) << setup.describe();
    EXPECT_LE(sink.facets.size(), filing.possibleCount) << setup.describe();

    // Positions on the lattice and between, on cell borders and corners, and anywhere.
    std::vector<Vector2D> positions;
    auto const addFloat = [&positions](double x, double y) {
        positions.emplace_back(Math::toFloat(x), Math::toFloat(y));
    };
    for (double x = meshLow.getX() - 0.5; x <= meshHigh.getX() + 0.5; x += 0.25) {
        for (double y = meshLow.getY() - 0.5; y <= meshHigh.getY() + 0.5; y += 0.25)
            addFloat(x, y);
    }
    auto const near = [](std::vector<double> const& borders, double low, double high) {
        std::vector<double> inside;
        for (double b : borders) {
            if (b >= low - 0.5 && b <= high + 0.5) inside.push_back(b);
        }
        return inside;
    };
    std::vector<double> const columns = near(ax.borders, meshLow.getX(), meshHigh.getX());
    std::vector<double> const rows = near(ay.borders, meshLow.getY(), meshHigh.getY());
    for (double x : columns) {
        for (double y : rows)
            addFloat(x, y);
        for (double y = meshLow.getY(); y <= meshHigh.getY(); y += 0.3)
            addFloat(x, y);
    }
    for (double y : rows) {
        for (double x = meshLow.getX(); x <= meshHigh.getX(); x += 0.3)
            addFloat(x, y);
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<double> acrossX(meshLow.getX() - 1, meshHigh.getX() + 1);
    std::uniform_real_distribution<double> acrossY(meshLow.getY() - 1, meshHigh.getY() + 1);
    for (int k = 0; k < 400; ++k)
        addFloat(acrossX(random), acrossY(random));

    double const below = meshLow.getZ() - 1;
    double const middle = (meshLow.getZ() + meshHigh.getZ()) / 2;
    auto const tolerance = [](double z) { return 1e-4 + 2e-7 * std::fabs(z); };
    std::vector<int> const none;
    Faults heights, ranges, samples, forward, boxes, lines;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        Vector2D const& q = positions[k];
        long long const cx = ax.getCell(q.getX()), cy = ay.getCell(q.getY());
        bool const boxed = ax.holds(cx) && ay.holds(cy);
        std::size_t const cell = boxed ? static_cast<std::size_t>(cy) * ax.count + static_cast<std::size_t>(cx) : 0;
        std::vector<int> const& sure = boxed ? filing.sure[cell] : none;
        std::vector<int> const& possible = boxed ? filing.possible[cell] : none;
        Heights const h = getHeights(stored, sure, possible, q);

        Validified<float> const height = grid.getMaximumZ(q);
        bool const heightRight = !h.hasPossible() ? !height.isValid()
                                 : height.isValid()
                                     ? height.getValue() <= h.possibleHigh + tolerance(h.possibleHigh) &&
                                           (!h.hasSure() || height.getValue() >= h.sureHigh - tolerance(h.sureHigh))
                                     : !h.hasSure();
        if (!heightRight) heights.add(at("getMaximumZ", q));

        Range<float> const range = grid.getZRange(q);
        bool const empty = range.minimum > range.maximum;
        bool const rangeRight = !h.hasPossible() ? empty
                                : !empty         ? range.minimum >= h.possibleLow - tolerance(h.possibleLow) &&
                                               range.maximum <= h.possibleHigh + tolerance(h.possibleHigh) &&
                                               (!h.hasSure() || (range.minimum <= h.sureLow + tolerance(h.sureLow) &&
                                                                 range.maximum >= h.sureHigh - tolerance(h.sureHigh)))
                                         : !h.hasSure();
        if (!rangeRight) ranges.add(at("getZRange", q));

        Vector3D const from(q.getX(), q.getY(), below);
        Vector3D normal(0, 0, 0);
        float const sampled = grid.sample(from, normal);
        bool const sampleRight = sampled == -INFINITY
                                     ? !h.hasSure()
                                     : h.hasPossible() && normal.getZ() > 0 &&
                                           sampled + below <= h.possibleHigh + tolerance(h.possibleHigh) &&
                                           (!h.hasSure() || sampled + below >= h.sureHigh - tolerance(h.sureHigh));
        if (!sampleRight) samples.add(at("sample", q));
        Vector3D ignored;
        if (grid.sample(from, Vector3D(0, 0, 1), ignored) != sampled) forward.add(at("sample along (0, 0, 1)", q));

        if (boxed) {
            Validified<Range<float>> const bounds = grid.getBoxZRange(q);
            bool boundsRight = bounds.isValid() == !sure.empty() || sure.size() != possible.size();
            if (boundsRight && bounds.isValid() && sure.size() == possible.size()) {
                // Highest first, the first facet holds the top; the last is one whose top is lowest.
                float top = -INFINITY, lowestTop = INFINITY;
                for (int i : sure) {
                    Stored const& f = stored[i];
                    top = std::max({top, f.a.getZ(), f.b.getZ(), f.c.getZ()});
                    lowestTop = std::min(lowestTop, std::max({f.a.getZ(), f.b.getZ(), f.c.getZ()}));
                }
                bool bottomAllowed = false;
                for (int i : sure) {
                    Stored const& f = stored[i];
                    bottomAllowed =
                        bottomAllowed || (std::max({f.a.getZ(), f.b.getZ(), f.c.getZ()}) == lowestTop &&
                                          std::min({f.a.getZ(), f.b.getZ(), f.c.getZ()}) == bounds.getValue().minimum);
                }
                boundsRight = bounds.getValue().maximum == top && bottomAllowed &&
                              grid.getBoxMaximumZ(q).getValue() == double(top);
            }
            if (!boundsRight) boxes.add(at("getBoxZRange", q));
        }

        if (k % 20 != 0) continue;
        for (Vector3D const& u :
             {Vector3D(1, 0, 0), Vector3D(0, -1, 0), Vector3D(0.6, 0.8, 0), Vector3D(0.3, -0.2, -1)}) {
            Vector3D const p(q.getX(), q.getY(), Math::toFloat(middle));
            auto const [sureBest, possibleBest] = getLineHits(grid.getBox(), ax, ay, filing, stored, p, u);
            float const t = grid.sample(p, u, normal);
            bool const lineRight = t == -INFINITY
                                       ? sureBest == -INF
                                       : possibleBest > -INF && t <= possibleBest + tolerance(possibleBest) &&
                                             t >= sureBest - tolerance(sureBest) && Vector3D::dot(normal, u) >= 0;
            if (!lineRight) lines.add(at("sample along an axis", q));
        }
    }
    for (auto const& [what, faults] : {std::pair("heights", &heights), std::pair("ranges", &ranges),
                                       std::pair("samples", &samples), std::pair("forward samples", &forward),
                                       std::pair("cell bounds", &boxes), std::pair("samples along axes", &lines)}) {
        EXPECT_EQ(faults->count, 0u) << what << " of " << positions.size() << " positions, " << setup.describe()
                                     << "; first: " << faults->first;
    }
}

}  // namespace

TEST(FixedBoxedFacetContainer, QueriesAnswerWhatTheCellRuleFiles) {
    struct Mesh {
        char const* name;
        std::vector<Facet> facets;
    };
    std::vector<Mesh> const meshes = {
        {"lattice block", makeLatticeBlock()}, {"blocks", makeBlocks()}, {"fans", makeFans()}, {"walls", makeWalls()}};
    for (Mesh const& mesh : meshes) {
        for (int view : {0, 1, 2}) {
            for (double offset : {0.0, 1e3, 1e5}) {
                for (bool aligned : {true, false}) {
                    for (bool duplicates : {false, true})
                        judge(Case{mesh.name, view, offset, aligned, duplicates}, mesh.facets);
                }
            }
        }
    }
}

TEST(FixedBoxedFacetContainer, QueriesAnswerWhatTheCellRuleFilesUnderFacetsSpanningTheGrid) {
    std::vector<Facet> const plate = makePlate();
    for (int view : {0, 1, 2}) {
        for (double offset : {0.0, 1e3, 1e5}) {
            for (bool aligned : {true, false}) {
                for (bool duplicates : {false, true})
                    judge(Case{"plate", view, offset, aligned, duplicates}, plate);
            }
            for (bool duplicates : {false, true})
                judge(Case{"plate", view, offset, false, duplicates, true}, plate);
        }
    }
}

TEST(FixedBoxedFacetContainer, FilesOnceWhereTheRuleDoesWhenARowsRoundedExtentPassesTheRunsEnd) {
    // Long facets reaching out of the grid whose part in their first row begins on a column border,
    // while the row's extent in doubles begins in the cell left of it. So near a border doubles leave
    // the rule's answer open, so the cell that takes each is listed, and the rule must allow it.
    struct Row {
        char const* what;
        Vector3D high;
        double width;
        Vector3D a, b, c;
        Grid::DP cell;
    };
    Row const rows[] = {
        {"below, width 0.4", {100, 8, 1}, 0.4, {76, 4, 0}, {5.6, -0.4, 0}, {89.6, 0.2, 0}, {14, 0}},
        {"above, 7/24", {7, 3, 1}, 0.3, {6.125, 2.625, 0}, {6.2708335, 2.625, 0}, {5.3958335, 3.3541665, 0}, {20, 9}},
        {"on the lower border", {7, 3, 1}, 0.3, {4.8125, 0, 0}, {2.625, 0.875, 0}, {1.0208334, 1.75, 0}, {14, 0}},
    };
    for (Row const& row : rows) {
        Facet const facet = test::makeFacet(row.a, row.b, row.c);
        Grid grid;
        grid.setBox(BoundingBox3D({0, 0, 0}, row.high));
        grid.setBoxWidth(row.width);
        grid.prepare();
        ASSERT_TRUE(grid.onFacets(&facet, 1));
        Matrix4x4 const identity;
        std::vector<Stored> const stored = {
            {place(identity, facet.a.vertex), place(identity, facet.b.vertex), place(identity, facet.c.vertex)}};
        Axis const ax(0, grid.getBoxWidth(), grid.getGridSize().x), ay(0, grid.getBoxWidth(), grid.getGridSize().y);
        Filing const filing = fileByRule(stored, ax, ay, false);
        std::vector<Grid::DP> held;
        for (int y = 0; y < ay.count; ++y) {
            for (int x = 0; x < ax.count; ++x) {
                if (grid.getBox(Grid::DP(x, y))) held.emplace_back(x, y);
            }
        }
        ASSERT_EQ(held.size(), 1u) << row.what;
        EXPECT_TRUE(held[0] == row.cell) << row.what << ": filed into (" << held[0].x << ", " << held[0].y << ")";
        bool const possible =
            std::any_of(filing.cells[0].begin(), filing.cells[0].end(),
                        [&row](Filing::Cell const& c) { return c.x == row.cell.x && c.y == row.cell.y; });
        EXPECT_TRUE(possible) << row.what << ": the rule cannot file it there";
    }
}
