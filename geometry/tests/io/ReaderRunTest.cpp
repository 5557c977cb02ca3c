/*
 * Drives ReaderRun, the frame around a facet reader, against a recording sink and checks the
 * events, batches, facet count and bounding box that come out. The helper runText opens and starts
 * the frame, then adds a strip of facets inside runTextPattern, whose callback can end normally,
 * stop on a refusal or throw. Sink, box and count sit in a Capture outside the frame, so a test
 * can read them after the frame is gone. The later tests bypass that helper to check finite
 * positions, computed normals and box growth directly.
 */
#include <geometry/io/detail/ReaderRun.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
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
    // The progress source is a constant, so the reports between the start and the end read 0.5.
    ReaderRun frame(run.sink, run.box, run.count, [] { return 0.5; });
    if (!frame.open() || !frame.start()) return false;
    std::vector<Facet> const facets = test::makeStrip(n);
    return frame.runTextPattern(
        [&] {
            for (Facet const& f : facets) {
                if (!frame.add(f)) return false;
            }
            // Thrown with its static type, so the frame meets the exact exception class. Callers
            // that pass 0 with `fail` unset need the type only to compile.
            if (fail) throw failure;
            return true;
        },
        true);
}

}  // namespace

// 1820 is exactly two batches of 910, so this also shows that no empty third batch follows at the
// end.
TEST(ReaderRun, DeliversBatchesOf910AndEndsInOrder) {
    Capture run;
    EXPECT_TRUE(runText(run, 1820, 0, false));
    EXPECT_EQ(run.sink.events, (std::vector<std::string>{"open", "progress 0", "facets 910", "progress 0.5",
                                                         "facets 910", "progress 0.5", "box", "progress 1", "close"}));
    EXPECT_EQ(run.count, 1820u);
    EXPECT_EQ(run.box.getMaximum().getX(), 1820.0);
}

// The exception type decides the ending: an interruption drops the five pending facets and skips
// close, an end of stream counts as a normal end, and a parse error delivers what is pending,
// closes and then leaves the frame.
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
        // Events count from 0: open is 0 and the first progress is 1, so 2 is the batch that the
        // parse error flushes.
        run.sink.refuseAt = 2;
        EXPECT_FALSE(runText(run, 5, ParseException(3), true)) << "a refused delivery drops the exception";
        EXPECT_TRUE(run.sink.faults.empty());
    }
}

TEST(ReaderRun, ASinkThatThrowsIsNotGivenTheSameBatchAgain) {
    Capture run;
    run.sink.throwAt = 2;  // The first batch.
    // The batch of 910 goes out while facets are still being added. None of the other 90 may reach
    // the sink, yet close must.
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
        // The earlier facet stays pending and the box keeps finite bounds, so the refusal has to
        // come before the facet touches either.
        EXPECT_THROW(frame.add(f), ParseException) << x;
        EXPECT_EQ(frame.getPending(), 1u) << x;
        EXPECT_TRUE(run.box.getMinimum().isFinite() && run.box.getMaximum().isFinite()) << x;
    }
    // From the midpoint between the largest float and 2^128 on, a double becomes an infinite float.
    double const midpoint = 0x1.ffffffp+127;
    for (double v : {midpoint, std::nextafter(midpoint, 0.0), -midpoint, 1e39, double(FLT_MAX), double(NAN)})
        EXPECT_EQ(detail::isFinitePosition(v), std::isfinite(static_cast<float>(v))) << v;
    // The loop only compares with the cast; this pins the outcome itself: just below the midpoint
    // a value rounds down to FLT_MAX.
    EXPECT_TRUE(detail::isFinitePosition(std::nextafter(midpoint, 0.0)));
}

TEST(ReaderRun, PlacedFacetsLeaveWithTheNormalsTheirPositionsGive) {
    // Facets whose normals the run sets, mixed with facets that bring their own, over a batch
    // border and into a batch that an error delivers; among them a cross too short to square, one
    // of the largest that float corners give, and a collapsed facet.
    std::vector<std::array<Vector3D, 3>> corners;
    for (int i = 0; i < 1001; ++i) {
        double const x = 0.001 * i;
        corners.push_back({Vector3D(x, 1e5 + x, 3), Vector3D(x + 0.125, 1e5, 3.001 * i), Vector3D(-x, 1e5 - x, 3.5)});
    }
    // Indices 6, 7 and 9 leave 0, 1 and 0 when divided by 3, so they go through placeFacet; 8
    // would bring its own normal. In 7 one edge is 6e38 long, beyond float but well within double.
    corners[6] = {Vector3D(0, 0, 0), Vector3D(1e-170, 0, 0), Vector3D(0, 1e-170, 0)};
    corners[7] = {Vector3D(-3e38, 0, 0), Vector3D(3e38, 0, 0), Vector3D(0, 3e38, 1)};
    corners[9] = {Vector3D(1, 2, 3), Vector3D(1, 2, 3), Vector3D(1, 2, 3)};
    auto const expected = [&](std::size_t i) {
        Facet f;
        Stereolithography::setFacet(f, corners[i][0], corners[i][1], corners[i][2]);
        if (i % 3 == 2) f.a.normal = f.b.normal = f.c.normal = Vertex3D{0, 0, 1};
        return f;
    };
    Capture run;
    ReaderRun frame(run.sink, run.box, run.count, nullptr);
    EXPECT_THROW(frame.runTextPattern(
                     [&] {
                         for (std::size_t i = 0; i < corners.size(); ++i) {
                             bool const placed = i % 3 == 2
                                                     ? frame.add(expected(i))
                                                     : frame.placeFacet(corners[i][0], corners[i][1], corners[i][2]);
                             if (!placed) return false;
                         }
                         // 1001 - 910 = 91 facets are still pending here, so the error path must
                         // deliver them with their normals already set.
                         throw ParseException(4);
                     },
                     true),
                 ParseException);
    EXPECT_EQ(run.sink.batchSizes, (std::vector<std::uint64_t>{910, 91}));
    ASSERT_EQ(run.sink.facets.size(), corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        Facet const want = expected(i);
        // Bytes are compared because == would take -0 for +0.
        EXPECT_EQ(std::memcmp(&run.sink.facets[i], &want, sizeof want), 0) << "facet " << i;
    }
}

TEST(ReaderRun, GrowsTheBoxByCornersAsOneCornerAtATimeDoes) {
    // Equal values differ only in the sign of a zero: the first one seen stays.
    Vector3D const n(-0.0, -0.0, -0.0), p(0.0, 0.0, 0.0), q(0.0, -0.0, 1.0);
    for (auto const& [a, b, c] : {std::array{n, p, q}, std::array{p, n, q}, std::array{q, p, n}, std::array{q, n, p}}) {
        // Starting from a box that already holds +0 or -0 checks that an equal corner leaves the
        // stored sign alone.
        for (BoundingBox3D const start : {BoundingBox3D(), BoundingBox3D(p, p), BoundingBox3D(n, n)}) {
            BoundingBox3D one = start;
            one.add(a);
            one.add(b);
            one.add(c);
            BoundingBox3D three = start;
            detail::addCorners(three, a, b, c);
            EXPECT_EQ(std::memcmp(&one, &three, sizeof one), 0);
            BoundingBox3D held = start;
            detail::CornerBox bounds(held);
            bounds.add(a, b, c);
            bounds.store(held);
            EXPECT_EQ(std::memcmp(&one, &held, sizeof one), 0);
        }
    }
}
