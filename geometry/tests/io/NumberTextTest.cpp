#include <geometry/io/detail/NumberParser.h>
#include <geometry/io/detail/NumberPrinter.h>
#include <geometry/io/detail/TextCursor.h>
#include <support/Checks.h>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using Velk::detail::NumberParser;
using Velk::detail::NumberPrinter;

namespace {

std::string printG(float value) {
    char text[NumberPrinter::MAX_LENGTH];
    return {text, NumberPrinter::printG(text, value)};
}

std::string standardG(float value) {
    char text[64];
    return {text, std::to_chars(text, text + sizeof text, double(value), std::chars_format::general, 6).ptr};
}

/// Floats from `first` on, every `stride`-th bit pattern; false at the first that prints otherwise
/// than the standard conversion.
void expectEveryFloatAsStandard(std::uint64_t stride) {
    std::uint64_t mismatches = 0;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += stride) {
        float const value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (printG(value) != standardG(value) && ++mismatches < 5) {
            ADD_FAILURE() << std::hex << bits << ": " << printG(value) << " against " << standardG(value);
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace

TEST(NumberPrinter, PrintsAsPercentGDoesInTheCLocale) {
    struct Case {
        float value;
        char const* text;
    };
    for (auto [value, text] :
         {Case{12.5f, "12.5"}, Case{1e20f, "1e+20"}, Case{0.0001f, "0.0001"}, Case{9.9999995e-5f, "0.0001"},
          Case{2e-9f, "2e-09"}, Case{999999.5f, "1e+06"}, Case{999999.4f, "999999"}, Case{-0.5f, "-0.5"},
          Case{123456.5f, "123456"}, Case{123457.5f, "123458"}, Case{0.1f, "0.1"}, Case{INFINITY, "inf"},
          Case{-0.0f, "-0"}}) {
        EXPECT_EQ(printG(value), text) << text;
        char printed[64];
        std::snprintf(printed, sizeof printed, "%g", double(value));
        EXPECT_EQ(printG(value), printed) << text;
    }
    char text[NumberPrinter::MAX_LENGTH];
    for (auto [value, printed] : {Case{5e-10f, "0"}, Case{-5e-10f, "0"}, Case{1e-9f, "0"}, Case{NAN, "0"},
                                  Case{2e-9f, "2e-09"}, Case{-2e-9f, "-2e-09"}}) {
        EXPECT_EQ(std::string(text, NumberPrinter::printCoordinate(text, value)), printed) << printed;
    }
}

TEST(NumberPrinter, MatchesTheStandardConversionOverASpreadOfFloats) {
    // Every float is compared by the disabled test below, run by hand after a change here.
    expectEveryFloatAsStandard(9973);
}

TEST(NumberPrinter, DISABLED_MatchesTheStandardConversionForEveryFloat) { expectEveryFloatAsStandard(1); }

TEST(NumberParser, ReadsWhatTheCLibraryReads) {
    for (char const* text : {"0",
                             "-0",
                             "1.5",
                             "+1.5",
                             "-.5",
                             "5.",
                             "1e5",
                             "1E-5",
                             "1e",
                             "1e+",
                             "2.5e-3x",
                             "0x1p-2",
                             "0X1.8P1",
                             "-0x",
                             "0xg",
                             "inf",
                             "-inf",
                             "-Infinity",
                             "nan",
                             "NAN(123)",
                             "1e400",
                             "-1e400",
                             "1e-400",
                             "4.9e-324",
                             "2.2250738585072011e-308",
                             "123456789012345678901234567890",
                             "0.000000000000000000000000000001",
                             "9007199254740993",
                             "1.7976931348623157e308",
                             "3.14159265358979323846",
                             "\v12",
                             "  7",
                             "1,5",
                             ".",
                             "-",
                             "e5",
                             "0.1e1000000000",
                             "--5",
                             "+-5",
                             "-+5",
                             "+1e5 9",
                             "7",
                             ".125",
                             "-12.",
                             "99.99e-3",
                             "123456789012345",
                             "12345678901234.5",
                             "1234567890123456",
                             "0.000000000000001",
                             "-0.123456 1"}) {
        char* end = nullptr;
        double const expected = std::strtod(text, &end);
        NumberParser::Result const r = NumberParser::parse(text);
        EXPECT_EQ(r.end - text, end - text) << text;
        if (end == text) {
            EXPECT_EQ(r.value, 0.0) << text;  // No conversion: a zero whose sign the C libraries choose apart.
        } else if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(r.value)) << text;
        } else {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(r.value), std::bit_cast<std::uint64_t>(expected)) << text;
        }
    }
    EXPECT_TRUE(NumberParser::parse("1e-400").rangeError);
    EXPECT_TRUE(NumberParser::parse("1e400").rangeError);
    EXPECT_FALSE(NumberParser::parse("1e-300").rangeError);
}

TEST(TextCursor, ReadsUnsignedValuesWithin32Bits) {
    struct Case {
        char const* text;
        bool read;
        std::uint32_t value;
        std::size_t length;  // where the cursor stands afterwards
    };
    for (auto [text, read, value, length] :
         {Case{"7 8", true, 7, 1}, Case{"123456789", true, 123456789, 9}, Case{"1234567890/2", true, 1234567890, 10},
          Case{"4294967295", true, 4294967295u, 10}, Case{"00000000000042", true, 42, 14},
          Case{"4294967296", false, 0, 0}, Case{"99999999999", false, 0, 0}, Case{"x1", false, 0, 0},
          Case{"", false, 0, 0}}) {
        Velk::detail::TextCursor c(text);
        std::uint32_t got = 0;
        EXPECT_EQ(c.readUnsigned(got), read) << text;
        EXPECT_EQ(got, value) << text;
        EXPECT_EQ(std::size_t(c.get() - text), length) << text;
    }
}
