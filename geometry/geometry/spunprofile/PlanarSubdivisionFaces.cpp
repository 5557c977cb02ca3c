// Faces and components of the arrangement.
//
// Every component has exactly one cycle that bounds it from outside: in a plane arrangement its signed
// area is minus the sum of the bounded faces' areas, so it is the cycle of least signed area (zero for
// a component without a bounded face). A component lies inside another exactly when one of its
// vertices does, as components do not touch. The components are taken from the largest box down; each
// is tried only against the top-level ones found so far whose box holds it, which an index of their
// boxes gives without looking at the others.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/detail/Enclosure.h>
#include <geometry/spunprofile/detail/Faces.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace Velk::detail {

namespace {

/// Which side of the line from s to e the point p lies on: positive on the left. A point on the line
/// counts as moved by a hair along +x, and then along +y: the side the crossing rule below gives it, so
/// that a point on an arc's chord lies in exactly one of the chord's two sides.
double sideOf(Vector2D const& s, Vector2D const& e, Vector2D const& p) {
    Vector2D const d = e - s;
    double const side = Vector2D::cross(d, p - s);
    if (side != 0) return side;
    return d.getY() != 0 ? -d.getY() : d.getX();
}

/// The winding of one piece about p: its chord by the crossing rule, plus the circular segment between
/// chord and arc, which the piece goes around once.
int windingOfPiece(Vector2D const& s, Vector2D const& e, Vector2D const& c, bool arc, bool ccw, Vector2D const& p) {
    int w = 0;
    double const side = sideOf(s, e, p);
    if (s.getY() <= p.getY()) {
        if (e.getY() > p.getY() && side > 0) ++w;
    } else if (e.getY() <= p.getY() && side < 0) {
        --w;
    }
    if (arc && (p - c).getSquareModulus() < (s - c).getSquareModulus()) {
        if (ccw && side < 0) ++w;
        if (!ccw && side > 0) --w;
    }
    return w;
}

Box2 boxOfHalfEdge(Arrangement const& arrangement, int h) {
    Edge const& e = arrangement.edges[h >> 1];
    return boxOf(makeCurve(arrangement.vertices[e.u], arrangement.vertices[e.v], e.c, e.arc));
}

}  // namespace

Box2 getCycleBox(Arrangement const& arrangement, int cycle) {
    int const first = arrangement.cycleFirst[cycle];
    Box2 box = boxOfHalfEdge(arrangement, first);
    int h = first;
    do {
        Box2 const b = boxOfHalfEdge(arrangement, h);
        box.add({b.minX, b.minY});
        box.add({b.maxX, b.maxY});
        h = arrangement.next[h];
    } while (h != first);
    return box;
}

std::vector<Box2> getOuterBoxes(Arrangement const& arrangement, std::vector<int> const& outer) {
    std::vector<Box2> boxes(outer.size());
    for (std::size_t k = 0; k < outer.size(); ++k)
        if (outer[k] >= 0) boxes[k] = getCycleBox(arrangement, outer[k]);
    return boxes;
}

std::vector<int> getCycle(Arrangement const& arrangement, int cycle) {
    std::vector<int> result;
    int const first = arrangement.cycleFirst[cycle];
    int h = first;
    do {
        result.push_back(h);
        h = arrangement.next[h];
    } while (h != first);
    return result;
}

std::vector<int> getOuterCycles(Arrangement const& arrangement) {
    std::vector<int> outer(arrangement.numberOfComponents, -1);
    for (std::size_t cycle = 0; cycle < arrangement.cycleArea.size(); ++cycle) {
        int const component = arrangement.componentOf[arrangement.getOrigin(arrangement.cycleFirst[cycle])];
        int& best = outer[component];
        if (best < 0 || arrangement.cycleArea[cycle] < arrangement.cycleArea[best]) best = static_cast<int>(cycle);
    }
    return outer;
}

int getWinding(Arrangement const& arrangement, int cycle, Vector2D const& p) {
    int w = 0;
    int const first = arrangement.cycleFirst[cycle];
    int h = first;
    do {
        w += windingOfPiece(arrangement.getStart(h), arrangement.getEnd(h), arrangement.edges[h >> 1].c,
                            arrangement.isArc(h), arrangement.isCounterclockwise(h), p);
        h = arrangement.next[h];
    } while (h != first);
    return w;
}

std::vector<bool> getTopLevel(Arrangement const& arrangement, std::vector<int> const& outer) {
    int const count = arrangement.numberOfComponents;
    std::vector<bool> topLevel(count, false);
    std::vector<Box2> const boxes = getOuterBoxes(arrangement, outer);
    std::vector<int> order;
    for (int k = 0; k < count; ++k)
        if (outer[k] >= 0) order.push_back(k);
    auto area = [&](int k) { return (boxes[k].maxX - boxes[k].minX) * (boxes[k].maxY - boxes[k].minY); };
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return area(l) > area(r); });
    // Only top-level components are filed: one inside another lies inside that one's container too.
    BoxIndex accepted(boxes);
    for (int k : order) {
        Vector2D const p = arrangement.getStart(arrangement.cycleFirst[outer[k]]);
        bool inside = false;
        accepted.forEachHolding(p, [&](int d) {
            inside = inside || (boxes[d].contains(boxes[k]) && getWinding(arrangement, outer[d], p) != 0);
        });
        if (!inside) {
            topLevel[k] = true;
            accepted.insert(k, boxes[k]);
        }
    }
    return topLevel;
}

std::vector<std::pair<double, double>> getAxisRanges(Arrangement const& arrangement) {
    std::vector<PlanarSubdivision::ComponentEntry> entry(arrangement.numberOfComponents);
    for (std::size_t v = 0; v < arrangement.vertices.size(); ++v) {
        Vector2D const& p = arrangement.vertices[v];
        if (p.getY() != 0 || arrangement.around[v].empty()) continue;
        PlanarSubdivision::ComponentEntry& e = entry[arrangement.componentOf[v]];
        e = e.rootsSet ? PlanarSubdivision::ComponentEntry{true, std::min(e.minX, p.getX()), std::max(e.maxX, p.getX())}
                       : PlanarSubdivision::ComponentEntry{true, p.getX(), p.getX()};
    }
    std::vector<std::pair<double, double>> result;
    for (PlanarSubdivision::ComponentEntry const& e : entry)
        if (e.rootsSet && e.minX < e.maxX) result.emplace_back(e.minX, e.maxX);
    return result;
}

std::vector<Curve> getSurvivors(Arrangement const& arrangement, std::vector<int> const& outer,
                                std::vector<bool> const& topLevel, bool onlyOutlines) {
    std::vector<Curve> curves;
    auto add = [&](Edge const& e) {
        curves.push_back(
            {arrangement.vertices[e.u], arrangement.vertices[e.v], e.c, e.arc, e.base, e.baseIndex, e.orientation});
    };
    if (!onlyOutlines) {
        for (Edge const& e : arrangement.edges)
            add(e);
        return curves;
    }
    std::vector<bool> taken(arrangement.edges.size(), false);
    for (std::size_t k = 0; k < outer.size(); ++k) {
        if (outer[k] < 0 || !topLevel[k]) continue;
        for (int h : getCycle(arrangement, outer[k])) {
            if (taken[h >> 1]) continue;
            taken[h >> 1] = true;
            add(arrangement.edges[h >> 1]);
        }
    }
    return curves;
}

namespace {

struct Joiner {
    std::vector<Curve>& curves;
    double tolSq;
    std::map<std::pair<double, double>, std::vector<int>> at;
    std::vector<bool> gone;

    static std::pair<double, double> keyOf(Vector2D const& p) { return {p.getX(), p.getY()}; }

    void link(int k) {
        at[keyOf(curves[k].a)].push_back(k);
        at[keyOf(curves[k].b)].push_back(k);
    }

    std::vector<int> liveAt(std::pair<double, double> const& key) {
        std::vector<int>& list = at[key];
        std::erase_if(list, [&](int k) { return gone[k]; });
        return list;
    }

    static Vector2D farEnd(Curve const& k, Vector2D const& v) { return k.a == v ? k.b : k.a; }

    bool joinLines(int k1, int k2, Vector2D const& v) {
        Vector2D const p = farEnd(curves[k1], v), q = farEnd(curves[k2], v);
        if (p == q) return false;
        Vector2D const d1 = v - p, d2 = q - v, pq = q - p;
        if (Vector2D::dot(d1, d2) <= 0.9 * d1.getModulus() * d2.getModulus()) return false;
        double const t = Vector2D::dot(v - p, pq) / pq.getSquareModulus();
        if ((p + pq * t - v).getSquareModulus() >= tolSq) return false;
        replace(k1, k2, Curve{p, q, Vector2D(), false, curves[k1].base, curves[k1].baseIndex, curves[k1].orientation});
        return true;
    }

    bool joinArcs(int k1, int k2, Vector2D const& v) {
        Curve const& first = curves[k1].b == v ? curves[k1] : curves[k2];
        Curve const& second = curves[k1].b == v ? curves[k2] : curves[k1];
        if (first.b != v || second.a != v || first.a == second.b) return false;
        if ((first.c - second.c).getSquareModulus() >= tolSq) return false;
        double const dr = radiusOf(first) - radiusOf(second);
        if (dr * dr >= tolSq || sweepOf(first.a, second.b, first.c) > Math::PI) return false;
        replace(k1, k2, Curve{first.a, second.b, first.c, true, first.base, first.baseIndex, first.orientation});
        return true;
    }

    void replace(int k1, int k2, Curve const& joined) {
        gone[k1] = gone[k2] = true;
        curves.push_back(joined);
        gone.push_back(false);
        link(static_cast<int>(curves.size()) - 1);
    }

    void run() {
        gone.assign(curves.size(), false);
        for (std::size_t k = 0; k < curves.size(); ++k)
            link(static_cast<int>(k));
        std::vector<std::pair<double, double>> keys;
        for (auto const& [key, list] : at)
            keys.push_back(key);
        for (auto const& key : keys) {
            std::vector<int> const live = liveAt(key);
            if (live.size() != 2 || live[0] == live[1]) continue;
            Vector2D const v(key.first, key.second);
            Curve const& c1 = curves[live[0]];
            Curve const& c2 = curves[live[1]];
            if (!c1.arc && !c2.arc) {
                joinLines(live[0], live[1], v);
            } else if (c1.arc && c2.arc) {
                joinArcs(live[0], live[1], v);
            }
        }
        std::vector<Curve> kept;
        for (std::size_t k = 0; k < curves.size(); ++k)
            if (!gone[k]) kept.push_back(curves[k]);
        curves = std::move(kept);
    }
};

}  // namespace

void joinContinuations(std::vector<Curve>& curves, double tolSq) {
    Joiner joiner{curves, tolSq, {}, {}};
    joiner.run();
}

}  // namespace Velk::detail
