/*
 * Collects text in one buffer and passes it to the stream in large writes. `write`, `writeLine`
 * and `writeNewLine` follow the same path that callers may use directly: reserve room, fill it,
 * commit the new end. `handOn` is the one place that calls the stream, and a short write there
 * sets `failed`, which stays set through later successful writes.
 */
#include <platform/io/TextOutputStream.h>

#include <cstring>
#include <utility>

namespace Velk {
namespace {

constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;

}  // namespace

TextOutputStream::TextOutputStream() noexcept = default;
TextOutputStream::TextOutputStream(OutputStream* stream_) : stream(stream_) {}
// A copy writes to the same stream but does not take the text held back, which would otherwise
// reach the stream twice.
TextOutputStream::TextOutputStream(TextOutputStream const& other)
    : stream(other.stream), eolLength(other.eolLength), failed(other.failed) {
    std::memcpy(eol, other.eol, sizeof eol);
}
TextOutputStream::TextOutputStream(TextOutputStream&& other) noexcept
    : stream(other.stream),
      buffer(std::move(other.buffer)),
      used(std::exchange(other.used, 0)),
      eolLength(other.eolLength),
      failed(other.failed) {
    std::memcpy(eol, other.eol, sizeof eol);
}
// The held text goes out before `stream` changes, or it would land in the other's stream.
TextOutputStream& TextOutputStream::operator=(TextOutputStream const& other) {
    if (this == &other) return *this;
    handOn();
    stream = other.stream;
    std::memcpy(eol, other.eol, sizeof eol);
    eolLength = other.eolLength;
    failed = other.failed;
    return *this;
}
TextOutputStream& TextOutputStream::operator=(TextOutputStream&& other) noexcept {
    if (this == &other) return *this;
    try {
        handOn();
    } catch (...) {
        failed = true;
    }
    stream = other.stream;
    buffer = std::move(other.buffer);
    used = std::exchange(other.used, 0);
    std::memcpy(eol, other.eol, sizeof eol);
    eolLength = other.eolLength;
    failed = other.failed;
    return *this;
}

TextOutputStream::~TextOutputStream() {
    try {
        handOn();
    } catch (...) {
        // A destructor cannot report; the writer learns of losses through `flush`.
    }
}

void TextOutputStream::setStream(OutputStream* stream_) {
    handOn();
    stream = stream_;
    failed = false;
}

// With a single-character end `eol[1]` is ignored. A mode outside the three gives a lone CR.
void TextOutputStream::setEol(int mode) noexcept {
    eol[0] = mode == EOL_LF ? '\n' : '\r';
    eol[1] = '\n';
    eolLength = mode == EOL_CRLF ? 2 : 1;
}

void TextOutputStream::handOn() {
    if (used == 0) return;
    // `used` is cleared before the write, so text is not sent again after a short write or an
    // exception.
    std::size_t const n = std::exchange(used, 0);
    if (stream == nullptr || stream->write(buffer.data(), n) != n) failed = true;
}

// With 65536 bytes of buffer, 65530 used and `n` = 10, only 6 are free, so the held text is handed
// on and the room starts at the front. Nothing is held when the buffer is resized, but earlier
// room pointers become invalid.
char* TextOutputStream::reserve(std::size_t n) {
    if (buffer.size() - used < n) {
        handOn();
        if (buffer.size() < n || buffer.size() < BUFFER_SIZE) buffer.resize(n > BUFFER_SIZE ? n : BUFFER_SIZE);
    }
    return buffer.data() + used;
}

// Both bytes are copied whatever the length, which is why `reserveLine` adds 2. For LF the second
// lies past the committed end and is overwritten later.
void TextOutputStream::commitLine(char* end) noexcept {
    end[0] = eol[0];
    end[1] = eol[1];
    commit(end + eolLength);
}

void TextOutputStream::write(std::string_view text) {
    if (text.empty()) return;
    char* const room = reserve(text.size());
    std::memcpy(room, text.data(), text.size());
    commit(room + text.size());
}

void TextOutputStream::writeLine(std::string_view text) {
    char* const room = reserveLine(text.size());
    if (!text.empty()) std::memcpy(room, text.data(), text.size());
    commitLine(room + text.size());
}

void TextOutputStream::writeNewLine() { commitLine(reserveLine(0)); }

bool TextOutputStream::flush() {
    handOn();
    return stream != nullptr && !failed;
}

}  // namespace Velk
