/*
 * Runs the input through ASCIISTLReader under the textPattern rule, on a stream that may be
 * unseekable.
 */
#include <geometry/io/ASCIISTLReader.h>

#include "ReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Velk::fuzz::runStreamReader<Velk::ASCIISTLReader>(data, size, {.textPattern = true});
    return 0;
}
