/*
 * Hands each fuzzer input to `WavefrontObjectReader` through `runStreamReader`, with `textPattern`
 * switched on.
 */
#include <geometry/io/WavefrontObjectReader.h>

#include "ReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Velk::fuzz::runStreamReader<Velk::WavefrontObjectReader>(data, size, {.textPattern = true});
    return 0;
}
