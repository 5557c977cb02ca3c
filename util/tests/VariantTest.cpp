/*
 * Fixes the exact text that values turn into, both when put into numbered placeholders and when
 * written with a set precision. It also covers the registry, whose values come back as variants
 * and can be read as wide text.
 */
#include <platform/system/ApplicationRegistry.h>
#include <platform/text/Format.h>
#include <platform/text/Variant.h>

#include <gtest/gtest.h>

#include <limits>

using namespace Velk;

TEST(Variant, SubstitutesValuesInTheirShortestText) {
    EXPECT_EQ(Variant::getSubstitution("<point x=\"%1\" y=\"%2\"/>", 0.1, -2.0), "<point x=\"0.1\" y=\"-2\"/>");
    EXPECT_EQ(Variant::getSubstitution("%6%5%4%3%2%1", 1, 2u, "three", std::wstring(L"f\u00fcnf"), true, 1e-10),
              "1e-10truef\xC3\xBCnfthree21");
    EXPECT_EQ(Variant::getSubstitution("%1 %2 %7 %% %", "a"), "a %2 %7 %% %") << "numbers without a value stay";
    EXPECT_EQ(Variant::getSubstitution("%1", "%2", "x"), "%2") << "values are not substituted again";
    // Sixteen digits are the fewest that read back as the same double.
    EXPECT_EQ(Variant(1.0 / 3).getAsString(), "0.3333333333333333");
    EXPECT_EQ(Variant(static_cast<char const*>(nullptr)).getAsWideMessage(), L"");
}

TEST(Format, WritesGeneralNumbersAsTheCLocaleDoes) {
    struct Case {
        double value;
        char const* text;
    };
    // Nine significant digits without trailing zeros: 123456789012 has twelve digits before the
    // point, so it switches to an exponent.
    for (auto [value, text] : {Case{1, "1"}, Case{0.1, "0.1"}, Case{1e-10, "1e-10"}, Case{1.0 / 3, "0.333333333"},
                               Case{123456789012.0, "1.23456789e+11"}, Case{-2.5, "-2.5"},
                               Case{std::numeric_limits<double>::infinity(), "inf"}}) {
        EXPECT_EQ(Format::getGeneral(value, 9), text) << text;
    }
}

TEST(ApplicationRegistry, KeepsValuesAndGivesEmptyTextForMissingKeys) {
    EXPECT_TRUE(ApplicationRegistry::getValue("TEST/never-set").isEmpty());
    EXPECT_EQ(ApplicationRegistry::getValue("TEST/never-set").getAsWideMessage(), L"");
    ApplicationRegistry::setValue("TEST/folder", std::wstring(L"/tmp/\u00e9/"));
    // Setting a key again replaces its value.
    ApplicationRegistry::setValue("TEST/folder", std::wstring(L"/tmp/x/"));
    EXPECT_EQ(ApplicationRegistry::getValue("TEST/folder").getAsWideMessage(), L"/tmp/x/");
}
