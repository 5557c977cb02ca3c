#pragma once
// Reads binary STL (an 80-byte header, a 32-bit count, 50-byte facet records) into a facet stream
// in batches of up to 1,310 facets.
//
// The facet count comes from the file size, not the count field. The header may carry unit words
// after "application/sla", each introduced by ";": "STRICT", "MM" and "IN". With autoScale on, a
// file marked "IN" is scaled by 25.4; otherwise every file is read at the default scale (1.0).
// Normals are recomputed from the corners unless told otherwise. A file whose coordinates reach
// beyond 1e30, or that is not a number, is refused.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <platform/io/InputStream.h>
#include <platform/math/BoundingBox3D.h>

#include <cstdint>
#include <string>

namespace Velk {

class VELK_GEOMETRY_EXPORT BinarySTLReader {
public:
    enum Unit : std::uint32_t { UNIT_NONE = 0, UNIT_MILLIMETERS = 1, UNIT_INCHES = 2 };
    /// Facets per batch: one read of 65,500 bytes.
    static constexpr std::uint64_t BATCH_SIZE = 1310;
    static constexpr std::uint64_t HEAD_SIZE = 84;
    static constexpr std::uint64_t RECORD_SIZE = 50;

    BinarySTLReader() = default;

    void setStream(FacetStream* stream_) noexcept { stream = stream_; }
    FacetStream* getStream() const noexcept { return stream; }
    void setRecalculateNormals(bool value) noexcept { recalculateNormals = value; }
    bool getRecalculateNormals() const noexcept { return recalculateNormals; }
    void setAutoScale(bool value) noexcept { autoScale = value; }
    void setDefaultScale(double value) noexcept { defaultScale = value; }
    void setScale(double value) noexcept { scale = value; }
    double getScale() const noexcept { return scale; }
    void setBigEndian(bool value) noexcept { bigEndian = value; }
    bool getBigEndian() const noexcept { return bigEndian; }
    /// The unit the last file's header named, UNIT_NONE when it named none.
    Unit getUnit() const noexcept { return unit; }
    /// Whether the last file's header carried "STRICT".
    bool isStrict() const noexcept { return strict; }
    /// Facets delivered by every import of this object together.
    std::uint32_t getNumberOfFacets() const noexcept { return numberOfFacets; }
    /// The input length at the start of the last import.
    std::int64_t getSize() const noexcept { return size; }
    /// The header text of the last file.
    std::wstring const& getDescription() const noexcept { return description; }
    /// The box of every position read, over all imports of this object.
    BoundingBox3D const& getBoundingBox() const noexcept { return boundingBox; }

    /// Reads the file at `path`; IOException with the path when it cannot be opened.
    bool import(std::wstring const& path);
    /// Sends `onOpen`, `onNumberOfFacets`, `onFacetProgress(0.0)`, the batches with progress at
    /// most once a second, `onBoundingBox`, `onFacetProgress(1.0)` and returns `onClose`. False,
    /// with no further event, when the stream refuses, when the input is empty or ends inside the
    /// head or inside a record (the first included: a head and 49 bytes is false), when a read
    /// fails, or when a coordinate lies beyond 1e30 or is not a number; the facets of that batch
    /// are not delivered.
    bool import(InputStream* input);
    /// Whether `path` opens and holds at least a head.
    bool isValid(std::wstring const& path) const;

private:
    struct Batch;
    void readHeader(unsigned char const* head, std::uint64_t length);
    /// Turns `count` records into facets and grows `box` by their positions; false when a
    /// coordinate is not a number.
    bool convert(unsigned char const* records, std::uint64_t count, Facet* facets, double effectiveScale,
                 BoundingBox3D& box) const;

    FacetStream* stream = nullptr;
    BoundingBox3D boundingBox;
    std::wstring description;
    bool strict = false;
    Unit unit = UNIT_NONE;
    bool autoScale = false;
    double defaultScale = 1.0;
    double scale = 1.0;
    std::uint32_t numberOfFacets = 0;
    bool recalculateNormals = true;
    std::int64_t size = 0;
    bool bigEndian = false;
};

}  // namespace Velk
