#pragma once
// Reads and drives what the planar subdivision's public interface does not show: its box tree,
// components and faces, in the tests.

#include <geometry/spunprofile/PlanarSubdivision.h>

#include <vector>

namespace Velk {

struct PlanarSubdivisionInspector {
    using PS = PlanarSubdivision;
    template <class T>
    using R = PS::R<T>;

    static auto counts(PS const& ps) { return ps.getCounts(); }
    static Vector2D adjustedCenter(double radiusSq, Vector2D const& a, Vector2D const& b) {
        return PS::getAdjustedCenter(radiusSq, a, b);
    }

    static R<PS::Box> root(PS const& ps) { return ps.root; }
    static R<PS::Face> outerFace(PS const& ps) { return ps.outerFace; }
    static auto const& components(PS const& ps) { return ps.components; }
    static std::vector<R<PS::Face>> const& faces(PS const& ps) { return ps.faces; }
    static R<PS::Box> locateBox(PS const& ps, Vector2D const& p) { return ps.locateBox(p, R<PS::Box>()); }
    static R<PS::Box> aboveBelow(PS const& ps, R<PS::Box> const& b, bool above, Vector2D const& p) {
        return ps.getAboveBelowNeighbour(b, above, p);
    }
    static R<PS::Box> leftRight(PS const& ps, R<PS::Box> const& b, bool right, Vector2D const& p) {
        return ps.getLeftRightNeighbour(b, right, p);
    }
    static R<PS::Box> neighbour(PS const& ps, R<PS::Box> const& b, PS::InputCurve const& ic, Vector2D& next) {
        return ps.getNeighbour(b, ic, next);
    }
    static bool inShadowOf(PS::InputCurve const& ic, Vector2D const& x, R<PS::Segment> const& s) {
        return PS::inShadowOf(ic, x, s);
    }
    static R<PS::Vertex> findComponent(PS& ps, R<PS::Vertex> const& v) { return ps.findComponent(v); }
    static R<PS::Vertex> makeNewComponent(PS& ps, Vector2D const& p) { return ps.makeNewComponent(p); }
    static R<PS::Vertex> unite(PS& ps, R<PS::Vertex> a, R<PS::Vertex> b) { return ps.makeUnionOfComponents(a, b); }

    /// Every leaf below `box`, column by column and within a column row by row.
    static std::vector<R<PS::Box>> leaves(R<PS::Box> const& box) {
        std::vector<R<PS::Box>> found, stack{box};
        while (!stack.empty()) {
            R<PS::Box> const b = stack.back();
            stack.pop_back();
            if (b->children.empty()) {
                found.push_back(b);
                continue;
            }
            for (auto column = b->children.rbegin(); column != b->children.rend(); ++column)
                for (auto child = column->rbegin(); child != column->rend(); ++child)
                    stack.push_back(*child);
        }
        return found;
    }
    /// The vertex of a linked segment at position p, found through the segments of the box there.
    static R<PS::Vertex> vertexAt(PS const& ps, Vector2D const& p) {
        for (R<PS::Segment> const& s : locateBox(ps, p)->segments)
            for (R<PS::Vertex> const& v : {s->start, s->end})
                if (v->p == p) return v;
        return {};
    }
};

}  // namespace Velk
