#pragma once
// Pieces for running readers over damaged input: an input that seeks, delivers a few bytes at a
// time and can fail at a chosen read, a sink that checks the push protocol and can refuse or throw
// at a chosen event, and the damaged copies of a valid file.

#include <geometry/ColorFacetStream.h>
#include <geometry/FacetStream.h>
#include <platform/io/InputStream.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velk::test {

/// An input over bytes in memory: seekable when asked, at most `chunk` bytes a read, and an
/// IOException on the read with the number `failAtRead` (counting from 0).
class HostileInputStream : public InputStream {
public:
    explicit HostileInputStream(std::string bytes_, bool seekable_ = true)
        : bytes(std::move(bytes_)), seekable(seekable_) {}

    std::uint64_t chunk = ~std::uint64_t(0);
    std::int64_t failAtRead = -1;
    /// Tell the end by EndOfStreamException rather than by a read of 0 bytes.
    bool signalsEnd = false;
    /// Whether a read failed.
    bool failed = false;
    /// Reads asked for, failed ones included.
    std::int64_t reads = 0;

    std::uint64_t read(void* buffer, std::uint64_t n) override;
    bool isSeekable() const override { return seekable; }
    std::int64_t seek(std::int64_t offset, int origin) override;
    std::uint64_t getSize() const override { return bytes.size(); }

private:
    std::string bytes;
    bool seekable;
    std::uint64_t position = 0;
};

/// What a sink throws when told to: no library exception, so that a reader cannot mistake it for
/// one of its own.
struct SinkException {};

/// A facet sink that counts what it is given and checks the push protocol: nothing before
/// `onOpen`, after `onClose` or after a refusal; batches of at most `maximumBatch` facets; indexed
/// facets whose corners lie within their batch's vertices; positions and boxes that are finite,
/// when asked. After it threw, only the delivery of pending facets, `onBoundingBox` and `onClose`
/// may follow.
class ProtocolSink : public FacetStream, public ColorFacetStream {
public:
    /// Refuse (answer false) or throw SinkException at the event with this index, from 0; -1 never.
    int refuseAt = -1;
    int throwAt = -1;
    std::uint64_t maximumBatch = 1310;
    /// The run is opened by the caller (readers that send batches only).
    bool openedByCaller = false;
    /// Batches of no facets are allowed (readers whose format says so).
    bool allowEmptyBatches = false;
    /// A refused `onBoundingBox` may be followed by `onClose` (the text pattern's ending on an
    /// exception, which ignores both answers).
    bool closesAfterRefusedBox = false;
    /// Every position given and every box that is not empty must be finite (readers: a position that
    /// is not finite would leave a hole where the facet is dropped).
    bool finitePositions = false;

    std::vector<std::string> faults;
    /// The events received, by name, for the report of a fault.
    std::string trace;
    int events = 0;
    bool refused = false;
    bool threw = false;
    bool closed = false;
    std::uint64_t facets = 0;

    using ColorFacetStream::onFacets;
    using ColorFacetStream::onHighPrecisionFacets;
    using FacetStream::onFacets;
    using FacetStream::onHighPrecisionFacets;
    bool onOpen() override;
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onGroup(std::uint32_t group) override;
    bool onFacets(Vertex3D const* vertices, std::uint64_t numberOfVertices,
                  Stereolithography::ReferenceFacet const* batch, std::uint64_t numberOfFacets) override;
    bool onFacets(Stereolithography::TinyFacet const* batch, std::uint64_t count) override;
    bool onFacets(Facet const* batch, std::uint64_t count) override;
    bool onHighPrecisionFacets(Stereolithography::FacetD const* batch, std::uint64_t count) override;
    bool onFacets(Stereolithography::ColorFacet const* batch, std::uint64_t count) override;
    bool onHighPrecisionFacets(Stereolithography::ColorFacetD const* batch, std::uint64_t count) override;
    bool onFacetProgress(double fraction) override;
    bool onBoundingBox(BoundingBox3D const& box) override;
    bool onFaceId(std::uint32_t id) override;
    bool onClose() override;

private:
    enum Kind { OPEN, CLOSE, BATCH, BOX, OTHER };
    bool event(Kind kind, char const* name);
    bool batch(std::uint64_t count, char const* name);
    void checkPositions(Vertex3D const& v);
    bool isOpen = false;
    bool refusedBox = false;
    std::uint64_t lastBatch = 0;
};

/// Damaged copies of `valid`: every proper prefix, and each byte replaced by each of a few telling
/// values (0x00, 0xFF, 0x7F, '-', '9', '\n') where it differs.
std::vector<std::string> makeDamagedCopies(std::string const& valid);

}  // namespace Velk::test
