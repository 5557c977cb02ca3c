#pragma once
// Writes binary STL from either facet interface: an 84-byte head (80 bytes of header text padded
// with spaces, then the facet count) and one 50-byte record per facet. Normals are recomputed from
// the corners; a coloured facet keeps the low 16 bits of its colour word as the attribute.
//
// The head is written before the first record with the count announced (or 0), or at `onClose` in
// a run without records, and again at `onClose` with the final count when the stream can seek. A
// write that falls short makes the event return false, and one that takes no byte at all throws
// IOException "Would block.".

#include <geometry/ColorFacetStream.h>
#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/io/WriterOutput.h>
#include <utility/Buffer.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT BinarySTLWriter : public FacetStream, public ColorFacetStream {
public:
    enum Unit : std::uint32_t { UNIT_NONE = 0, UNIT_MILLIMETERS = 1, UNIT_INCHES = 2 };
    static constexpr std::uint64_t BATCH_SIZE = 1310;
    static constexpr std::uint64_t RECORD_SIZE = 50;

    BinarySTLWriter();
    /// Creates the file at `onOpen` and closes it at `onClose`.
    explicit BinarySTLWriter(std::wstring const& fileName);
    /// Writes to the caller's stream, which the writer never closes.
    explicit BinarySTLWriter(OutputStream* stream);
    BinarySTLWriter(BinarySTLWriter const& other);
    BinarySTLWriter& operator=(BinarySTLWriter const& other);
    /// A file still open from an abandoned run is closed here.
    ~BinarySTLWriter() override;

    void setStrict(bool value) noexcept { strict = value; }
    bool getStrict() const noexcept { return strict; }
    void setUnit(Unit value) noexcept { unit = value; }
    Unit getUnit() const noexcept { return unit; }
    /// Free text after the unit words; the header keeps the first 80 characters of the whole text.
    void setDescription(std::string const& text) { description = text; }
    /// Facets written since `onOpen`.
    std::uint64_t getNumberOfFacets() const noexcept { return numberOfFacets; }
    void abort() noexcept { aborting = true; }
    bool isAborting() const noexcept { return aborting; }

    /// Mends the count of an existing file in place. Flag 2: the count becomes the number of whole
    /// records and a partial one is cut off. Flag 1: a file longer than its count says is cut after
    /// the records it announces. True when the file is consistent or was mended.
    static bool repair(std::wstring const& path, unsigned flags);

    /// False while a run is open, or without a name and a stream; IOException when the named file
    /// cannot be created (the writer can then be opened again).
    bool onOpen() override;
    /// Writes the head with this count unless it is written already.
    bool onNumberOfFacets(std::uint64_t count) override;
    using FacetStream::onFacets;
    /// Refuses, writing nothing of it, a batch without an array or with a coordinate that its
    /// reader refuses: one beyond plus or minus 1e30 (1e30 / 25.4 in a file marked as inches, by
    /// the unit or by a word of the description), or one that is not a number.
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    bool onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) override;
    using ColorFacetStream::onHighPrecisionFacets;
    using FacetStream::onHighPrecisionFacets;
    bool onFacetProgress(double fraction) override;
    bool onBoundingBox(BoundingBox3D const& box) override;
    /// Rewrites the head with the final count, and the unit and description as they stand, on a
    /// seekable stream; writes the head with the count 0 to a stream that cannot seek when no
    /// record or count came. Releases a file the writer created. False when the run was not open,
    /// a write of the run cut the head or a record short (even one whose event answered false
    /// already), or a unit set after records were written makes the reader scale them beyond its
    /// limit (the head is rewritten all the same, and the file is refused as a whole).
    bool onClose() override;

private:
    bool isOpen() const noexcept { return open; }
    bool writeHead(std::uint64_t count);
    std::string getHeaderText() const;
    bool ensureHead();
    template <class Record>
    bool writeRecords(Record const* batch, std::uint64_t count);
    /// Writes the first `n` records of the buffer; how many of them reached the stream whole.
    std::uint64_t writeBuffer(std::uint64_t n);

    bool aborting = false;
    bool strict = false;
    Unit unit = UNIT_NONE;
    std::string description;
    WriterOutput output;
    bool open = false;
    std::uint64_t numberOfFacets = 0;
    bool headerWritten = false;
    /// The scale its reader applies to the records under the head written, by the head's words.
    double headScale = 1.0;
    /// The largest coordinate magnitude of the records written in this run.
    float writtenPeak = 0.0f;
    /// A write of this run cut the head or a record short: its reader refuses the file.
    bool fellShort = false;
    Buffer<unsigned char> records;
};

}  // namespace Velk
