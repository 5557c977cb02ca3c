#pragma once
// Collects facets one at a time or in small batches and hands them to its sink in batches of up to
// 910 (65,520 bytes), so that producers that make facets one by one give their consumer few, large
// batches. Events other than batches reach the sink at once, ahead of facets still buffered.

#include <geometry/Export.h>
#include <geometry/RecordBuffer.h>
#include <geometry/StreamFilters.h>
#include <platform/math/Vector3D.h>

namespace Velk {

class VELK_GEOMETRY_EXPORT BufferedFacetStream : public FacetStreamFilter {
public:
    static constexpr std::uint64_t BUFFER_SIZE = 910;

    BufferedFacetStream();
    explicit BufferedFacetStream(FacetStream* sink);
    BufferedFacetStream(BufferedFacetStream const&) = default;
    BufferedFacetStream& operator=(BufferedFacetStream const&) = default;
    /// Facets still buffered are dropped, and reported by the check "isEmpty()".
    ~BufferedFacetStream() override;

    /// Appends one facet, handing a full buffer on first; false when that hand-on is refused, and
    /// the facet is then left out.
    bool onFacet(Facet const& facet) {
        if (buffer.isFull() && !flush()) return false;
        buffer.append(facet);
        return true;
    }
    /// One normal in all corners.
    bool onFacet(Vertex3D const& normal, Vertex3D const& a, Vertex3D const& b, Vertex3D const& c) {
        return onFacet(Facet{{normal, a}, {normal, b}, {normal, c}});
    }
    /// The float facet normal in all corners.
    bool onFacet(Vertex3D const& a, Vertex3D const& b, Vertex3D const& c) {
        Vector3Df const n = Stereolithography::getFacetNormal(Vector3Df(a.x, a.y, a.z), Vector3Df(b.x, b.y, b.z),
                                                              Vector3Df(c.x, c.y, c.z));
        return onFacet(Stereolithography::getAsVertex(n), a, b, c);
    }
    bool onFacet(Vector3D const& normal, Vector3D const& a, Vector3D const& b, Vector3D const& c) {
        if (buffer.isFull() && !flush()) return false;
        Stereolithography::setFacet(buffer.append(), normal, a, b, c);
        return true;
    }
    /// The double-path facet normal in all corners.
    bool onFacet(Vector3D const& a, Vector3D const& b, Vector3D const& c) {
        if (buffer.isFull() && !flush()) return false;
        Stereolithography::setFacet(buffer.append(), a, b, c);
        return true;
    }
    bool onFacet(Vector3Df const& normal, Vector3Df const& a, Vector3Df const& b, Vector3Df const& c) {
        if (buffer.isFull() && !flush()) return false;
        Stereolithography::setFacet(buffer.append(), normal, a, b, c);
        return true;
    }
    /// The float facet normal of `Vector3Df::getNormalized` in all corners.
    bool onFacet(Vector3Df const& a, Vector3Df const& b, Vector3Df const& c) {
        if (buffer.isFull() && !flush()) return false;
        Stereolithography::setFacet(buffer.append(), a, b, c);
        return true;
    }

    using FacetStreamFilter::onFacets;
    /// A batch that does not fit the free places is handed on whole, without copying, after the
    /// buffered facets; a smaller one is copied into the buffer.
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    /// Hands the buffered facets on. The buffer is emptied first, so refused facets are dropped.
    bool flush();
    /// Makes room for `n` facets (fewer than 910), flushing when needed.
    bool reserve(std::uint64_t n);
    /// Drops the buffered facets.
    void discard();
    /// Flushes, then closes the sink; a refused flush skips the sink's `onClose`.
    bool onClose() override;

    std::uint64_t getNumberOfFacets() const noexcept { return buffer.getCount(); }
    std::uint64_t getNumberOfAvailableFacets() const noexcept { return buffer.getAvailable(); }
    std::uint64_t getNumberOfWrittenFacets() const noexcept { return numberOfWrittenFacets; }
    bool isEmpty() const noexcept { return buffer.isEmpty(); }
    bool isFull() const noexcept { return buffer.isFull(); }

private:
    RecordBuffer<Facet> buffer;
    std::uint64_t numberOfWrittenFacets = 0;
};

}  // namespace Velk
