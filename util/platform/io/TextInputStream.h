#pragma once
// Lines and bytes read from an input stream through a buffer of its own.
//
// A line ends at LF, CR LF or a lone CR, also where the end falls across two reads; a last line
// without an end is delivered. Exactly the line end is consumed, so binary data may follow a line
// and be read with `readAll` or `take`.

#include <platform/Export.h>
#include <platform/io/InputStream.h>
#include <platform/io/SequentialLineReader.h>

#include <cstdint>
#include <vector>

namespace Velk {

class VELK_UTILS_EXPORT TextInputStream : public SequentialLineReader {
public:
    /// Reads from `input`, which stays the caller's.
    explicit TextInputStream(InputStream* input);
    TextInputStream(TextInputStream const&) = delete;
    TextInputStream& operator=(TextInputStream const&) = delete;
    ~TextInputStream() override;

    /// The next line; EndOfStreamException once the input is exhausted. A read error of the input
    /// is thrown as it comes.
    Line readLine() final;
    /// Exactly `n` bytes into `out`; EndOfStreamException when the input ends first.
    void readAll(void* out, std::uint64_t n);
    /// The next `n` bytes, consumed, valid until the next read; EndOfStreamException when the
    /// input ends first.
    unsigned char const* take(std::size_t n);

    /// Bytes consumed so far: lines with their ends, and binary reads.
    std::uint64_t getBytesRead() const noexcept { return bytesRead; }
    /// The length of the input when it tells one, else 0.
    std::uint64_t getExpectedBytesToRead() const;

private:
    bool fill();
    std::size_t findCR(std::size_t limit);

    InputStream* input;
    std::vector<char> buffer;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint64_t bytesRead = 0;
    bool exhausted = false;
    // The CR search ahead, so that lines need only look for LF: no CR lies in [begin, cr), and
    // when `crFound` the byte at `cr` is one.
    std::size_t cr = 0;
    bool crFound = false;
};

}  // namespace Velk
