/*
 * Runs DMTReader's read over a seekable stream, with batches of up to 65536 facets; success does
 * not require an onClose.
 */
#include <geometry/io/DMTReader.h>

#include "ReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Velk::fuzz::ReaderRules const rules{.batchesOnly = true, .emptyBatches = true, .maximumBatch = 65536};
    Velk::fuzz::runReader(data, size, rules, true, [](Velk::InputStream& input, Velk::FacetStream& sink) {
        return Velk::DMTReader().read(input, sink);
    });
    return 0;
}
