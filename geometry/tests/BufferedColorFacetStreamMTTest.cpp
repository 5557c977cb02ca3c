/*
 * Checks that BufferedColorFacetStreamMT collects colour facets in buffers on the producer's
 * thread and hands them to a sink on a worker thread, in order and without loss. Each run goes
 * through onOpen, records and notices, then onClose, which waits for the worker and returns the
 * verdict on the whole run. WorkerSink stands at the far end: it logs calls and threads, and can
 * be slowed, held, or made to refuse or throw at a chosen call. Its plain records may be read only
 * once the run has ended, so the tests close, replace or destroy the stream before they look.
 * Failures on the worker reach the producer late, as a false from a later call.
 */
#include <geometry/BufferedColorFacetStreamMT.h>
#include <support/Checks.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Velk;
using ColorFacet = Stereolithography::ColorFacet;
using ColorFacetD = Stereolithography::ColorFacetD;
using Stream = BufferedColorFacetStreamMT;

namespace {

// The expected events below spell this size out as 862, so they must change along with it.
constexpr std::uint64_t B = Stream::BUFFER_SIZE;

// A record's colour is first plus its index, so the colours alone tell whether records were lost,
// doubled or put in another order.
std::vector<ColorFacet> makeColorFacets(std::uint64_t count, std::uint32_t first = 0) {
    std::vector<ColorFacet> facets(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        float const x = static_cast<float>(i);
        Stereolithography::setFacet(facets[i], first + static_cast<std::uint32_t>(i), Vector3Df(x, 0, 0),
                                    Vector3Df(x + 1, 0, 0), Vector3Df(x, 1, 0));
    }
    return facets;
}

// A sink that records what reaches it, on which thread, and whether it was ever entered twice at
// once. It can be slowed, held at its first batch, made to refuse or to throw. Its records are read
// by the test only after the stream's worker has ended.
class WorkerSink : public ColorFacetStream {
public:
    // Settings are made before the stream opens, while no worker can read them. These two are
    // plain flags.
    int refuseOpen = 0, throwOpen = 0;
    // Batches are counted from 0, so -1 matches none of them.
    int refuseBatch = -1, throwBatch = -1;
    // Notices of the different kinds share one count from 0: number of facets, progress, box and
    // high precision records.
    int refuseNotice = -1, throwNotice = -1;
    bool closeAnswer = true;
    bool throwClose = false;
    std::chrono::microseconds delay{0};

    // These vectors are written without a lock. They rely on the stream making one call at a time.
    std::vector<std::string> events;
    std::vector<ColorFacet> facets;
    std::vector<std::thread::id> threads;
    std::atomic<int> batches{0};
    std::atomic<int> entered{0};
    std::atomic<bool> overlapped{false};
    /// Set when the sink refused or threw; it is called no more after throwing.
    std::atomic<bool> failed{false};
    std::atomic<bool> threw{false};
    std::atomic<bool> calledAfterThrowing{false};

    /// Holds the first batch until `release`.
    void hold() {
        // The tests call this before they open the stream, so that the first batch finds held
        // already set.
        std::lock_guard<std::mutex> const lock(mutex);
        held = true;
    }
    void release() {
        {
            std::lock_guard<std::mutex> const lock(mutex);
            held = false;
        }
        // Notified after the lock is given up, so that the woken worker does not run straight into
        // it.
        condition.notify_all();
    }

    bool onOpen() override {
        Entry const entry(*this, "open");
        if (throwOpen) raise();
        return answer(!refuseOpen);
    }
    bool onNumberOfFacets(std::uint64_t count) override { return notice("count " + std::to_string(count)); }
    bool onFacets(ColorFacet const* batch, std::uint64_t count) override {
        Entry const entry(*this, "facets " + std::to_string(count));
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate lets a sink that is not held pass straight on, and makes a release
            // count that came before the wait. While the worker sits here it takes nothing else
            // from the queue.
            condition.wait(lock, [this] { return !held; });
        }
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        // Recorded before the answer, so a batch that is refused or thrown at still shows in
        // facets.
        facets.insert(facets.end(), batch, batch + count);
        int const index = batches++;
        if (index == throwBatch) raise();
        return answer(index != refuseBatch);
    }
    bool onHighPrecisionFacets(ColorFacetD const*, std::uint64_t count) override {
        return notice("high " + std::to_string(count));
    }
    bool onFacetProgress(double fraction) override {
        std::ostringstream text;
        // The stream writes 0.5 as "0.5", where std::to_string would give "0.500000".
        text << "progress " << fraction;
        return notice(text.str());
    }
    bool onBoundingBox(BoundingBox3D const&) override { return notice("box"); }
    bool onClose() override {
        Entry const entry(*this, "close");
        if (throwClose) raise();
        return answer(closeAnswer);
    }

    /// Every call came on one thread, not the producer's, and none overlapped another.
    void expectOneWorkerThread(std::thread::id producer) const {
        EXPECT_FALSE(overlapped);
        // threads has one entry per logged call. Comparing with the first one also catches a
        // worker that was replaced in the middle of a run.
        for (std::thread::id id : threads) {
            EXPECT_NE(id, producer);
            EXPECT_EQ(id, threads.front());
        }
    }

protected:
    // Marks one call into the sink from its start to its end. The destructor also runs when raise
    // leaves the call by an exception, so entered falls back to 0 and the next call is not taken
    // for an overlap.
    struct Entry {
        Entry(WorkerSink& sink_, std::string event) : sink(sink_) {
            // The value before the increment is not 0 when another call is still inside.
            if (sink.entered++ != 0) sink.overlapped = true;
            if (sink.threw) sink.calledAfterThrowing = true;
            sink.events.push_back(std::move(event));
            sink.threads.push_back(std::this_thread::get_id());
        }
        ~Entry() { --sink.entered; }
        WorkerSink& sink;
    };

    bool notice(std::string event) {
        Entry const entry(*this, std::move(event));
        int const index = notices++;
        if (index == throwNotice) raise();
        return answer(index != refuseNotice);
    }
    bool answer(bool accepted) {
        if (!accepted) failed = true;
        return accepted;
    }
    [[noreturn]] void raise() {
        // Both flags are set before the throw, so that Entry can spot any later call.
        failed = true;
        threw = true;
        throw std::runtime_error("sink threw");
    }

    std::mutex mutex;
    std::condition_variable condition;
    bool held = false;
    int notices = 0;
};

using Events = std::vector<std::string>;

// Pushes `count` facets in batches of `batch`; the number accepted before the first false.
bool pushAll(Stream& stream, std::vector<ColorFacet> const& facets, std::uint64_t batch) {
    // Stops at the first refusal and offers nothing more. The last batch is cut to what is left:
    // 20 * B = 17240 records by 500 give 34 full batches and one of 240.
    for (std::uint64_t i = 0; i < facets.size(); i += batch) {
        if (!stream.onFacets(facets.data() + i, std::min<std::uint64_t>(batch, facets.size() - i))) return false;
    }
    return true;
}

// Processor time of the whole process, where std::clock measures that (not on Windows, where it is
// wall time); elsewhere 0, so that the checks on it hold trivially.
double getProcessSeconds() {
#ifdef _WIN32
    return 0;
#else
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

}  // namespace

TEST(BufferedColorFacetStreamMT, HandsFullBuffersToTheSinkOnItsWorker) {
    struct Case {
        char const* why;
        std::uint64_t count;
        bool closeAnswer;
        std::chrono::microseconds delay;
        Events events;
    };
    using std::chrono::microseconds;
    // 1000 is 862 + 138 and 5000 is 5 * 862 + 690; close hands on the remainder. The slow sink
    // takes at least 2 ms a batch, yet its records are compared right after onClose, which must
    // therefore wait for the last one.
    for (auto const& [why, count, closeAnswer, delay, events] :
         {Case{"two buffers", 1000, true, microseconds(0), {"open", "facets 862", "facets 138", "close"}},
          Case{"the sink's close answer", 1000, false, microseconds(0), {"open", "facets 862", "facets 138", "close"}},
          Case{"no facets, no empty batch", 0, true, microseconds(0), {"open", "close"}},
          Case{
              "a slow sink",
              5000,
              true,
              microseconds(2000),
              {"open", "facets 862", "facets 862", "facets 862", "facets 862", "facets 862", "facets 690", "close"}}}) {
        WorkerSink sink;
        sink.closeAnswer = closeAnswer;
        sink.delay = delay;
        Stream stream(&sink);
        std::vector<ColorFacet> const facets = makeColorFacets(count);
        ASSERT_TRUE(stream.onOpen()) << why;
        EXPECT_TRUE(stream.onFacets(facets.data(), count)) << why;
        EXPECT_EQ(stream.onClose(), closeAnswer) << why;
        EXPECT_EQ(sink.events, events) << why;
        ASSERT_EQ(sink.facets.size(), count) << why;
        for (std::uint64_t i = 0; i < count; ++i)
            ASSERT_EQ(sink.facets[i].color, i) << why;
        EXPECT_EQ(stream.getNumberOfWrittenFacets(), count) << why;
        sink.expectOneWorkerThread(std::this_thread::get_id());
    }
}

TEST(BufferedColorFacetStreamMT, BuildsSingleFacetsAsTheRecordHelpersDo) {
    WorkerSink sink;
    Stream stream(&sink);
    Vector3D const a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    ColorFacet expected[3];
    // This normal points against the winding of a, b, c, which gives +z, so a normal that was
    // passed in can be told from a computed one.
    Stereolithography::setFacet(expected[0], 7u, Vector3D(0, 0, -1), a, b, c);
    Stereolithography::setFacet(expected[1], 8u, a, b, c);
    Stereolithography::setFacet(expected[2], 9u, toFloat(a), toFloat(b), toFloat(c));
    ASSERT_TRUE(stream.onOpen());
    EXPECT_TRUE(stream.onFacet(Vector3D(0, 0, -1), 7u, a, b, c));
    EXPECT_TRUE(stream.onFacet(8u, a, b, c));
    EXPECT_TRUE(stream.onFacet(9u, toFloat(a), toFloat(b), toFloat(c)));
    EXPECT_TRUE(stream.onFacet(expected[0]));
    EXPECT_EQ(stream.getNumberOfFacets(), 4u);
    // Both numbers speak of the buffer being filled: 4 records are in it and 862 - 4 = 858 places
    // are left.
    EXPECT_EQ(stream.getNumberOfAvailableFacets(), B - 4);
    EXPECT_TRUE(stream.onClose());
    ASSERT_EQ(sink.facets.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // i % 3 pairs the fourth record, which was sent ready made, with expected[0].
        EXPECT_EQ(sink.facets[i].color, expected[i % 3].color);
        EXPECT_EQ(sink.facets[i].facet.a.normal.z, expected[i % 3].facet.a.normal.z);
        EXPECT_EQ(sink.facets[i].facet.b.vertex.x, expected[i % 3].facet.b.vertex.x);
    }
}

TEST(BufferedColorFacetStreamMT, DeliversNoticesOnTheWorkerInOrderWithQueuedBatches) {
    WorkerSink sink;
    Stream stream(&sink);
    std::vector<ColorFacet> const facets = makeColorFacets(2 * B + 15);
    std::vector<ColorFacetD> const precise(3);
    ASSERT_TRUE(stream.onOpen());
    EXPECT_TRUE(stream.onNumberOfFacets(2 * B + 15));
    // 1734 records fill two buffers, which are queued, and leave 10 in a third. The next three
    // notices line up behind the two batches. The 5 records sent after them join the 10, and close
    // hands on all 15.
    EXPECT_TRUE(stream.onFacets(facets.data(), 2 * B + 10));
    EXPECT_TRUE(stream.onBoundingBox(BoundingBox3D(Vector3D(0, 0, 0), Vector3D(1, 1, 1))));
    EXPECT_TRUE(stream.onFacetProgress(0.5));
    EXPECT_TRUE(stream.onHighPrecisionFacets(precise.data(), precise.size()));
    EXPECT_TRUE(stream.onFacets(facets.data() + 2 * B + 10, 5));
    EXPECT_TRUE(stream.onClose());
    // As with the single-threaded buffers, a notice overtakes the records still being collected.
    EXPECT_EQ(sink.events, (Events{"open", "count 1739", "facets 862", "facets 862", "box", "progress 0.5", "high 3",
                                   "facets 15", "close"}));
    ASSERT_EQ(sink.facets.size(), facets.size());
    EXPECT_EQ(sink.facets.back().color, facets.back().color);
    sink.expectOneWorkerThread(std::this_thread::get_id());
}

TEST(BufferedColorFacetStreamMT, ProducerWaitsOnlyWhenAllBuffersAreInFlightAndThenWithoutSpinning) {
    WorkerSink earlier;
    Stream stream(&earlier);
    // Each of these runs must give its buffers back, or the count of 16 would be off when it is
    // measured below.
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(stream.onOpen());
        ASSERT_TRUE(stream.onClose());
    }
    // A stream opened again still has 16 buffers, no more.
    WorkerSink sink;
    // Held before the open: the first batch then sticks in the sink and no buffer comes back to
    // the producer.
    sink.hold();
    stream.setStream(&sink);
    // 16 * 862 - 1 = 13791, one record short of filling the last buffer.
    std::uint64_t const room = Stream::NUMBER_OF_BUFFERS * B - 1;
    std::vector<ColorFacet> const facets = makeColorFacets(room + 1 + 100);
    ASSERT_TRUE(stream.onOpen());
    // Fifteen buffers queued and the sixteenth all but full: the producer has not had to wait.
    EXPECT_TRUE(stream.onFacets(facets.data(), room));
    EXPECT_EQ(stream.getNumberOfAvailableFacets(), 1u);

    std::atomic<bool> done{false};
    // launch::async forces a thread of its own; a deferred call would not start before last.get().
    // Of the 101 records, one fills the sixteenth buffer and the other 100 need a buffer that
    // nobody returns until release.
    std::future<bool> last = std::async(std::launch::async, [&] {
        bool const accepted = stream.onFacets(facets.data() + room, 101);
        done = true;
        return accepted;
    });
    // Processor time is measured, not elapsed time: sleeping threads add next to nothing, while
    // one busy loop would add about 0.4 s.
    double const before = getProcessSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    double const used = getProcessSeconds() - before;
    EXPECT_FALSE(done) << "the producer must wait while every buffer is in flight";
    EXPECT_LT(used, 0.1) << "waiting must not spin";

    sink.release();
    // Waits for the other thread to finish its call, so that the stream is used by one producer at
    // a time when it is closed here.
    EXPECT_TRUE(last.get());
    EXPECT_TRUE(stream.onClose());
    ASSERT_EQ(sink.facets.size(), facets.size());
    for (std::uint64_t i = 0; i < facets.size(); ++i)
        ASSERT_EQ(sink.facets[i].color, i);
}

TEST(BufferedColorFacetStreamMT, IdleWorkerDoesNotSpin) {
    WorkerSink sink;
    Stream stream(&sink);
    ASSERT_TRUE(stream.onOpen());
    // With nothing sent, the worker faces an empty queue for 600 ms. A loop that polls it would
    // show up as about 0.6 s of processor time.
    double const before = getProcessSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_LT(getProcessSeconds() - before, 0.1);
    EXPECT_TRUE(stream.onClose());
    EXPECT_EQ(sink.events, (Events{"open", "close"}));
}

TEST(BufferedColorFacetStreamMT, RefusalFailsTheRunWhileQueuedBuffersStillReachTheSink) {
    struct Case {
        char const* why;
        int refuseBatch;
        int refuseNotice;
        bool closeAnswer;
        std::uint64_t count;
        bool notice;
        Events events;
    };
    // Indices count from 0: refuseBatch = 1 hits the second full buffer in the first case and the
    // final 138 records in the second. In each case the sink is still closed after its refusal.
    for (auto const& [why, refuseBatch, refuseNotice, closeAnswer, count, notice, events] :
         {Case{"the second of three queued batches",
               1,
               -1,
               true,
               3 * B,
               false,
               {"open", "facets 862", "facets 862", "facets 862", "close"}},
          Case{"the last batch, handed on at close",
               1,
               -1,
               true,
               1000,
               false,
               {"open", "facets 862", "facets 138", "close"}},
          Case{"a notice", -1, 0, true, 1000, true, {"open", "facets 862", "box", "facets 138", "close"}},
          Case{"the close itself", -1, -1, false, 1000, false, {"open", "facets 862", "facets 138", "close"}}}) {
        WorkerSink sink;
        sink.refuseBatch = refuseBatch;
        sink.refuseNotice = refuseNotice;
        sink.closeAnswer = closeAnswer;
        // Held until everything is queued. Otherwise the worker could refuse early and the calls
        // below might already answer false.
        sink.hold();
        Stream stream(&sink);
        std::vector<ColorFacet> const facets = makeColorFacets(count);
        ASSERT_TRUE(stream.onOpen()) << why;
        EXPECT_TRUE(stream.onFacets(facets.data(), count)) << why;
        // The box becomes notice 0 and is queued between the two batches. flush then hands on the
        // 138 records still collected, so they are in the queue before the refusal happens.
        if (notice) {
            EXPECT_TRUE(stream.onBoundingBox(BoundingBox3D())) << why;
            // Queued while the sink is held, so the refusal of the box cannot overtake them.
            EXPECT_TRUE(stream.flush()) << why;
        }
        sink.release();
        // The sink's own close answers true in the first cases; the run failed all the same.
        EXPECT_FALSE(stream.onClose()) << why;
        EXPECT_EQ(sink.events, events) << why;
        sink.expectOneWorkerThread(std::this_thread::get_id());
    }
}

TEST(BufferedColorFacetStreamMT, ProducerLearnsOfARefusalAtItsNextFlush) {
    WorkerSink sink;
    sink.refuseBatch = 0;
    Stream stream(&sink);
    std::vector<ColorFacet> const facets = makeColorFacets(B + 1);
    ASSERT_TRUE(stream.onOpen());
    // Exactly one full buffer: it is queued, and nothing stays behind in the collecting one.
    EXPECT_TRUE(stream.onFacets(facets.data(), B));
    // With nothing collected a flush only asks whether the run still stands.
    while (stream.flush())
        std::this_thread::yield();
    // A single record merely goes into the buffer, so it is accepted although the run has failed.
    // The flush after it reports the failure, and the record never reaches the sink.
    EXPECT_TRUE(stream.onFacet(facets[B]));
    EXPECT_FALSE(stream.flush());
    EXPECT_FALSE(stream.onBoundingBox(BoundingBox3D()));
    EXPECT_FALSE(stream.onClose());
    EXPECT_EQ(sink.events, (Events{"open", "facets 862", "close"}));
}

TEST(BufferedColorFacetStreamMT, SinkRefusingToOpenNeverStrandsTheProducer) {
    WorkerSink sink;
    sink.refuseOpen = 1;
    Stream stream(&sink);
    // Twenty buffers' worth against the 16 that exist: the producer depends on a buffer coming
    // back or on being told of the failure. Without either it would wait for ever.
    std::vector<ColorFacet> const facets = makeColorFacets(20 * B);
    // True all the same, because the sink is opened on the worker and its refusal comes back with
    // a later call.
    ASSERT_TRUE(stream.onOpen());
    EXPECT_FALSE(pushAll(stream, facets, 100));
    EXPECT_FALSE(stream.onClose());
    // A sink that refused to open gets neither records nor a close.
    EXPECT_EQ(sink.events, Events{"open"});
}

TEST(BufferedColorFacetStreamMT, ExceptionsOnTheWorkerFailTheRunAndLeaveTheStreamReusable) {
    struct Case {
        char const* why;
        void (*arrange)(WorkerSink&);
        bool unset;
    };
    // The lambdas capture nothing, so they convert to plain function pointers. 19 is the index of
    // the last batch, since 20 * B records fill exactly 20 buffers.
    for (auto const& [why, arrange, unset] : {
             Case{"an unset sink", [](WorkerSink&) {}, true},
             Case{"a sink that throws at open", [](WorkerSink& s) { s.throwOpen = 1; }, false},
             Case{"a sink that throws at its first batch", [](WorkerSink& s) { s.throwBatch = 0; }, false},
             Case{"a sink that throws at its last batch", [](WorkerSink& s) { s.throwBatch = 19; }, false},
             Case{"a sink that throws at a notice", [](WorkerSink& s) { s.throwNotice = 0; }, false},
             Case{"a sink that throws at close", [](WorkerSink& s) { s.throwClose = true; }, false},
         }) {
        test::ExpectedChecks checks;
        WorkerSink failing;
        arrange(failing);
        Stream stream(unset ? nullptr : &failing);
        std::vector<ColorFacet> const facets = makeColorFacets(20 * B);
        ASSERT_TRUE(stream.onOpen()) << why;
        // This is also the notice at which the fifth case throws. The result is ignored because it
        // depends on timing.
        stream.onFacetProgress(0.0);  // the worker may have failed already
        // How far the push gets depends on how soon the worker fails; when only the last batch or
        // the close throws, it can go through in full. The close must answer false in each case.
        bool const pushed = pushAll(stream, facets, 500);
        bool const closed = stream.onClose();
        EXPECT_FALSE(pushed && closed) << why;
        EXPECT_FALSE(closed) << why;
        // Using a null sink trips a check on the pointer, which is expected here. The other cases
        // fail by the sink's own exception.
        if (unset) {
            EXPECT_TRUE(checks.saw("object", "util/utility/SafePointer")) << why;
        }
        EXPECT_FALSE(failing.calledAfterThrowing) << why;

        WorkerSink good;
        // The same stream goes on with a new sink. Neither the failure nor a record of the failed
        // run may turn up in the new one.
        stream.setStream(&good);
        ASSERT_TRUE(stream.onOpen()) << why;
        EXPECT_TRUE(stream.onFacets(facets.data(), 1000)) << why;
        EXPECT_TRUE(stream.onClose()) << why;
        EXPECT_EQ(good.events, (Events{"open", "facets 862", "facets 138", "close"})) << why;
    }
}

TEST(BufferedColorFacetStreamMT, FailedRunThatWasNeverClosedCanBeReopenedOrDestroyed) {
    std::vector<ColorFacet> const facets = makeColorFacets(20 * B);
    // With reopen, a new run must start where the failed one was left open. Without it, continue
    // leaves the inner block and the destructor has to end the failed run.
    for (bool reopen : {true, false}) {
        WorkerSink failing;
        failing.throwBatch = 0;
        WorkerSink good;
        {
            // The inner block makes the stream go before the two sinks it points to.
            Stream stream(&failing);
            ASSERT_TRUE(stream.onOpen());
            // 20 buffers' worth cannot pass through 16 buffers when the worker threw at the first
            // batch, so the producer is sure to be refused before the end.
            EXPECT_FALSE(pushAll(stream, facets, 300));
            if (!reopen) continue;
            stream.setStream(&good);
            ASSERT_TRUE(stream.onOpen());
            EXPECT_TRUE(stream.onFacets(facets.data(), 10));
            EXPECT_TRUE(stream.onClose());
        }
        EXPECT_EQ(good.events, (Events{"open", "facets 10", "close"}));
    }
}

namespace {

// Logs the worker's start and end among the sink's other events. These two calls do not go through
// Entry, so they appear neither in threads nor in the count of notices.
class ListeningSink : public WorkerSink, public Thread::ThreadListener {
public:
    void onThreadStart() override { events.push_back("sink start"); }
    void onThreadEnd() override { events.push_back("sink end"); }
};

// Acts as the listener itself and writes to a log that it does not own; the log must outlive the
// stream.
class ListeningStream : public Stream, public Thread::ThreadListener {
public:
    ListeningStream(ColorFacetStream* sink, WorkerSink* log_) : Stream(sink), log(log_) {}
    // Ends the run while this class still exists. By the time the base destructor runs, the
    // listener part is gone and onThreadEnd could no longer reach this override.
    ~ListeningStream() override { onClose(); }
    void onThreadStart() override { log->events.push_back("stream start"); }
    void onThreadEnd() override { log->events.push_back("stream end"); }

private:
    WorkerSink* log;
};

}  // namespace

TEST(BufferedColorFacetStreamMT, TellsAListenerOfTheWorkersStartAndEnd) {
    std::vector<ColorFacet> const facets = makeColorFacets(10);
    {
        ListeningSink sink;
        Stream stream(&sink);
        ASSERT_TRUE(stream.onOpen());
        EXPECT_TRUE(stream.onFacets(facets.data(), 10));
        EXPECT_TRUE(stream.onClose());
        // The listener hears of the end after the last batch but before the sink is closed.
        EXPECT_EQ(sink.events, (Events{"sink start", "open", "facets 10", "sink end", "close"}));
    }
    {
        // The stream's own listener comes first; the sink's is then not told.
        ListeningSink sink;
        // The same object serves as sink and as log, so a call to the sink's own listener would
        // show up among these events.
        ListeningStream stream(&sink, &sink);
        ASSERT_TRUE(stream.onOpen());
        EXPECT_TRUE(stream.onFacets(facets.data(), 10));
        EXPECT_TRUE(stream.onClose());
        EXPECT_EQ(sink.events, (Events{"stream start", "open", "facets 10", "stream end", "close"}));
    }
}

TEST(BufferedColorFacetStreamMT, CopyTakesTheSinkAndNothingElse) {
    WorkerSink sink;
    Stream stream(&sink);
    std::vector<ColorFacet> const facets = makeColorFacets(10);
    ASSERT_TRUE(stream.onOpen());
    EXPECT_TRUE(stream.onFacets(facets.data(), 10));
    // Copied in the middle of a run, with 10 records collected. The copy has no run of its own,
    // hence its 0 records and its refused flush, and the original goes on undisturbed.
    Stream copy(stream);
    EXPECT_EQ(copy.getStream(), &sink);
    EXPECT_EQ(copy.getNumberOfFacets(), 0u);
    EXPECT_FALSE(copy.flush());
    EXPECT_TRUE(stream.onClose());
    EXPECT_EQ(sink.events, (Events{"open", "facets 10", "close"}));

    WorkerSink other;
    Stream assigned(&other);
    ASSERT_TRUE(assigned.onOpen());
    // Assigning to a stream with an open run first closes that run with its old sink, then takes
    // over the new one.
    assigned = copy;
    EXPECT_EQ(other.events, (Events{"open", "close"}));
    EXPECT_EQ(assigned.getStream(), &sink);
}

TEST(BufferedColorFacetStreamMT, StaysSoundOverManyRunsWithSlowRefusingAndThrowingSinks) {
    // The seed fixes the choices but not how the two threads interleave, so each execution tries
    // other timings.
    std::mt19937 random(20261229);
    std::vector<ColorFacet> const facets = makeColorFacets(6 * B);
    // One stream serves many runs, so anything a failed run leaves behind would show in the next.
    // Each run must end before its sink goes out of scope at the end of the loop body.
    auto stream = std::make_unique<Stream>();
    for (int run = 0; run < 300; ++run) {
        WorkerSink sink;
        // Kind 0 leaves the sink without delay or fault.
        int const kind = static_cast<int>(random() % 6);
        if (kind == 1) sink.delay = std::chrono::microseconds(random() % 300);
        // 6 * B records make six batches, so the indices 6 and 7 are never reached and such a run
        // succeeds.
        if (kind == 2) sink.refuseBatch = static_cast<int>(random() % 8);
        if (kind == 3) sink.throwBatch = static_cast<int>(random() % 8);
        if (kind == 4) sink.refuseOpen = 1;
        if (kind == 5) sink.refuseNotice = static_cast<int>(random() % 3);
        stream->setStream(&sink);
        ASSERT_TRUE(stream->onOpen());
        bool accepted = true;
        std::uint64_t sent = 0;
        while (accepted && sent < facets.size()) {
            // About a quarter of the steps send a single record through onFacet. The others send
            // up to 1500, more than one buffer takes, so a batch may be split over two or three
            // buffers.
            std::uint64_t const n =
                random() % 4 == 0 ? 1 : std::min<std::uint64_t>(1 + random() % 1500, facets.size() - sent);
            accepted = n == 1 ? stream->onFacet(facets[sent]) : stream->onFacets(facets.data() + sent, n);
            // Added even when the batch was refused, so sent is an upper bound for what the sink
            // may have seen.
            sent += n;
            if (accepted && random() % 5 == 0) accepted = stream->onFacetProgress(double(sent) / double(facets.size()));
        }
        // About one run in eight is not closed; its stream is destroyed in whatever state it is
        // in.
        bool const abandoned = random() % 8 == 0;
        bool closed = false;
        if (abandoned) {
            test::ExpectedChecks checks;  // records still collected are dropped, and reported
            // The new stream is built first, then the old one is destroyed, which ends its worker.
            // Only after that may the records of the sink be read.
            stream = std::make_unique<Stream>();
        } else {
            closed = stream->onClose();
        }
        // The producer is told of a failure exactly when the sink refused or threw.
        if (!abandoned) {
            // Both answers are needed: a refusal of the last batch may come too late for any push
            // and then shows only in the close.
            EXPECT_EQ(accepted && closed, !sink.failed) << run;
        }
        if (!accepted) {
            EXPECT_TRUE(sink.failed) << run;
        }
        // Whatever happened, the sink saw a prefix of what was sent, in order, on one other thread.
        ASSERT_LE(sink.facets.size(), sent) << run;
        for (std::size_t i = 0; i < sink.facets.size(); ++i)
            ASSERT_EQ(sink.facets[i].color, facets[i].color) << run;
        // Only a run that was closed without a failure owes the sink every record.
        if (!abandoned && !sink.failed) {
            EXPECT_EQ(sink.facets.size(), sent) << run;
        }
        EXPECT_FALSE(sink.calledAfterThrowing) << run;
        sink.expectOneWorkerThread(std::this_thread::get_id());
    }
}

TEST(BufferedColorFacetStreamMT, RefusesRecordsOutsideARun) {
    struct Case {
        char const* why;
        void (*arrange)(Stream&, WorkerSink&);
    };
    std::vector<ColorFacet> const facets = makeColorFacets(10);
    // Each arrangement leaves the stream without a run. Replacing the sink does so too: it ends
    // the current run and does not open the new sink.
    for (auto const& [why, arrange] : {Case{"before the first open", [](Stream&, WorkerSink&) {}},
                                       Case{"after a close",
                                            [](Stream&s, WorkerSink&) {
                                                ASSERT_TRUE(s.onOpen());
                                                ASSERT_TRUE(s.onClose());
                                            }},
                                       Case{"after the sink was replaced", [](Stream&s, WorkerSink&other) {
                                                ASSERT_TRUE(s.onOpen());
                                                s.setStream(&other);
                                            }}}) {
        WorkerSink sink, other;
        Stream stream(&sink);
        arrange(stream, other);
        Vector3D const a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
        // The overloads are tried one by one. None may leave a record in the buffer, which the
        // count of 0 below confirms.
        EXPECT_FALSE(stream.onFacets(facets.data(), facets.size())) << why;
        EXPECT_FALSE(stream.onFacet(facets[0])) << why;
        EXPECT_FALSE(stream.onFacet(Vector3D(0, 0, 1), 1u, a, b, c)) << why;
        EXPECT_FALSE(stream.onFacet(1u, a, b, c)) << why;
        EXPECT_FALSE(stream.onFacet(1u, toFloat(a), toFloat(b), toFloat(c))) << why;
        EXPECT_EQ(stream.getNumberOfFacets(), 0u) << why;
        // In the third case this sink was opened and closed, so its records are checked and not
        // its events.
        EXPECT_TRUE(sink.facets.empty()) << why;
        EXPECT_TRUE(other.events.empty()) << why;
    }
}

TEST(BufferedColorFacetStreamMT, ReplacingTheSinkDuringARunClosesItWithEveryRecord) {
    // B - 1 records lie in one unfinished buffer, 1000 in a full and an unfinished one, and 3 * B
    // = 2586 in three full ones, so both ways of handing over are covered.
    for (std::uint64_t count : {std::uint64_t{B - 1}, std::uint64_t{1000}, std::uint64_t{3 * B}}) {
        WorkerSink first, second;
        Stream stream(&first);
        std::vector<ColorFacet> const facets = makeColorFacets(count);
        ASSERT_TRUE(stream.onOpen());
        EXPECT_TRUE(stream.onFacets(facets.data(), count));
        // Does not return before the first sink is closed and its worker done, which is why the
        // sink can be read on the next line.
        stream.setStream(&second);
        EXPECT_EQ(first.facets.size(), count) << count;
        EXPECT_EQ(first.events.back(), "close") << count;
        // The number of written records still tells of the ended run after the sink has changed.
        EXPECT_EQ(stream.getNumberOfWrittenFacets(), count) << count;
        EXPECT_TRUE(second.events.empty()) << count;
        // The new sink's run starts with the next open.
        ASSERT_TRUE(stream.onOpen());
        EXPECT_TRUE(stream.onFacets(facets.data(), 5));
        EXPECT_TRUE(stream.onClose());
        EXPECT_EQ(second.events, (Events{"open", "facets 5", "close"})) << count;
    }
}

namespace {

/// A subclass that overrides nothing and ends its run in its own destructor.
class ClosingStream : public Stream {
public:
    using Stream::Stream;
    // onClose waits for the worker, so no part of the object is gone while the worker still runs.
    ~ClosingStream() override { onClose(); }
};

/// A subclass that leaves its run to the base's destructor.
class CarelessStream : public Stream {
public:
    using Stream::Stream;
};

/// Tells the test when the worker has opened it, and so has looked for its listener.
class OpeningSink : public WorkerSink {
public:
    // A promise can be fulfilled once; a second set_value would throw. This sink therefore serves
    // a single run.
    std::promise<void> opened;
    bool onOpen() override {
        // The base class goes first, so the open is logged before the waiting test wakes up.
        bool const accepted = WorkerSink::onOpen();
        opened.set_value();
        return accepted;
    }
};

}  // namespace

TEST(BufferedColorFacetStreamMT, SubclassEndsItsRunInItsOwnDestructor) {
    // Destroyed while the worker is busy with a slow sink: everything still arrives, and the worker
    // is done before the subclass's part goes.
    WorkerSink slow;
    slow.delay = std::chrono::microseconds(300);
    // 8625 records make ten full batches and one of 5. At 300 microseconds each the sink needs
    // over 3 ms, so batches are still queued when the block ends.
    std::vector<ColorFacet> const facets = makeColorFacets(10 * B + 5);
    {
        ClosingStream stream(&slow);
        ASSERT_TRUE(stream.onOpen());
        EXPECT_TRUE(stream.onFacets(facets.data(), facets.size()));
    }
    EXPECT_EQ(slow.facets.size(), facets.size());
    EXPECT_EQ(slow.events.back(), "close");

    // One that does not is reported; its worker is left idle, so that ending it late is harmless
    // here.
    OpeningSink idle;
    std::future<void> opened = idle.opened.get_future();
    {
        // Has to outlive the stream, because the report comes from the stream's destructor at the
        // end of the inner block.
        test::ExpectedChecks checks;
        {
            CarelessStream stream(&idle);
            ASSERT_TRUE(stream.onOpen());
            // Without this wait the stream could be destroyed while the worker is still looking
            // for its listener in it.
            opened.wait();
        }
        EXPECT_TRUE(checks.saw("a subclass ends its run in its own destructor",
                               "geometry/geometry/BufferedColorFacetStreamMT"));
    }
    // The run is reported but ended all the same: the sink still gets its close.
    EXPECT_EQ(idle.events, (Events{"open", "close"}));
}
