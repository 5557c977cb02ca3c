/*
 * Runs the input through MD3Reader under the default rules; seeking may be withheld.
 */
#include <geometry/io/MD3Reader.h>

#include "ReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Velk::fuzz::runStreamReader<Velk::MD3Reader>(data, size, {});
    return 0;
}
