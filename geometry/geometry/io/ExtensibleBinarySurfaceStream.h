#pragma once
// The consumer of everything an xbsrf file carries: facets, trimmed surfaces and curves, and the
// events only this format has. Attach one with `ExtensibleBinarySurfaceReader::setOutputStream`;
// group and face-id events then reach it once, through its facet part.

#include <geometry/Export.h>
#include <geometry/FacetStream.h>
#include <geometry/NURBSStreams.h>
#include <geometry/io/ExtensibleBinarySurface.h>

#include <cstdint>

namespace Velk {

class VELK_GEOMETRY_EXPORT ExtensibleBinarySurfaceStream : public FacetStream,
                                                           public TrimmedNURBSSurfaceStream,
                                                           public NURBSCurveStream {
public:
    ExtensibleBinarySurfaceStream() = default;
    ~ExtensibleBinarySurfaceStream() override;

    using FacetStream::onFaceId;
    using FacetStream::onGroup;

    /// The file's "SUBFORMAT" number; false fails the import.
    virtual bool onSubformat(xbsrf::Subformat subformat);
    /// The file's "SUBFORMAT_VERSION" number; false fails the import.
    virtual bool onSubformatVersion(unsigned int version);
    /// An entity opens or closes; the answer is ignored.
    virtual bool onBeginEntity(unsigned int id);
    virtual bool onEndEntity();
};

}  // namespace Velk
