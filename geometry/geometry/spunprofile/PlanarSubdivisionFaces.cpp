// Faces and components of the arrangement.
//
// Every component has exactly one cycle that bounds it from outside: in a plane arrangement its signed
// area is minus the sum of the bounded faces' areas, so it is the cycle of least signed area (zero for
// a component without a bounded face). A component lies inside another exactly when one of its
// vertices does, as components do not touch; the larger candidates are tried first, each only when
// its box holds the smaller one.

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
    std::vector<Box2> boxes(count);
    std::vector<int> order;
    for (int k = 0; k < count; ++k) {
        if (outer[k] < 0) continue;
        std::vector<int> const cycle = getCycle(arrangement, outer[k]);
        boxes[k] = boxOfHalfEdge(arrangement, cycle[0]);
        for (int h : cycle) {
            Box2 const b = boxOfHalfEdge(arrangement, h);
            boxes[k].add({b.minX, b.minY});
            boxes[k].add({b.maxX, b.maxY});
        }
        order.push_back(k);
    }
    auto area = [&](int k) { return (boxes[k].maxX - boxes[k].minX) * (boxes[k].maxY - boxes[k].minY); };
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return area(l) > area(r); });
    std::vector<int> accepted;
    for (int k : order) {
        Vector2D const p = arrangement.getStart(arrangement.cycleFirst[outer[k]]);
        bool inside = false;
        for (int d : accepted) {
            if (boxes[d].contains(boxes[k]) && getWinding(arrangement, outer[d], p) != 0) {
                inside = true;
                break;
            }
        }
        if (!inside) {
            topLevel[k] = true;
            accepted.push_back(k);
        }
    }
    return topLevel;
}

std::vector<std::pair<double, double>> getAxisRanges(Arrangement const& arrangement) {
    std::vector<std::pair<double, double>> range(arrangement.numberOfComponents, {1.0, 0.0});
    std::vector<bool> touches(arrangement.numberOfComponents, false);
    for (std::size_t v = 0; v < arrangement.vertices.size(); ++v) {
        Vector2D const& p = arrangement.vertices[v];
        if (p.getY() != 0 || arrangement.around[v].empty()) continue;
        int const k = arrangement.componentOf[v];
        if (!touches[k]) {
            touches[k] = true;
            range[k] = {p.getX(), p.getX()};
        }
        range[k].first = std::min(range[k].first, p.getX());
        range[k].second = std::max(range[k].second, p.getX());
    }
    std::vector<std::pair<double, double>> result;
    for (int k = 0; k < arrangement.numberOfComponents; ++k)
        if (touches[k] && range[k].first < range[k].second) result.push_back(range[k]);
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
