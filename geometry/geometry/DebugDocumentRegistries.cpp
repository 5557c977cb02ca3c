// The two static registries of debug documents live in this one source, in this order, so that the
// library creates the CDG registry first and, at unload, ends every open inspect document before it
// ends the CDG documents.

#include <geometry/CDGDocument.h>
#include <geometry/IdocCreator.h>

namespace Velk {

CDGDocument CDGDocument::creator;

namespace {
IdocCreator inspectRegistry;
}

IdocCreator& IdocCreator::getInternal() noexcept { return inspectRegistry; }

}  // namespace Velk
