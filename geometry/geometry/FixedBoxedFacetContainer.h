#pragma once
// Facets filed into a fixed grid of square cells over the xy plane of a view space, so that heights,
// samples and nearest points are found by looking at a few cells.
//
// Use: `setBox` (the region to grid, in view space), `setBoxWidth`, `setView`, `prepare`; push facets
// in (each is transformed by the view, loses its normals and is filed as three positions); `sort(true)`
// before height queries; `traverse` to send the stored facets on. A cell holding facets is a counted
// `Box`; a cell without facets has none. The container refuses `transform`.
//
// A facet within one cell goes into that cell. One spanning cells goes into the first cell it
// overlaps, row by row, or into every cell it overlaps when duplicate facets are on; only then do
// height queries, which read one cell, see every facet over a position.

#include <geometry/BufferedFacetStream.h>
#include <geometry/Export.h>
#include <geometry/FacetContainerInterface.h>
#include <platform/math/Matrix4x4.h>
#include <platform/math/Region.h>
#include <platform/math/Vector2D.h>
#include <utility/Range.h>
#include <utility/Reference.h>
#include <utility/Validified.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT FixedBoxedFacetContainer : public FacetContainerInterface {
public:
    /// A cell position.
    struct DP {
        int x = 0;
        int y = 0;
        DP() noexcept = default;
        DP(int x_, int y_) noexcept : x(x_), y(y_) {}
        bool operator==(DP const& o) const noexcept { return x == o.x && y == o.y; }
    };

    /// A stored facet: three positions in view space, without normals.
    struct Facet {
        Vector3Df a, b, c;
    };

    /// A float key and its companion.
    struct SortPair {
        float key;
        std::uint32_t value;
    };

    /// Which sort ran last.
    enum SortMode : std::uint32_t { UNSORTED = 0, LOWEST_FIRST = 1, HIGHEST_FIRST = 2 };

private:
    /// Shared by the container and every Box it has laid out: set by whatever may change a Box's
    /// facets, cleared by the container's `sort` once its summary of the cells is current. A Box
    /// that the container has let go of still sets it, from whatever thread its holder changes it
    /// in, while other threads query the container: a relaxed atomic, which costs a query nothing.
    struct Stamp : ReferenceCountable {
        std::atomic<bool> changed{true};
        bool isChanged() const noexcept { return changed.load(std::memory_order_relaxed); }
        void setChanged(bool value) noexcept { changed.store(value, std::memory_order_relaxed); }
    };
    /// A Box's hold on the stamp of the container that laid it out. A copy of a Box belongs to no
    /// container; assigning to a Box changes its facets, which its own container must learn.
    class StampLink {
    public:
        StampLink() noexcept = default;
        StampLink(StampLink const&) noexcept {}
        StampLink(StampLink&&) noexcept {}
        StampLink& operator=(StampLink const&) noexcept {
            mark();
            return *this;
        }
        StampLink& operator=(StampLink&&) noexcept {
            mark();
            return *this;
        }
        ~StampLink() = default;
        void mark() const noexcept {
            if (stamp) stamp->setChanged(true);
        }
        Reference<Stamp> stamp;
    };

public:
    /// The facets of one cell.
    class VELK_GEOMETRY_EXPORT Box : public ReferenceCountable {
    public:
        Box();

        /// Appends a copy of `facet`, which may be one of this Box's own.
        void addFacet(Facet const& facet);
        std::uint32_t getNumberOfFacets() const noexcept { return static_cast<std::uint32_t>(facets.size()); }
        bool hasFacets() const noexcept { return !facets.empty(); }
        /// Asks the vector to fit its count (which never releases memory).
        void optimize();
        /// Turns the corners of each facet so that `a` is a highest (lowest) corner, keeping the winding,
        /// then orders the facets by `a.z`, descending for highest first, and takes the bounds that the
        /// queries read from the facets as they now are. The facets are left in storage of their exact
        /// size, so that a later `addFacet` doubles from there.
        void sort(bool highestFirst);
        /// Each stored facet, with its float facet normal, through `stream`; false when a flush is refused.
        bool traverse(BufferedFacetStream& stream) const;

        /// Highest facet height at (x, y) among this cell's facets; invalid (value 0) when none.
        Validified<float> getMaximumZ(float x, float y) const;
        /// Lowest and highest facet height at (x, y); (1, 0) when none.
        Range<float> getZRange(float x, float y) const;
        /// Highest corner of the first stored facet: the cell's highest z after `sort(true)`.
        float getMaximumZ() const;
        /// Lowest corner of the last stored facet. After `sort(true)` that is the facet whose highest
        /// corner is lowest, which is not in general the lowest corner in the cell.
        float getMinimumZ() const;
        /// (`getMinimumZ()`, `getMaximumZ()`).
        Range<float> getZRange() const;

        /// The stored facets. Change them only through `addFacet`, or call `sort` after changing
        /// them: the queries keep the order and the bounds of the facets that `sort` saw, and the
        /// container's queries read the cells as its last `sort` laid them out only while no Box
        /// has changed since.
        std::vector<Facet> facets;

        /// The cell's box at sorting, in 254 units per axis; the frame of `Bounds`.
        struct Frame {
            float origin[3] = {0, 0, 0};
            float scale[3] = {0, 0, 0};
            float unit[3] = {0, 0, 0};
        };
        /// A facet's box in units of the frame, rounded outward.
        struct Bounds {
            std::uint8_t low[3];
            std::uint8_t high[3];
        };

    private:
        friend class FixedBoxedFacetContainer;
        /// `addFacet` as the container's filing calls it, inline; the filing marks the container itself.
        void append(Facet const& added);
        /// Tells the container that laid this Box out that its summary no longer holds.
        void markChanged() const noexcept { link.mark(); }
        StampLink link;
        /// Whether `bounds` describes the front of `facets`; facets added after sorting lie behind it.
        bool isIndexed() const noexcept { return !bounds.empty() && bounds.size() <= facets.size(); }
        /// The facet with the highest height at (x, y), the first of equals; null where none covers it.
        Facet const* findHighest(float x, float y, float& height) const;
        /// `sort` with room for the order and the reordered facets, which a caller may share.
        void sort(bool highestFirst, std::vector<SortPair>& order, std::vector<Facet>& scratch);

        // What the nearest-point search reads first sits next to `facets`.
        /// One per facet that the last sort saw, in stored order.
        std::vector<Bounds> bounds;
        Frame frame;
        /// The facets under `bounds` come highest first, so a height scan over them may stop early.
        bool highestFirst = false;
        /// The box of every position stored, for pruning the nearest-point search.
        Vector3Df minimum, maximum;
        /// A run of the facets in sorted order and the box of its positions. Sorted by height, the
        /// runs lie apart in z, so a cell that holds a top and a bottom far apart is near a point
        /// only where one of its runs is.
        struct Band {
            Vector3Df minimum, maximum;
            std::uint32_t end = 0;
        };
        static constexpr std::uint32_t MAXIMUM_BANDS = 4;
        Band bands[MAXIMUM_BANDS];
        /// The bands cover the facets under `bounds`.
        std::uint32_t numberOfBands = 0;
        /// Whether the bands cover every stored facet, none having come after the last sort.
        bool hasBands() const noexcept { return numberOfBands > 0 && bounds.size() == facets.size(); }
    };

    FixedBoxedFacetContainer();
    FixedBoxedFacetContainer(FixedBoxedFacetContainer const& other);
    FixedBoxedFacetContainer& operator=(FixedBoxedFacetContainer const& other);
    ~FixedBoxedFacetContainer() override;

    void setBox(BoundingBox3D const& box_) noexcept { box = box_; }
    BoundingBox3D const& getBox() const noexcept { return box; }
    void setBoxWidth(double width) noexcept;
    /// The cell width; after `prepare`, the width it chose, never larger than the one asked for.
    double getBoxWidth() const noexcept { return boxWidth; }
    void setView(Matrix4x4 const& view_) noexcept { view = view_; }
    Matrix4x4 const& getView() const noexcept { return view; }
    void setDuplicateFacets(bool value) noexcept { duplicateFacets = value; }
    bool getDuplicateFacets() const noexcept { return duplicateFacets; }
    /// Lays out the grid over the box (at most 251 cells per axis) and releases every stored facet.
    /// Without a positive finite width and a finite box with extent in x or y, no cells are made.
    void prepare();
    void divideBoxWidth() noexcept {}

    /// The cell of a position, not range-tested; coordinates far outside the grid or NaN are clamped
    /// to a cell just outside it.
    DP getDP(Vector2D const& p) const noexcept;
    int getIndex(DP const& dp) const noexcept { return static_cast<int>(gridSize.x) * dp.y + dp.x; }
    int getIndex(Vector2D const& p) const noexcept { return getIndex(getDP(p)); }
    bool isBoxed(DP const& dp) const noexcept {
        return dp.x >= 0 && dp.x < gridSize.x && dp.y >= 0 && dp.y < gridSize.y;
    }
    DP clampDP(DP const& dp) const noexcept;
    Region getBoxRegion(DP const& dp) const noexcept {
        Vector2D const begin = origin + Vector2D(dp.x * boxWidth, dp.y * boxWidth);
        return Region(begin, begin + Vector2D(boxWidth, boxWidth));
    }
    /// The cell's Box; empty outside the grid or where the cell holds no facets. The Box is the
    /// cell's own, not a copy: a caller who changes its facets changes what the queries see. A facet
    /// filed into several cells and emptied from one of them may then be missed near that cell by
    /// the nearest-point search, which reads a cell for its own region, though the others still
    /// hold it.
    Reference<Box> getBox(DP const& dp) const;
    bool hasFacets(int index) const noexcept;
    using FacetContainerInterface::hasFacets;
    DP getGridSize() const noexcept { return gridSize; }
    static Vector3D toVector(Vector3Df const& v) noexcept { return toDouble(v); }
    static Vector3Df toVertex(Vector3D const& v) noexcept { return toFloat(v); }

    /// Resets the count; the stored facets stay.
    bool onOpen() override;
    using FacetContainerInterface::onFacets;
    /// Files each facet; always true. A facet with a corner that is not finite is counted but dropped.
    bool onFacets(Velk::Facet const* facets, std::uint64_t n) override;
    bool onClose() override;
    bool isReadOnly() const override;
    /// Releases every Box: the container has no cells until the next `prepare`.
    void clear() override;
    /// `onOpen`, every stored facet in slot order (a facet filed into several cells once per cell) in
    /// batches of 910, `onClose`; (done, total) to `listener` after each Box. A writer fed by several
    /// containers needs a merge stream in front.
    bool traverse(FacetStream* stream, ProgressListener* listener) const override;
    bool transform(FacetModificationStream* stream) override;
    /// Facets received since the last `onOpen`, each counted once however it was filed. Kept across
    /// runs of pushes: the count and the stored facets grow together only within one run.
    std::uint64_t getNumberOfFacets() const override { return numberOfFacets; }

    void sort(bool highestFirst);
    SortMode getSortMode() const noexcept { return sortMode; }
    /// Orders the pairs by ascending key; pairs with equal keys come in any order.
    static void sort(std::vector<SortPair>& pairs);
    void optimize(bool removeEmpty);
    void dump() const noexcept {}
    /// Keeps every Box in its cell; the grid does not grow.
    void expandTo(DP const& dp);

    /// Highest stored surface over `p`, or invalid where there is none.
    /// Looks at one cell, so facets that span cells are seen only with duplicate facets on.
    /// Safe from several threads at once on a filled container that nothing changes meanwhile.
    Validified<float> getMaximumZ(Vector2D const& p) const;
    /// Lowest and highest stored surface over `p`; (1, 0) where there is none. One cell, as above.
    /// Safe from several threads at once on a filled container that nothing changes meanwhile.
    Range<float> getZRange(Vector2D const& p) const;
    /// The highest corner in the cell under `p` (after `sort(true)`); invalid without a Box.
    /// Safe from several threads at once on a filled container that nothing changes meanwhile.
    Validified<double> getBoxMaximumZ(Vector2D const& p) const;
    /// The cell bounds of `Box::getZRange()`; invalid without a Box.
    /// Safe from several threads at once on a filled container that nothing changes meanwhile.
    Validified<Range<float>> getBoxZRange(Vector2D const& p) const;
    /// Signed vertical distance from `position` up to the highest facet over it, negative infinity
    /// where there is none; `normal` gets that facet's upward normal and is left alone otherwise.
    /// Safe from several threads at once on a filled container that nothing changes meanwhile.
    float sample(Vector3D const& position, Vector3D& normal);
    /// The largest parameter along `axis` at which the line through `position` meets a facet, in
    /// units of the axis length and negative behind the position; negative infinity where the line
    /// meets none. `normal` faces along `axis`. An axis of (0, 0, 1) is the vertical sample.
    /// Safe from several threads at once on a filled container that nothing changes meanwhile.
    float sample(Vector3D const& position, Vector3D const& axis, Vector3D& normal);
    /// The nearest stored point and whether `point` lies below that facet's plane; the infinity
    /// point and false without facets or for a point that is not finite. Among facets equally near,
    /// or nearer than 1e-4, any may answer.
    /// Safe from several threads at once on a filled container that nothing changes meanwhile.
    std::pair<Vector3D, bool> getClosest(Vector3D const& point);

private:
    struct Closest;
    void fileFacet(Facet const& facet);
    /// Files a facet over the cells from `first` to `last`, and tells whether any took it; `inGrid`
    /// when its own cells lie in the grid, `outside` when it reaches beyond the grid.
    bool fileSpanningFacet(Facet const& facet, DP const& first, DP const& last, bool inGrid, bool outside);
    void store(int index, Facet const& facet, bool outside);
    /// `getDP`, inline for filing.
    DP getCell(double x, double y) const noexcept;
    void updateHints();
    /// The Box at a valid cell index, with the prefetch of its facets begun.
    Box const* getCell(std::size_t index) const noexcept;
    Box const* findBox(Vector2D const& p) const noexcept;
    bool isWithinGrid(Vector3Df const& low, Vector3Df const& high) const noexcept;
    /// The search from the cell `center` outward; `summarized` while nothing changed since the last
    /// sort, so that the summary tells how far a cell's facets lie.
    void searchOutward(DP const& center, Closest& closest, bool summarized) const;
    /// A lower bound of the squared distance from `point` of the facets of cell `index` over `region`,
    /// from the summary while it is current, from the Box otherwise.
    double getCellDistance(std::size_t index, Box const& cell, Region const& region, Vector3Df const& point,
                           bool summarized) const noexcept;
    /// Asks for what a scan of the cell reads first.
    void askForScan(std::size_t index, Box const& cell, bool summarized) const noexcept;
    /// The facets of a cell that may hold the nearest point: those over the cell's own region, or
    /// with `whole`, all of them.
    void scanForClosest(Box const& cell, DP const& dp, bool whole, Closest& closest) const;
    Region getSlab(DP const& dp) const noexcept;
    /// The cell's region widened for rounding where every facet lies in every cell it overlaps; the
    /// whole plane otherwise.
    Region getAnswerRegion(DP const& dp) const noexcept;
    void scanForClosest(std::vector<Facet> const& facets, Closest& closest) const;
    void considerBoxed(Facet const& facet, Closest& closest) const;
    bool isUsable() const noexcept;
    void markChanged() const noexcept { stamp->setChanged(true); }
    /// Links every Box to the stamp and lays out `summary` and `laidOut` over the cells as they are.
    void summarize();
    /// Empty `summary` and `laidOut`, one entry per slot.
    void clearSummary();
    /// Links the Box at `index` to the stamp and lays out its entries.
    void summarize(std::size_t index);
    /// Notes the cell at `index` among those holding facets that reach beyond the grid.
    void addOutsiderCell(std::size_t index);
    /// Takes copies of the facets of the Box at `index` that reach beyond the grid, and notes its cell.
    void collectOutsiders(std::size_t index);
    /// Whether nothing has changed the stored facets since the last `sort` laid out the cells.
    bool isLaidOut() const noexcept { return !stamp->isChanged(); }

    /// A cell as the last `sort` left it: what a height query needs to scan its facets, known
    /// before the Box is read.
    struct LaidOutCell {
        Facet const* facets = nullptr;
        std::uint32_t count = 0;
        /// How many facets from the first come highest first, so that a scan over them may stop early.
        std::uint32_t sorted = 0;
    };
    /// The facet with the highest height at (x, y) in the cell under it, the first of equals, and
    /// that height; null where none covers it.
    Facet const* findHighest(Vector2D const& p, float x, float y, float& height) const noexcept;

    std::vector<LaidOutCell> laidOut;

    bool duplicateFacets = false;
    double boxWidth = 0;
    double inverseBoxWidth = 0;
    BoundingBox3D box;
    std::uint64_t numberOfFacets = 0;
    Matrix4x4 view;
    std::vector<Reference<Box>> boxes;
    DP gridSize;
    Vector2D origin;
    SortMode sortMode = UNSORTED;
    /// The borders of the columns and rows as the cell rule draws them: column x holds the positions
    /// from `columnBorders[x]` up to `columnBorders[x + 1]`.
    std::vector<double> columnBorders, rowBorders;
    /// How many cells a stored facet reaches beyond the cell it was filed into, at most.
    int reach = 0;
    /// Every stored facet lies in every cell that it overlaps, as duplicate facets file them.
    bool filedIntoEveryCell = true;
    /// The slots of the cells that hold facets reaching beyond the grid, each once, as the last sort
    /// found them and filing since added them. The nearest-point search looks at such facets
    /// wherever it starts, since their nearest point may lie in no cell they were filed into: at
    /// these cells, read whole as they are, so that a facet emptied from them is gone.
    std::vector<std::uint32_t> outsiderCells;
    /// One per slot: whether it is among `outsiderCells`.
    std::vector<bool> isOutsiderCell;
    /// Copies of those facets as the last sort left them, each once: read in place of the cells
    /// while nothing has changed since, as `stamp` tells.
    std::vector<Facet> outsiders;
    /// Where each cell's facets lay when the container last changed them, so that a query can ask
    /// for them while it reads the cell's Box rather than after. Only prefetched, never read: a
    /// Box changed from outside leaves a stale hint, which costs time and nothing else.
    std::vector<Facet const*> facetHints;
    Reference<Stamp> stamp{new Stamp()};
    /// The boxes of each cell's bands as the last `sort` left them, one entry per cell in slot
    /// order, so that the nearest-point search decides whether to read a cell without touching its
    /// Box. A band without facets, and a cell without any, has an empty box (low above high).
    /// Read only while `stamp` says nothing changed since.
    struct CellSummary {
        Vector3Df minimum[Box::MAXIMUM_BANDS];
        Vector3Df maximum[Box::MAXIMUM_BANDS];
        /// The cell's facet bounds, which a scan reads first, so that they can be asked for at once.
        Box::Bounds const* bounds = nullptr;
        std::uint32_t numberOfBounds = 0;
    };
    std::vector<CellSummary> summary;
};

}  // namespace Velk
