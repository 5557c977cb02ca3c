// Region boundaries of a tagged subdivision.
//
// Every cycle but a component's outer one bounds a face of its own; a component's outer cycle belongs
// to the face it lies in: the smallest bounded cycle of another component around it, or the unbounded
// face. Bad faces are marked from the tags and spread breadth first; regions are gathered breadth first
// too, so no walk is deeper than the call itself. A region's boundary holds the segments with exactly
// one side in the region.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/detail/Enclosure.h>
#include <geometry/spunprofile/detail/Faces.h>
#include <geometry/spunprofile/detail/SubdivisionState.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <deque>

namespace Velk {

namespace {

using detail::Arrangement;

struct FaceMap {
    std::vector<int> faceOfCycle;
    int count = 1;  // the unbounded face is 0
};

Vector2D vertexOfCycle(Arrangement const& a, int cycle) { return a.getStart(a.cycleFirst[cycle]); }

FaceMap mapFaces(Arrangement const& a) {
    FaceMap map;
    std::vector<int> const outer = detail::getOuterCycles(a);
    std::vector<bool> isOuter(a.cycleArea.size(), false);
    for (int c : outer)
        if (c >= 0) isOuter[c] = true;
    map.faceOfCycle.assign(a.cycleArea.size(), 0);
    std::vector<detail::Box2> boxes(a.cycleArea.size());
    for (std::size_t c = 0; c < a.cycleArea.size(); ++c) {
        boxes[c] = detail::getCycleBox(a, static_cast<int>(c));
        if (!isOuter[c]) map.faceOfCycle[c] = map.count++;
    }
    detail::BoxIndex bounded(boxes);
    for (std::size_t c = 0; c < a.cycleArea.size(); ++c)
        if (!isOuter[c]) bounded.insert(static_cast<int>(c), boxes[c]);
    for (std::size_t k = 0; k < outer.size(); ++k) {
        if (outer[k] < 0) continue;
        Vector2D const p = vertexOfCycle(a, outer[k]);
        // The innermost bounded cycle of another component around p; of equal ones the first.
        int best = -1;
        bounded.forEachHolding(p, [&](int c) {
            if (a.componentOf[a.getOrigin(a.cycleFirst[c])] == static_cast<int>(k)) return;
            if (best >= 0 && (a.cycleArea[c] > a.cycleArea[best] || (a.cycleArea[c] == a.cycleArea[best] && c > best)))
                return;
            if (detail::getWinding(a, c, p) != 0) best = c;
        });
        map.faceOfCycle[outer[k]] = best < 0 ? 0 : map.faceOfCycle[best];
    }
    return map;
}

struct Sides {
    Arrangement const& a;
    FaceMap const& map;
    int left(std::size_t e) const { return map.faceOfCycle[a.cycleOf[2 * e]]; }
    int right(std::size_t e) const { return map.faceOfCycle[a.cycleOf[2 * e + 1]]; }
    /// The face an entry points at across edge e.
    int marked(std::size_t e, bool flag) const { return flag == a.edges[e].orientation ? right(e) : left(e); }
};

using SideBases = std::vector<std::pair<const void*, bool>>;
using Chain = std::vector<std::pair<PlanarSubdivision::R<PlanarSubdivision::Segment>, bool>>;

std::vector<bool> findBadFaces(Sides const& sides, SideBases const& bad, SideBases const& spreading) {
    Arrangement const& a = sides.a;
    std::vector<bool> isBad(sides.map.count, false);
    std::deque<int> queue;
    for (std::size_t e = 0; e < a.edges.size(); ++e) {
        for (auto const& [base, flag] : bad) {
            int const f = sides.marked(e, flag);
            if (base == a.edges[e].base && !isBad[f]) isBad[f] = true, queue.push_back(f);
        }
    }
    std::vector<std::vector<std::size_t>> edgesOf(sides.map.count);
    for (std::size_t e = 0; e < a.edges.size(); ++e) {
        edgesOf[sides.left(e)].push_back(e);
        if (sides.right(e) != sides.left(e)) edgesOf[sides.right(e)].push_back(e);
    }
    while (!queue.empty()) {
        int const g = queue.front();
        queue.pop_front();
        for (std::size_t e : edgesOf[g]) {
            for (auto const& [base, flag] : spreading) {
                if (base != a.edges[e].base) continue;
                int const f = sides.marked(e, flag);
                int const other = f == sides.left(e) ? sides.right(e) : sides.left(e);
                if (other == g && f != g && !isBad[f]) isBad[f] = true, queue.push_back(f);
            }
        }
    }
    return isBad;
}

/// The region of each good face (-1 for bad ones), numbered by their least face.
std::vector<int> findRegions(Sides const& sides, std::vector<bool> const& isBad, int& count) {
    std::vector<std::vector<int>> neighbours(sides.map.count);
    for (std::size_t e = 0; e < sides.a.edges.size(); ++e) {
        neighbours[sides.left(e)].push_back(sides.right(e));
        neighbours[sides.right(e)].push_back(sides.left(e));
    }
    std::vector<int> region(sides.map.count, -1);
    count = 0;
    for (int f = 0; f < sides.map.count; ++f) {
        if (isBad[f] || region[f] >= 0) continue;
        std::deque<int> queue{f};
        region[f] = count;
        while (!queue.empty()) {
            int const g = queue.front();
            queue.pop_front();
            for (int n : neighbours[g])
                if (!isBad[n] && region[n] < 0) region[n] = count, queue.push_back(n);
        }
        ++count;
    }
    return region;
}

bool segmentBefore(Arrangement const& a, std::size_t l, std::size_t r) {
    detail::Edge const& el = a.edges[l];
    detail::Edge const& er = a.edges[r];
    Vector2D const ls = a.vertices[el.u], rs = a.vertices[er.u], le = a.vertices[el.v], re = a.vertices[er.v];
    if (ls != rs) return PlanarSubdivision::leftOf(ls, rs);
    if (le != re) return PlanarSubdivision::leftOf(le, re);
    if (el.arc != er.arc) return !el.arc;
    if (el.c != er.c) return PlanarSubdivision::leftOf(el.c, er.c);
    return l < r;
}

Chain chainFrom(Arrangement const& a, std::vector<PlanarSubdivision::R<PlanarSubdivision::Segment>> const& segmentOf,
                std::vector<std::size_t> const& bs, std::vector<bool>& used, std::size_t k) {
    Chain chain;
    detail::Edge const& first = a.edges[bs[k]];
    bool const o = first.orientation;
    int const startV = o ? first.u : first.v;
    int cur = o ? first.v : first.u;
    used[k] = true;
    chain.push_back({segmentOf[bs[k]], o});
    while (cur != startV) {
        std::size_t j = k + 1;
        while (j < bs.size() && (used[j] || (a.edges[bs[j]].u != cur && a.edges[bs[j]].v != cur)))
            ++j;
        if (j == bs.size()) {
            VELK_CHECK_TEXT(false, "!\"Couldn't construct specified boundary.\"");
            chain.clear();
            break;
        }
        used[j] = true;
        bool const forward = a.edges[bs[j]].u == cur;
        chain.push_back({segmentOf[bs[j]], forward});
        cur = forward ? a.edges[bs[j]].v : a.edges[bs[j]].u;
    }
    return chain;
}

/// The elements of the arrangement as handed out: vertices, segments with their faces, and faces with
/// a segment of their outer boundary and one of each island.
void handOut(detail::HandedOut& out, Arrangement const& a, FaceMap const& map) {
    using PS = PlanarSubdivision;
    std::vector<PS::R<PS::Vertex>> vertexOf;
    for (Vector2D const& p : a.vertices) {
        out.vertices.push_back(std::make_unique<PS::Vertex>(p));
        vertexOf.emplace_back(out.vertices.back().get());
    }
    std::vector<PS::R<PS::Face>> faceOf;
    for (int f = 0; f < map.count; ++f) {
        out.faces.push_back(std::make_unique<PS::Face>());
        out.faces.back()->indexInFaces = f;
        faceOf.emplace_back(out.faces.back().get());
    }
    out.segmentOfEdge.clear();
    for (std::size_t e = 0; e < a.edges.size(); ++e) {
        detail::Edge const& edge = a.edges[e];
        out.segments.push_back(edge.arc ? std::make_unique<PS::Segment>(vertexOf[edge.u], vertexOf[edge.v], edge.c)
                                        : std::make_unique<PS::Segment>(vertexOf[edge.u], vertexOf[edge.v]));
        PS::Segment& s = *out.segments.back();
        s.bases = {edge.base, edge.baseIndex};
        s.orientation = edge.orientation;
        s.leftFace = faceOf[map.faceOfCycle[a.cycleOf[2 * e]]];
        s.rightFace = faceOf[map.faceOfCycle[a.cycleOf[2 * e + 1]]];
        out.segmentOfEdge.emplace_back(&s);
    }
    for (std::size_t v = 0; v < a.around.size(); ++v)
        for (int h : a.around[v])
            vertexOf[v]->segments.push_back(out.segmentOfEdge[h >> 1]);
    std::vector<int> const outer = detail::getOuterCycles(a);
    std::vector<bool> isOuter(a.cycleArea.size(), false);
    for (int c : outer)
        if (c >= 0) isOuter[c] = true;
    for (std::size_t c = 0; c < a.cycleArea.size(); ++c) {
        PS::R<PS::Segment> const s = out.segmentOfEdge[a.cycleFirst[c] >> 1];
        PS::Face& face = *faceOf[map.faceOfCycle[c]];
        if (isOuter[c]) {
            face.containedComponents.insert(s);
        } else {
            face.segment = s;
        }
    }
}

}  // namespace

std::vector<std::vector<std::pair<PlanarSubdivision::R<PlanarSubdivision::Segment>, bool>>>
PlanarSubdivision::getBoundaries(std::vector<std::pair<const void*, bool>> const& badSideBases,
                                 std::vector<std::pair<const void*, bool>> const& spreadingBases) const {
    if (state->removeInnerSegments) return {};
    settle();
    detail::Arrangement a(minDist);
    a.build(state->settled);
    FaceMap const map = mapFaces(a);
    detail::HandedOut& out = state->handedOut;
    if (out.changes != state->changes) {
        handOut(out, a, map);
        out.changes = state->changes;
    }
    Sides const sides{a, map};
    std::vector<bool> const isBad = findBadFaces(sides, badSideBases, spreadingBases);
    int regions = 0;
    std::vector<int> const region = findRegions(sides, isBad, regions);
    std::vector<Chain> result;
    for (int r = 0; r < regions; ++r) {
        std::vector<std::size_t> bs;
        for (std::size_t e = 0; e < a.edges.size(); ++e)
            if ((region[sides.left(e)] == r) != (region[sides.right(e)] == r)) bs.push_back(e);
        std::sort(bs.begin(), bs.end(), [&](std::size_t l, std::size_t r2) { return segmentBefore(a, l, r2); });
        std::vector<bool> used(bs.size(), false);
        for (std::size_t k = 0; k < bs.size(); ++k)
            if (!used[k]) result.push_back(chainFrom(a, out.segmentOfEdge, bs, used, k));
    }
    return result;
}

}  // namespace Velk
