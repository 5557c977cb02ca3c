/*
 * Runs the input through StanfordReader, with the textPattern rule for binary PLY as well.
 */
#include <geometry/io/StanfordReader.h>

#include "ReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Velk::fuzz::runStreamReader<Velk::StanfordReader>(data, size, {.textPattern = true});
    return 0;
}
