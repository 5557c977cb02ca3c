// The box tree: which segments pass where.
//
// The region is one square box; a leaf that holds 33 segments or more is split into columns by rows
// of square children, unless it is narrower than a thousandth of the region, and every leaf lists the
// segments that touch it. The children of a box tile it exactly: the last column ends at the box's
// right edge and the last row at its top, so that neighbours share their edge coordinates and a point
// lies in exactly one leaf. A curve is followed through the tree from leaf to leaf across the edges it
// leaves by, climbing to the common ancestor of two neighbours and descending on the other side.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Velk {

namespace {

using PS = PlanarSubdivision;

constexpr double INF = std::numeric_limits<double>::infinity();
/// A leaf with this many segments is split.
constexpr std::size_t SEGMENTS_TO_SPLIT = 33;
/// No box narrower than this share of the region is split.
constexpr double LEAST_SHARE_TO_SPLIT = 0.001;

/// Whether a box is square within Math::getEpsilon(), or within the rounding of its coordinates where
/// they are too large for that.
bool isSquare(PS::Box const& b) noexcept {
    double const largest = std::max({std::fabs(b.minX), std::fabs(b.maxX), std::fabs(b.minY), std::fabs(b.maxY)});
    double const rounding = 4 * (std::nextafter(largest, HUGE_VAL) - largest);
    return std::abs((b.maxY - b.minY) - (b.maxX - b.minX)) < std::max(Math::getEpsilon(), rounding);
}

}  // namespace

PlanarSubdivision::Box::Box(double minX_, double maxX_, double minY_, double maxY_, R<Box> parent_, int row_,
                            int column_) noexcept
    : minX(minX_), maxX(maxX_), minY(minY_), maxY(maxY_), parent(parent_), row(row_), column(column_) {}

bool PlanarSubdivision::Box::containsPoint(Vector2D const& p, double tol) const noexcept {
    return minX - tol <= p.getX() && p.getX() < maxX + tol && minY - tol <= p.getY() && p.getY() < maxY + tol;
}

Vector2D PlanarSubdivision::Box::getCorner(bool right, bool top) const noexcept {
    return {right ? maxX : minX, top ? maxY : minY};
}

bool PlanarSubdivision::Box::boundaryContainsPoint(Vector2D const& p) const noexcept {
    Vector2D const ll = getCorner(false, false), lr = getCorner(true, false);
    Vector2D const ul = getCorner(false, true), ur = getCorner(true, true);
    return segmentContainsPoint(ll, ul, p, minDistSq, true) || segmentContainsPoint(lr, ur, p, minDistSq, true) ||
           segmentContainsPoint(ll, lr, p, minDistSq, true) || segmentContainsPoint(ul, ur, p, minDistSq, true);
}

bool PlanarSubdivision::Box::containsArc(Vector2D const& a, Vector2D const& b, Vector2D const& c) const noexcept {
    if (containsPoint(a) || containsPoint(b)) return true;
    Vector2D const ll = getCorner(false, false), lr = getCorner(true, false);
    Vector2D const ul = getCorner(false, true), ur = getCorner(true, true);
    Vector2D x;
    return intersectSegmentArc(ll, ul, a, b, c, true, false, x) ||
           intersectSegmentArc(lr, ur, a, b, c, true, false, x) ||
           intersectSegmentArc(ll, lr, a, b, c, true, false, x) || intersectSegmentArc(ul, ur, a, b, c, true, false, x);
}

bool PlanarSubdivision::Box::containsLineSegment(Vector2D const& p, Vector2D const& q) const noexcept {
    if (containsPoint(p, minDist) || containsPoint(q, minDist)) return true;
    Vector2D const ll = getCorner(false, false), lr = getCorner(true, false);
    Vector2D const ul = getCorner(false, true), ur = getCorner(true, true);
    Vector2D x;
    bool overlap = false;
    auto meets = [&](Vector2D const& from, Vector2D const& to) {
        return intersectSegmentSegment(p, q, from, to, x, overlap, false);
    };
    if (meets(ll, ul) || meets(lr, ur) || meets(ll, lr) || meets(ul, ur)) return true;
    auto runsAlong = [&](Vector2D const& from, Vector2D const& to) {
        return std::max(distPointSegment(from, p, q), distPointSegment(to, p, q)) < minDist;
    };
    return runsAlong(ll, ul) || runsAlong(lr, ur) || runsAlong(ll, lr) || runsAlong(ul, ur);
}

bool PlanarSubdivision::Box::containsInputCurve(InputCurve const& ic) const noexcept {
    return ic.arc ? containsArc(ic.getA(), ic.getB(), ic.getCenter()) : containsLineSegment(ic.getA(), ic.getB());
}

bool PlanarSubdivision::Box::containsSegment(R<Segment> const& s) const {
    if (s->arc) return containsArc(s->start->p, s->end->p, s->getCenter());
    return containsLineSegment(s->start->p, s->end->p);
}

PlanarSubdivision::R<PlanarSubdivision::Box> PlanarSubdivision::locateBox(Vector2D const& p, R<Box> hint) const {
    VELK_CHECK_TEXT(!hint || hint->containsPoint(p, minDist), "!b || b->containsPoint(p, minDist)");
    R<Box> b = hint;
    if (!b || !b->containsPoint(p)) b = root;
    VELK_CHECK(b->containsPoint(p));
    // A point outside the region has no leaf, also while the region is one leaf.
    bool const inside = b->containsPoint(p);
    while (inside && !b->children.empty()) {
        R<Box> next;
        for (std::vector<R<Box>> const& column : b->children) {
            auto const found = std::find_if(column.begin(), column.end(),
                                            [&](R<Box> const& child) { return child->containsPoint(p); });
            if (found != column.end()) {
                next = *found;
                break;
            }
        }
        if (!next) break;
        b = next;
    }
    if (inside && b->children.empty()) return b;
    VELK_CHECK_TEXT(false, "!\"Unwanted control path!\"");
    return R<Box>();
}

namespace {

/// A box being split: where its next child goes, and the column of children being made.
struct Split {
    PS::R<PS::Box> box;
    int column = 0;
    int row = 0;
    double left = 0;
    double bottom = 0;
    std::vector<PS::R<PS::Box>> cells;
};

}  // namespace

void PlanarSubdivision::splitBox(R<Box> b) {
    double const rootWidth = root->maxX - root->minX;
    auto splits = [&](R<Box> const& box) {
        VELK_CHECK_TEXT(box->children.empty(), "b->children.empty()");
        VELK_CHECK_TEXT(isSquare(*box), "abs(yRange - xRange) < Math::getEpsilon()");
        return box->children.empty() && box->segments.size() >= SEGMENTS_TO_SPLIT &&
               box->maxX - box->minX >= LEAST_SHARE_TO_SPLIT * rootWidth;
    };
    // A stack of the boxes being split rather than a recursion: each child is split as soon as it is
    // made, before its next sibling, and a split box gives its segments up once all its children hold
    // theirs.
    std::vector<Split> stack;
    auto begin = [&](R<Box> const& box) {
        for (R<Segment> const& s : box->segments)
            s->boxes.erase(box);
        stack.push_back(Split{box, 0, 0, box->minX, box->minY, {}});
    };
    if (splits(b)) begin(b);
    while (!stack.empty()) {
        Split& split = stack.back();
        Box& parent = *split.box;
        if (split.column == columns) {
            parent.segments.clear();
            stack.pop_back();
            continue;
        }
        bool const lastColumn = split.column + 1 == columns, lastRow = split.row + 1 == rows;
        double const right =
            lastColumn ? parent.maxX : (split.column + 1) * ((parent.maxX - parent.minX) / columns) + parent.minX;
        double const top = lastRow ? parent.maxY : (split.row + 1) * ((parent.maxY - parent.minY) / rows) + parent.minY;
        R<Box> const child = createBox(split.left, right, split.bottom, top, split.box, split.row, split.column);
        for (R<Segment> const& s : parent.segments) {
            bool const touches = s->arc ? child->containsArc(s->start->p, s->end->p, s->getCenter())
                                        : child->containsLineSegment(s->start->p, s->end->p);
            if (!touches) continue;
            child->segments.emplace_hint(child->segments.end(), s);
            s->boxes.insert(child);
        }
        split.cells.push_back(child);
        split.bottom = top;
        if (lastRow) {
            parent.children.push_back(std::move(split.cells));
            split.cells.clear();
            split.left = right;
            split.bottom = parent.minY;
            ++split.column;
            split.row = 0;
        } else {
            ++split.row;
        }
        if (splits(child)) begin(child);
    }
}

PlanarSubdivision::R<PlanarSubdivision::Box> PlanarSubdivision::getAboveBelowNeighbour(R<Box> const& fromBox,
                                                                                       bool above,
                                                                                       Vector2D const& p) const {
    VELK_CHECK(fromBox.isValid());
    VELK_CHECK(!above || segmentContainsPoint(fromBox->getCorner(true, true), fromBox->getCorner(false, true), p));
    VELK_CHECK(above || segmentContainsPoint(fromBox->getCorner(true, false), fromBox->getCorner(false, false), p));
    if (above ? fromBox->maxY == root->maxY : fromBox->minY == root->minY) return R<Box>();
    // Up to the first ancestor that has a row on that side, across, and down along the shared edge.
    R<Box> b = fromBox;
    if (above) {
        while (b->row == static_cast<int>(b->parent->children[0].size()) - 1)
            b = b->parent;
    } else {
        while (b->row == 0)
            b = b->parent;
    }
    R<Box> n = b->parent->children[b->column][above ? b->row + 1 : b->row - 1];
    while (!n->children.empty()) {
        auto const& grid = n->children;
        auto const found = std::find_if(grid.begin(), grid.end(),
                                        [&](std::vector<R<Box>> const& column) { return column[0]->maxX > p.getX(); });
        std::vector<R<Box>> const& column = found != grid.end() ? *found : grid.back();
        n = above ? column.front() : column.back();
    }
    return n;
}

PlanarSubdivision::R<PlanarSubdivision::Box> PlanarSubdivision::getLeftRightNeighbour(R<Box> const& fromBox, bool right,
                                                                                      Vector2D const& p) const {
    VELK_CHECK(fromBox.isValid());
    VELK_CHECK(!right || segmentContainsPoint(fromBox->getCorner(true, true), fromBox->getCorner(true, false), p));
    VELK_CHECK(right || segmentContainsPoint(fromBox->getCorner(false, true), fromBox->getCorner(false, false), p));
    if (right ? fromBox->maxX == root->maxX : fromBox->minX == root->minX) return R<Box>();
    R<Box> b = fromBox;
    if (right) {
        while (b->column == static_cast<int>(b->parent->children.size()) - 1)
            b = b->parent;
    } else {
        while (b->column == 0)
            b = b->parent;
    }
    R<Box> n = b->parent->children[right ? b->column + 1 : b->column - 1][b->row];
    while (!n->children.empty()) {
        std::vector<R<Box>> const& first = n->children.front();
        auto const found =
            std::find_if(first.begin(), first.end(), [&](R<Box> const& child) { return child->maxY > p.getY(); });
        std::size_t const j = found != first.end() ? static_cast<std::size_t>(found - first.begin()) : first.size() - 1;
        n = (right ? n->children.front() : n->children.back())[j];
    }
    return n;
}

/// Where a curve leaves a box: across which side (0 left, 1 bottom, 2 right, 3 top), and by which point.
struct PlanarSubdivision::BoxExit {
    Box const& box;
    InputCurve const& ic;
    Vector2D ll, lr, ul, ur;
    int side = -1;
    Vector2D x;

    BoxExit(Box const& box_, InputCurve const& ic_) noexcept
        : box(box_),
          ic(ic_),
          ll(box.getCorner(false, false)),
          lr(box.getCorner(true, false)),
          ul(box.getCorner(false, true)),
          ur(box.getCorner(true, true)) {}

    /// An arc leaves across the edge that it crosses first ahead of its start with its tangent pointing
    /// out, or that it starts on and bends away from at once. False when it leaves across none; x then
    /// holds the last crossing found.
    bool findForArc() noexcept {
        Vector2D const& a = ic.getA();
        Vector2D const& e = ic.getB();
        Vector2D const& c = ic.getCenter();
        double const sweep = getAngleBetween(a, c, e, false);
        Vector2D const edges[4][2] = {{ul, ll}, {ll, lr}, {lr, ur}, {ur, ul}};
        // An arc that leaves the box, comes back and leaves again crosses several edges outward; the
        // one it leaves by is the first along it, not the first in the order of the edges.
        double nearest = INF;
        int nearestSide = -1;
        Vector2D nearestX;
        for (int k = 0; k < 4; ++k) {
            if (!leavesAcross(k, edges[k][0], edges[k][1], sweep)) continue;
            double const along = (x - e).getSquareModulus() < minDistSq ? sweep : getAngleBetween(a, c, x, false);
            if (along < nearest) {
                nearest = along;
                nearestSide = k;
                nearestX = x;
            }
        }
        if (nearestSide < 0) return false;
        side = nearestSide;
        x = nearestX;
        return true;
    }

    /// Whether the arc leaves across edge k, from `from` to `to`, and where (x).
    bool leavesAcross(int k, Vector2D const& from, Vector2D const& to, double sweep) noexcept {
        Vector2D const& a = ic.getA();
        Vector2D const& e = ic.getB();
        Vector2D const& c = ic.getCenter();
        bool const met = intersectSegmentArc(from, to, a, e, c, true, true, x);
        if (met && leavesAt(k, sweep)) return true;
        if (!segmentContainsPoint(from, to, a, minDistSq, true)) return false;
        // Skipping the meeting at the start passes over an arc that starts a hair inside the edge and
        // leaves through it at once: the other crossing of that edge is where the arc comes back.
        Vector2D const skipped = x;
        if (met && intersectSegmentArc(from, to, a, e, c, true, false, x) && x != skipped && leavesAt(k, sweep))
            return true;
        // An arc that starts on the edge along it, bending away from the box, is out at once.
        return bendsOutAtStart(k);
    }

    /// Edge k's outward component of a direction.
    static double outwardOf(int k, Vector2D const& t) noexcept {
        return k == 0 ? -t.getX() : k == 1 ? -t.getY() : k == 2 ? t.getX() : t.getY();
    }

    /// Whether the arc leaves across edge k at the crossing x, which lies ahead of its start.
    bool leavesAt(int k, double sweep) noexcept {
        Vector2D const& a = ic.getA();
        Vector2D const& e = ic.getB();
        Vector2D const& c = ic.getCenter();
        // A crossing behind the curve's start is where the curve came in: an arc that grazes an edge
        // crosses it twice within `minDist`, and taking the first crossing again would send the walk
        // back and forth across that edge for ever.
        if ((x - e).getSquareModulus() >= minDistSq && getAngleBetween(a, c, x, false) > sweep) return false;
        Vector2D const t = Vector2D(-(x.getY() - c.getY()), x.getX() - c.getX()).getNormalized();
        return outwardOf(k, t) > minDist;
    }

    /// Whether the arc, starting on edge k and leaving it no more than `minDist` inward, has its centre
    /// beyond that edge's line; it then leaves across edge k at its start, put onto the edge.
    bool bendsOutAtStart(int k) noexcept {
        Vector2D const& a = ic.getA();
        Vector2D const& c = ic.getCenter();
        Vector2D const t = Vector2D(-(a.getY() - c.getY()), a.getX() - c.getX()).getNormalized();
        if (outwardOf(k, t) < -minDist) return false;
        bool const beyond = k == 0   ? c.getX() < box.minX
                            : k == 1 ? c.getY() < box.minY
                            : k == 2 ? c.getX() > box.maxX
                                     : c.getY() > box.maxY;
        return beyond && leave(k, a);
    }

    /// A straight curve leaves across an edge toward its end, along an edge's line, or through an edge
    /// that it ends or starts on.
    bool findForStraight() noexcept { return acrossEdge() || alongEdgeLine() || throughEndOnEdge(); }

    bool acrossEdge() noexcept {
        Vector2D const& a = ic.getA();
        Vector2D const& e = ic.getB();
        if (Vector2D::cross(ul - ll, e - ul) >= 0 && intersectSegmentSegmentSimple(ll, ul, a, e, x, 1e-18))
            return leave(0, x);
        if (Vector2D::cross(ll - lr, e - ll) >= 0 && intersectSegmentSegmentSimple(lr, ll, a, e, x, 1e-18))
            return leave(1, x);
        if (Vector2D::cross(lr - ur, e - lr) >= 0 && intersectSegmentSegmentSimple(ur, lr, a, e, x, 1e-18))
            return leave(2, x);
        if (Vector2D::cross(ur - ul, e - ur) >= 0 && intersectSegmentSegmentSimple(ul, ur, a, e, x, 1e-18))
            return leave(3, x);
        return false;
    }

    bool onLine(Vector2D const& from, Vector2D const& to) const noexcept {
        return lineContainsPoint(from, to, ic.getA(), minDistSq) && lineContainsPoint(from, to, ic.getB(), minDistSq);
    }

    /// Running along the line of an edge out past its end: from that corner.
    bool alongEdgeLine() noexcept {
        Vector2D const& e = ic.getB();
        if (onLine(ll, ul)) {
            if (e.getY() <= box.minY) return leave(1, ll);
            if (e.getY() > box.maxY) return leave(3, ul);
        }
        if (onLine(ll, lr)) {
            if (e.getX() <= box.minX) return leave(0, ll);
            if (e.getX() > box.maxX) return leave(2, lr);
        }
        if (onLine(lr, ur)) {
            if (e.getY() <= box.minY) return leave(1, lr);
            if (e.getY() > box.maxY) return leave(3, ur);
        }
        if (onLine(ul, ur)) {
            if (e.getX() <= box.minX) return leave(0, ul);
            if (e.getX() > box.maxX) return leave(2, ur);
        }
        return false;
    }

    /// Ending on an edge, then starting on one, where the curve runs out through it.
    bool throughEndOnEdge() noexcept {
        Vector2D const& a = ic.getA();
        Vector2D const& e = ic.getB();
        for (Vector2D const& y : {e, a}) {
            if (segmentContainsPoint(ll, ul, y, minDistSq, true) && a.getX() > e.getX()) return leave(0, y);
            if (segmentContainsPoint(ll, lr, y, minDistSq, true) && a.getY() > e.getY()) return leave(1, y);
            if (segmentContainsPoint(lr, ur, y, minDistSq, true) && e.getX() > a.getX()) return leave(2, y);
            if (segmentContainsPoint(ul, ur, y, minDistSq, true) && e.getY() > a.getY()) return leave(3, y);
        }
        return false;
    }

    /// Leaves across `side` by y, put onto that edge.
    bool leave(int side_, Vector2D const& y) noexcept {
        side = side_;
        if (side == 0 || side == 2) {
            x = Vector2D(side == 0 ? box.minX : box.maxX, std::clamp(y.getY(), box.minY, box.maxY));
        } else {
            x = Vector2D(std::clamp(y.getX(), box.minX, box.maxX), side == 1 ? box.minY : box.maxY);
        }
        return true;
    }
};

PlanarSubdivision::R<PlanarSubdivision::Box> PlanarSubdivision::getNeighbour(R<Box> const& b, InputCurve const& ic,
                                                                             Vector2D& nextBoxStart) const {
    VELK_CHECK(b.isValid());
    VELK_CHECK(b->containsInputCurve(ic));
    BoxExit exit(*b, ic);
    exit.x = nextBoxStart;
    bool const leaves = ic.arc ? exit.findForArc() : exit.findForStraight();
    if (ic.arc || leaves) nextBoxStart = exit.x;
    if (!leaves) return R<Box>();
    switch (exit.side) {
        case 0:
            return getLeftRightNeighbour(b, false, exit.x);
        case 1:
            return getAboveBelowNeighbour(b, false, exit.x);
        case 2:
            return getLeftRightNeighbour(b, true, exit.x);
        default:
            return getAboveBelowNeighbour(b, true, exit.x);
    }
}

}  // namespace Velk
