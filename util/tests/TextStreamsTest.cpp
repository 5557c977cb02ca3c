#include <platform/io/InputStream.h>
#include <platform/io/OutputStream.h>
#include <platform/io/TextInputStream.h>
#include <platform/io/TextOutputStream.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Velk;

namespace {

/// Delivers its bytes `chunk` at a time.
class ChunkedInput : public InputStream {
public:
    ChunkedInput(std::string bytes_, std::size_t chunk_) : bytes(std::move(bytes_)), chunk(chunk_) {}
    std::uint64_t read(void* buffer, std::uint64_t n) override {
        std::size_t const take = std::min<std::size_t>({static_cast<std::size_t>(n), chunk, bytes.size() - position});
        std::memcpy(buffer, bytes.data() + position, take);
        position += take;
        return take;
    }
    std::uint64_t getSize() const override { return bytes.size(); }

private:
    std::string bytes;
    std::size_t chunk;
    std::size_t position = 0;
};

class LimitedOutput : public OutputStream {
public:
    std::string bytes;
    std::size_t capacity = ~std::size_t(0);
    std::uint64_t write(void const* data, std::uint64_t n) override {
        std::size_t const take = std::min<std::size_t>(static_cast<std::size_t>(n), capacity - bytes.size());
        bytes.append(static_cast<char const*>(data), take);
        return take;
    }
};

/// `count` empty lines, then those of "c\rd\r\r\ne".
std::vector<std::string> emptyThen(std::size_t count) {
    std::vector<std::string> lines(count);
    lines.insert(lines.end(), {"c", "d", "", "e"});
    return lines;
}

std::vector<std::string> readLines(std::string const& bytes, std::size_t chunk) {
    ChunkedInput input(bytes, chunk);
    TextInputStream text(&input);
    std::vector<std::string> lines;
    try {
        for (;;) {
            SequentialLineReader::Line const line = text.readLine();
            EXPECT_EQ(line.text[line.length], '\0');
            lines.emplace_back(line.getView());
        }
    } catch (EndOfStreamException const&) {
    }
    EXPECT_EQ(text.getBytesRead(), bytes.size());
    return lines;
}

}  // namespace

TEST(TextInputStream, EndsLinesAtLFCRLFAndALoneCRWhereverTheReadsSplitThem) {
    using Lines = std::vector<std::string>;
    struct Case {
        char const* why;
        std::string bytes;
        Lines lines;
    };
    for (auto const& [why, bytes, lines] : {
             Case{"mixed ends", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
             Case{"empty lines", "\n\r\n\r\r\n", {"", "", "", ""}},
             Case{"CR then LF is one end", "x\r\n\ny", {"x", "", "y"}},
             Case{"a lone CR past the first buffer", std::string(70000, '\n') + "c\rd\r\r\ne", emptyThen(70000)},
             Case{"nothing", "", {}},
             Case{"a long line", std::string(200000, 'q') + "\r\nz", {std::string(200000, 'q'), "z"}},
         }) {
        for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), ~std::size_t(0)}) {
            EXPECT_EQ(readLines(bytes, chunk), lines) << why << " " << chunk;
        }
    }
}

TEST(TextInputStream, ConsumesExactlyTheLineEndBeforeBinaryData) {
    for (std::string const eol : {"\n", "\r\n"}) {
        for (std::size_t chunk : {std::size_t(1), std::size_t(4), ~std::size_t(0)}) {
            ChunkedInput input("head" + eol + "\n\r\x01\x02", chunk);
            TextInputStream text(&input);
            EXPECT_EQ(text.readLine().getView(), "head");
            unsigned char bytes[3];
            text.readAll(bytes, 3);
            EXPECT_EQ(bytes[0], '\n');
            EXPECT_EQ(bytes[1], '\r');
            EXPECT_EQ(text.take(1)[0], 2);
            EXPECT_THROW(text.take(1), EndOfStreamException);
            EXPECT_EQ(text.getBytesRead(), 4 + eol.size() + 4);
            EXPECT_EQ(text.getExpectedBytesToRead(), 4 + eol.size() + 4);
        }
    }
}

TEST(TextOutputStream, WritesLinesWithTheChosenEndAndTellsALoss) {
    LimitedOutput out;
    {
        TextOutputStream text(&out);
        text.writeLine("a");
        text.setEol(TextOutputStream::EOL_LF);
        text.writeLine("b");
        text.writeNewLine();
        text.setEol(TextOutputStream::EOL_CR);
        text.write("c");
        text.writeLine("d");
        EXPECT_TRUE(out.bytes.empty()) << "held until flushed";
        EXPECT_TRUE(text.flush());
    }
    EXPECT_EQ(out.bytes, "a\r\nb\n\ncd\r");

    LimitedOutput small;
    small.capacity = 5;
    TextOutputStream text(&small);
    text.writeLine(std::string(100000, 'x'));
    text.writeLine("y");
    EXPECT_TRUE(text.isFailed()) << "a full buffer is handed on before more is taken";
    EXPECT_FALSE(text.flush());
    text.setStream(&out);
    EXPECT_FALSE(text.isFailed()) << "a new stream starts clean";
    EXPECT_FALSE(TextOutputStream().flush());
}

TEST(TextOutputStream, ACopyDoesNotWriteTheHeldTextAgain) {
    LimitedOutput out;
    TextOutputStream text(&out);
    text.setEol(TextOutputStream::EOL_LF);
    text.writeLine("held");
    TextOutputStream copy(text);
    copy.writeLine("copy");
    EXPECT_TRUE(copy.flush());
    EXPECT_TRUE(text.flush());
    EXPECT_EQ(out.bytes, "copy\nheld\n");
}
