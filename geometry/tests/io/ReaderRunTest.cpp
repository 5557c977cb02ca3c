#include <geometry/io/detail/ReaderRun.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <stdexcept>

using namespace Velk;
using detail::ReaderRun;

namespace {

struct Capture {
    test::RecordingStream sink;
    BoundingBox3D box;
    std::uint32_t count = 0;
};

/// Adds `n` facets through the frame, then fails with `failure` when it is set.
template <class Failure>
bool runText(Capture& run, int n, Failure failure, bool fail) {
    ReaderRun frame(run.sink, run.box, run.count, [] { return 0.5; });
    if (!frame.open() || !frame.start()) return false;
    std::vector<Facet> const facets = test::makeStrip(n);
    return frame.runTextPattern(
        [&] {
            for (Facet const& f : facets) {
                if (!frame.add(f)) return false;
            }
            if (fail) throw failure;
            return true;
        },
        true);
}

}  // namespace

TEST(ReaderRun, DeliversBatchesOf910AndEndsInOrder) {
    Capture run;
    EXPECT_TRUE(runText(run, 1820, 0, false));
    EXPECT_EQ(run.sink.events, (std::vector<std::string>{"open", "progress 0", "facets 910", "progress 0.5",
                                                         "facets 910", "progress 0.5", "box", "progress 1", "close"}));
    EXPECT_EQ(run.count, 1820u);
    EXPECT_EQ(run.box.getMaximum().getX(), 1820.0);
}

TEST(ReaderRun, EndsOnExceptionsAsTheTextPatternSays) {
    {
        Capture run;
        EXPECT_FALSE(runText(run, 5, InterruptedIOException(), true));
        EXPECT_EQ(run.sink.count("facets"), 0u);
        EXPECT_EQ(run.sink.count("close"), 0u);
    }
    {
        Capture run;
        EXPECT_TRUE(runText(run, 5, EndOfStreamException(), true));
        EXPECT_EQ(run.sink.events.back(), "close");
        EXPECT_EQ(run.count, 5u);
    }
    {
        Capture run;
        EXPECT_THROW(runText(run, 5, ParseException(3), true), ParseException);
        EXPECT_EQ(run.sink.events, (std::vector<std::string>{"open", "progress 0", "facets 5", "box", "close"}));
        EXPECT_EQ(run.count, 5u);
    }
    {
        Capture run;
        run.sink.refuseAt = 2;
        EXPECT_FALSE(runText(run, 5, ParseException(3), true)) << "a refused delivery drops the exception";
        EXPECT_TRUE(run.sink.faults.empty());
    }
}

TEST(ReaderRun, ASinkThatThrowsIsNotGivenTheSameBatchAgain) {
    Capture run;
    run.sink.throwAt = 2;  // The first batch.
    EXPECT_THROW(runText(run, 1000, 0, false), std::runtime_error);
    EXPECT_EQ(run.sink.count("facets"), 1u);
    EXPECT_EQ(run.sink.events.back(), "close");
}

TEST(ReaderRun, RefusesPositionsThatAreNotFiniteBeforeCountingThem) {
    for (float x : {NAN, -INFINITY}) {
        Capture run;
        ReaderRun frame(run.sink, run.box, run.count, nullptr);
        Facet f = test::makeStrip(1)[0];
        ASSERT_TRUE(frame.add(f));
        f.b.vertex.x = x;
        EXPECT_THROW(frame.add(f), ParseException) << x;
        EXPECT_EQ(frame.getPending(), 1u) << x;
        EXPECT_TRUE(run.box.getMinimum().isFinite() && run.box.getMaximum().isFinite()) << x;
    }
    // From the midpoint between the largest float and 2^128 on, a double becomes an infinite float.
    double const midpoint = 0x1.ffffffp+127;
    for (double v : {midpoint, std::nextafter(midpoint, 0.0), -midpoint, 1e39, double(FLT_MAX), double(NAN)})
        EXPECT_EQ(detail::isFinitePosition(v), std::isfinite(static_cast<float>(v))) << v;
    EXPECT_TRUE(detail::isFinitePosition(std::nextafter(midpoint, 0.0)));
}
