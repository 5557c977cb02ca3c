#pragma once
// Runs a text reader over bytes in memory and keeps what its stream saw.

#include <support/MemoryStreams.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Velk::test {

struct TextImport {
    bool result = false;
    RecordingStream sink;
};

/// Imports `text` delivered `chunk` bytes at a time; exceptions reach the caller.
template <class Reader>
TextImport importText(std::string const& text, Reader& reader, std::uint64_t chunk = ~std::uint64_t(0)) {
    TextImport run;
    MemoryInputStream input(text, chunk);
    reader.setStream(&run.sink);
    run.result = reader.import(&input);
    EXPECT_TRUE(run.sink.faults.empty()) << run.sink.faults.front();
    return run;
}

template <class Reader>
TextImport importText(std::string const& text, std::uint64_t chunk = ~std::uint64_t(0)) {
    Reader reader;
    return importText(text, reader, chunk);
}

/// `text` with every LF replaced by `eol`.
inline std::string withLineEnds(std::string const& text, std::string const& eol) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += eol;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace Velk::test
