// The grid of enclosed cells, and the index of boxes.
//
// A cell counts as enclosed only when no piece of the outlines touches it or its neighbours, and when
// both a scan along its row and a scan along its column find its centre inside; a cell that no outline
// touches lies wholly on one side, so its centre speaks for all of it.

#include <geometry/spunprofile/detail/Enclosure.h>
#include <geometry/spunprofile/detail/Faces.h>

#include <algorithm>
#include <cmath>

namespace Velk::detail {

namespace {

// Builds two lookups over plane outlines: a grid that answers quickly whether a box lies inside
// them, and a layered index that files boxes by size. The build gathers the outline pieces with
// their direction of travel, sizes a square grid around them and scans it twice, once as it stands
// and once with x and y exchanged, so one row scanner serves both directions. The scans are
// combined and the cells near any piece are cleared. A query then only reads the grid, and an
// empty grid answers no. The index fixes its extent and margin on construction, and each later
// insertion depends on them.
struct Piece {
    Vector2D s, e, c;
    bool arc;
    bool ccw;

    // Exchanging x and y is a reflection, which reverses the sense of rotation, so ccw flips while
    // s and e keep their order of travel.
    Piece transposed() const {
        auto swap = [](Vector2D const& p) { return Vector2D(p.getY(), p.getX()); };
        return {swap(s), swap(e), swap(c), arc, !ccw};
    }
    // The ends are passed in counterclockwise order, so a piece travelled clockwise swaps them to
    // describe the same arc.
    Box2 box() const { return boxOf(ccw ? makeCurve(s, e, c, arc) : makeCurve(e, s, c, arc)); }
};

/// Where the piece crosses the line at height y, with +1 going up and -1 going down.
void crossingsAt(Piece const& p, double y, std::vector<std::pair<double, int>>& out) {
    if (!p.arc) {
        double const sy = p.s.getY(), ey = p.e.getY();
        // The range is half open: of two rising segments that meet at y = 2, only the one starting
        // there counts, not the one ending there. A horizontal segment satisfies neither test, so
        // the division below never sees ey equal to sy.
        bool const up = sy <= y && y < ey, down = ey <= y && y < sy;
        if (!up && !down) return;
        double const x = p.s.getX() + (y - sy) * (p.e.getX() - p.s.getX()) / (ey - sy);
        out.emplace_back(x, up ? 1 : -1);
        return;
    }
    double const r = (p.s - p.c).getModulus(), dy = y - p.c.getY();
    // A line that misses the circle or only touches it crosses nothing, and the root below stays
    // real.
    if (std::fabs(dy) >= r) return;
    double const half = std::sqrt(r * r - dy * dy);
    Vector2D const start = p.ccw ? p.s : p.e, end = p.ccw ? p.e : p.s;
    double const sweep = sweepOf(start, end, p.c);
    for (double x : {p.c.getX() + half, p.c.getX() - half}) {
        Vector2D const q(x, y);
        if (sweepOf(start, q, p.c) > sweep) continue;
        // Counterclockwise travel rises on the right half of a circle and falls on the left;
        // clockwise travel does the opposite.
        int const sign = (x > p.c.getX()) == p.ccw ? 1 : -1;
        out.emplace_back(x, sign);
    }
}

/// Per cell of a row-major grid: whether the centre lies inside by a scan along each row.
std::vector<std::uint8_t> scanRows(std::vector<Piece> const& pieces, double minX, double minY, double side, int nx,
                                   int ny) {
    std::vector<std::vector<int>> byRow(ny);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        Box2 const b = pieces[k].box();
        // The range may take in a row too many at either end, which crossingsAt then rejects. A
        // piece from 3.2 to 5.1 cells up goes into rows 2 to 5, though only the lines of rows 3
        // and 4 can meet it.
        int const r0 = std::clamp(static_cast<int>(std::floor((b.minY - minY) / side - 0.5)), 0, ny - 1);
        int const r1 = std::clamp(static_cast<int>(std::floor((b.maxY - minY) / side + 0.5)), 0, ny - 1);
        for (int j = r0; j <= r1; ++j)
            byRow[j].push_back(static_cast<int>(k));
    }
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(nx) * ny, 0);
    std::vector<std::pair<double, int>> crossing;
    for (int j = 0; j < ny; ++j) {
        // Off the centre by an odd fraction, so that the line meets no vertex of a regular mesh.
        double const y = minY + (j + 0.5) * side + side * 1.2345678e-3;
        crossing.clear();
        for (int k : byRow[j])
            crossingsAt(pieces[k], y, crossing);
        std::sort(crossing.begin(), crossing.end());
        int winding = 0;
        std::size_t next = 0;
        for (int i = 0; i < nx; ++i) {
            double const x = minX + (i + 0.5) * side;
            // Crossings and centres both ascend, so next never moves back and a row costs its
            // cells plus its crossings.
            while (next < crossing.size() && crossing[next].first < x)
                winding += crossing[next++].second;
            inside[static_cast<std::size_t>(j) * nx + i] = winding != 0;
        }
    }
    return inside;
}

}  // namespace

void Enclosure::build(Arrangement const& arrangement, std::vector<int> const& cycles) {
    inside.clear();
    std::vector<Piece> pieces;
    for (int cycle : cycles) {
        for (int h : getCycle(arrangement, cycle)) {
            pieces.push_back({arrangement.getStart(h), arrangement.getEnd(h), arrangement.edges[h >> 1].c,
                              arrangement.isArc(h), arrangement.isCounterclockwise(h)});
        }
    }
    if (pieces.empty()) return;
    Box2 all = pieces[0].box();
    for (Piece const& p : pieces) {
        Box2 const b = p.box();
        all.add({b.minX, b.minY});
        all.add({b.maxX, b.maxY});
    }
    double const width = std::max(all.maxX - all.minX, all.maxY - all.minY);
    // Leaves the grid empty when the outlines have no extent, which holds answers with false.
    if (!(width > 0)) return;
    double const cells = std::clamp(64.0 * static_cast<double>(pieces.size()), 65536.0, 1048576.0);
    // The padding keeps the area positive for a flat outline. With width 1 and height 0 this gives
    // about 0.00012, which the next line raises to 1/1024 so that neither direction gets much more
    // than a thousand cells.
    side = std::sqrt((all.maxX - all.minX + width * 1e-3) * (all.maxY - all.minY + width * 1e-3) / cells);
    side = std::max(side, width / 1024);
    // One free cell goes before the outlines, and the + 2 below leaves one after them: an extent
    // of 10 cells ends in cell 11 of 13.
    minX = all.minX - side;
    minY = all.minY - side;
    nx = static_cast<int>((all.maxX - minX) / side) + 2;
    ny = static_cast<int>((all.maxY - minY) / side) + 2;
    std::vector<std::uint8_t> const rows = scanRows(pieces, minX, minY, side, nx, ny);
    std::vector<Piece> transposed;
    transposed.reserve(pieces.size());
    for (Piece const& p : pieces)
        transposed.push_back(p.transposed());
    // The axes change places here, so a row of this result is a column of the grid, and cell (i,
    // j) is read at i * ny + j.
    std::vector<std::uint8_t> const columns = scanRows(transposed, minY, minX, side, ny, nx);
    inside.assign(static_cast<std::size_t>(nx) * ny, 0);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            inside[static_cast<std::size_t>(j) * nx + i] =
                rows[static_cast<std::size_t>(j) * nx + i] && columns[static_cast<std::size_t>(i) * ny + j];
    // No cell that a piece touches, nor its neighbours, counts.
    for (Piece const& p : pieces) {
        Box2 const b = p.box();
        int const i0 = std::max(0, static_cast<int>((b.minX - minX) / side) - 1);
        int const i1 = std::min(nx - 1, static_cast<int>((b.maxX - minX) / side) + 1);
        int const j0 = std::max(0, static_cast<int>((b.minY - minY) / side) - 1);
        int const j1 = std::min(ny - 1, static_cast<int>((b.maxY - minY) / side) + 1);
        // Clearing the whole box of a long diagonal would wipe out cells far from it. More than
        // three rows of span also means that dy below is not zero.
        if (!p.arc && (i1 - i0) > 3 && (j1 - j0) > 3) {
            // A long slanted segment: only the cells along it.
            for (int j = j0; j <= j1; ++j) {
                // The band covers row j and the rows on either side, so the cells cleared in row j
                // also include neighbours above and below the segment.
                double const y0 = minY + (j - 1) * side, y1 = minY + (j + 2) * side;
                double const dy = p.e.getY() - p.s.getY(), dx = p.e.getX() - p.s.getX();
                double const t0 = std::clamp((y0 - p.s.getY()) / dy, 0.0, 1.0);
                double const t1 = std::clamp((y1 - p.s.getY()) / dy, 0.0, 1.0);
                double lo = p.s.getX() + dx * std::min(t0, t1), hi = p.s.getX() + dx * std::max(t0, t1);
                if (lo > hi) std::swap(lo, hi);
                int const a = std::max(0, static_cast<int>((lo - minX) / side) - 1);
                int const c = std::min(nx - 1, static_cast<int>((hi - minX) / side) + 1);
                for (int i = a; i <= c; ++i)
                    inside[static_cast<std::size_t>(j) * nx + i] = 0;
            }
            continue;
        }
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                inside[static_cast<std::size_t>(j) * nx + i] = 0;
    }
}

// True only when every cell the box meets is marked. False does not mean outside: the box may be
// near an outline, off the grid or too large to check.
bool Enclosure::holds(Box2 const& box) const noexcept {
    if (inside.empty()) return false;
    double const fx0 = (box.minX - minX) / side, fx1 = (box.maxX - minX) / side;
    double const fy0 = (box.minY - minY) / side, fy1 = (box.maxY - minY) / side;
    // Written as a negation so that a NaN fails too; past this point the conversions to int are in
    // range.
    if (!(fx0 >= 0 && fy0 >= 0 && fx1 < nx && fy1 < ny)) return false;
    int const i0 = static_cast<int>(fx0), i1 = static_cast<int>(fx1);
    int const j0 = static_cast<int>(fy0), j1 = static_cast<int>(fy1);
    // Bounds the cost of a query: 8 by 8 cells are still read, 9 by 8 are refused.
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > 64) return false;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            if (!inside[static_cast<std::size_t>(j) * nx + i]) return false;
    return true;
}

BoxIndex::BoxIndex(std::vector<Box2> const& all) {
    Box2 extent = all.empty() ? Box2{} : all[0];
    for (Box2 const& b : all) {
        extent.add({b.minX, b.minY});
        extent.add({b.maxX, b.maxY});
    }
    minX = extent.minX;
    minY = extent.minY;
    width = std::max(extent.maxX - extent.minX, extent.maxY - extent.minY);
    double const size = std::max({std::fabs(minX), std::fabs(minY), std::fabs(extent.maxX), std::fabs(extent.maxY)});
    // Far above the rounding of any coordinate and of the extremes of an arc, far below a feature.
    margin = 1e-9 * (size + width);
    // Width is a divisor in columnOf and rowOf, so it must not be zero. It is replaced only after
    // the margin has been taken from the true extent.
    if (!(width > 0)) width = 1;
}

// Level n cuts the width into 2^n cells. With width 80 and level 3, x at 25 past minX gives column
// 2, and x at 80 gives the extra column 8. Clamping before the conversion puts positions outside
// the extent in the border cells.
std::int64_t BoxIndex::columnOf(double x, int level) const noexcept {
    double const cell = std::floor((x - minX) * (std::ldexp(1.0, level) / width));
    return static_cast<std::int64_t>(std::clamp(cell, 0.0, std::ldexp(1.0, level)));
}

std::int64_t BoxIndex::rowOf(double y, int level) const noexcept {
    double const cell = std::floor((y - minY) * (std::ldexp(1.0, level) / width));
    return static_cast<std::int64_t>(std::clamp(cell, 0.0, std::ldexp(1.0, level)));
}

void BoxIndex::insert(int id, Box2 const& box) {
    Box2 const grown{box.minX - margin, box.minY - margin, box.maxX + margin, box.maxY + margin};
    double const size = std::max(grown.maxX - grown.minX, grown.maxY - grown.minY);
    int level = 0;
    // Takes the finest level whose cells are still at least as large as the grown box, so that it
    // spans at most two columns and two rows. With width 100 and size 10 it stops at level 3,
    // whose cells measure 12.5.
    while (level < MOST_LEVELS && std::ldexp(width, -(level + 1)) >= size)
        ++level;
    usedLevels |= 1u << level;
    for (std::int64_t column = columnOf(grown.minX, level); column <= columnOf(grown.maxX, level); ++column)
        for (std::int64_t row = rowOf(grown.minY, level); row <= rowOf(grown.maxY, level); ++row)
            cells[keyOf(level, column, row)].push_back(id);
    if (boxes.size() <= static_cast<std::size_t>(id)) boxes.resize(static_cast<std::size_t>(id) + 1);
    // The grown box is kept, not the one passed in. Inserting an id again replaces its box here
    // but leaves its earlier entries in the cells.
    boxes[static_cast<std::size_t>(id)] = grown;
}

}  // namespace Velk::detail
