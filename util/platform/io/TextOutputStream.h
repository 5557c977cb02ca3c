#pragma once
// Lines of text written to an output stream through a buffer of its own.
//
// Text is handed on when the buffer fills, at `flush`, when the stream is replaced and when the
// object is destroyed. A write that the stream takes only in part marks the text stream as failed;
// `flush` and `isFailed` tell it, so that a writer can answer false for the event that lost text.

#include <platform/Export.h>
#include <platform/io/OutputStream.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace Velk {

class VELK_UTILS_EXPORT TextOutputStream {
public:
    enum Eol { EOL_CRLF = 0, EOL_CR = 1, EOL_LF = 2 };

    TextOutputStream() noexcept;
    /// Writes to `stream`, which stays the caller's.
    explicit TextOutputStream(OutputStream* stream);
    /// Writes to the same stream with the same line end; the text held back stays with `other`.
    TextOutputStream(TextOutputStream const& other);
    TextOutputStream(TextOutputStream&& other) noexcept;
    TextOutputStream& operator=(TextOutputStream const& other);
    TextOutputStream& operator=(TextOutputStream&& other) noexcept;
    /// Hands on what is still held; a failure then goes unreported.
    ~TextOutputStream();

    /// Hands the held text to the old stream, then writes to `stream` (null: nowhere) with a clean
    /// failure mark.
    void setStream(OutputStream* stream);
    OutputStream* getStream() const noexcept { return stream; }
    /// The line end: 0 CR LF, 1 CR, 2 LF.
    void setEol(int mode) noexcept;

    /// Appends `text` to what is held; the stream receives it when the buffer fills or at `flush`.
    void write(std::string_view text);
    /// `text` and the line end.
    void writeLine(std::string_view text);
    /// The line end alone.
    void writeNewLine();

    /// Room for at least `n` characters, to be filled in place and closed with `commit`.
    char* reserve(std::size_t n);
    /// Takes the characters from the room of `reserve` up to `end`.
    void commit(char const* end) noexcept { used = static_cast<std::size_t>(end - buffer.data()); }
    /// Room for at least `n` characters followed by the line end, closed with `commitLine`.
    char* reserveLine(std::size_t n) { return reserve(n + 2); }
    void commitLine(char* end) noexcept;

    /// Hands the held text on. False when this or an earlier write since `setStream` fell short,
    /// or when there is no stream.
    bool flush();
    bool isFailed() const noexcept { return failed; }
    /// Drops the text held back, which the stream then never receives.
    void discard() noexcept { used = 0; }

private:
    void handOn();

    OutputStream* stream = nullptr;
    std::vector<char> buffer;
    std::size_t used = 0;
    char eol[2] = {'\r', '\n'};
    std::size_t eolLength = 2;
    bool failed = false;
};

}  // namespace Velk
