#pragma once
// The frame of the readers' fuzzing targets: the input as a seekable stream into a sink that checks
// the push protocol. A run must return or throw one of the library's exceptions, keep the
// protocol, deliver only finite positions and boxes, and yield no more facets than the input has
// bytes; anything else stops the fuzzer.

#include <platform/system/Exception.h>
#include <support/DamagedInput.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Velk::fuzz {

struct ReaderRules {
    bool batchesOnly = false;
    bool emptyBatches = false;
    bool textPattern = false;
    std::uint64_t maximumBatch = 1310;
};

[[noreturn]] inline void fail(std::string const& why) {
    std::fprintf(stderr, "fuzzing fault: %s\n", why.c_str());
    std::abort();
}

/// Runs `import(input, sink)` over the bytes, read at once or, after a first byte below 32 that is
/// dropped, a few bytes a time from a stream that cannot seek.
template <class Import>
void runReader(std::uint8_t const* data, std::size_t size, ReaderRules const& rules, bool needsSeek, Import&& import) {
    std::string bytes(reinterpret_cast<char const*>(data), size);
    bool trickle = !bytes.empty() && static_cast<unsigned char>(bytes[0]) < 32 && bytes[0] != '\n';
    std::uint64_t chunk = ~std::uint64_t(0);
    if (trickle) {
        chunk = 1 + static_cast<unsigned char>(bytes[0]) % 7;
        bytes.erase(0, 1);
    }
    test::HostileInputStream input(bytes, needsSeek || !trickle);
    input.chunk = chunk;
    test::ProtocolSink sink;
    sink.openedByCaller = rules.batchesOnly;
    sink.allowEmptyBatches = rules.emptyBatches;
    sink.closesAfterRefusedBox = rules.textPattern;
    sink.finitePositions = true;
    sink.maximumBatch = rules.maximumBatch;
    bool result = false;
    try {
        result = import(input, sink);
    } catch (Exception const&) {
    }
    if (!sink.faults.empty()) fail("protocol: " + sink.faults.front() + " in " + sink.trace);
    if (result && !rules.batchesOnly && !sink.closed) fail("success without onClose");
    if (sink.facets > bytes.size()) {
        fail(std::to_string(sink.facets) + " facets from " + std::to_string(bytes.size()) + " bytes");
    }
}

template <class Reader>
void runStreamReader(std::uint8_t const* data, std::size_t size, ReaderRules const& rules, bool needsSeek = false) {
    runReader(data, size, rules, needsSeek, [](InputStream& input, FacetStream& sink) {
        Reader reader;
        reader.setStream(&sink);
        return reader.import(&input);
    });
}

}  // namespace Velk::fuzz
