#pragma once
// Facets in an octree. Every facet enters the root node; `divide` then moves each facet of a node
// whose three corners lie in one octant of the node's box down into that octant's child, and so on
// for the children, within a minimum node size and a maximum depth. Facets that straddle octants
// stay where they are. The octree is read-only to `transform`.

#include <geometry/Export.h>
#include <geometry/PrimaryFacetContainer.h>
#include <platform/math/BoundingBox3D.h>

#include <array>
#include <list>
#include <memory>

namespace Velk {

class VELK_GEOMETRY_EXPORT BoxedFacetContainer : public FacetContainerInterface {
public:
    /// One node: its own facets, and up to eight children indexed by octant code.
    class VELK_GEOMETRY_EXPORT Entry {
    public:
        Entry();
        /// Copies the whole subtree.
        Entry(Entry const& other);
        Entry& operator=(Entry const& other);
        ~Entry();

        /// Empties the node's facets and deletes every child.
        void clear();
        /// Sorts the node's facets into its octants around the centre of `box` and divides the
        /// children that then hold more than `minimum` facets, one level less deep. Nothing happens
        /// at level 0 or below `minimum` facets. An octant group too small for a child of its own
        /// stays in the node, behind the straddling facets, unless that child exists already.
        void divide(std::uint32_t level, std::uint32_t minimum, BoundingBox3D const& box);
        /// One open/close run per node: the node's facets page by page, then the children from
        /// octant 7 down to 0; also a run for a node without facets.
        bool traverse(FacetStream* stream) const;
        /// The node's facets and those below it.
        std::uint64_t getNumberOfFacets() const;
        bool isLeaf() const noexcept;
        /// Appends the boxes of the leaves below this node, depth first in octant order; `box` is
        /// this node's.
        void getBoundingBoxes(std::list<BoundingBox3D>& boxes, BoundingBox3D const& box) const;
        void dump(std::uint32_t level) const;

    private:
        friend class BoxedFacetContainer;
        Entry& getOrCreateChild(int octant);

        PrimaryFacetContainer facets;
        std::array<std::unique_ptr<Entry>, 8> children;
    };

    BoxedFacetContainer();
    BoxedFacetContainer(BoxedFacetContainer const& other) = default;
    BoxedFacetContainer& operator=(BoxedFacetContainer const& other) = default;
    ~BoxedFacetContainer() override;

    /// Starts a new count and empties the bounding box; the stored facets stay.
    bool onOpen() override;
    using FacetContainerInterface::onFacets;
    /// Stores the facets in the root.
    bool onFacets(Facet const* facets, std::uint64_t n) override;
    bool onClose() override;
    bool isReadOnly() const override;
    /// Deletes every facet and node but the empty root. The count of facets received is kept until
    /// the next `onOpen`, so it no longer tells what is stored.
    void clear() override;
    /// Gives the stream one open/close run per node, the node before its children and children
    /// from octant 7 down to 0, and no progress. A consumer that takes one run only, a writer for
    /// instance, needs a MergeFacetStream in front. `listener` is not called.
    bool traverse(FacetStream* stream, ProgressListener* listener) const override;
    /// Refuses: the octree is read-only.
    bool transform(FacetModificationStream* stream) override;
    /// The facets received since the last `onOpen`, not what is stored (see `clear`).
    std::uint64_t getNumberOfFacets() const override { return numberOfFacets; }
    /// Nothing fills this box; `onOpen` empties it.
    BoundingBox3D const& getBoundingBox() const noexcept { return boundingBox; }
    std::uint32_t getMinimumNumberOfFacetsPerLeaf() const noexcept { return minimumNumberOfFacetsPerLeaf; }
    std::uint32_t getMaximumLevel() const noexcept { return maximumLevel; }

    /// Divides the root around the centre of `box`, the box the facets are meant to lie in, down
    /// to five levels below the root. `listener` is not called.
    void divide(BoundingBox3D const& box, ProgressListener* listener);
    /// The largest projection on `direction` of a point where the line through `position` along
    /// `direction` meets a stored facet, never less than the projection of `position` itself.
    /// Safe from several threads at once on a container that nothing changes meanwhile.
    float sample(Vector3D const& position, Vector3D const& direction);
    /// The boxes of the leaves, for the box given to `divide`.
    std::list<BoundingBox3D> getBoundingBoxes(BoundingBox3D const& box) const;
    void dump();

    /// The octant code of all three corners when they agree, otherwise -1.
    static int getOctant(Vector3D const& centre, Facet const& facet);
    /// Bit 1 for x, 2 for y, 4 for z at or above the centre.
    static std::uint32_t getOctant(Vector3D const& centre, FacetVertex const& corner);

private:
    BoundingBox3D boundingBox;
    std::uint64_t numberOfFacets = 0;
    std::uint32_t minimumNumberOfFacetsPerLeaf = 512;
    std::uint32_t maximumLevel = 5;
    Entry root;
};

}  // namespace Velk
