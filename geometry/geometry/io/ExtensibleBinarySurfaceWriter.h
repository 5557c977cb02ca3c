#pragma once
// Writes the library's own extensible binary surface format (xbsrf) to a caller's stream.
//
// `onOpen` writes the header texts; facets from either stream interface collect in a batch that
// leaves as one block when full, before any other block and at `onClose`, which ends the file with
// "ENDM". In compact mode (the default) a batch is written as merged vertices and 16-bit indices
// ("CFAC"), otherwise as plain corner positions ("FACT"); normals are never stored. Groups, face
// ids, entities, curves and trimmed surfaces are written as blocks of their own. A writer is opened
// once. Every event answers false when a write falls short or a block cannot be represented, and,
// writing nothing, for what the reader would refuse: a corner that is not finite once read at the
// scale the header sets, a text of more than 1 MiB or with a key value the reader cannot take, a
// curve or surface count beyond 1,048,576, a missing array.

#include <geometry/ColorFacetStream.h>
#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/io/ExtensibleBinarySurface.h>
#include <geometry/io/WriterOutput.h>
#include <platform/system/Date.h>
#include <utility/Buffer.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Velk {

class NURBSCurve;
class TrimmedNURBSSurface;

class VELK_GEOMETRY_EXPORT ExtensibleBinarySurfaceWriter : public FacetStream, public ColorFacetStream {
public:
    static constexpr xbsrf::Unit UNIT_MILLIMETERS = xbsrf::UNIT_MILLIMETERS;
    /// Batch capacity limits: every compact batch's indices stay within 16 bits.
    static constexpr std::uint32_t MINIMUM_BATCH = 128;
    static constexpr std::uint32_t MAXIMUM_COMPACT_BATCH = 16384;

    /// No stream: the first block written throws NullPointerException.
    ExtensibleBinarySurfaceWriter();
    /// Writes to the caller's stream, which the writer never closes.
    explicit ExtensibleBinarySurfaceWriter(OutputStream* stream);

    void setUnit(xbsrf::Unit value) noexcept { unit = value; }
    xbsrf::Unit getUnit() const noexcept { return unit; }
    /// Kept; no block carries it.
    void setDescription(std::string const& text) { description = text; }
    void setSubformat(xbsrf::Subformat value, unsigned int version) noexcept {
        subformat = value;
        subformatVersion = version;
    }
    /// Batches as "CFAC" (true) or "FACT" (false); read by `onOpen` and fixed for the run.
    void setCompactFacets(bool value) noexcept { compactFacets = value; }
    /// Coloured facets switch the group to their colour word.
    void setUseColorAsGroup(bool value) noexcept { colorAsGroup = value; }
    /// Corners closer than this merge in a compact batch; 0 merges equal corners only.
    void setMergingTolerance(double value) noexcept { mergingTolerance = value; }
    /// With true (the default) a group equal to the current one is not written even before any
    /// group was.
    void setIgnoreWrittenGroup(bool value) noexcept { ignoreWrittenGroup = value; }
    /// Requested batch capacity in facets, at least 128 and in compact mode at most 16,384; read
    /// by `onOpen`.
    void setCompressionLevel(unsigned int value) noexcept { compressionLevel = value; }
    unsigned int getCompressionLevel() const noexcept { return compressionLevel; }
    void setWriteDateTime(bool value) noexcept { writeDateTime = value; }
    /// The time for "DATETIME" instead of the present one; a value of 0 means now.
    void setGenerationTime(Date const& value) noexcept { generationTime = value; }
    void setClosed(bool value) noexcept { closed = value; }
    bool getClosed() const noexcept { return closed; }
    /// With true, batches leave only through `flushFacets`: a full batch refuses further facets and
    /// every block that would flush first refuses while facets are pending.
    void setManualFacetBatching(bool value) noexcept { manualBatching = value; }
    void setWriter(std::string const& name) { writerName = name; }
    void setUsername(std::string const& name) { userName = name; }
    void setSourcePath(std::string const& path) { sourcePath = path; }
    /// Surfaces as "NSRF" (true, the default) or as "NSRP" with flag and loops (false).
    void setUseLegacyNURBS(bool value) noexcept { legacyNURBS = value; }
    /// Header texts and comments, written by the next `onOpen` after the fixed texts. False, and
    /// nothing kept, for a text the reader refuses: one longer than 1 MiB, or a key text whose value
    /// it cannot take ("VERSION" other than "1", "SUBFORMAT" or "SUBFORMAT_VERSION" that is no
    /// unsigned number, "UNIT" other than "MM" and "IN", "SCALE" that is not a positive number,
    /// "CLOSED" other than "TRUE" and "FALSE"). A "UNIT" or "SCALE" text sets the scale at which
    /// the reader takes the positions, and with it the positions that the writer takes.
    bool addText(std::string const& text);
    /// False, and nothing kept, for a comment longer than 1 MiB.
    bool addComment(std::string const& text);
    std::uint32_t getCurrentGroup() const noexcept { return currentGroup; }
    /// Facets written in blocks since `onOpen`; those still batched are not counted.
    std::uint64_t getNumberOfFacets() const noexcept { return facetsWritten; }

    /// Writes the header; false when opened before, a write falls short or a text or comment is
    /// longer than 1 MiB (then nothing is written).
    bool onOpen() override;
    bool onNumberOfFacets(std::uint64_t count) override;
    bool onGroup(std::uint32_t group) override;
    /// Written at once as one "CFAC" block without padding, after the pending batch; false before
    /// `onOpen` or for an index outside the vertices. Vertices no facet uses are left out when
    /// there are more than three a facet.
    bool onFacets(Vertex3D const* vertices, std::uint64_t numberOfVertices,
                  Stereolithography::ReferenceFacet const* facets, std::uint64_t numberOfFacets) override;
    bool onFacets(Stereolithography::TinyFacet const* facets, std::uint64_t count) override;
    bool onFacets(Facet const* facets, std::uint64_t count) override;
    bool onHighPrecisionFacets(Stereolithography::FacetD const* facets, std::uint64_t count) override;
    bool onFacets(Stereolithography::ColorFacet const* facets, std::uint64_t count) override;
    bool onHighPrecisionFacets(Stereolithography::ColorFacetD const* facets, std::uint64_t count) override;
    bool onFacetProgress(double fraction) override;
    bool onBoundingBox(BoundingBox3D const& box) override;
    bool onFaceId(std::uint32_t id) override;
    /// Writes the pending batch and "ENDM"; false when the writer was never opened (after "ENDM").
    bool onClose() override;

    /// Writes the pending batch.
    bool flushFacets();
    /// As the indexed batch, also before `onOpen`; false for facets without vertices.
    bool onCompactFacets(Vertex3D const* vertices, std::uint64_t vertexCount,
                         Stereolithography::ReferenceFacet const* facets, std::uint64_t facetCount);
    /// Written at once, ahead of facets still batched; false for a curve without control points or
    /// knots, or with more than 1,048,576 of either.
    bool onCurve(NURBSCurve const& curve);
    bool onCurves(NURBSCurve const* curves, unsigned int count);
    /// Written at once, ahead of facets still batched; false for a surface without control points,
    /// with a count beyond 1,048,576 (control points in a direction, knots, trimming curves, loops),
    /// a trimming curve without control points or, in the extended layout, a loop whose curves do
    /// not run forward within the trimming curves.
    bool onSurface(TrimmedNURBSSurface const& surface);
    bool onSurfaces(TrimmedNURBSSurface const* surfaces, unsigned int count);
    bool onBeginEntity(unsigned int id);
    /// False when no entity is open.
    bool onEndEntity();
    bool onFaceIds(unsigned int id);

private:
    class SortVertices;
    class Block;

    bool write(void const* bytes, std::uint64_t n);
    bool writeBlock(Block const& block);
    bool writeHeader();
    bool writeText(std::string const& text);
    bool writeComment(std::string const& text);
    bool writeTextBlock(char const* tag, std::string const& text);
    bool writeGroup(unsigned int group);
    bool writeBeginEntity(unsigned int id);
    bool writeEndEntity();
    bool writeColor(xbsrf::RGBA const& color);
    bool writeMaterial(xbsrf::Material const& material);
    bool writeClass(std::string const& name);
    bool writeInstance(unsigned int classId, std::vector<std::uint8_t> const& data);
    unsigned getClassId(std::string const& name) const;
    bool isWritableIndexed(Vertex3D const* vertices, std::uint64_t vertexCount,
                           Stereolithography::ReferenceFacet const* facets, std::uint64_t facetCount) const;
    float getPositionLimit() const noexcept;
    std::vector<std::string> getHeaderTexts() const;
    bool writeIndexed(Vertex3D const* vertices, std::uint64_t vertexCount,
                      Stereolithography::ReferenceFacet const* facets, std::uint64_t facetCount);
    bool writeCompact(Vertex3D const* vertices, std::uint64_t vertexCount,
                      Stereolithography::ReferenceFacet const* facets, std::uint64_t facetCount, bool pad);
    bool pushFacet(xbsrf::Facet const& facet);
    template <class Record, class Corners>
    bool takeFacets(Record const* records, std::uint64_t count, Corners corners);
    bool flushFacetsImpl(bool force);
    bool flushPlain();
    bool flushCompact();
    bool isOpen() const noexcept { return opened; }

    bool legacyNURBS = true;
    xbsrf::Unit unit = xbsrf::UNIT_NONE;
    std::string description;
    xbsrf::Subformat subformat = xbsrf::SUBFORMAT_NONE;
    std::uint32_t subformatVersion = 0;
    std::uint64_t facetsWritten = 0;
    WriterOutput output;
    bool compactFacets = true;
    bool colorAsGroup = false;
    double mergingTolerance = 0.0;
    std::uint32_t currentGroup = 0;
    bool groupWritten = false;
    bool ignoreWrittenGroup = true;
    std::vector<std::uint32_t> entities;
    std::uint32_t compressionLevel = 16384;
    bool writeDateTime = false;
    bool closed = false;
    bool manualBatching = false;
    std::string writerName;
    std::string userName;
    std::string sourcePath;
    Date generationTime;
    Buffer<xbsrf::Facet> batch;
    std::uint64_t pending = 0;
    bool opened = false;
    /// The largest position magnitude the reader takes back at the scale the header sets.
    float positionLimit = 0;
    bool compactRun = true;
    std::vector<std::uint32_t> vertexOrder;
    std::vector<Vertex3D> mergedVertices;
    std::vector<Stereolithography::ReferenceFacet> indexedFacets;
    std::uint32_t classCounter = 0;
    std::map<std::string, std::uint32_t> classes;
    std::vector<double> scratch;
    std::uint32_t currentFaceId = 0;
    bool faceIdWritten = false;
    std::list<std::string> texts;
    std::list<std::string> comments;
};

}  // namespace Velk
