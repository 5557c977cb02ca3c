/*
 * Answers true to the format-only events, so a consumer overrides just those it needs and an
 * unhandled subformat does not fail the import.
 */
#include <geometry/io/ExtensibleBinarySurfaceStream.h>

namespace Velk {

ExtensibleBinarySurfaceStream::~ExtensibleBinarySurfaceStream() = default;
bool ExtensibleBinarySurfaceStream::onSubformat(xbsrf::Subformat) { return true; }
bool ExtensibleBinarySurfaceStream::onSubformatVersion(unsigned int) { return true; }
bool ExtensibleBinarySurfaceStream::onBeginEntity(unsigned int) { return true; }
bool ExtensibleBinarySurfaceStream::onEndEntity() { return true; }

}  // namespace Velk
