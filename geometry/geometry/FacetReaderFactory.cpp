/*
 * Gives readers default answers and turns an import by path into an import from a stream.
 */
#include <geometry/FacetReaderFactory.h>
#include <platform/io/FileInputStream.h>
#include <platform/system/FileSystem.h>

namespace Velk {

FacetReaderFactory::~FacetReaderFactory() = default;

std::uint32_t FacetReaderFactory::FacetReader::getCapabilities() { return 0; }

Reference<ModelShape> FacetReaderFactory::FacetReader::importModel(std::wstring const&, ProgressListener*) {
    return {};
}

bool FacetReaderFactory::FacetReader::import(InputStream*, ProgressListener*) { return false; }

bool FacetReaderFactory::FacetReader::import(std::wstring const& path, ProgressListener* listener) {
    Validified<std::wstring> const local = FileSystem::getAsLocalPath(path);
    if (!local.isValid()) return false;
    FileInputStream input(local.getValue(), 80);
    // Dispatches virtually to the derived reader's stream import. `input` is a local, so that
    // reader must not keep the pointer past the call.
    return import(&input, listener);
}

}  // namespace Velk
