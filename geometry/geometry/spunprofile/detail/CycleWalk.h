#pragma once
// A walk along one boundary cycle of the planar subdivision: from a segment and one of its ends, on to
// the next segment around each vertex reached, until it leaves the first segment from the same end
// again. Going forward it takes the next segment counterclockwise, which keeps the face on the right
// of travel; else the next clockwise, keeping the face on the left.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <platform/system/Debug.h>

#include <cstddef>

namespace Velk {

struct PlanarSubdivision::CycleWalk {
    CycleWalk(PlanarSubdivision const& ps_, R<Segment> const& s_, R<Vertex> const& v_, bool forward_)
        : ps(&ps_), sStart(s_), vStart(v_), s(s_), v(v_), forward(forward_), stepsLeft(2 * ps_.ownedSegments.size()) {}

    /// The faces on the right and on the left of travel from v along s.
    static R<Face> faceRightOf(R<Segment> const& s, R<Vertex> const& v) {
        return v == s->start ? s->rightFace : s->leftFace;
    }
    static R<Face> faceLeftOf(R<Segment> const& s, R<Vertex> const& v) {
        return v == s->start ? s->leftFace : s->rightFace;
    }
    /// The direction in which a walk from (s, v) follows `face`.
    static bool follows(R<Face> const& face, R<Segment> const& s, R<Vertex> const& v) {
        return faceRightOf(s, v) == face;
    }

    /// The face across the current segment from the one followed.
    R<Face> across() const { return forward ? faceLeftOf(s, v) : faceRightOf(s, v); }
    /// The end of the current segment that the walk goes to.
    R<Vertex> reached() const { return v == s->start ? s->end : s->start; }

    /// On to the next segment; false once back at the start, or when the walk breaks off (reported):
    /// a vertex that does not hold the segment arrived on, or more steps than a cycle can have.
    bool advance() {
        R<Segment> next;
        R<Vertex> vn;
        ps->getNextSegment(s, v, next, vn, forward);
        if (!next || stepsLeft == 0) {
            VELK_CHECK(false);
            broken = true;
            return false;
        }
        --stepsLeft;
        s = next;
        v = vn;
        return s != sStart || v != vStart;
    }

    PlanarSubdivision const* ps;
    R<Segment> sStart;
    R<Vertex> vStart;
    R<Segment> s;
    R<Vertex> v;
    bool forward;
    /// Every segment bounds a cycle at most once on each side.
    std::size_t stepsLeft;
    bool broken = false;
};

}  // namespace Velk
