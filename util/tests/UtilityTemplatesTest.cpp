/*
 * Exercises the small handle and value templates together with the debug checks they report
 * through. A test that provokes a check first opens an ExpectedChecks scope, which collects the
 * report; without one, a fired check fails the test. Tests without that scope therefore also prove
 * that nothing was reported.
 */
#include <support/Checks.h>
#include <utility/Buffer.h>
#include <utility/Range.h>
#include <utility/Reference.h>
#include <utility/SafePointer.h>
#include <utility/Validified.h>

#include <gtest/gtest.h>

using namespace Velk;

namespace {

struct Counted : ReferenceCountable {
    explicit Counted(int* deleted_) : deleted(deleted_) {}
    // Counts through a pointer, so the int must outlive the last handle.
    ~Counted() override { ++*deleted; }
    int* deleted;
};

}  // namespace

TEST(Checks, ReportTheirTextSourceWithoutExtensionAndLine) {
    test::ExpectedChecks checks;
    // The check must stay on the very next line, or the expected number no longer matches.
    unsigned const line = __LINE__ + 1;
    VELK_CHECK(1 + 1 == 3);
    ASSERT_EQ(checks.getReports().size(), 1u);
    EXPECT_EQ(checks.getReports()[0].condition, "1 + 1 == 3");
    EXPECT_EQ(checks.getReports()[0].sourcePath, "util/tests/UtilityTemplatesTest");
    EXPECT_EQ(checks.getReports()[0].line, line);
}

TEST(Checks, AreNotEvaluatedOutsideTesting) {
    int evaluated = 0;
    {
        test::TestingOff off;
        EXPECT_FALSE(_debug::isTesting());
        VELK_CHECK(++evaluated > 0);
    }
    EXPECT_EQ(evaluated, 0);
    // TestingOff has ended, so the condition runs again, and 1 > 0 passes without a report.
    VELK_CHECK(++evaluated > 0);
    EXPECT_EQ(evaluated, 1);
}

TEST(SafePointer, ThrowsTypedNullPointerExceptionWhenEmpty) {
    test::ExpectedChecks checks;
    SafePointer<std::string> empty;
    try {
        (void)empty->size();
        FAIL() << "no exception";
    } catch (NullPointerException const& e) {
        EXPECT_STREQ(e.getTypeName(), "Velk::NullPointerException");
    }
    // The check reports before the exception is thrown, and names the header that holds it.
    EXPECT_TRUE(checks.saw("object", "util/utility/SafePointer"));
}

TEST(Reference, DeletesOnceWithTheLastHandleAndIsEmptyFirst) {
    int deleted = 0;
    {
        Reference<Counted> a(new Counted(&deleted));
        Reference<Counted> b = a;
        EXPECT_EQ(a.getNumberOfReferences(), 2u);
        a.release();
        // The first release emptied this handle, so the second must not take away the count b
        // still holds.
        a.release();
        EXPECT_EQ(deleted, 0);
        b = Reference<Counted>();
        EXPECT_EQ(deleted, 1);
    }
    // Both handles were empty at the end of the block, so their destructors deleted nothing more.
    EXPECT_EQ(deleted, 1);
}

TEST(Buffer, CopiesAndAssignsItsOwnStorage) {
    Buffer<int> empty;
    Buffer<int> copy(empty);
    EXPECT_EQ(copy.data, nullptr);
    Buffer<int> filled(3);
    filled[0] = 1, filled[1] = 2, filled[2] = 3;
    Buffer<int> other(filled);
    EXPECT_NE(other.data, filled.data);
    EXPECT_EQ(other[2], 3);
    int* const storage = other.data;
    other = filled;
    // Equal sizes reuse the storage, so the pointer stays the same.
    EXPECT_EQ(other.data, storage);
    other = empty;
    EXPECT_EQ(other.getSize(), 0u);
    EXPECT_EQ(other.data, nullptr);
}

TEST(Range, KeepsReversedBoundsAndReportsThem) {
    test::ExpectedChecks checks;
    Range<double> const r(2, 1);
    EXPECT_EQ(r.minimum, 2);
    EXPECT_EQ(r.maximum, 1);
    EXPECT_TRUE(checks.saw("EXPECTS:minimum <= maximum", "util/utility/Range"));
}

TEST(Range, NoneIsOneToZeroWithoutAReport) {
    // No ExpectedChecks here: a report from building (1, 0) would fail the test.
    Range<float> const none = Range<float>::getNone();
    EXPECT_EQ(none.minimum, 1.0f);
    EXPECT_EQ(none.maximum, 0.0f);
}

TEST(Validified, ReportsAReadOfAMissingValue) {
    test::ExpectedChecks checks;
    Validified<float> const missing;
    EXPECT_FALSE(missing.isValid());
    (void)missing.getValue();
    // No source is given, so the condition text alone has to match.
    EXPECT_TRUE(checks.saw("m_valid"));
}
