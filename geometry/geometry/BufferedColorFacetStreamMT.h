#pragma once
// Decouples a producer from a slow colour-facet consumer. The producer's facets are copied into
// buffers of 862 records; full buffers are queued, and a worker thread owned by the stream hands
// them to the sink. The sink's `onOpen`, every batch and its `onClose` run on the worker; the
// producer waits only when all 16 buffers of the run are queued or in the worker's hands, and then
// on an event, without spinning.
//
// The count, the bounding box, progress and double-precision batches are not passed to the sink
// from the producer's thread: they are queued behind the buffers already queued, ahead of the
// records still being collected, and the worker delivers them in that order. So the sink is never
// entered from two threads at once.
//
// A refusal by the sink fails the run: the worker still hands on what was queued before it learnt
// of the refusal, then closes the sink. An exception on the worker (an unset sink, a throwing sink
// or listener) fails the run too; the worker then calls the sink no more, except to tell a sink that
// is also the thread's listener that the thread ends. Either way the producer
// learns of it as a false from its next flush, from anything that flushes, or from `onClose`.
//
// The worker tells a Thread::ThreadListener, the stream itself when a subclass is one and otherwise
// the sink when it is one, of its start before the sink's `onOpen` and of its end before the sink's
// `onClose`; a sink that refuses to open is not closed, and the listener is then not told of the
// end.
//
// A subclass, whatever it overrides, ends its run (by `onClose` or `setStream`) in its own
// destructor: the worker calls the stream's virtual operations until the run has ended, and by the
// time this class's destructor runs the subclass's part is gone. The destructor reports a subclass
// that left its run open by the check "a subclass ends its run in its own destructor".

#include <geometry/Export.h>
#include <geometry/RecordBuffer.h>
#include <geometry/StreamFilters.h>
#include <platform/system/Event.h>
#include <platform/system/SpinLock.h>
#include <platform/system/Thread.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

namespace Velk {

class VELK_GEOMETRY_EXPORT BufferedColorFacetStreamMT : public ColorFacetStreamFilter {
public:
    using ColorFacet = Stereolithography::ColorFacet;
    using ColorFacetD = Stereolithography::ColorFacetD;
    static constexpr std::uint64_t BUFFER_SIZE = 862;
    /// Buffers of a run; the first `onOpen` creates them, later ones reuse them.
    static constexpr std::uint64_t NUMBER_OF_BUFFERS = 16;
    /// How long the worker waits for data before it looks at its flags again, in microseconds.
    static constexpr std::uint64_t WORKER_TIMEOUT = 250000;

    struct Buffer {
        RecordBuffer<ColorFacet> facets{BUFFER_SIZE};
        /// The records it carries once queued.
        std::uint64_t numberOfFacets = 0;
    };

    BufferedColorFacetStreamMT();
    explicit BufferedColorFacetStreamMT(ColorFacetStream* sink);
    /// A copy has the same sink and nothing else: its own buffers, thread, events and lock, no run.
    BufferedColorFacetStreamMT(BufferedColorFacetStreamMT const& other);
    /// Ends this stream's run as the destructor does, then takes the other's sink.
    BufferedColorFacetStreamMT& operator=(BufferedColorFacetStreamMT const& other);
    /// Ends a running worker as `onClose` does (the sink must still exist) and drops what is left.
    /// Records still collected in a run that did not fail are reported by the check "isEmpty()".
    ~BufferedColorFacetStreamMT() override;

    /// Ends a worker still running before the sink is replaced. A run still open ends as `onClose`
    /// ends it: the records collected are handed to the old sink, which is then closed. A run that
    /// failed and was not closed drops them. The new sink is opened by the next `onOpen`; until then
    /// records are refused.
    void setStream(ColorFacetStream* sink);

    /// Starts the worker, which opens the sink. A worker left from a run that
    /// failed and was not closed is waited for first. False when the thread cannot be started.
    bool onOpen() override;
    /// Queued for the worker; false once the run has failed.
    bool onNumberOfFacets(std::uint64_t count) override;
    /// Copies the batch into the buffers; false once the run has failed, and outside a run.
    bool onFacets(ColorFacet const* facets, std::uint64_t count) override;
    /// The batch is copied and queued for the worker; false once the run has failed.
    bool onHighPrecisionFacets(ColorFacetD const* facets, std::uint64_t count) override;
    /// Queued for the worker; false once the run has failed.
    bool onFacetProgress(double fraction) override;
    /// Queued for the worker; false once the run has failed.
    bool onBoundingBox(BoundingBox3D const& box) override;
    /// Queues the last records, waits for the worker to hand everything on and close the sink, and
    /// returns the sink's answer to `onClose`; false whenever the sink refused or the worker failed
    /// during the run, also if the sink's `onClose` answered true.
    bool onClose() override;

    /// Each collects one record; false when a full buffer cannot be handed on, and outside a run.
    bool onFacet(ColorFacet const& facet);
    /// One normal in all corners.
    bool onFacet(Vector3D const& normal, std::uint32_t color, Vector3D const& a, Vector3D const& b, Vector3D const& c);
    /// The double-path facet normal in all corners.
    bool onFacet(std::uint32_t color, Vector3D const& a, Vector3D const& b, Vector3D const& c);
    /// The float facet normal in all corners.
    bool onFacet(std::uint32_t color, Vector3Df const& a, Vector3Df const& b, Vector3Df const& c);

    /// Queues the records collected so far and takes a free buffer, waiting for one if needed.
    /// False once the run has failed, or outside a run.
    bool flush();

    /// Records collected in the current buffer, and its free places.
    std::uint64_t getNumberOfFacets() const noexcept;
    std::uint64_t getNumberOfAvailableFacets() const noexcept;
    /// Records handed to the sink; exact once `onClose` has returned.
    std::uint64_t getNumberOfWrittenFacets() const noexcept { return numberOfWrittenFacets.load(); }
    bool isEmpty() const noexcept { return getNumberOfFacets() == 0; }
    bool isFull() const noexcept { return getNumberOfAvailableFacets() == 0; }

    /// Hands one buffer to the sink; called on the worker thread for each queued buffer.
    virtual bool pushFacets(ColorFacet* facets, std::uint64_t count);

private:
    struct Notice;
    struct Outgoing {
        Buffer* buffer = nullptr;
        std::shared_ptr<Notice> notice;
    };

    static void work(void* argument);
    void runWorker() noexcept;
    bool drain();
    void deliver(Outgoing const& item);
    void fail();
    void discardQueued();
    void recycle(Buffer* buffer);

    bool prepareBuffer();
    void queueCurrent();
    /// Whether a record can be written into the current buffer, making room first.
    bool isCollecting();
    bool queueNotice(std::shared_ptr<Notice> notice);
    void endWorker();
    void deleteBuffers() noexcept;

    std::deque<Buffer*> availableBuffers;
    std::deque<Outgoing> outgoingBuffers;
    Buffer* currentBuffer = nullptr;
    std::atomic<std::uint64_t> numberOfWrittenFacets{0};
    Thread thread;
    Event bufferAvailable;
    Event dataAvailable;
    SpinLock lock;
    std::atomic<bool> failed{false};
    std::atomic<bool> closing{false};
    std::atomic<bool> closeResult{false};
    /// Between a successful `onOpen` and the end of the run's worker; seen by the producer only.
    bool open = false;
    /// Whether the running stream is a subclass, as seen when the run was opened.
    bool subclassed = false;
};

}  // namespace Velk
