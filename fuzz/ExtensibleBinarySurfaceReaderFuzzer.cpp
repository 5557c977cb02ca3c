#include <geometry/io/ExtensibleBinarySurfaceReader.h>

#include "ReaderFuzzing.h"

// A facet block goes out whole as one batch, however small or large.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Velk::fuzz::runStreamReader<Velk::ExtensibleBinarySurfaceReader>(data, size,
                                                                     {.emptyBatches = true, .maximumBatch = 33554432});
    return 0;
}
