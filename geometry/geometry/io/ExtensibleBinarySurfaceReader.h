#pragma once
// Reads the library's own extensible binary surface format (xbsrf) and pushes facets to a facet
// stream, trimmed surfaces to a surface stream and curves to a curve stream, any of which may be
// left unset. Surfaces and curves are also kept for the caller, and accumulate over imports.
//
// Facet positions are multiplied by the scale: each import starts from the caller's scale, and a
// "UNIT" or "SCALE" text in the file changes it for the blocks after it. Malformed input, a refused
// facet batch and any exception make `import` answer false without `onClose`; what was delivered
// before stays delivered.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/NURBSStreams.h>
#include <geometry/io/ExtensibleBinarySurface.h>
#include <geometry/io/ExtensibleBinarySurfaceStream.h>
#include <platform/io/InputStream.h>
#include <platform/math/NURBSCurve.h>
#include <platform/math/TrimmedNURBSSurface.h>
#include <platform/system/Date.h>

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT ExtensibleBinarySurfaceReader {
public:
    static constexpr xbsrf::Unit UNIT_MILLIMETERS = xbsrf::UNIT_MILLIMETERS;

    ExtensibleBinarySurfaceReader() = default;
    /// The copy owns copies of the surfaces read.
    ExtensibleBinarySurfaceReader(ExtensibleBinarySurfaceReader const& other);
    ExtensibleBinarySurfaceReader(ExtensibleBinarySurfaceReader&& other) noexcept;
    ExtensibleBinarySurfaceReader& operator=(ExtensibleBinarySurfaceReader const& other);
    ExtensibleBinarySurfaceReader& operator=(ExtensibleBinarySurfaceReader&& other) noexcept;
    /// Deletes the surfaces read.
    ~ExtensibleBinarySurfaceReader();

    void setStream(FacetStream* stream) noexcept { facetStream = stream; }
    FacetStream* getStream() const noexcept { return facetStream; }
    void setSurfaceStream(TrimmedNURBSSurfaceStream* stream) noexcept { surfaceStream = stream; }
    TrimmedNURBSSurfaceStream* getSurfaceStream() const noexcept { return surfaceStream; }
    void setCurveStream(NURBSCurveStream* stream) noexcept { curveStream = stream; }
    NURBSCurveStream* getCurveStream() const noexcept { return curveStream; }
    /// Makes `stream` the consumer of everything, in place of the three streams.
    void setOutputStream(ExtensibleBinarySurfaceStream* stream) noexcept;
    ExtensibleBinarySurfaceStream* getOutputStream() const noexcept { return outputStream; }

    /// Decode the blocks of that kind (true) or skip them; facets and curves are on by default,
    /// surfaces off.
    void setCollectFacets(bool value) noexcept { collectFacets = value; }
    void setCollectSurfaces(bool value) noexcept { collectSurfaces = value; }
    void setCollectCurves(bool value) noexcept { collectCurves = value; }

    /// The factor each import starts with; `getScale` tells the one the last file left in force.
    void setScale(double value) noexcept { scale = startScale = value; }
    double getScale() const noexcept { return scale; }
    /// Kept; the file's own unit decides.
    void setAutoScale(bool value) noexcept { autoScale = value; }
    void setDefaultScale(double value) noexcept { defaultScale = value; }

    /// The file must carry the subformat `value` with exactly `version`.
    void expectExactSubformatVersion(xbsrf::Subformat value, unsigned int version) noexcept;
    /// The file must carry the subformat `value` with `version` or a later one.
    void expectMinimumSubformatVersion(xbsrf::Subformat value, unsigned int version) noexcept;
    /// Kept; the import does not consult it.
    void registerClass(std::string const& name) { classes.insert(name); }

    /// Facets delivered, over all imports.
    unsigned int getNumberOfFacets() const noexcept { return numberOfFacets; }
    xbsrf::Unit getUnit() const noexcept { return unit; }
    bool isClosed() const noexcept { return closed; }
    std::vector<NURBSCurve>& getCurves() noexcept { return curves; }
    std::vector<NURBSCurve> const& getCurves() const noexcept { return curves; }
    /// Owned by the reader until it is destroyed.
    std::vector<TrimmedNURBSSurface*>& getTrimmedSurfaces() noexcept { return surfaces; }
    std::vector<TrimmedNURBSSurface*> const& getTrimmedSurfaces() const noexcept { return surfaces; }
    /// The texts and comments read, over all imports.
    std::list<std::string> const& getTexts() const noexcept { return texts; }
    std::list<std::string> const& getComments() const noexcept { return comments; }
    /// Not filled by the import.
    std::string const& getWriter() const noexcept { return writerName; }
    Date const& getGenerationTime() const noexcept { return generationTime; }
    std::int64_t getSize() const noexcept { return size; }

    /// Reads the file at `path`; IOException with the path when it cannot be opened.
    bool import(std::wstring const& path);
    /// Reads one xbsrf stream to its "ENDM" or its end, which may come at a block boundary as a
    /// read of no bytes or as EndOfStreamException. False when no stream is set, when the facet
    /// stream refuses `onOpen` (whose exceptions reach the caller), for malformed input, and when
    /// an expected subformat is missing from a file without "ENDM".
    bool import(InputStream* input);
    /// Whether the file at `path` starts with the format's namespace text.
    static bool isValid(std::wstring const& path);

private:
    struct Run;
    void release() noexcept;
    void copySurfaces(std::vector<TrimmedNURBSSurface*> const& from);

    FacetStream* facetStream = nullptr;
    TrimmedNURBSSurfaceStream* surfaceStream = nullptr;
    NURBSCurveStream* curveStream = nullptr;
    ExtensibleBinarySurfaceStream* outputStream = nullptr;
    std::string writerName;
    Date generationTime;
    bool closed = false;
    xbsrf::Unit unit = xbsrf::UNIT_NONE;
    bool autoScale = false;
    double defaultScale = 1.0;
    double scale = 1.0;
    double startScale = 1.0;
    unsigned int numberOfFacets = 0;
    std::int64_t size = 0;
    std::uint32_t subformat = 0;
    std::uint32_t subformatVersion = 0;
    std::uint32_t expectedSubformat = 0;
    std::uint32_t expectedSubformatVersion = 0;
    bool exactVersion = false;
    bool subformatSeen = false;
    bool subformatVersionSeen = false;
    std::list<std::string> texts;
    std::list<std::string> comments;
    std::uint32_t currentGroup = 0;
    std::uint32_t currentFaceId = 0;
    xbsrf::RGBA currentColor{};
    xbsrf::Material currentMaterial{};
    std::set<std::string> classes;
    bool collectFacets = true;
    bool collectSurfaces = false;
    bool collectCurves = true;
    std::vector<TrimmedNURBSSurface*> surfaces;
    std::vector<NURBSCurve> curves;
    std::vector<double> scratch;
};

}  // namespace Velk
