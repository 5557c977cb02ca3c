#include <geometry/io/ExtensibleBinarySurfaceReader.h>

#include "ReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Velk::fuzz::runStreamReader<Velk::ExtensibleBinarySurfaceReader>(data, size, {});
    return 0;
}
