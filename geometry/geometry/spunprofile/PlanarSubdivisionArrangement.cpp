// Building the arrangement of a set of curves.
//
// Meetings are found per cell of a uniform grid: an end point within the snapping distance of another
// curve cuts that curve there (this also cuts overlapping curves at each other's ends), and proper
// crossings cut both. All points are then merged greedily in a fixed order (curve ends before
// crossings), so that the first point of a cluster gives the vertex its position. Curves become edges
// between consecutive vertices along them; an edge met twice is kept once.

#include <geometry/spunprofile/detail/AroundVertex.h>
#include <geometry/spunprofile/detail/Arrangement.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace Velk::detail {

namespace {

Vector2D footOn(Vector2D const& p, Vector2D const& a, Vector2D const& b) {
    Vector2D const d = b - a;
    double const lengthSq = d.getSquareModulus();
    return lengthSq > 0 ? a + d * (Vector2D::dot(p - a, d) / lengthSq) : a;
}

bool onSegment(Curve const& k, Vector2D const& p, double snap) {
    double const length = (k.b - k.a).getModulus();
    double const t = parameterOf(k, p), slack = length > 0 ? snap / length : 1.0;
    return t >= -slack && t <= 1 + slack;
}

bool onArc(Curve const& k, Vector2D const& p, double snap) {
    double const r = radiusOf(k);
    return arcHoldsAngle(k, p, r > 0 ? snap / r : 0.0);
}

/// Up to two points where the lines or circles of two curves meet.
int crossings(Curve const& p, Curve const& q, double snap, Vector2D* out) {
    if (!p.arc && !q.arc) {
        Vector2D const d1 = p.b - p.a, d2 = q.b - q.a;
        double const den = Vector2D::cross(d1, d2);
        if (std::fabs(den) <= 1e-14 * d1.getModulus() * d2.getModulus()) return 0;
        out[0] = p.a + d1 * (Vector2D::cross(q.a - p.a, d2) / den);
        return 1;
    }
    if (p.arc != q.arc) {
        Curve const& line = p.arc ? q : p;
        Curve const& arc = p.arc ? p : q;
        double const r = radiusOf(arc);
        Vector2D const m = footOn(arc.c, line.a, line.b);
        double const gapSq = (m - arc.c).getSquareModulus();
        if (gapSq > (r + snap) * (r + snap)) return 0;
        double const half = std::sqrt(std::max(r * r - gapSq, 0.0));
        Vector2D const u = (line.b - line.a).getNormalized();
        out[0] = m + u * half;
        out[1] = m - u * half;
        return half > 0 ? 2 : 1;
    }
    double const r1 = radiusOf(p), r2 = radiusOf(q);
    Vector2D const d = q.c - p.c;
    double const D = d.getModulus();
    if (D < snap || D > r1 + r2 + snap || D < std::fabs(r1 - r2) - snap) return 0;
    Vector2D const n = d / D;
    double const t = (D * D + r1 * r1 - r2 * r2) / (2 * D);
    double const h = std::sqrt(std::max(r1 * r1 - t * t, 0.0));
    out[0] = p.c + n * t + n.getPerpendicular() * h;
    out[1] = p.c + n * t - n.getPerpendicular() * h;
    return h > 0 ? 2 : 1;
}

bool holds(Curve const& k, Vector2D const& p, double snap) {
    return k.arc ? onArc(k, p, snap) && distancePointCurve(k, p) <= 4 * snap : onSegment(k, p, snap);
}

/// Sorts `list` by `less` with a merge of runs: whatever `less` answers, even where a window of
/// tolerance keeps it from being a strict weak order, nothing outside the list is read, which
/// std::sort does not promise. `scratch` is working room kept between calls.
template <class Less>
void mergeSort(std::vector<int>& list, std::vector<int>& scratch, Less const& less) {
    std::size_t const n = list.size();
    scratch.resize(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t low = 0; low < n; low += 2 * width) {
            std::size_t const middle = std::min(low + width, n), high = std::min(low + 2 * width, n);
            std::size_t i = low, j = middle, k = low;
            while (i < middle && j < high)
                scratch[k++] = less(list[j], list[i]) ? list[j++] : list[i++];
            while (i < middle)
                scratch[k++] = list[i++];
            while (j < high)
                scratch[k++] = list[j++];
        }
        list.swap(scratch);
        scratch.resize(n);
    }
}

/// A measure of the counterclockwise angle of d from the positive x axis, in [0, 4) for a full turn:
/// not the angle itself, but growing with it, and cheaper.
double turnOf(Vector2D const& d) {
    double const size = std::fabs(d.getX()) + std::fabs(d.getY());
    if (size == 0) return 0;
    double const t = d.getY() / size;
    double const turn = d.getX() >= 0 ? t : 2 - t;
    return turn < 0 ? turn + 4 : turn;
}

/// The turn halfway across the widest gap between the given turns.
double startOfWidestGap(std::vector<double>& turns) {
    std::sort(turns.begin(), turns.end());
    double widest = turns.front() + 4 - turns.back(), from = turns.back() + widest / 2;
    for (std::size_t k = 1; k < turns.size(); ++k) {
        if (turns[k] - turns[k - 1] > widest) {
            widest = turns[k] - turns[k - 1];
            from = turns[k - 1] + widest / 2;
        }
    }
    return from >= 4 ? from - 4 : from;
}

}  // namespace

namespace {

/// The range of x of the arc's points with y0 <= y <= y1: its extremes lie at its ends, where its
/// circle crosses the band's edges, or at the circle's leftmost and rightmost points. False when no
/// point of the arc lies in the band.
bool arcInBand(Curve const& k, double y0, double y1, double& lo, double& hi) {
    double const r = radiusOf(k);
    bool found = false;
    auto take = [&](Vector2D const& p) {
        if (p.getY() < y0 || p.getY() > y1) return;
        lo = found ? std::min(lo, p.getX()) : p.getX();
        hi = found ? std::max(hi, p.getX()) : p.getX();
        found = true;
    };
    take(k.a);
    take(k.b);
    // A little beyond its ends, so that rounding loses no point of the arc.
    auto onArc = [&](Vector2D const& p) { return arcHoldsAngle(k, p, r > 0 ? 1e-9 : 0.0); };
    for (Vector2D const& side : {Vector2D(r, 0), Vector2D(-r, 0)})
        if (onArc(k.c + side)) take(k.c + side);
    for (double y : {y0, y1}) {
        double const dy = y - k.c.getY();
        if (std::fabs(dy) > r) continue;
        double const dx = std::sqrt(r * r - dy * dy);
        for (Vector2D const& p : {Vector2D(k.c.getX() + dx, y), Vector2D(k.c.getX() - dx, y)})
            if (onArc(p)) take(p);
    }
    return found;
}

}  // namespace

struct CellGrid {
    double minX = 0, minY = 0, side = 1;
    int nx = 1, ny = 1;

    int column(double x) const { return std::clamp(static_cast<int>((x - minX) / side), 0, nx - 1); }
    int row(double y) const { return std::clamp(static_cast<int>((y - minY) / side), 0, ny - 1); }

    /// The cells a curve passes, grown by `snap`: row by row, those between the least and the greatest
    /// x of the curve's points in the row.
    template <class Visit>
    void cellsOf(Curve const& k, double snap, Visit const& visit) const {
        Box2 const box = boxOf(k);
        int const r0 = row(box.minY - snap), r1 = row(box.maxY + snap);
        for (int j = r0; j <= r1; ++j) {
            double lo = box.minX, hi = box.maxX;
            if (k.arc && !arcInBand(k, minY + j * side - snap, minY + (j + 1) * side + snap, lo, hi)) continue;
            if (!k.arc && k.a.getY() != k.b.getY()) {
                double const y0 = minY + j * side - snap, y1 = minY + (j + 1) * side + snap;
                double const dy = k.b.getY() - k.a.getY(), dx = k.b.getX() - k.a.getX();
                double const t0 = std::clamp((y0 - k.a.getY()) / dy, 0.0, 1.0);
                double const t1 = std::clamp((y1 - k.a.getY()) / dy, 0.0, 1.0);
                lo = k.a.getX() + dx * std::min(t0, t1);
                hi = k.a.getX() + dx * std::max(t0, t1);
                if (lo > hi) std::swap(lo, hi);
            }
            int const c0 = column(lo - snap), c1 = column(hi + snap);
            for (int i = c0; i <= c1; ++i)
                visit(j * nx + i);
        }
    }
};

/// The curves near each cell: every curve is listed in each cell it passes, grown by the snapping
/// distance, so that a point's own cell lists every curve within that distance of it.
struct CurveCells {
    CellGrid grid;
    std::vector<std::pair<std::int64_t, int>> byCell;
    std::unordered_map<std::int64_t, std::pair<std::size_t, std::size_t>> range;

    /// The range of `byCell` that lists the curves of the cell holding p.
    std::pair<std::size_t, std::size_t> near(Vector2D const& p) const {
        auto const it = range.find(static_cast<std::int64_t>(grid.row(p.getY())) * grid.nx + grid.column(p.getX()));
        return it == range.end() ? std::pair<std::size_t, std::size_t>{0, 0} : it->second;
    }
};

void Arrangement::build(std::vector<Curve> const& curves) {
    vertices.clear();
    edges.clear();
    collectPoints(curves);
    {
        CurveCells cells;
        findMeetings(curves, cells);
        mergePoints();
        splitAtNearbyVertices(curves, cells);
    }
    cutEdges(curves);
    orderAroundVertices();
    traceCycles();
    findComponents();
}

void Arrangement::collectPoints(std::vector<Curve> const& curves) {
    points.clear();
    splits.assign(curves.size(), {});
    for (std::size_t i = 0; i < curves.size(); ++i) {
        Curve const& k = curves[i];
        points.push_back(k.a);
        points.push_back(k.b);
        splits[i].push_back({0.0, static_cast<int>(2 * i)});
        splits[i].push_back({k.arc ? sweepOf(k.a, k.b, k.c) : 1.0, static_cast<int>(2 * i + 1)});
    }
}

void Arrangement::findMeetings(std::vector<Curve> const& curves, CurveCells& cells) {
    if (curves.size() < 2) return;
    Box2 all = boxOf(curves[0]);
    double extent = 0;
    for (Curve const& k : curves) {
        Box2 const box = boxOf(k);
        all.add({box.minX, box.minY});
        all.add({box.maxX, box.maxY});
        extent += std::max(box.maxX - box.minX, box.maxY - box.minY);
    }
    double const width = std::max(all.maxX - all.minX, all.maxY - all.minY) + 4 * snap;
    double const n = static_cast<double>(curves.size());
    // Cells about as large as a typical curve, but not so many that empty cells dominate.
    double side = std::max({extent / n, width / std::sqrt(4 * n), width / 4096.0, 16 * snap});
    CellGrid const grid{all.minX - 2 * snap, all.minY - 2 * snap, side,
                        std::max(1, static_cast<int>((all.maxX - all.minX + 4 * snap) / side) + 1),
                        std::max(1, static_cast<int>((all.maxY - all.minY + 4 * snap) / side) + 1)};
    std::vector<std::pair<std::int64_t, int>> cellCurve;
    for (std::size_t i = 0; i < curves.size(); ++i)
        grid.cellsOf(curves[i], snap, [&](std::int64_t cell) { cellCurve.emplace_back(cell, static_cast<int>(i)); });
    cells.grid = grid;
    std::vector<std::pair<std::int64_t, int>>& byCell = cells.byCell;
    byCell = cellCurve;
    std::sort(byCell.begin(), byCell.end());
    auto& range = cells.range;
    range.clear();
    for (std::size_t k = 0; k < byCell.size();) {
        std::size_t e = k;
        while (e < byCell.size() && byCell[e].first == byCell[k].first)
            ++e;
        range[byCell[k].first] = {k, e};
        k = e;
    }
    std::vector<int> lastMet(curves.size(), -1);
    for (auto const& [cell, i] : cellCurve) {
        auto const [from, to] = range[cell];
        for (std::size_t k = from; k < to; ++k) {
            int const j = byCell[k].second;
            if (j <= i || lastMet[j] == i) continue;
            lastMet[j] = i;
            meet(curves, i, j);
        }
    }
}

void Arrangement::meet(std::vector<Curve> const& curves, int i, int j) {
    Curve const& p = curves[i];
    Curve const& q = curves[j];
    Box2 bp = boxOf(p), bq = boxOf(q);
    if (bp.maxX + snap < bq.minX || bq.maxX + snap < bp.minX || bp.maxY + snap < bq.minY || bq.maxY + snap < bp.minY)
        return;
    for (int end = 0; end < 2; ++end) {
        if (distancePointCurve(q, points[2 * i + end]) <= snap) splits[j].push_back({0, 2 * i + end});
        if (distancePointCurve(p, points[2 * j + end]) <= snap) splits[i].push_back({0, 2 * j + end});
    }
    Vector2D found[2];
    int const count = crossings(p, q, snap, found);
    for (int k = 0; k < count; ++k) {
        if (!holds(p, found[k], snap) || !holds(q, found[k], snap)) continue;
        int const index = static_cast<int>(points.size());
        points.push_back(found[k]);
        splits[i].push_back({0, index});
        splits[j].push_back({0, index});
    }
}

void Arrangement::mergePoints() {
    // Greedy clustering on a hash of cells as wide as the snapping distance.
    std::unordered_map<std::uint64_t, std::vector<int>> cells;
    auto key = [&](std::int64_t cx, std::int64_t cy) {
        return static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(cy);
    };
    vertexOfPoint.assign(points.size(), -1);
    for (std::size_t k = 0; k < points.size(); ++k) {
        Vector2D p = points[k];
        if (std::fabs(p.getY()) < snap) p.setY(0);
        auto const cx = static_cast<std::int64_t>(std::floor(p.getX() / snap));
        auto const cy = static_cast<std::int64_t>(std::floor(p.getY() / snap));
        int found = -1;
        for (std::int64_t dx = -1; dx <= 1 && found < 0; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto const it = cells.find(key(cx + dx, cy + dy));
                if (it == cells.end()) continue;
                for (int v : it->second) {
                    if ((vertices[v] - p).getSquareModulus() <= snap * snap && (found < 0 || v < found)) found = v;
                }
            }
        }
        if (found < 0) {
            found = static_cast<int>(vertices.size());
            vertices.push_back(p);
            cells[key(cx, cy)].push_back(found);
        }
        vertexOfPoint[k] = found;
    }
}

void Arrangement::splitAtNearbyVertices(std::vector<Curve> const& curves, CurveCells const& cells) {
    // A crossing or a merged point may come to lie within the snapping distance of a third curve, which
    // then has to pass through it too: left beside it, the curve would make a sliver face whose
    // corners order their edges by the noise of nearly parallel directions, and the faces around it
    // would be traced wrongly.
    // Every curve end was held against the curves near it already; a vertex placed at a crossing was not.
    if (curves.size() < 2) return;
    std::vector<int> pointOfVertex(vertices.size(), -1);
    for (std::size_t k = 0; k < points.size(); ++k)
        if (pointOfVertex[vertexOfPoint[k]] < 0) pointOfVertex[vertexOfPoint[k]] = static_cast<int>(k);
    std::size_t const firstCrossing = 2 * curves.size();
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        if (static_cast<std::size_t>(pointOfVertex[v]) < firstCrossing) continue;
        auto const [from, to] = cells.near(vertices[v]);
        for (std::size_t k = from; k < to; ++k) {
            int const j = cells.byCell[k].second;
            if (distancePointCurve(curves[j], vertices[v]) <= snap) splits[j].push_back({0, pointOfVertex[v]});
        }
    }
}

void Arrangement::cutEdges(std::vector<Curve> const& curves) {
    struct Key {
        int u, v;
        double cx, cy;
        bool arc;
        bool operator==(Key const& o) const { return u == o.u && v == o.v && cx == o.cx && cy == o.cy && arc == o.arc; }
    };
    struct Hash {
        std::size_t operator()(Key const& k) const {
            std::size_t h = std::hash<int>()(k.u) * 31 + std::hash<int>()(k.v);
            return (h * 131 + std::hash<double>()(k.cx) * 7 + std::hash<double>()(k.cy)) ^ k.arc;
        }
    };
    std::unordered_map<Key, int, Hash> known;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        Curve const& k = curves[i];
        std::vector<Split>& list = splits[i];
        for (Split& s : list) {
            s.point = vertexOfPoint[s.point];
            s.t = parameterOf(k, vertices[s.point]);
        }
        // The ends stay first and last whatever the snapped positions say.
        list[0].t = -1e300;
        list[1].t = 1e300;
        std::sort(list.begin(), list.end(),
                  [](Split const& l, Split const& r) { return l.t < r.t || (l.t == r.t && l.point < r.point); });
        for (std::size_t s = 1; s < list.size(); ++s) {
            int const u = list[s - 1].point, v = list[s].point;
            if (u == v) continue;
            Vector2D const& pu = vertices[u];
            Vector2D const& pv = vertices[v];
            bool arc = k.arc && (pv - pu).getModulus() >= 8 * snap && sweepOf(pu, pv, k.c) <= Math::PI + 1e-6;
            // Snapped vertices lie a little off the circle: each edge gets a centre of its own that both its
            // ends lie at the same distance from, so that its directions and its area agree at both ends.
            Vector2D const c = arc ? equidistantCenter(pu, pv, k.c) : Vector2D();
            Key const key =
                arc ? Key{u, v, c.getX(), c.getY(), true} : Key{std::min(u, v), std::max(u, v), 0, 0, false};
            if (!known.emplace(key, static_cast<int>(edges.size())).second) continue;
            edges.push_back({u, v, c, arc, k.base, k.baseIndex, k.orientation});
        }
    }
}

void Arrangement::orderAroundVertices() {
    around.assign(vertices.size(), {});
    for (int h = 0; h < getNumberOfHalfEdges(); ++h)
        around[getOrigin(h)].push_back(h);
    auto direction = [&](int h) {
        Edge const& e = edges[h >> 1];
        return leavingDirection(getStart(h), getEnd(h), e.c, e.arc, isCounterclockwise(h));
    };
    // Straight edges alone: counterclockwise from the positive x axis, by half-plane and then by the
    // cross product, which is exact.
    auto straightLess = [&](int h1, int h2) {
        int const order = compareLeaving(Leaving{direction(h1)}, Leaving{direction(h2)}, snap);
        return order != 0 ? order < 0 : h1 < h2;
    };
    std::vector<Departure> departures;
    std::vector<int> scratch;
    std::vector<double> turns;
    for (std::vector<int>& list : around) {
        if (list.size() < 2) continue;
        // Two edges have one cyclic order whatever they are: they need only be read from the axis.
        if (list.size() == 2 || std::none_of(list.begin(), list.end(), [&](int h) { return isArc(h); })) {
            mergeSort(list, scratch, straightLess);
            continue;
        }
        if (departures.empty()) departures.resize(getNumberOfHalfEdges());
        orderWithArcs(list, departures, turns, scratch);
    }
}

void Arrangement::orderWithArcs(std::vector<int>& list, std::vector<Departure>& leaving, std::vector<double>& turns,
                                std::vector<int>& scratch) const {
    // Counterclockwise from a direction in the widest gap between the edges, so that no two edges that
    // count as tangent lie on either side of where the order starts. Within that, by turn, and by the
    // cross product where the turns are too close to tell; at a common tangent by curvature: right
    // turns first, the tighter first, then left turns. A vertex may lie up to the snapping distance off
    // an arc, which turns the arc's direction there by as much as that distance over its radius, and an
    // arc's end from cos and sin a hair off the axis: within that, two curves count as tangent.
    turns.clear();
    for (int h : list) {
        Edge const& e = edges[h >> 1];
        Departure& l = leaving[h];
        l.d = leavingDirection(getStart(h), getEnd(h), e.c, e.arc, isCounterclockwise(h));
        l.n = l.d.getNormalized();
        l.k = e.arc ? (isCounterclockwise(h) ? 1.0 : -1.0) / l.d.getModulus() : 0.0;
        l.turnFromAxis = turnOf(l.d);
        turns.push_back(l.turnFromAxis);
    }
    double const from = startOfWidestGap(turns);
    for (int h : list) {
        double const t = leaving[h].turnFromAxis - from;
        leaving[h].turn = t < 0 ? t + 4 : t;
    }
    mergeSort(list, scratch, [&](int h1, int h2) {
        Departure const &l1 = leaving[h1], &l2 = leaving[h2];
        if ((l1.k != 0 || l2.k != 0) && areTangent(l1.n, l1.k, l2.n, l2.k, snap)) {
            return l1.k < l2.k || (l1.k == l2.k && h1 < h2);
        }
        if (std::fabs(l1.turn - l2.turn) > 1e-9) return l1.turn < l2.turn;
        double const turn = Vector2D::cross(l1.d, l2.d);
        return turn > 0 || (turn == 0 && h1 < h2);
    });
    // Read from the positive x axis, as the vertices of a subdivision hand out their segments.
    std::rotate(list.begin(),
                std::min_element(list.begin(), list.end(),
                                 [&](int l, int r) { return leaving[l].turnFromAxis < leaving[r].turnFromAxis; }),
                list.end());
}

void Arrangement::traceCycles() {
    int const count = getNumberOfHalfEdges();
    std::vector<int> position(count);
    for (std::vector<int> const& list : around)
        for (std::size_t k = 0; k < list.size(); ++k)
            position[list[k]] = static_cast<int>(k);
    next.assign(count, -1);
    for (int h = 0; h < count; ++h) {
        std::vector<int> const& list = around[getTarget(h)];
        int const k = static_cast<int>(list.size());
        next[h] = list[(position[h ^ 1] + k - 1) % k];
    }
    cycleOf.assign(count, -1);
    cycleArea.clear();
    cycleFirst.clear();
    for (int h = 0; h < count; ++h) {
        if (cycleOf[h] >= 0) continue;
        int const id = static_cast<int>(cycleArea.size());
        Vector2D const o = getStart(h);
        double area = 0;
        int g = h;
        do {
            cycleOf[g] = id;
            area += twiceAreaOf(getStart(g), getEnd(g), edges[g >> 1].c, isArc(g), isCounterclockwise(g), o);
            g = next[g];
        } while (g != h && cycleOf[g] < 0);
        cycleArea.push_back(area);
        cycleFirst.push_back(h);
    }
}

void Arrangement::findComponents() {
    std::vector<int> parent(vertices.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int v) {
        while (parent[v] != v) {
            parent[v] = parent[parent[v]];
            v = parent[v];
        }
        return v;
    };
    for (Edge const& e : edges) {
        int const a = find(e.u), b = find(e.v);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
    componentOf.assign(vertices.size(), -1);
    std::vector<int> numberOfRoot(vertices.size(), -1);
    numberOfComponents = 0;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        int const r = find(static_cast<int>(v));
        if (numberOfRoot[r] < 0) numberOfRoot[r] = numberOfComponents++;
        componentOf[v] = numberOfRoot[r];
    }
}

}  // namespace Velk::detail
