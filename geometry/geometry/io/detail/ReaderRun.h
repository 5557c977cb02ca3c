#pragma once
// The frame every reader runs in: the order of its events, its batch of 910 facets, and the three
// ways a run ends on an exception.
//
// A run sends `onOpen`, the reader's own announcements, `onFacetProgress(0.0)`, batches of at most
// 910 facets each followed by the fraction read, and at the end the pending facets,
// `onBoundingBox`, `onFacetProgress(1.0)` and the answer of `onClose`. Any refusal ends the run at
// once with false and no further event.
//
// Text pattern (ASCII STL, SLP, OBJ, PLY and the chunked mesh reader): an interrupted read ends the
// run with false; the end of the data is the normal end; any other exception delivers the pending
// facets, sends `onBoundingBox` and `onClose` with their answers ignored and is thrown on, unless
// that delivery is refused, which ends the run with false instead.
//
// A position that is not finite as the float a facet carries is refused: the containers drop such
// a facet and a NaN grows no box, so it would leave a hole in the answers where it stands. `commit`
// throws `ParseException` for it before the facet is counted or the box grown. Readers that `place`
// their facets test each position with `isFinitePosition` where they read it, which gives a text
// reader its line and tests a vertex that many facets share once; readers that push outside the
// run do the same and end as for other damage.

#include <geometry/FacetStream.h>
#include <platform/math/BoundingBox3D.h>
#include <platform/system/Exception.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "CornerBox.h"
#include "PairedNormals.h"
#include "ParseErrors.h"

namespace Velk::detail {

/// Whether `value` stays finite as the float that a facet carries: below the midpoint between the
/// largest float and 2^128, from where a conversion rounds to infinity. False for NaN.
inline bool isFinitePosition(double value) noexcept { return std::fabs(value) < 0x1.ffffffp+127; }
inline bool isFinitePosition(Vector3D const& p) noexcept {
    return isFinitePosition(p.getX()) && isFinitePosition(p.getY()) && isFinitePosition(p.getZ());
}
inline bool isFinitePosition(Vertex3D const& v) noexcept {
    return isFinitePosition(v.x) && isFinitePosition(v.y) && isFinitePosition(v.z);
}
inline bool hasFinitePositions(Facet const& f) noexcept {
    return isFinitePosition(f.a.vertex) && isFinitePosition(f.b.vertex) && isFinitePosition(f.c.vertex);
}

class ReaderRun {
public:
    static constexpr std::uint64_t BATCH_SIZE = 910;
    /// The fraction of the input read so far, for the report after each batch.
    using Progress = std::function<double()>;

    /// `box` and `count` are the reader's own fields, grown by what the run delivers.
    ReaderRun(FacetStream& stream_, BoundingBox3D& box_, std::uint32_t& count_, Progress progress_)
        : stream(stream_), box(box_), count(count_), progress(std::move(progress_)) {}
    ReaderRun(ReaderRun const&) = delete;
    ReaderRun& operator=(ReaderRun const&) = delete;

    FacetStream& getStream() noexcept { return stream; }
    bool open() { return stream.onOpen(); }
    bool start() { return stream.onFacetProgress(0.0); }

    /// The next free place in the batch; `commit` counts it in. Deliver first when the batch is full.
    Facet& next() noexcept { return batch[pending]; }
    /// Counts the facet at `next()` in and grows the box by its corners; a full batch is delivered
    /// with its progress report. False when the stream refused; `ParseException` for a position
    /// that is not finite.
    bool commit() {
        if (!hasFinitePositions(batch[pending])) failParse(0, "corner position not finite as a float");
        Facet const& f = batch[pending++];
        grow(f.a.vertex);
        grow(f.b.vertex);
        grow(f.c.vertex);
        return pending < BATCH_SIZE || deliverWithProgress();
    }
    /// Counts the facet at `next()` in like `commit`, leaving the box to the reader, which grows it
    /// by the positions as the file gives them and has tested them where it read them.
    bool place() { return ++pending < BATCH_SIZE || deliverWithProgress(); }
    /// `place` for the facet that `Stereolithography::setFacet(next(), a, b, c)` writes; its
    /// normal is set before the batch leaves.
    bool placeFacet(Vector3D const& a, Vector3D const& b, Vector3D const& c) {
        Facet& f = batch[pending];
        f.a.vertex = Stereolithography::getAsVertex(a);
        f.b.vertex = Stereolithography::getAsVertex(b);
        f.c.vertex = Stereolithography::getAsVertex(c);
        crosses[numberOfDeferred] = Vector3D::cross(b - a, c - a);
        deferredSlots[numberOfDeferred++] = static_cast<std::uint16_t>(pending);
        // A few dozen at a time, while their facets are still in the first-level cache.
        if (numberOfDeferred == DEFERRED_CHUNK) setDeferredNormals();
        return place();
    }
    /// Counts in the `n` facets written from `next()` on, normals and all, leaving the box to the
    /// reader as `place` does; a full batch is delivered with its progress report. `n` is at most
    /// the free places of the batch.
    bool placeAll(std::uint64_t n) {
        pending += n;
        return pending < BATCH_SIZE || deliverWithProgress();
    }
    /// Grows the reader's box.
    void growBox(Vector3D const& p) noexcept { box.add(p); }
    /// Grows the reader's box by a facet's corners, as three calls of `growBox` in this order do.
    void growBox(Vector3D const& a, Vector3D const& b, Vector3D const& c) noexcept { addCorners(box, a, b, c); }
    bool add(Facet const& facet) {
        next() = facet;
        return commit();
    }

    /// Delivers the pending facets, if any, and counts them.
    bool deliver() {
        if (pending == 0) return true;
        setDeferredNormals();
        std::uint64_t const n = pending;
        pending = 0;
        if (!stream.onFacets(batch, n)) return false;
        count += static_cast<std::uint32_t>(n);
        return true;
    }
    /// Delivers the pending facets, if any, followed by the fraction read.
    bool deliverWithProgress() {
        if (pending == 0) return true;
        return deliver() && stream.onFacetProgress(progress ? progress() : 1.0);
    }
    /// The normal end: the pending facets (with a progress report when asked), the box, 1.0 and
    /// the answer of `onClose`.
    bool finish(bool reportAfterLast) {
        if (!(reportAfterLast ? deliverWithProgress() : deliver())) return false;
        return stream.onBoundingBox(box) && stream.onFacetProgress(1.0) && stream.onClose();
    }
    /// Facets taken and not yet delivered.
    std::uint64_t getPending() const noexcept { return pending; }
    /// Drops the pending facets.
    void drop() noexcept {
        pending = 0;
        numberOfDeferred = 0;
    }

    /// Runs `body`, which reads the input and adds facets and returns false when the stream
    /// refused, under the text pattern; then ends the run normally.
    template <class Body>
    bool runTextPattern(Body&& body, bool reportAfterLast) {
        try {
            if (!body()) return false;
        } catch (InterruptedIOException const&) {
            drop();
            return false;
        } catch (EndOfStreamException const&) {
            // The normal end of the data.
        } catch (...) {
            if (!deliver()) return false;
            stream.onBoundingBox(box);
            stream.onClose();
            throw;
        }
        return finish(reportAfterLast);
    }

private:
    void grow(Vertex3D const& v) noexcept { box.add(Vector3D(v.x, v.y, v.z)); }
    void setDeferredNormals() noexcept {
        normalizeAll(crosses, numberOfDeferred);
        for (std::size_t i = 0; i < numberOfDeferred; ++i) {
            Facet& f = batch[deferredSlots[i]];
            f.a.normal = f.b.normal = f.c.normal = Stereolithography::getAsVertex(crosses[i]);
        }
        numberOfDeferred = 0;
    }

    FacetStream& stream;
    BoundingBox3D& box;
    std::uint32_t& count;
    Progress progress;
    Facet batch[BATCH_SIZE]{};
    std::uint64_t pending = 0;
    static constexpr std::size_t DEFERRED_CHUNK = 64;
    /// The cross products of the facets placed by `placeFacet`, and their places in the batch.
    Vector3D crosses[DEFERRED_CHUNK];
    std::uint16_t deferredSlots[DEFERRED_CHUNK]{};
    std::size_t numberOfDeferred = 0;
};

}  // namespace Velk::detail
