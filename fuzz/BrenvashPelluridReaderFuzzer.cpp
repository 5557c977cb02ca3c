/*
 * Runs the input through BrenvashPelluridReader under the textPattern rule; seeking may be
 * withheld.
 */
#include <geometry/io/BrenvashPelluridReader.h>

#include "ReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Velk::fuzz::runStreamReader<Velk::BrenvashPelluridReader>(data, size, {.textPattern = true});
    return 0;
}
