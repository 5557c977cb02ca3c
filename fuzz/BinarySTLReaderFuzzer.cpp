/*
 * Runs the same input through BinarySTLReader twice, with the big-endian setting off and then on,
 * each time with a new reader, stream and sink. Empty batches are allowed, and seeking may be
 * withheld.
 */
#include <geometry/io/BinarySTLReader.h>

#include "ReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    for (bool bigEndian : {false, true}) {
        Velk::fuzz::runReader(data, size, {.emptyBatches = true}, false,
                              [bigEndian](Velk::InputStream& input, Velk::FacetStream& sink) {
                                  Velk::BinarySTLReader reader;
                                  reader.setBigEndian(bigEndian);
                                  reader.setStream(&sink);
                                  return reader.import(&input);
                              });
    }
    return 0;
}
