// Mirroring and thinning, the finishing steps of a spun profile.
//
// Mirroring inserts the image of every segment across the x axis, leaf by leaf through the box tree.
// Mirroring reverses the sense of rotation, so an arc's image swaps its ends to stay counterclockwise.
// The insertions split boxes and add segments to leaves not yet reached; such a leaf mirrors what it
// holds when it is reached, and an image mirrored back lies on its original, which insertion absorbs.
//
// Thinning walks each component's outline along the unbounded face and merges every vertex that only
// joins two pieces of one line or one circle.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/detail/CycleWalk.h>
#include <platform/system/Debug.h>

#include <vector>

namespace Velk {

void PlanarSubdivision::addMirroredArc(Vector2D const& a, Vector2D const& b, Vector2D const& c) {
    InputCurve ic(mirrorPoint(b), mirrorPoint(a), mirrorPoint(c), false);
    addSegment(ic, emptyBases, true);
}

void PlanarSubdivision::addMirroredSegments() { addMirrorOfBox(root); }

void PlanarSubdivision::addMirrorOfBox(R<Box> box) {
    // Depth first, each box's children column by column and within a column row by row, on a stack
    // of its own: the tree is ten levels deep at most, but the insertions below run on the caller's.
    struct Visit {
        R<Box> box;
        int next;
    };
    std::vector<Visit> stack{{box, 0}};
    while (!stack.empty()) {
        Visit& top = stack.back();
        if (top.next == 0 && top.box->children.empty()) {
            R<Box> const leaf = top.box;
            stack.pop_back();
            // A copy: the insertions change what the leaf holds, and may split it.
            SegmentSet const held = leaf->segments;
            for (R<Segment> const& s : held) {
                InputCurve ic =
                    s->arc ? InputCurve(mirrorPoint(s->end->p), mirrorPoint(s->start->p), mirrorPoint(s->center), false)
                           : InputCurve(mirrorPoint(s->start->p), mirrorPoint(s->end->p));
                addSegment(ic, emptyBases, true);
            }
            continue;
        }
        if (top.next == columns * rows) {
            stack.pop_back();
            continue;
        }
        R<Box> const child = top.box->children[top.next / rows][top.next % rows];
        ++top.next;
        stack.push_back({child, 0});
    }
}

void PlanarSubdivision::thinComponents(double dist) {
    if (!removeInnerSegments) return;
    // A copy: merging a representative's vertex moves its entry to another vertex.
    auto const entries = components;
    for (auto const& entry : entries) {
        R<Vertex> const representative = entry.first;
        if (representative->segments.empty()) {
            VELK_CHECK_TEXT(false, "!\"Empty component in spun profile!\"");
            continue;
        }
        thinComponent(representative, dist);
    }
}

void PlanarSubdivision::thinComponent(R<Vertex> const& fromV, double dist) {
    VELK_CHECK(!fromV->segments.empty());
    R<Segment> const sStart = *fromV->segments.begin();
    // Keep the unbounded face on the walking side: that follows the component's outline.
    bool const forward = (sStart->leftFace != outerFace && sStart->start == fromV) ||
                         (sStart->rightFace != outerFace && sStart->end == fromV);
    CycleWalk walk(*this, sStart, fromV, forward);
    std::vector<R<Vertex>> outline;
    for (;;) {
        VELK_CHECK_TEXT(walk.s->start == walk.v || walk.s->end == walk.v, "s->start == v || s->end == v");
        outline.push_back(walk.reached());
        if (!walk.advance()) break;
    }
    if (walk.broken) return;
    for (R<Vertex> const& v : outline)
        checkRedundantVertex(v, dist * dist);
}

}  // namespace Velk
