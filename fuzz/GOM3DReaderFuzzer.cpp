/*
 * Runs the input through GOM3DReader under the default rules, on a stream that can seek.
 */
#include <geometry/io/GOM3DReader.h>

#include "ReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Velk::fuzz::runStreamReader<Velk::GOM3DReader>(data, size, {}, true);
    return 0;
}
