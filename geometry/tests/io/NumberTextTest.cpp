/*
 * Compares the text conversions of the geometry readers and writers with those of the standard
 * library, and checks the text cursor against a table. Floats are printed by NumberPrinter and by
 * `std::to_chars`, over chosen values and over a walk through the bit patterns. NumberParser and
 * `strtod` get the same texts and have to agree on the value, on where they stop and, for zeros
 * and infinities, on the range error. The helpers report mismatches themselves, so the tests
 * mostly supply inputs.
 */
#include <geometry/io/detail/NumberParser.h>
#include <geometry/io/detail/NumberPrinter.h>
#include <geometry/io/detail/TextCursor.h>
#include <support/Checks.h>

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using Velk::detail::NumberParser;
using Velk::detail::NumberPrinter;

namespace {

// The printer returns the end of what it wrote, and the string is built from that range, so no
// terminating zero is needed.
std::string printG(float value) {
    char text[NumberPrinter::MAX_LENGTH];
    return {text, NumberPrinter::printG(text, value)};
}

// General format with precision 6 is what "%g" means in the C locale, but without a dependence on
// the locale in force. Widening to double changes no value.
std::string standardG(float value) {
    char text[64];
    return {text, std::to_chars(text, text + sizeof text, double(value), std::chars_format::general, 6).ptr};
}

/// Floats from `first` on, every `stride`-th bit pattern; false at the first that prints otherwise
/// than the standard conversion.
void expectEveryFloatAsStandard(std::uint64_t stride) {
    std::uint64_t mismatches = 0;
    // The counter has 64 bits because a 32-bit one would wrap to 0 after 0xFFFFFFFF, and a stride
    // of 1 would loop for ever. The walk takes in negative values, infinities and NaNs as well.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += stride) {
        float const value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // The count rises on a mismatch alone, and the first four are printed in full. Later ones
        // still count towards the total checked at the end.
        if (printG(value) != standardG(value) && ++mismatches < 5) {
            ADD_FAILURE() << std::hex << bits << ": " << printG(value) << " against " << standardG(value);
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

/// The parser against `strtod` on `text`: where the conversion stops, the value bit for bit (any NaN
/// for a NaN) and, for a zero or an infinity, the range error.
void expectAsTheCLibrary(char const* text) {
    char* end = nullptr;
    // `strtod` sets errno on a range error but does not clear it on success, so an old ERANGE
    // would otherwise be taken for a new one. The flag is saved right after the call, before other
    // code can change errno.
    errno = 0;
    double const expected = std::strtod(text, &end);
    bool const rangeError = errno == ERANGE;
    NumberParser::Result const r = NumberParser::parse(text);
    // Distances from the start are compared: for "2.5e-3x" both have to stop at 6, before the x.
    EXPECT_EQ(r.end - text, end - text) << text;
    // The readers ask for a range error only of a zero or an infinity; whether an exact subnormal
    // raises one differs between C libraries.
    if (expected == 0.0 || std::isinf(expected)) {
        EXPECT_EQ(r.rangeError, rangeError) << text;
    }
    if (end == text) {
        EXPECT_EQ(r.value, 0.0) << text;  // No conversion: a zero whose sign the C libraries choose apart.
    } else if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(r.value)) << text;
    } else {
        // Comparing bits tells -0 from 0 and catches a last digit rounded the other way, both of
        // which a comparison with a tolerance would let pass.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.value), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

}  // namespace

TEST(NumberPrinter, PrintsAsPercentGDoesInTheCLocale) {
    struct Case {
        float value;
        char const* text;
    };
    // Rounding to six digits comes before the choice of form. 999999.5 rounds up to 1000000 and
    // turns to "1e+06", while 9.9999995e-5 rounds up to 0.0001 and keeps the plain form. Exact
    // ties go to the even digit: 123456.5 gives "123456" and 123457.5 gives "123458".
    for (auto [value, text] :
         {Case{12.5f, "12.5"}, Case{1e20f, "1e+20"}, Case{0.0001f, "0.0001"}, Case{9.9999995e-5f, "0.0001"},
          Case{2e-9f, "2e-09"}, Case{999999.5f, "1e+06"}, Case{999999.4f, "999999"}, Case{-0.5f, "-0.5"},
          Case{123456.5f, "123456"}, Case{123457.5f, "123458"}, Case{0.1f, "0.1"}, Case{INFINITY, "inf"},
          Case{-0.0f, "-0"}}) {
        EXPECT_EQ(printG(value), text) << text;
        char printed[64];
        // A second check on the table itself: the expected texts have to be what the C library
        // prints too.
        std::snprintf(printed, sizeof printed, "%g", double(value));
        EXPECT_EQ(printG(value), printed) << text;
    }
    char text[NumberPrinter::MAX_LENGTH];
    for (auto [value, printed] : {Case{5e-10f, "0"}, Case{-5e-10f, "0"}, Case{1e-9f, "0"}, Case{NAN, "0"},
                                  Case{2e-9f, "2e-09"}, Case{-2e-9f, "-2e-09"}}) {
        // Coordinates differ from "%g" near zero: up to 1e-9f in size they print as a plain "0"
        // without a sign, and so does NaN, while 2e-9 keeps its digits. Both arguments are
        // evaluated before the string is built, so the buffer is filled by the time it is read.
        EXPECT_EQ(std::string(text, NumberPrinter::printCoordinate(text, value)), printed) << printed;
    }
}

TEST(NumberPrinter, MatchesTheStandardConversionOverASpreadOfFloats) {
    // Every float is compared by the disabled test below, run by hand after a change here.
    expectEveryFloatAsStandard(9973);
}

// gtest passes over names that begin with DISABLED_ unless it is started with
// --gtest_also_run_disabled_tests. A stride of 1 visits all 4,294,967,296 patterns, against about
// 430,660 in the test above.
TEST(NumberPrinter, DISABLED_MatchesTheStandardConversionForEveryFloat) { expectEveryFloatAsStandard(1); }

TEST(NumberParser, ReadsWhatTheCLibraryReads) {
    // Several texts stop early: "1e" and "1e+" read as 1 and end before the e, "1,5" ends at the
    // comma, and "--5" converts nothing. 9007199254740993 is 2^53 + 1, which lies halfway between
    // two doubles and rounds to the even one, 9007199254740992.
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
        expectAsTheCLibrary(text);
    }
    // The helper checks agreement alone; these lines fix the answer itself. 1e-300 is small but
    // still a normal double, so it raises no error.
    EXPECT_TRUE(NumberParser::parse("1e-400").rangeError);
    EXPECT_TRUE(NumberParser::parse("1e400").rangeError);
    EXPECT_FALSE(NumberParser::parse("1e-300").rangeError);
}

// After "0x" only hex digits, perhaps behind a point, make a hex number; "inf" and "nan" there are
// letters after the zero, as is an exponent without a mantissa. An exponent takes one sign at most.
TEST(NumberParser, ReadsAHexPrefixAsTheCLibraryDoes) {
    // For "0xinf" the value is 0 and the end lies after the first character. In "0x1e5" the e is a
    // digit, so the value is 485, and "0x1p+-9" reads as 1 and stops before the p. "0x1p-1075"
    // lies halfway between 0 and the smallest subnormal and rounds to the even side, 0.
    for (char const* text : {"0xinf",
                             "0xnan",
                             "0xinfinity",
                             "0xnan(1)",
                             "0XINF",
                             "-0xinf",
                             "+0XNaN",
                             "0xINFINITY",
                             "0xnan()",
                             "0x",
                             "0X",
                             "0x.",
                             "0x.p1",
                             "0xp3",
                             "0xP-3",
                             "0x.8",
                             "0x8.",
                             "0x.8p1",
                             "0x1p",
                             "0x1p+",
                             "0x1p-",
                             "0x1P+3x",
                             "0x1.8p1 2",
                             "0x1p3.5",
                             "0xe",
                             "0x1e5",
                             "0x.e",
                             "0xg1",
                             "0x 1",
                             "0x+1",
                             "0x-1",
                             "0x0x1",
                             "0x_1",
                             "0xA.BCp-7",
                             "0xffffffffffffffffff",
                             "0x1p-1074",
                             "0x1p-1075",
                             "0x1p-1022",
                             "0x0.8p-1022",
                             "0x1p1023",
                             "0x1p1024",
                             "0x1p-2000",
                             "-0x1p99999",
                             "0x0p99999",
                             "0x0.0p-1",
                             "0x1.fffffffffffff8p1023",
                             "0x1.00000000000008p0",
                             "0x00000000000000000000001p0",
                             "0x1p+-9",
                             "0xfeP+-1",
                             "0x8p-+7",
                             "0x1p--1",
                             "0x1p++1"}) {
        expectAsTheCLibrary(text);
    }
    // A hex number's size lies in its digits as well as in its exponent.
    for (std::string const& text : {"0x" + std::string(300, 'f') + "p-4", "0x0." + std::string(300, '0') + "1p+4",
                                    "-0x" + std::string(260, '1') + ".8p-1"}) {
        // The exponents are small, yet the three texts leave the range of a double: 300 digits f
        // with p-4 come to nearly 2^1196, an infinity, and the 1 after 300 zeros with p+4 is
        // 2^-1200, a zero.
        expectAsTheCLibrary(text.c_str());
    }
}

TEST(TextCursor, ReadsUnsignedValuesWithin32Bits) {
    struct Case {
        char const* text;
        bool read;
        std::uint32_t value;
        std::size_t length;  // where the cursor stands afterwards
    };
    // The limit lies in the value and not in the number of digits: fourteen digits with leading
    // zeros give 42, while 4294967296, one above the largest 32-bit value, is refused. A refused
    // text leaves the cursor at its start, hence the length 0.
    for (auto [text, read, value, length] :
         {Case{"7 8", true, 7, 1}, Case{"123456789", true, 123456789, 9}, Case{"1234567890/2", true, 1234567890, 10},
          Case{"4294967295", true, 4294967295u, 10}, Case{"00000000000042", true, 42, 14},
          Case{"4294967296", false, 0, 0}, Case{"99999999999", false, 0, 0}, Case{"x1", false, 0, 0},
          Case{"", false, 0, 0}}) {
        Velk::detail::TextCursor c(text);
        // Starting at 0 matches the value the table lists for refused texts.
        std::uint32_t got = 0;
        EXPECT_EQ(c.readUnsigned(got), read) << text;
        EXPECT_EQ(got, value) << text;
        EXPECT_EQ(std::size_t(c.get() - text), length) << text;
    }
}
