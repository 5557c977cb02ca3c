// The fixed grid: layout, filing, sorting, walking and the queries over the stored facets.

#include <geometry/FixedBoxedFacetContainer.h>
#include <platform/math/Line.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "detail/CellBounds.h"
#include "detail/GridGeometry.h"

namespace Velk {
namespace {

/// Cells per axis of the finest grid, before the one that covers the upper boundary.
constexpr double MAXIMUM_CELLS = 250;
/// A nearest point this close ends the search at once.
constexpr float CLOSE_ENOUGH = 1e-4f;
/// The facets of a cell that a height query asks for ahead of its scan.
constexpr std::size_t PREFETCHED_FACETS = 16;
constexpr float NEGATIVE_INFINITY = -std::numeric_limits<float>::infinity();

/// The cell along one axis of an offset from the origin, truncated toward zero. Far outside the
/// grid, and for NaN, the value is clamped to a cell just outside it before it becomes an integer.
int getCellCoordinate(double offset, double inverseWidth, int count) noexcept {
    double const v = offset * inverseWidth;
    if (!(v > -2.0)) return -2;
    if (v >= count + 1.0) return count + 1;
    return static_cast<int>(v);
}

/// The border below each cell of an axis and the upper end of the last, as the cell rule draws them:
/// the least position that the rule gives to that cell or a later one. The rule and the products
/// of the width round apart, so each border is found from the rule itself, by halving a bracket a
/// few doubles wide about its product. A facet tested against these regions lies in the regions of
/// the cells that the rule gives its points: none falls between two cells, and none enters a cell
/// that it does not reach.
std::vector<double> getBorders(double origin, double width, double inverseWidth, int count) {
    std::vector<double> borders(static_cast<std::size_t>(count) + 1);
    for (int k = 0; k <= count; ++k) {
        auto const reaches = [&](double p) { return getCellCoordinate(p - origin, inverseWidth, count) >= k; };
        // Truncation toward zero gives the first cell the positions up to a width below the origin.
        double const guess = origin + (k == 0 ? -width : k * width);
        double step = std::max({std::fabs(origin) * 0x1p-50, std::fabs(guess) * 0x1p-50, width * 0x1p-50,
                                std::numeric_limits<double>::denorm_min()});
        double low = guess - step, high = guess + step;
        for (; reaches(low); step *= 2)
            low -= step;
        for (; !reaches(high); step *= 2)
            high += step;
        for (double middle = low + (high - low) / 2; middle > low && middle < high; middle = low + (high - low) / 2)
            (reaches(middle) ? high : low) = middle;
        borders[static_cast<std::size_t>(k)] = high;
    }
    return borders;
}

/// The cells of one row, between two columns, whose regions a spanning facet meets. They run without
/// a gap, since the part of a triangle within a row is convex: only the ends of the run take the
/// exact test, and the facet's extent in the row, rounded, tells where to look for them.
struct RowRun {
    std::optional<detail::FacetFootprint>& footprint;
    FixedBoxedFacetContainer::Facet const& facet;
    std::vector<double> const& columns;
    std::vector<double> const& rows;
    int row, first, last;
    /// Whether a region holds its upper and right borders, which are its neighbours' positions.
    bool bordersAbove;

    double getUpper(std::vector<double> const& borders, int k) const noexcept {
        double const border = borders[static_cast<std::size_t>(k) + 1];
        return bordersAbove ? border : std::nextafter(border, -std::numeric_limits<double>::infinity());
    }
    detail::FacetFootprint const& getFootprint() const {
        if (!footprint) footprint.emplace(facet);
        return *footprint;
    }
    bool meets(int x) const {
        Vector2D const begin(columns[static_cast<std::size_t>(x)], rows[static_cast<std::size_t>(row)]);
        return getFootprint().isMeeting(begin, Vector2D(getUpper(columns, x), getUpper(rows, row)));
    }
    /// The column from `first` to `last` whose positions hold `v`, or the nearer end.
    int getColumn(double v) const noexcept {
        auto const begin = columns.begin() + first + 1, end = columns.begin() + last + 1;
        return static_cast<int>(std::upper_bound(begin, end, v) - columns.begin()) - 1;
    }
    /// The run as [from, to]; false when the row has none. The cells from `low` to `high` are known
    /// to meet the facet, none when `low` > `high`; with `nonEmpty` the row is known to have a run,
    /// so that the last candidate needs no test.
    bool find(bool nonEmpty, int low, int high, int& from, int& to) const {
        double left = 0, right = 0;
        bool const near = last - first > 1 && getFootprint().getRowExtent(rows[static_cast<std::size_t>(row)],
                                                                          getUpper(rows, row), left, right);
        // Without a known cell, the first that meets, from the left of the rounded extent or else
        // of the row: the cells passed on the way lie left of the run.
        bool leftKnown = false;
        if (low > high) {
            int const start = near ? getColumn(left) : last + 1;
            int seed = last + 1;
            for (int x = start, end = getColumn(right); near && x <= end && seed > last; ++x)
                seed = meets(x) ? x : seed;
            bool const fromLeft = seed > last;
            for (int x = first; fromLeft && x <= last && seed > last; ++x)
                seed = (nonEmpty && x == last) || meets(x) ? x : seed;
            if (seed > last) return false;
            leftKnown = fromLeft || seed > start;
            low = high = seed;
        }
        from = leftKnown ? low : findLeftEnd(low, near ? getColumn(left) : low);
        to = findRightEnd(high, near ? getColumn(right) : high);
        return true;
    }
    /// The first cell of the run that holds `low`, looked for from `guess`.
    int findLeftEnd(int low, int guess) const {
        int x = std::clamp(guess, first, low);
        if (x == low || meets(x)) {
            while (x > first && meets(x - 1))
                --x;
            return x;
        }
        do {
            ++x;
        } while (x < low && !meets(x));
        return x;
    }
    /// The last cell of the run that holds `high`, looked for from `guess`.
    int findRightEnd(int high, int guess) const {
        int x = std::clamp(guess, high, last);
        if (x == high || meets(x)) {
            while (x < last && meets(x + 1))
                ++x;
            return x;
        }
        do {
            --x;
        } while (x > high && !meets(x));
        return x;
    }
};

bool isFinite(FixedBoxedFacetContainer::Facet const& f) noexcept {
    return f.a.isFinite() && f.b.isFinite() && f.c.isFinite();
}

/// The region of cell `dp` widened for the borders of the cell rule and the rounding of floats.
/// Where every facet lies in every cell it overlaps, the nearest point of the surface lies in the
/// region of a cell that holds its facet: a cell need only answer for this region.
Region getSlabRegion(Vector2D const& origin, double width, FixedBoxedFacetContainer::DP const& dp) noexcept {
    Vector2D const begin = origin + Vector2D(dp.x * width, dp.y * width);
    Vector2D const end = begin + Vector2D(width, width);
    double const slack = 1e-3 * width + 1e-6 * (std::fabs(begin.getX()) + std::fabs(begin.getY()) + width);
    return Region(begin - Vector2D(slack, slack), end + Vector2D(slack, slack));
}

/// The squared distance in xy from `p` to `region`.
double getPlaneDistance(Vector2D const& p, Region const& region) noexcept {
    auto const gap = [](double v, double low, double high) { return std::max({low - v, v - high, 0.0}); };
    double const dx = gap(p.getX(), region.getBegin().getX(), region.getEnd().getX());
    double const dy = gap(p.getY(), region.getBegin().getY(), region.getEnd().getY());
    return dx * dx + dy * dy;
}

/// Each cell of the grid at ring `k` around `center`: those whose larger offset on an axis is k.
template <class Visit>
void visitRing(FixedBoxedFacetContainer::DP const& center, int k, FixedBoxedFacetContainer::DP const& gridSize,
               Visit&& visit) {
    int const x0 = center.x - k, x1 = center.x + k, y0 = center.y - k, y1 = center.y + k;
    for (int x = std::max(x0, 0); x <= std::min(x1, gridSize.x - 1); ++x) {
        if (y0 >= 0) visit(x, y0);
        if (y1 < gridSize.y && y1 != y0) visit(x, y1);
    }
    for (int y = std::max(y0 + 1, 0); y <= std::min(y1 - 1, gridSize.y - 1); ++y) {
        if (x0 >= 0) visit(x0, y);
        if (x1 < gridSize.x && x1 != x0) visit(x1, y);
    }
}

/// Whether `f` is nearer to the search's point than its best, and if so takes it. Called per facet
/// from the scans, so it lives here where it can be inlined into them.
template <class Search>
void considerFacet(FixedBoxedFacetContainer::Facet const& f, Search& closest) {
    Vector3D const a = toDouble(f.a);
    Vector3D const n = Vector3D::cross(toDouble(f.b) - a, toDouble(f.c) - a);
    // Asked only of a facet without a plane, so that the scan pays nothing for the check.
    if (n.isNull()) VELK_CHECK(!n.isNull());
    // No point of the facet is nearer than its plane, nor than its box; the margins cover the
    // rounding. Off a convex surface the planes of the facets around the nearest one all pass.
    double const side = Vector3D::dot(n, closest.position - a);
    if (side * side > 1.001 * closest.best * n.getSquareModulus()) return;
    Vector3Df const low = detail::getFacetMinimum(f), high = detail::getFacetMaximum(f);
    if (!(0.999 * detail::getSquareDistance(closest.point, low, high) < closest.best)) return;
    auto const [q, below] = detail::getClosestPoint(f, closest.position);
    double const d = (q - closest.position).getSquareModulus();
    if (d < closest.best) {
        closest.best = d;
        closest.nearest = q;
        closest.below = below;
        closest.found = true;
    }
}

}  // namespace

FixedBoxedFacetContainer::Box::Box() { facets.reserve(16); }

// The filing's own helpers are inline: the members of an exported class are called through the
// library's symbol table otherwise, which keeps the compiler from inlining them.
inline void FixedBoxedFacetContainer::Box::append(Facet const& added) {
    // A copy: growing the storage frees it, and the facet may be one of this Box's own.
    Facet const facet = added;
    if (facets.size() == facets.capacity()) facets.reserve(2 * facets.size());
    if (facets.empty()) {
        minimum = detail::getFacetMinimum(facet);
        maximum = detail::getFacetMaximum(facet);
    } else {
        minimum = Vector3Df::getMinimum(minimum, detail::getFacetMinimum(facet));
        maximum = Vector3Df::getMaximum(maximum, detail::getFacetMaximum(facet));
    }
    facets.push_back(facet);
}

void FixedBoxedFacetContainer::Box::addFacet(Facet const& facet) {
    markChanged();
    append(facet);
}

void FixedBoxedFacetContainer::Box::optimize() {
    markChanged();
    facets.reserve(facets.size());
}

void FixedBoxedFacetContainer::Box::sort(bool highestFirst_) {
    markChanged();
    std::vector<SortPair> order;
    std::vector<Facet> scratch;
    sort(highestFirst_, order, scratch);
}

void FixedBoxedFacetContainer::Box::sort(bool highestFirst_, std::vector<SortPair>& order,
                                         std::vector<Facet>& scratch) {
    markChanged();
    // Rotate rather than swap: a swap would turn the facet inside out.
    auto const beats = [highestFirst_](float z, float best) { return highestFirst_ ? z > best : z < best; };
    auto const size = static_cast<std::uint32_t>(facets.size());
    order.resize(size);
    // The box of the positions is taken afresh: a caller may have changed the facets in place.
    constexpr float FAR = std::numeric_limits<float>::infinity();
    Vector3Df lowest(FAR, FAR, FAR), highest = -lowest;
    for (std::uint32_t i = 0; i < size; ++i) {
        Facet& f = facets[i];
        Vector3Df const a = f.a, b = f.b, c = f.c;
        if (beats(b.getZ(), a.getZ()) && !beats(c.getZ(), b.getZ())) {
            f = {b, c, a};
        } else if (beats(c.getZ(), a.getZ()) && beats(c.getZ(), b.getZ())) {
            f = {c, a, b};
        }
        float const z = f.a.getZ();
        order[i] = SortPair{highestFirst_ ? -z : z, i};
        lowest = Vector3Df::getMinimum(lowest, Vector3Df::getMinimum(a, Vector3Df::getMinimum(b, c)));
        highest = Vector3Df::getMaximum(highest, Vector3Df::getMaximum(a, Vector3Df::getMaximum(b, c)));
    }
    minimum = lowest;
    maximum = highest;
    // Order small keys, then move every facet once, to the shared scratch.
    FixedBoxedFacetContainer::sort(order);
    scratch.clear();
    scratch.reserve(size);
    // The bounds and the bands are taken while each facet passes on its way to its place.
    frame = detail::getFrame(minimum, maximum);
    bounds.resize(size);
    numberOfBands = std::min(MAXIMUM_BANDS, size);
    for (std::uint32_t k = 0; k < numberOfBands; ++k)
        bands[k].end = static_cast<std::uint32_t>(std::uint64_t(size) * (k + 1) / numberOfBands);
    for (std::uint32_t i = 0, k = 0, begin = 0; i < size; ++i) {
        Facet const& f = facets[order[i].value];
        Vector3Df const low = detail::getFacetMinimum(f), high = detail::getFacetMaximum(f);
        scratch.push_back(f);
        bounds[i] = detail::getBounds(frame, low, high);
        Band& band = bands[k];
        bool const first = i == begin;
        band.minimum = first ? low : Vector3Df::getMinimum(band.minimum, low);
        band.maximum = first ? high : Vector3Df::getMaximum(band.maximum, high);
        if (i + 1 == band.end) {
            begin = band.end;
            ++k;
        }
    }
    // Back into storage of the exact size: the cell is done growing as a rule, and what doubling
    // left spare would otherwise stay held. The old storage goes first, so that the allocator can
    // hand its room straight back.
    if (facets.capacity() != size) {
        std::vector<Facet>().swap(facets);
        facets.reserve(size);
    }
    facets.assign(scratch.begin(), scratch.end());
    highestFirst = highestFirst_;
}

bool FixedBoxedFacetContainer::Box::traverse(BufferedFacetStream& stream) const {
    for (Facet const& f : facets) {
        if (!stream.onFacet(f.a, f.b, f.c)) return false;
    }
    return true;
}

FixedBoxedFacetContainer::Facet const* FixedBoxedFacetContainer::Box::findHighest(float x, float y,
                                                                                  float& height) const {
    // In highest-first order `a` is the highest corner and the facets come highest first: once the
    // best height lies above a facet's top, no facet after it can reach it, up to those filed after
    // the sort. The facets are read in place: their own box rejects them as cheaply as any bounds.
    std::size_t const sorted = highestFirst && isIndexed() ? bounds.size() : 0;
    return detail::findHighest(facets.data(), facets.size(), sorted, x, y, height);
}

Validified<float> FixedBoxedFacetContainer::Box::getMaximumZ(float x, float y) const {
    float z = 0;
    return findHighest(x, y, z) != nullptr ? Validified<float>(z) : Validified<float>(0.0f, false);
}

Range<float> FixedBoxedFacetContainer::Box::getZRange(float x, float y) const {
    bool found = false;
    float low = 0, high = 0;
    for (Facet const& f : facets) {
        float z = 0;
        if (!detail::getHeight(f, x, y, z)) continue;
        if (!found) {
            low = high = z;
            found = true;
        } else {
            low = std::min(low, z);
            high = std::max(high, z);
        }
    }
    return found ? Range<float>(low, high) : Range<float>::getNone();
}

float FixedBoxedFacetContainer::Box::getMaximumZ() const {
    VELK_CHECK(hasFacets());
    if (!hasFacets()) return 0;
    Facet const& f = facets.front();
    return std::max({f.a.getZ(), f.b.getZ(), f.c.getZ()});
}

float FixedBoxedFacetContainer::Box::getMinimumZ() const {
    VELK_CHECK(hasFacets());
    if (!hasFacets()) return 0;
    Facet const& f = facets.back();
    return std::min({f.a.getZ(), f.b.getZ(), f.c.getZ()});
}

Range<float> FixedBoxedFacetContainer::Box::getZRange() const { return Range<float>(getMinimumZ(), getMaximumZ()); }

FixedBoxedFacetContainer::FixedBoxedFacetContainer() = default;

// NOLINTNEXTLINE(readability-redundant-member-init): GCC asks copy constructors to name the base they start from.
FixedBoxedFacetContainer::FixedBoxedFacetContainer(FixedBoxedFacetContainer const& other) : FacetContainerInterface() {
    *this = other;
}

FixedBoxedFacetContainer& FixedBoxedFacetContainer::operator=(FixedBoxedFacetContainer const& other) {
    if (this == &other) return *this;
    duplicateFacets = other.duplicateFacets;
    boxWidth = other.boxWidth;
    inverseBoxWidth = other.inverseBoxWidth;
    box = other.box;
    numberOfFacets = other.numberOfFacets;
    view = other.view;
    gridSize = other.gridSize;
    origin = other.origin;
    columnBorders = other.columnBorders;
    rowBorders = other.rowBorders;
    sortMode = other.sortMode;
    reach = other.reach;
    filedIntoEveryCell = other.filedIntoEveryCell;
    outsiderCells = other.outsiderCells;
    isOutsiderCell = other.isOutsiderCell;
    outsiders = other.outsiders;
    // A copy owns its cells: later filing into either container leaves the other as it was.
    boxes.assign(other.boxes.size(), Reference<Box>());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (other.boxes[i]) {
            boxes[i] = new Box(*other.boxes[i]);
            boxes[i]->link.stamp = stamp;
        }
    }
    // The copied cells hold what the other's summary describes; this copy's summary points at them.
    markChanged();
    if (other.isLaidOut()) summarize();
    updateHints();
    return *this;
}

FixedBoxedFacetContainer::~FixedBoxedFacetContainer() = default;

void FixedBoxedFacetContainer::setBoxWidth(double width) noexcept {
    boxWidth = width;
    inverseBoxWidth = width > 0 ? 1 / width : 0;
}

bool FixedBoxedFacetContainer::isUsable() const noexcept { return gridSize.x > 0 && gridSize.y > 0; }

void FixedBoxedFacetContainer::prepare() {
    markChanged();
    boxes.clear();
    outsiderCells.clear();
    isOutsiderCell.clear();
    outsiders.clear();
    columnBorders.clear();
    rowBorders.clear();
    gridSize = DP();
    reach = 0;
    filedIntoEveryCell = true;
    Vector3D const dimension = box.getDimension();
    double const dx = dimension.getX(), dy = dimension.getY();
    bool const usable = std::isfinite(boxWidth) && boxWidth > 0 && !box.isEmpty() && box.getMinimum().isFinite() &&
                        box.getMaximum().isFinite() && std::isfinite(dx) && std::isfinite(dy) && (dx > 0 || dy > 0);
    if (!usable) return;
    double const kx = std::min(std::trunc(dx / boxWidth + 1), MAXIMUM_CELLS);
    double const ky = std::min(std::trunc(dy / boxWidth + 1), MAXIMUM_CELLS);
    double const width = std::max(dx / kx, dy / ky);
    double const nx = std::trunc(dx / width + 1), ny = std::trunc(dy / width + 1);
    // An extent too small for its inverse, or counts that rounding took past the cap, make no grid.
    if (!(width > 0 && std::isfinite(1 / width) && nx <= MAXIMUM_CELLS + 1 && ny <= MAXIMUM_CELLS + 1)) return;
    origin = Vector2D(box.getMinimum().getX(), box.getMinimum().getY());
    setBoxWidth(width);
    gridSize = DP(static_cast<int>(std::trunc(inverseBoxWidth * dx + 1)),
                  static_cast<int>(std::trunc(inverseBoxWidth * dy + 1)));
    boxes.assign(static_cast<std::size_t>(gridSize.x) * static_cast<std::size_t>(gridSize.y), Reference<Box>());
    isOutsiderCell.assign(boxes.size(), false);
    columnBorders = getBorders(origin.getX(), boxWidth, inverseBoxWidth, gridSize.x);
    rowBorders = getBorders(origin.getY(), boxWidth, inverseBoxWidth, gridSize.y);
    updateHints();
}

void FixedBoxedFacetContainer::updateHints() {
    facetHints.assign(boxes.size(), nullptr);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]) facetHints[i] = boxes[i]->facets.data();
    }
}

FixedBoxedFacetContainer::Box const* FixedBoxedFacetContainer::getCell(std::size_t index) const noexcept {
    detail::prefetch(facetHints[index]);
    return boxes[index].getPointer();
}

inline FixedBoxedFacetContainer::DP FixedBoxedFacetContainer::getCell(double x, double y) const noexcept {
    return DP(getCellCoordinate(x - origin.getX(), inverseBoxWidth, gridSize.x),
              getCellCoordinate(y - origin.getY(), inverseBoxWidth, gridSize.y));
}

FixedBoxedFacetContainer::DP FixedBoxedFacetContainer::getDP(Vector2D const& p) const noexcept {
    return getCell(p.getX(), p.getY());
}

FixedBoxedFacetContainer::DP FixedBoxedFacetContainer::clampDP(DP const& dp) const noexcept {
    return DP(std::clamp(dp.x, 0, std::max(gridSize.x - 1, 0)), std::clamp(dp.y, 0, std::max(gridSize.y - 1, 0)));
}

Reference<FixedBoxedFacetContainer::Box> FixedBoxedFacetContainer::getBox(DP const& dp) const {
    if (!isBoxed(dp)) return {};
    Reference<Box> const& cell = boxes[static_cast<std::size_t>(getIndex(dp))];
    return cell && cell->hasFacets() ? cell : Reference<Box>();
}

FixedBoxedFacetContainer::Box const* FixedBoxedFacetContainer::findBox(Vector2D const& p) const noexcept {
    // A plain pointer: a query must not pay for counting a reference in and out.
    DP const dp = getDP(p);
    if (!isBoxed(dp)) return nullptr;
    Box const* const cell = getCell(static_cast<std::size_t>(getIndex(dp)));
    return cell != nullptr && cell->hasFacets() ? cell : nullptr;
}

bool FixedBoxedFacetContainer::hasFacets(int index) const noexcept {
    return index >= 0 && static_cast<std::size_t>(index) < boxes.size() && boxes[index] && boxes[index]->hasFacets();
}

bool FixedBoxedFacetContainer::onOpen() {
    numberOfFacets = 0;
    return true;
}

bool FixedBoxedFacetContainer::onClose() { return true; }
bool FixedBoxedFacetContainer::isReadOnly() const { return true; }
bool FixedBoxedFacetContainer::transform(FacetModificationStream*) { return false; }

bool FixedBoxedFacetContainer::onFacets(Velk::Facet const* facets, std::uint64_t n) {
    if (isUsable()) {
        Matrix4x4f const transform(view);
        auto const place = [&transform](Vertex3D const& v) {
            return transform.transformPoint(Vector3Df(v.x, v.y, v.z));
        };
        for (std::uint64_t i = 0; i < n; ++i) {
            Velk::Facet const& f = facets[i];
            Facet const stored{place(f.a.vertex), place(f.b.vertex), place(f.c.vertex)};
            if (isFinite(stored)) fileFacet(stored);
        }
    }
    numberOfFacets += n;
    return true;
}

inline void FixedBoxedFacetContainer::store(int index, Facet const& facet, bool outside) {
    markChanged();
    auto const slot = static_cast<std::size_t>(index);
    Reference<Box>& cell = boxes[slot];
    if (!cell) cell = new Box();
    cell->append(facet);
    facetHints[slot] = cell->facets.data();
    if (outside) addOutsiderCell(slot);
}

void FixedBoxedFacetContainer::addOutsiderCell(std::size_t index) {
    if (isOutsiderCell[index]) return;
    isOutsiderCell[index] = true;
    outsiderCells.push_back(static_cast<std::uint32_t>(index));
}

inline bool FixedBoxedFacetContainer::isWithinGrid(Vector3Df const& low, Vector3Df const& high) const noexcept {
    return low.getX() >= origin.getX() && low.getY() >= origin.getY() &&
           high.getX() <= origin.getX() + gridSize.x * boxWidth && high.getY() <= origin.getY() + gridSize.y * boxWidth;
}

inline void FixedBoxedFacetContainer::fileFacet(Facet const& f) {
    Vector3Df const low = detail::getFacetMinimum(f), high = detail::getFacetMaximum(f);
    DP const first = getCell(low.getX(), low.getY());
    DP const last = getCell(high.getX(), high.getY());
    bool const outside = !isWithinGrid(low, high);
    if (first == last) {
        if (isBoxed(first)) store(getIndex(first), f, outside);
    } else {
        fileSpanningFacet(f, clampDP(first), clampDP(last), isBoxed(first) && isBoxed(last), outside);
    }
}

bool FixedBoxedFacetContainer::fileSpanningFacet(Facet const& f, DP const& first, DP const& last, bool inGrid,
                                                 bool outside) {
    // Only the cells from that of the lower corner to that of the upper one are offered the facet:
    // one that merely touches a cell on its low side belongs to the next. Each is tested against
    // the positions that the cell rule gives it, borders included, so that the facet lies in the
    // regions of the cells of its own points and can be neither lost nor filed where it is not.
    // Filed once, it goes to the first cell that holds a position of it: a cell's upper and right
    // borders are its neighbours' positions, and a facet that meets a cell only there, as one whose
    // edge runs through the cell's upper right corner does, would answer no height in any cell.
    // Only a facet that meets no cell but on such borders is filed by the closed regions.
    std::optional<detail::FacetFootprint> footprint;
    auto const numberOfBoxes = static_cast<unsigned int>(boxes.size());
    // The cell of a corner meets the facet, and so does every cell of its row between two such.
    DP const corners[3] = {getCell(f.a.getX(), f.a.getY()), getCell(f.b.getX(), f.b.getY()),
                           getCell(f.c.getX(), f.c.getY())};
    auto const file = [&](bool bordersAbove) {
        bool stored = false;
        for (int y = first.y; y <= last.y; ++y) {
            RowRun run{footprint, f, columnBorders, rowBorders, y, first.x, last.x, bordersAbove};
            // A facet within the grid has a part in every row it reaches, and lies wholly in a row
            // that is its only one, meeting every cell of the row from its first to its last.
            int from = first.x, to = last.x;
            int low = last.x + 1, high = first.x - 1;
            for (DP const& corner : corners) {
                if (corner.y != y || !isBoxed(corner)) continue;
                low = std::min(low, corner.x);
                high = std::max(high, corner.x);
            }
            if (!(inGrid && first.y == last.y) && !run.find(inGrid, low, high, from, to)) continue;
            for (int x = from; x <= to; ++x) {
                int const index = getIndex(DP(x, y));
                VELK_CHECK((index >= 0) && (static_cast<unsigned int>(index) < numberOfBoxes));
                store(index, f, outside);
                stored = true;
                if (!duplicateFacets) {
                    // The nearest-point search must know how far a facet can stand from its cell.
                    filedIntoEveryCell = false;
                    reach = std::max({reach, x - first.x, last.x - x, y - first.y, last.y - y});
                    return true;
                }
            }
        }
        return stored;
    };
    return (!duplicateFacets && file(false)) || file(true);
}

void FixedBoxedFacetContainer::clear() {
    markChanged();
    boxes.clear();
    columnBorders.clear();
    rowBorders.clear();
    facetHints.clear();
    outsiderCells.clear();
    isOutsiderCell.clear();
    outsiders.clear();
    gridSize = DP();
    reach = 0;
    filedIntoEveryCell = true;
}

bool FixedBoxedFacetContainer::traverse(FacetStream* stream, ProgressListener* listener) const {
    if (stream == nullptr) return false;
    BufferedFacetStream buffer(stream);
    if (!stream->onOpen()) return false;
    std::uint64_t total = 0;
    for (Reference<Box> const& cell : boxes) {
        if (cell) total += cell->getNumberOfFacets();
    }
    std::uint32_t done = 0;
    for (Reference<Box> const& cell : boxes) {
        if (!cell) continue;
        if (!cell->traverse(buffer)) {
            buffer.discard();
            return false;
        }
        done += cell->getNumberOfFacets();
        if (listener != nullptr && !listener->onProgress(done, total)) {
            buffer.discard();
            return false;
        }
    }
    return buffer.flush() && stream->onClose();
}

void FixedBoxedFacetContainer::sort(bool highestFirst) {
    sortMode = highestFirst ? HIGHEST_FIRST : LOWEST_FIRST;
    clearSummary();
    // The facets that reach beyond the grid are found afresh in the cells as they are.
    outsiderCells.clear();
    isOutsiderCell.assign(boxes.size(), false);
    outsiders.clear();
    std::vector<SortPair> order;
    std::vector<Facet> scratch;
    // The cells lie apart in memory: ask for the Boxes and the start of the facets of the cells
    // ahead while this one is sorted, far enough ahead for small cells to overlap their misses.
    constexpr std::size_t AHEAD = 4;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (i + 2 * AHEAD < boxes.size()) detail::prefetch(boxes[i + 2 * AHEAD].getPointer());
        if (i + AHEAD < boxes.size()) {
            auto const* const next = reinterpret_cast<char const*>(facetHints[i + AHEAD]);
            detail::prefetch(next);
            if (next != nullptr) detail::prefetch(next + 64);
        }
        if (!boxes[i]) continue;
        boxes[i]->sort(highestFirst, order, scratch);
        facetHints[i] = boxes[i]->facets.data();
        // While the Box is still in the cache.
        summarize(i);
        if (!isWithinGrid(boxes[i]->minimum, boxes[i]->maximum)) collectOutsiders(i);
    }
    // A facet filed into several cells is copied from each, the same after the same sort. Compared
    // by their bits, which order every facet, one with a corner that is not a number included.
    auto const bits = [](Facet const& f) {
        std::array<std::uint32_t, 9> key{};
        Vector3Df const corners[3] = {f.a, f.b, f.c};
        for (int k = 0; k < 9; ++k)
            key[static_cast<std::size_t>(k)] = std::bit_cast<std::uint32_t>(corners[k / 3][k % 3]);
        return key;
    };
    std::sort(outsiders.begin(), outsiders.end(), [&](Facet const& l, Facet const& r) { return bits(l) < bits(r); });
    auto const same = [&](Facet const& l, Facet const& r) { return bits(l) == bits(r); };
    outsiders.erase(std::unique(outsiders.begin(), outsiders.end(), same), outsiders.end());
    stamp->setChanged(false);
}

void FixedBoxedFacetContainer::collectOutsiders(std::size_t index) {
    addOutsiderCell(index);
    for (Facet const& f : boxes[index]->facets) {
        if (!isWithinGrid(detail::getFacetMinimum(f), detail::getFacetMaximum(f))) outsiders.push_back(f);
    }
}

void FixedBoxedFacetContainer::clearSummary() {
    constexpr float FAR = std::numeric_limits<float>::infinity();
    CellSummary empty{};
    for (std::uint32_t k = 0; k < Box::MAXIMUM_BANDS; ++k) {
        empty.minimum[k] = Vector3Df(FAR, FAR, FAR);
        empty.maximum[k] = Vector3Df(-FAR, -FAR, -FAR);
    }
    summary.assign(boxes.size(), empty);
    laidOut.assign(boxes.size(), LaidOutCell());
}

void FixedBoxedFacetContainer::summarize(std::size_t index) {
    Box* const cell = boxes[index].getPointer();
    cell->link.stamp = stamp;
    std::size_t const sorted = cell->highestFirst && cell->isIndexed() ? cell->bounds.size() : 0;
    laidOut[index] = LaidOutCell{cell->facets.data(), cell->getNumberOfFacets(), static_cast<std::uint32_t>(sorted)};
    CellSummary& entry = summary[index];
    entry.bounds = cell->bounds.data();
    entry.numberOfBounds = static_cast<std::uint32_t>(cell->bounds.size());
    if (cell->hasBands()) {
        for (std::uint32_t k = 0; k < cell->numberOfBands; ++k) {
            entry.minimum[k] = cell->bands[k].minimum;
            entry.maximum[k] = cell->bands[k].maximum;
        }
    } else if (cell->hasFacets()) {
        entry.minimum[0] = cell->minimum;
        entry.maximum[0] = cell->maximum;
    }
}

void FixedBoxedFacetContainer::summarize() {
    clearSummary();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]) summarize(i);
    }
    stamp->setChanged(false);
}

void FixedBoxedFacetContainer::sort(std::vector<SortPair>& pairs) {
    std::sort(pairs.begin(), pairs.end(), [](SortPair const& l, SortPair const& r) { return l.key < r.key; });
}

void FixedBoxedFacetContainer::optimize(bool removeEmpty) {
    markChanged();
    for (Reference<Box>& cell : boxes) {
        if (!cell) continue;
        cell->optimize();
        if (removeEmpty && !cell->hasFacets()) cell.release();
    }
    updateHints();
}

void FixedBoxedFacetContainer::expandTo(DP const&) { markChanged(); }

FixedBoxedFacetContainer::Facet const* FixedBoxedFacetContainer::findHighest(Vector2D const& p, float x, float y,
                                                                             float& height) const noexcept {
    height = NEGATIVE_INFINITY;
    DP const dp = getDP(p);
    if (!isBoxed(dp)) return nullptr;
    auto const index = static_cast<std::size_t>(getIndex(dp));
    if (isLaidOut()) {
        // Nothing has changed a Box since the last sort: the table tells where the cell's facets
        // lie, so that they are asked for before the Box is read, not after.
        LaidOutCell const& cell = laidOut[index];
        // Every line that the scan is likely to read is asked for at once: one after another,
        // each would wait on the memory in turn.
        auto const* const begin = reinterpret_cast<char const*>(cell.facets);
        std::size_t const bytes = std::min<std::size_t>(cell.count, PREFETCHED_FACETS) * sizeof(Facet);
        for (std::size_t at = 0; at < bytes; at += 64)
            detail::prefetch(begin + at);
        // `facets` is open to callers: one that changed a Box's vector without telling it may have
        // moved the facets. The Box is read while its facets arrive, and the table holds only
        // while they still lie where the sort left them.
        Box const* const owner = boxes[index].getPointer();
        if (owner != nullptr && owner->facets.data() == cell.facets && owner->facets.size() == cell.count)
            return detail::findHighest(cell.facets, cell.count, cell.sorted, x, y, height);
    }
    Box const* const cell = getCell(index);
    return cell != nullptr ? cell->findHighest(x, y, height) : nullptr;
}

Validified<float> FixedBoxedFacetContainer::getMaximumZ(Vector2D const& p) const {
    float z = 0;
    if (findHighest(p, Math::toFloat(p.getX()), Math::toFloat(p.getY()), z) == nullptr)
        return Validified<float>(0.0f, false);
    return Validified<float>(z);
}

Range<float> FixedBoxedFacetContainer::getZRange(Vector2D const& p) const {
    Box const* const cell = findBox(p);
    if (cell == nullptr) return Range<float>::getNone();
    return cell->getZRange(Math::toFloat(p.getX()), Math::toFloat(p.getY()));
}

Validified<double> FixedBoxedFacetContainer::getBoxMaximumZ(Vector2D const& p) const {
    Box const* const cell = findBox(p);
    if (cell == nullptr) return Validified<double>(0.0, false);
    return Validified<double>(cell->getMaximumZ());
}

Validified<Range<float>> FixedBoxedFacetContainer::getBoxZRange(Vector2D const& p) const {
    Box const* const cell = findBox(p);
    if (cell == nullptr) return Validified<Range<float>>(Range<float>::getNone(), false);
    return Validified<Range<float>>(cell->getZRange());
}

float FixedBoxedFacetContainer::sample(Vector3D const& position, Vector3D& normal) {
    Vector3Df const p = toFloat(position);
    if (!p.isFinite()) return NEGATIVE_INFINITY;
    float best = NEGATIVE_INFINITY;
    Facet const* const hit = findHighest(Vector2D(p.getX(), p.getY()), p.getX(), p.getY(), best);
    if (hit == nullptr) return NEGATIVE_INFINITY;
    Vector3Df const n = detail::getNormal(*hit);
    normal = toDouble(n.getZ() < 0 ? -n : n);
    return best - p.getZ();
}

float FixedBoxedFacetContainer::sample(Vector3D const& position, Vector3D const& axis, Vector3D& normal) {
    Vector3Df const p = toFloat(position), u = toFloat(axis);
    if (u.getZ() == 1) {
        VELK_CHECK_TEXT(u == Vector3Df::getForward(), "axis == FORWARD");
        return sample(position, normal);
    }
    if (!isUsable() || !p.isFinite() || !u.isFinite()) return NEGATIVE_INFINITY;
    Region footprint;
    if (u.getZ() == 0 && u.getX() == 0) {
        footprint = Region(Vector2D(p.getX(), box.getMinimum().getY()), Vector2D(p.getX(), box.getMaximum().getY()));
    } else if (u.getZ() == 0 && u.getY() == 0) {
        footprint = Region(Vector2D(box.getMinimum().getX(), p.getY()), Vector2D(box.getMaximum().getX(), p.getY()));
    } else if (u.getZ() == 0) {
        footprint = Region(Vector2D(box.getMinimum().getX(), box.getMinimum().getY()),
                           Vector2D(box.getMaximum().getX(), box.getMaximum().getY()));
    } else {
        Line const line = Line::getLine(position, axis);
        Vector3D const s = line.getStart(), d = line.getDelta();
        Vector3D const low = line.getPosition((box.getMinimum().getZ() - s.getZ()) / d.getZ());
        Vector3D const high = line.getPosition((box.getMaximum().getZ() - s.getZ()) / d.getZ());
        footprint.add(Vector2D(low.getX(), low.getY()));
        footprint.add(Vector2D(high.getX(), high.getY()));
    }
    // A lower cell below the grid starts at the first. An upper cell is read as an unsigned number,
    // so one outside the grid on either side stands for the last: a footprint that ends left of the
    // grid, which only the box's height range bounds, still scans its rows, where a facet reaching
    // beyond that range may meet the line.
    DP const low = getDP(footprint.getBegin()), high = getDP(footprint.getEnd());
    auto const upper = [](int cell, int count) {
        return static_cast<unsigned int>(cell) < static_cast<unsigned int>(count) ? cell : count - 1;
    };
    DP const first(std::max(low.x, 0), std::max(low.y, 0)), last(upper(high.x, gridSize.x), upper(high.y, gridSize.y));
    Vector3D const origin3 = toDouble(p), direction = toDouble(u);
    double best = -std::numeric_limits<double>::infinity();
    Facet const* hit = nullptr;
    for (int x = first.x; x <= last.x; ++x) {
        for (int y = first.y; y <= last.y; ++y) {
            Reference<Box> const& cell = boxes[static_cast<std::size_t>(getIndex(DP(x, y)))];
            if (!cell) continue;
            for (Facet const& f : cell->facets) {
                double t = 0;
                if (detail::getLineHit(f, origin3, direction, t) && t > best) {
                    best = t;
                    hit = &f;
                }
            }
        }
    }
    if (hit == nullptr) return NEGATIVE_INFINITY;
    Vector3Df const n = detail::getNormal(*hit);
    normal = toDouble(Vector3Df::dot(u, n) < 0 ? -n : n);
    return static_cast<float>(best);
}

/// The search for a nearest point: the query narrowed to floats, as the facets are stored, and the
/// distances in doubles, whose squares hold for any coordinates a float can carry.
struct FixedBoxedFacetContainer::Closest {
    Vector3Df point;
    Vector3D position;
    double best = std::numeric_limits<double>::infinity();
    Vector3D nearest;
    bool below = false;
    bool found = false;
    bool isCloseEnough() const noexcept { return best < double(CLOSE_ENOUGH * CLOSE_ENOUGH); }
};

// The banded and the plain scan share their per-facet test inline, which the nearest-point search pays for.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void FixedBoxedFacetContainer::scanForClosest(Box const& cell, DP const& dp, bool whole, Closest& closest) const {
    std::size_t i = 0;
    if (cell.isIndexed()) {
        // The bands nearest first; a band no nearer than the best distance is passed over whole.
        struct Run {
            double distance;
            std::uint32_t band;
        };
        Run runs[Box::MAXIMUM_BANDS];
        std::uint32_t count = 0;
        double const inf = std::numeric_limits<double>::infinity();
        Region const region = whole ? Region(Vector2D(-inf, -inf), Vector2D(inf, inf)) : getAnswerRegion(dp);
        detail::PointQuery query(cell.frame, closest.point);
        if (filedIntoEveryCell && !whole) query.clip(cell.frame, getSlab(dp));
        for (std::uint32_t k = 0; k < cell.numberOfBands; ++k) {
            Box::Band const& band = cell.bands[k];
            double const d = detail::getSquareDistance(closest.point, band.minimum, band.maximum, region);
            if (!(d < closest.best)) continue;
            std::uint32_t j = count++;
            for (; j > 0 && d < runs[j - 1].distance; --j)
                runs[j] = runs[j - 1];
            runs[j] = Run{d, k};
        }
        for (std::uint32_t r = 0; r < count && runs[r].distance < closest.best; ++r) {
            Box::Band const& band = cell.bands[runs[r].band];
            std::size_t const begin = runs[r].band == 0 ? 0 : cell.bands[runs[r].band - 1].end;
            // The first band scanned starts from its facet nearest by the bounds, so that the rest
            // are mostly passed over; later ones start from the distance found.
            if (!closest.found) {
                std::size_t seed = band.end;
                double nearest = closest.best;
                for (std::size_t k = begin; k < band.end; ++k) {
                    double const d = query.getSquareDistance(cell.bounds[k]);
                    if (d < nearest) {
                        nearest = d;
                        seed = k;
                    }
                }
                if (seed != band.end) considerFacet(cell.facets[seed], closest);
            }
            for (std::size_t k = begin; k < band.end; ++k) {
                if (query.getSquareDistance(cell.bounds[k]) < closest.best) considerFacet(cell.facets[k], closest);
            }
        }
        i = cell.bounds.size();
    }
    for (; i < cell.facets.size(); ++i)
        considerBoxed(cell.facets[i], closest);
}

Region FixedBoxedFacetContainer::getSlab(DP const& dp) const noexcept { return getSlabRegion(origin, boxWidth, dp); }

void FixedBoxedFacetContainer::scanForClosest(std::vector<Facet> const& facets, Closest& closest) const {
    for (Facet const& f : facets)
        considerBoxed(f, closest);
}

Region FixedBoxedFacetContainer::getAnswerRegion(DP const& dp) const noexcept {
    if (filedIntoEveryCell) return getSlab(dp);
    double const inf = std::numeric_limits<double>::infinity();
    return Region(Vector2D(-inf, -inf), Vector2D(inf, inf));
}

void FixedBoxedFacetContainer::considerBoxed(Facet const& f, Closest& closest) const {
    Vector3Df const low = detail::getFacetMinimum(f), high = detail::getFacetMaximum(f);
    if (detail::getSquareDistance(closest.point, low, high) < closest.best) considerFacet(f, closest);
}

std::pair<Vector3D, bool> FixedBoxedFacetContainer::getClosest(Vector3D const& point) {
    std::pair<Vector3D, bool> const none(Vector3D::getInfinity(), false);
    Closest closest;
    closest.point = toFloat(point);
    closest.position = toDouble(closest.point);
    if (numberOfFacets == 0 || !isUsable() || !closest.point.isFinite()) return none;
    // While nothing changed since the last sort, its copies of the facets that reach beyond the grid
    // stand for them; otherwise the cells that hold such facets are read whole.
    bool const summarized = isLaidOut();
    if (summarized) scanForClosest(outsiders, closest);
    DP const center = clampDP(getDP(Vector2D(closest.point.getX(), closest.point.getY())));
    searchOutward(center, closest, summarized);
    if (!closest.found) return none;
    return {closest.nearest, closest.below};
}

double FixedBoxedFacetContainer::getCellDistance(std::size_t index, Box const& cell, Region const& region,
                                                 Vector3Df const& point, bool summarized) const noexcept {
    // The distance of the facets of a cell, bounded from below by its bands, or by its box where
    // facets came after the last sort. While nothing changed since the last sort, the summary
    // holds the same bands side by side, and the cell's Box is read only to be scanned.
    detail::PlaneClip const clip(region);
    double d = std::numeric_limits<double>::infinity();
    if (summarized) {
        CellSummary const& entry = summary[index];
        for (std::uint32_t k = 0; k < Box::MAXIMUM_BANDS; ++k)
            d = std::min(d, clip.getSquareDistance(point, entry.minimum[k], entry.maximum[k]));
        return d;
    }
    if (!cell.hasBands()) return clip.getSquareDistance(point, cell.minimum, cell.maximum);
    for (std::uint32_t k = 0; k < cell.numberOfBands; ++k)
        d = std::min(d, clip.getSquareDistance(point, cell.bands[k].minimum, cell.bands[k].maximum));
    return d;
}

void FixedBoxedFacetContainer::askForScan(std::size_t index, Box const& cell, bool summarized) const noexcept {
    if (!summarized) {
        detail::prefetch(cell.bounds.data());
        return;
    }
    // The summary knows where the bounds lie: they are asked for with the Box, not after it.
    CellSummary const& entry = summary[index];
    detail::prefetch(&cell, sizeof(Box));
    if (entry.numberOfBounds > 0) detail::prefetch(entry.bounds, entry.numberOfBounds * sizeof(Box::Bounds));
}

void FixedBoxedFacetContainer::searchOutward(DP const& center, Closest& closest, bool summarized) const {
    // Cells are taken nearest first from a heap, which takes in the rings of cells around the
    // centre one by one while a ring could still hold a nearer cell. A facet filed k rings out lies
    // at least k - 1 - reach cell widths away.
    struct Candidate {
        double distance;
        DP dp;
        Box const* cell;
        bool operator<(Candidate const& o) const noexcept { return distance > o.distance; }
    };
    std::vector<Candidate> heap;
    heap.reserve(64);
    Vector2D const p(closest.point.getX(), closest.point.getY());
    double const inf = std::numeric_limits<double>::infinity();
    Region const everywhere(Vector2D(-inf, -inf), Vector2D(inf, inf));
    // A cell that answers only for its own region and lies beyond the best distance in xy is
    // passed over without reading its Box. One read `whole` answers for the whole plane.
    auto const findReachable = [&](std::size_t index, int x, int y, bool whole, Region& region) -> Box const* {
        Box const* cell = boxes[index].getPointer();
        if (cell == nullptr || whole || !filedIntoEveryCell) {
            region = everywhere;
            return cell;
        }
        region = getSlabRegion(origin, boxWidth, DP(x, y));
        return getPlaneDistance(p, region) < closest.best ? cell : nullptr;
    };
    // The Boxes of a ring, or their summaries, lie apart in memory: all of them are asked for
    // before any is read, so that their misses overlap rather than follow each other.
    auto const fetch = [&](int x, int y) {
        Region region;
        auto const index = static_cast<std::size_t>(getIndex(DP(x, y)));
        if (Box const* cell = findReachable(index, x, y, false, region)) {
            void const* const first = summarized ? static_cast<void const*>(&summary[index]) : cell;
            detail::prefetch(first, summarized ? sizeof(CellSummary) : sizeof(Box));
        }
    };
    auto const add = [&](int x, int y, bool whole) {
        Region region;
        auto const index = static_cast<std::size_t>(getIndex(DP(x, y)));
        Box const* cell = findReachable(index, x, y, whole, region);
        if (cell == nullptr) return;
        double const d = getCellDistance(index, *cell, region, closest.point, summarized);
        if (!(d < closest.best)) return;
        askForScan(index, *cell, summarized);
        heap.push_back({d, DP(x, y), cell});
        std::push_heap(heap.begin(), heap.end());
    };
    auto const addRing = [&](int k) {
        visitRing(center, k, gridSize, fetch);
        visitRing(center, k, gridSize, [&add](int x, int y) { add(x, y, false); });
    };
    auto const ringBound = [this](int k) {
        double const bound = std::max(0.0, (k - 1 - reach) * boxWidth);
        return bound * bound;
    };
    int const rings = std::max(gridSize.x, gridSize.y);
    // Without the sort's copies, the cells that hold facets reaching beyond the grid are read whole.
    for (std::size_t i = 0; !summarized && i < outsiderCells.size(); ++i) {
        auto const slot = static_cast<int>(outsiderCells[i]);
        add(slot % gridSize.x, slot / gridSize.x, true);
    }
    for (int k = 0;;) {
        // Until a first facet gives a distance, the nearest cell found is scanned before any further
        // ring is read: far from the surface that distance then spares every cell beyond it.
        while (k <= rings && ringBound(k) < closest.best &&
               (heap.empty() || (closest.found && ringBound(k) <= heap.front().distance))) {
            addRing(k++);
        }
        if (heap.empty() || closest.isCloseEnough()) return;
        std::pop_heap(heap.begin(), heap.end());
        Candidate const next = heap.back();
        heap.pop_back();
        if (next.distance < closest.best) {
            bool const whole = !summarized && isOutsiderCell[static_cast<std::size_t>(getIndex(next.dp))];
            scanForClosest(*next.cell, next.dp, whole, closest);
        } else {
            heap.clear();
        }
    }
}

}  // namespace Velk
