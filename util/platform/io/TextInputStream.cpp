#include <platform/io/TextInputStream.h>
#include <platform/system/Exception.h>

#include <cstring>

namespace Velk {
namespace {

constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;

}  // namespace

SequentialLineReader::~SequentialLineReader() = default;

TextInputStream::TextInputStream(InputStream* input_) : input(input_), buffer(BUFFER_SIZE + 1) {}
TextInputStream::~TextInputStream() = default;

std::uint64_t TextInputStream::getExpectedBytesToRead() const { return input != nullptr ? input->getSize() : 0; }

// Moves the unread bytes to the front, grows the buffer when they fill it, and reads more; false
// at the end of the input. One byte always stays free for the NUL after a last line.
bool TextInputStream::fill() {
    if (exhausted || input == nullptr) return false;
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        crFound = crFound && cr >= begin;
        cr = cr >= begin ? cr - begin : 0;
        begin = 0;
    }
    if (end + 1 >= buffer.size()) buffer.resize(buffer.size() * 2);
    std::uint64_t const got = input->read(buffer.data() + end, buffer.size() - 1 - end);
    if (got == 0) {
        exhausted = true;
        return false;
    }
    end += static_cast<std::size_t>(got);
    return true;
}

// The first CR from `begin` before the buffer index `limit`, at most `end`; `limit` when there is
// none. All that is buffered is searched at once, so a file without CRs is searched once a fill.
inline std::size_t TextInputStream::findCR(std::size_t limit) {
    if (cr < begin) {
        cr = begin;
        crFound = false;
    }
    if (!crFound && cr < limit) {
        void const* const found = std::memchr(buffer.data() + cr, '\r', end - cr);
        crFound = found != nullptr;
        cr = crFound ? static_cast<std::size_t>(static_cast<char const*>(found) - buffer.data()) : end;
    }
    return crFound && cr < limit ? cr : limit;
}

SequentialLineReader::Line TextInputStream::readLine() {
    std::size_t scanned = 0;  // from `begin`: bytes known to hold no line end
    for (;;) {
        char* const from = buffer.data() + begin + scanned;
        std::size_t const rest = end - begin - scanned;
        char* stop = static_cast<char*>(std::memchr(from, '\n', rest));
        std::size_t const limit = stop != nullptr ? static_cast<std::size_t>(stop - buffer.data()) : end;
        if (std::size_t const first = findCR(limit); first < limit) stop = buffer.data() + first;
        if (stop == nullptr) {
            scanned = end - begin;
            if (fill()) continue;
            if (begin == end) throw EndOfStreamException();
            Line const last{buffer.data() + begin, end - begin};
            buffer[end] = '\0';
            bytesRead += end - begin;
            begin = end;
            return last;
        }
        std::size_t const length = static_cast<std::size_t>(stop - (buffer.data() + begin));
        std::size_t endLength = 1;
        if (*stop == '\r') {
            // A CR at the end of what is buffered may be the first half of CR LF.
            if (begin + length + 1 == end) {
                scanned = length;
                if (fill()) continue;
            } else if (buffer[begin + length + 1] == '\n') {
                endLength = 2;
            }
        }
        Line const line{buffer.data() + begin, length};
        line.text[length] = '\0';
        begin += length + endLength;
        bytesRead += length + endLength;
        return line;
    }
}

unsigned char const* TextInputStream::take(std::size_t n) {
    while (end - begin < n) {
        if (!fill()) throw EndOfStreamException();
    }
    unsigned char const* const bytes = reinterpret_cast<unsigned char const*>(buffer.data() + begin);
    begin += n;
    bytesRead += n;
    return bytes;
}

void TextInputStream::readAll(void* out, std::uint64_t n) {
    auto* target = static_cast<unsigned char*>(out);
    while (n > 0) {
        if (begin == end && !fill()) throw EndOfStreamException();
        std::size_t const part = end - begin < n ? end - begin : static_cast<std::size_t>(n);
        std::memcpy(target, buffer.data() + begin, part);
        begin += part;
        bytesRead += part;
        target += part;
        n -= part;
    }
}

}  // namespace Velk
