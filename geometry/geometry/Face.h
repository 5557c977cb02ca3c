#pragma once
// One coloured set of facets, with optional per-facet indices, a caller's flag word, the box of
// the facets as last computed, and a display-list handle. Counted: hold it by `Reference`.

#include <geometry/Export.h>
#include <geometry/Facet.h>
#include <geometry/FacetStream.h>
#include <geometry/visualization/DisplayList.h>
#include <platform/math/BoundingBox3D.h>
#include <platform/system/Memory.h>

#include <cstdint>
#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT Face : public virtual ReferenceCountable {
public:
    /// Colour 0xFFFFFFFF, no facets, no indices, an empty box, flags 0, no display list.
    Face() = default;
    /// A copy has the same facets and colour; its display list shares the factory, not the id.
    Face(Face const&) = default;
    Face& operator=(Face const&) = default;
    ~Face() override;

    std::uint32_t getColor() const noexcept { return color; }
    void setColor(std::uint32_t color_) noexcept { color = color_; }
    std::uint32_t getFlags() const noexcept { return flags; }
    void setFlags(std::uint32_t flags_) noexcept { flags = flags_; }

    /// Appends; the box is not updated.
    void addFacet(Facet const& facet) { facets.push_back(facet); }
    void reserve(std::uint32_t n) { facets.reserve(n); }
    /// Copies the facets and recomputes the box.
    void setFacets(std::vector<Facet> const& facets_);
    /// The box of the facets; the empty box when there are none.
    void updateBoundingBox();
    std::vector<Facet> const& getFacets() const noexcept { return facets; }
    /// Empty, or one entry per facet (the check "indices.empty() || (indices.size() == facets.size())").
    std::vector<std::uint32_t>& getIndices();
    void setIndices(std::vector<std::uint32_t> const& indices_) { indices = indices_; }
    BoundingBox3D const& getBoundingBox() const noexcept { return boundingBox; }

    std::uint32_t getNumberOfFacets() const noexcept { return static_cast<std::uint32_t>(facets.size()); }
    bool hasFacets() const noexcept { return !facets.empty(); }
    bool hasIndices() const noexcept { return !indices.empty(); }
    /// Faces carry no normals of their own.
    bool hasNormals() const noexcept { return false; }
    /// 152 bytes and 72 per facet and 4 per index.
    std::uint64_t getMemoryUsage() const noexcept { return 152 + 4 * indices.size() + 72 * facets.size(); }

    /// All facets as one batch, without `onOpen` or `onClose`; true without a call when there are
    /// none. A null stream is reported by the check "stream" and gives false.
    bool exportTo(FacetStream* stream);

    DisplayList displayList;

private:
    std::uint32_t color = 0xFFFFFFFF;
    std::vector<Facet> facets;
    std::vector<std::uint32_t> indices;
    BoundingBox3D boundingBox;
    std::uint32_t flags = 0;
};

}  // namespace Velk
