// Region boundaries of a subdivision whose curves carry tags.
//
// A tag entry points across each segment of its tag at the face on one side. A face is bad when a
// bad-side entry points at it; badness spreads from a bad face across segments of a spreading entry
// to the face that entry points at. The faces that are not bad gather into regions, connected across
// any segment, a face with the faces inside its islands. A region's boundary is what toggling every
// cycle of its faces leaves: the segments between it and bad faces, chained end to end.
//
// Both floods go depth first over the faces across each cycle, on a stack of face walks rather than
// by recursion, since a chain of faces may be as long as the subdivision is large. A face found good
// is decided again whenever a flood reaches it; what it learns the first time is kept, and what a bad
// face spreads is noted as its flood crosses each segment, so that a face beside many others is not
// walked once for each of them, nor a bad face's cycles once more to pass its badness on. A walk
// chases pointers through the elements, and past a few thousand faces they no longer fit in the
// processor's caches: each walk over all of them then costs a miss at almost every step.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/detail/CycleWalk.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace Velk {

namespace {

using PS = PlanarSubdivision;
using SideBases = std::vector<std::pair<const void*, bool>>;
using Chain = std::vector<std::pair<PS::R<PS::Segment>, bool>>;

/// Whether an entry of `entries` points at `face` across s: at the face on its right when the entry's
/// flag equals the segment's orientation, else at the one on its left.
bool pointsAt(SideBases const& entries, PS::R<PS::Segment> const& s, PS::R<PS::Face> const& face) {
    for (auto const& [base, flag] : entries)
        if (base == s->bases.first && (flag == s->orientation ? s->rightFace : s->leftFace) == face) return true;
    return false;
}

/// The face's index when it is listed; a face that is not cannot take part in a flood.
bool isListed(std::vector<PS::R<PS::Face>> const& faces, PS::R<PS::Face> const& face, int& index) {
    index = face->indexInFaces;
    return index >= 0 && static_cast<std::size_t>(index) < faces.size() && faces[index] == face;
}

/// Takes face f into the region being gathered, unless it is there already.
bool takeIntoRegion(std::vector<bool>& visited, int f, std::vector<int>& containedFaces) {
    if (visited[f]) return false;
    visited[f] = true;
    VELK_CHECK(containedFaces.empty() || containedFaces.back() != f);
    containedFaces.push_back(f);
    return true;
}

}  // namespace

/// The cycles of one face in turn, its outer cycle first (the unbounded face has none), then one per
/// island in set order; or a single given cycle. Yields the faces across their segments.
struct PlanarSubdivision::FaceWalk {
    FaceWalk(PlanarSubdivision const& ps_, int f)
        : ps(&ps_),
          face(ps_.faces[f]),
          outerCycleLeft(face != ps_.outerFace),
          island(face->containedComponents.begin()),
          islandsEnd(face->containedComponents.end()) {}
    FaceWalk(PlanarSubdivision const& ps_, int f, R<Segment> const& s, R<Vertex> const& v)
        : ps(&ps_),
          face(ps_.faces[f]),
          givenSegment(s),
          givenVertex(v),
          island(face->containedComponents.end()),
          islandsEnd(island) {}

    bool nextCycle(R<Segment>& s, R<Vertex>& v) {
        if (givenSegment) {
            s = givenSegment;
            v = givenVertex;
            givenSegment = R<Segment>();
        } else if (outerCycleLeft) {
            outerCycleLeft = false;
            s = face->segment;
            v = s->start;
        } else if (island != islandsEnd) {
            s = *island++;
            v = s->start;
        } else {
            return false;
        }
        return true;
    }

    /// The index of the face across the next segment, and that segment; false when every cycle is done.
    bool nextFaceAcross(int& g, R<Segment>& across) {
        for (;;) {
            // The step to the next segment comes only once the face across the last one is dealt with.
            if (walk && stepDue && !walk->advance()) walk.reset();
            stepDue = false;
            if (!walk) {
                R<Segment> s;
                R<Vertex> v;
                if (!nextCycle(s, v)) return false;
                walk.emplace(*ps, s, v, CycleWalk::follows(face, s, v));
            }
            R<Face> const otherFace = walk->across();
            VELK_CHECK(otherFace->indexInFaces >= 0);
            stepDue = true;
            across = walk->s;
            if (isListed(ps->faces, otherFace, g)) return true;
        }
    }

    /// Depth first from the cycle (s, v) of face f over the faces across each cycle: a face g that
    /// `enters(g, segment crossed)` admits has its own cycles walked in turn.
    template <class Enters>
    static void floodAcross(PlanarSubdivision const& ps, int f, R<Segment> const& s, R<Vertex> const& v,
                            Enters enters) {
        std::vector<FaceWalk> walks;
        walks.emplace_back(ps, f, s, v);
        while (!walks.empty()) {
            int g = 0;
            R<Segment> across;
            if (!walks.back().nextFaceAcross(g, across)) {
                walks.pop_back();
            } else if (enters(g, across)) {
                walks.emplace_back(ps, g);
            }
        }
    }

    PlanarSubdivision const* ps;
    R<Face> face;
    R<Segment> givenSegment;
    R<Vertex> givenVertex;
    bool outerCycleLeft = false;
    SegmentSet::const_iterator island;
    SegmentSet::const_iterator islandsEnd;
    std::optional<CycleWalk> walk;
    bool stepDue = false;
};

void PlanarSubdivision::floodFillBadFaces(std::vector<std::pair<const void*, bool>> const& badSideBases,
                                          std::vector<std::pair<const void*, bool>> const& spreadingBases,
                                          std::vector<bool>& badFace, int f) const {
    // A face found good may turn bad later: it is decided again whenever a flood reaches it.
    if (badFace[f] || !decideBadFaceByItsCycles(badSideBases, spreadingBases, badFace, f)) return;
    FaceWalk cycles(*this, f);
    R<Segment> s;
    R<Vertex> v;
    while (cycles.nextCycle(s, v))
        floodFillBadFacesConsiderFaceBoundary(badSideBases, spreadingBases, badFace, f, s, v);
}

void PlanarSubdivision::floodFillBadFacesConsiderFaceBoundary(
    std::vector<std::pair<const void*, bool>> const& badSideBases,
    std::vector<std::pair<const void*, bool>> const& spreadingBases, std::vector<bool>& badFace, int f, R<Segment> s,
    R<Vertex> v) const {
    // Every face the flood walks is bad, so a face across that a spreading entry points at is as good
    // as bad from here on, whatever it was found before.
    FaceWalk::floodAcross(*this, f, s, v, [&](int g, R<Segment> const& across) {
        if (pointsAt(spreadingBases, across, faces[g])) facesSpreadInto[g] = true;
        return !badFace[g] && decideBadFaceByItsCycles(badSideBases, spreadingBases, badFace, g);
    });
}

bool PlanarSubdivision::decideBadFaceByItsCycles(std::vector<std::pair<const void*, bool>> const& badSideBases,
                                                 std::vector<std::pair<const void*, bool>> const& spreadingBases,
                                                 std::vector<bool>& badFace, int f) const {
    if (facesFoundGood[f]) {
        badFace[f] = facesSpreadInto[f];
    } else {
        FaceWalk cycles(*this, f);
        R<Segment> s;
        R<Vertex> v;
        while (!badFace[f] && cycles.nextCycle(s, v))
            decideBadFace(badSideBases, spreadingBases, badFace, f, s, v);
        facesFoundGood[f] = !badFace[f];
    }
    return badFace[f];
}

void PlanarSubdivision::decideBadFace(std::vector<std::pair<const void*, bool>> const& badSideBases,
                                      std::vector<std::pair<const void*, bool>> const& spreadingBases,
                                      std::vector<bool>& badFace, int f, R<Segment> s, R<Vertex> v) const {
    VELK_CHECK(!badFace[f]);
    if (badFace[f]) return;
    R<Face> const face = faces[f];
    CycleWalk walk(*this, s, v, CycleWalk::follows(face, s, v));
    do {
        int other = 0;
        bool const otherBad = isListed(faces, walk.across(), other) && badFace[other];
        if (pointsAt(badSideBases, walk.s, face) || (otherBad && pointsAt(spreadingBases, walk.s, face))) {
            badFace[f] = true;
            return;
        }
    } while (walk.advance());
}

void PlanarSubdivision::floodFill(std::vector<bool>& visited, int f, std::vector<int>& containedFaces) const {
    if (!takeIntoRegion(visited, f, containedFaces)) return;
    FaceWalk cycles(*this, f);
    R<Segment> s;
    R<Vertex> v;
    while (cycles.nextCycle(s, v))
        floodFillConsiderFaceBoundary(visited, f, containedFaces, s, v);
}

void PlanarSubdivision::floodFillConsiderFaceBoundary(std::vector<bool>& visited, int f,
                                                      std::vector<int>& containedFaces, R<Segment> s,
                                                      R<Vertex> v) const {
    FaceWalk::floodAcross(*this, f, s, v,
                          [&](int g, R<Segment> const&) { return takeIntoRegion(visited, g, containedFaces); });
}

namespace {

/// Chains the boundary segments `bs` (in LeftOfSegment order) from the first unused one, bs[k]: it is
/// travelled by its orientation, and at each vertex the chain goes on along the first unused segment
/// there, until it is back where it began.
Chain chainFrom(std::vector<PS::R<PS::Segment>> const& bs, std::vector<bool>& bsUsed, std::size_t k) {
    auto indexOf = [&](PS::R<PS::Segment> const& s) {
        auto const at = std::lower_bound(bs.begin(), bs.end(), s, PS::LeftOfSegment());
        return at != bs.end() && *at == s ? static_cast<std::size_t>(at - bs.begin()) : bs.size();
    };
    auto append = [&](Chain& chain, std::size_t i, bool forward) {
        VELK_CHECK_TEXT(!bsUsed[i], "!bsUsed[oldS]");
        bsUsed[i] = true;
        chain.emplace_back(bs[i], forward);
    };
    Chain chain;
    bool const o = bs[k]->orientation;
    PS::R<PS::Vertex> const startV = o ? bs[k]->start : bs[k]->end;
    PS::R<PS::Vertex> cur = o ? bs[k]->end : bs[k]->start;
    append(chain, k, o);
    while (cur != startV) {
        // Every boundary segment is linked at its ends, so the candidates are those around cur.
        std::size_t j = bs.size();
        for (PS::R<PS::Segment> const& s : cur->segments) {
            std::size_t const i = indexOf(s);
            if (i < j && !bsUsed[i]) j = i;
        }
        if (j == bs.size()) {
            VELK_CHECK_TEXT(false, "!\"Couldn't construct specified boundary.\"");
            chain.clear();
            break;
        }
        bool const forward = bs[j]->start == cur;
        append(chain, j, forward);
        cur = forward ? bs[j]->end : bs[j]->start;
    }
    return chain;
}

}  // namespace

std::vector<std::vector<std::pair<PlanarSubdivision::R<PlanarSubdivision::Segment>, bool>>>
PlanarSubdivision::getBoundaries(std::vector<std::pair<const void*, bool>> const& badSideBases,
                                 std::vector<std::pair<const void*, bool>> const& spreadingBases) const {
    int const faceCount = static_cast<int>(faces.size());
    std::vector<bool> badFace(faces.size(), false);
    facesFoundGood.assign(faces.size(), false);
    facesSpreadInto.assign(faces.size(), false);
    for (int f = 0; f < faceCount; ++f)
        floodFillBadFaces(badSideBases, spreadingBases, badFace, f);
    // Bad faces never join a region.
    std::vector<bool> visited = badFace;
    std::vector<Chain> result;
    std::vector<int> containedFaces;
    for (int f = 0; f < faceCount; ++f) {
        if (visited[f]) continue;
        containedFaces.clear();
        floodFill(visited, f, containedFaces);
        VELK_CHECK(!containedFaces.empty());
        SegmentSet segments;
        for (int g : containedFaces) {
            FaceWalk cycles(*this, g);
            R<Segment> s;
            R<Vertex> v;
            while (cycles.nextCycle(s, v))
                addNewRemoveOldSegments(segments, faces[g], s, v);
        }
        std::vector<R<Segment>> const bs(segments.begin(), segments.end());
        std::vector<bool> bsUsed(bs.size(), false);
        for (std::size_t k = 0; k < bs.size(); ++k)
            if (!bsUsed[k]) result.push_back(chainFrom(bs, bsUsed, k));
    }
    return result;
}

}  // namespace Velk
