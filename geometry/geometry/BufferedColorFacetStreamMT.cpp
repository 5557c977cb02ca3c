#include <geometry/BufferedColorFacetStreamMT.h>

#include <algorithm>
#include <mutex>
#include <typeinfo>
#include <vector>

// Buffers cycle from `availableBuffers` to the producer (the current buffer), to
// `outgoingBuffers`, to the worker and back; both lists are touched only under the spin lock,
// which is never held while the sink is called or an event is waited on. Each wait re-examines the
// lists under the lock after resetting its event, so a signal given meanwhile is never lost.

namespace Velk {

struct BufferedColorFacetStreamMT::Notice {
    enum Kind { COUNT, HIGH_PRECISION, PROGRESS, BOX } kind = COUNT;
    std::uint64_t count = 0;
    double fraction = 0;
    BoundingBox3D box;
    std::vector<ColorFacetD> facets;
};

BufferedColorFacetStreamMT::BufferedColorFacetStreamMT() = default;
BufferedColorFacetStreamMT::BufferedColorFacetStreamMT(ColorFacetStream* sink) : ColorFacetStreamFilter(sink) {}
BufferedColorFacetStreamMT::BufferedColorFacetStreamMT(BufferedColorFacetStreamMT const& other)
    : ColorFacetStreamFilter(other.getStream()) {}

BufferedColorFacetStreamMT& BufferedColorFacetStreamMT::operator=(BufferedColorFacetStreamMT const& other) {
    if (this == &other) return *this;
    endWorker();
    deleteBuffers();
    ColorFacetStreamFilter::setStream(other.getStream());
    failed = false;
    closing = false;
    closeResult = false;
    numberOfWrittenFacets = 0;
    return *this;
}

BufferedColorFacetStreamMT::~BufferedColorFacetStreamMT() {
    // The derived part is gone already, and the worker may still be calling into it.
    VELK_CHECK_TEXT(!open || !subclassed, "a subclass ends its run in its own destructor");
    // The records of a failed run cannot be delivered; only those of a healthy run are a loss.
    if (open && !failed) VELK_CHECK(isEmpty());
    endWorker();
    deleteBuffers();
}

void BufferedColorFacetStreamMT::deleteBuffers() noexcept {
    for (Buffer* buffer : availableBuffers)
        delete buffer;
    for (Outgoing const& item : outgoingBuffers)
        delete item.buffer;
    availableBuffers.clear();
    outgoingBuffers.clear();
    delete currentBuffer;
    currentBuffer = nullptr;
}

// ---- Producer side

void BufferedColorFacetStreamMT::setStream(ColorFacetStream* sink) {
    if (open && !failed && !isEmpty()) queueCurrent();
    endWorker();
    ColorFacetStreamFilter::setStream(sink);
}

bool BufferedColorFacetStreamMT::onOpen() {
    if (open && !failed) VELK_CHECK(isEmpty());
    endWorker();
    numberOfWrittenFacets = 0;
    failed = false;
    closing = false;
    closeResult = false;
    if (currentBuffer != nullptr) {
        availableBuffers.push_back(currentBuffer);
        currentBuffer = nullptr;
    }
    // Every buffer is back in the free list here. Adding 16 at each open would let a stream that
    // is reopened for file after file grow without end, and let its producer run further ahead.
    while (availableBuffers.size() < NUMBER_OF_BUFFERS) {
        auto buffer = std::make_unique<Buffer>();
        availableBuffers.push_back(buffer.get());
        static_cast<void>(buffer.release());
    }
    bufferAvailable.reset();
    dataAvailable.reset();
    subclassed = typeid(*this) != typeid(BufferedColorFacetStreamMT);
    if (!thread.create(&work, this)) return false;
    open = true;
    bufferAvailable.signal();
    return prepareBuffer();
}

bool BufferedColorFacetStreamMT::prepareBuffer() {
    std::unique_lock<SpinLock> guard(lock);
    while (availableBuffers.empty() && !failed) {
        guard.unlock();
        bufferAvailable.wait();
        bufferAvailable.reset();
        guard.lock();
    }
    if (availableBuffers.empty()) return false;
    currentBuffer = availableBuffers.front();
    availableBuffers.pop_front();
    currentBuffer->facets.clear();
    currentBuffer->numberOfFacets = 0;
    return true;
}

void BufferedColorFacetStreamMT::queueCurrent() {
    std::lock_guard<SpinLock> const guard(lock);
    currentBuffer->numberOfFacets = currentBuffer->facets.getCount();
    outgoingBuffers.push_back({currentBuffer, nullptr});
    currentBuffer = nullptr;
    dataAvailable.signal();
}

bool BufferedColorFacetStreamMT::flush() {
    if (!open || failed || currentBuffer == nullptr) return false;
    if (currentBuffer->facets.isEmpty()) return true;
    queueCurrent();
    return prepareBuffer();
}

bool BufferedColorFacetStreamMT::isCollecting() {
    // Past `onClose`, or a run ended by `setStream`, the records would never be handed on.
    return open && (!isFull() || flush());
}

bool BufferedColorFacetStreamMT::onFacets(ColorFacet const* facets, std::uint64_t count) {
    if (!open) return false;
    while (count > 0) {
        // A buffer left full by a flush that failed, or none at all, ends here.
        if (isFull() && !flush()) return false;
        std::uint64_t const n = std::min(count, getNumberOfAvailableFacets());
        VELK_CHECK_TEXT(n > 0, "count > 0");
        currentBuffer->facets.append(facets, n);
        facets += n;
        count -= n;
        if (isFull() && !flush()) return false;
    }
    return true;
}

bool BufferedColorFacetStreamMT::onFacet(ColorFacet const& facet) {
    if (!isCollecting()) return false;
    currentBuffer->facets.append(facet);
    return true;
}

bool BufferedColorFacetStreamMT::onFacet(Vector3D const& normal, std::uint32_t color, Vector3D const& a,
                                         Vector3D const& b, Vector3D const& c) {
    if (!isCollecting()) return false;
    Stereolithography::setFacet(currentBuffer->facets.append(), color, normal, a, b, c);
    return true;
}

bool BufferedColorFacetStreamMT::onFacet(std::uint32_t color, Vector3D const& a, Vector3D const& b, Vector3D const& c) {
    if (!isCollecting()) return false;
    Stereolithography::setFacet(currentBuffer->facets.append(), color, a, b, c);
    return true;
}

bool BufferedColorFacetStreamMT::onFacet(std::uint32_t color, Vector3Df const& a, Vector3Df const& b,
                                         Vector3Df const& c) {
    if (!isCollecting()) return false;
    Stereolithography::setFacet(currentBuffer->facets.append(), color, a, b, c);
    return true;
}

bool BufferedColorFacetStreamMT::queueNotice(std::shared_ptr<Notice> notice) {
    if (!open || failed) return false;
    std::lock_guard<SpinLock> const guard(lock);
    outgoingBuffers.push_back({nullptr, std::move(notice)});
    dataAvailable.signal();
    return true;
}

bool BufferedColorFacetStreamMT::onNumberOfFacets(std::uint64_t count) {
    auto notice = std::make_shared<Notice>();
    notice->kind = Notice::COUNT;
    notice->count = count;
    return queueNotice(std::move(notice));
}

bool BufferedColorFacetStreamMT::onHighPrecisionFacets(ColorFacetD const* facets, std::uint64_t count) {
    if (!open || failed) return false;
    auto notice = std::make_shared<Notice>();
    notice->kind = Notice::HIGH_PRECISION;
    notice->facets.assign(facets, facets + count);
    return queueNotice(std::move(notice));
}

bool BufferedColorFacetStreamMT::onFacetProgress(double fraction) {
    auto notice = std::make_shared<Notice>();
    notice->kind = Notice::PROGRESS;
    notice->fraction = fraction;
    return queueNotice(std::move(notice));
}

bool BufferedColorFacetStreamMT::onBoundingBox(BoundingBox3D const& box) {
    auto notice = std::make_shared<Notice>();
    notice->kind = Notice::BOX;
    notice->box = box;
    return queueNotice(std::move(notice));
}

bool BufferedColorFacetStreamMT::onClose() {
    if (!open) return false;
    bool const flushed = flush();
    endWorker();
    return flushed && !failed && closeResult;
}

void BufferedColorFacetStreamMT::endWorker() {
    if (thread.exists()) {
        {
            std::lock_guard<SpinLock> const guard(lock);
            closing = true;
        }
        dataAvailable.signal();
        thread.wait();
        thread.close();
    }
    open = false;
    // A healthy worker hands on everything before it ends; after a failure, what the producer
    // queued meanwhile is dropped.
    if (!failed) VELK_CHECK(outgoingBuffers.empty());
    for (Outgoing const& item : outgoingBuffers) {
        if (item.buffer != nullptr) availableBuffers.push_back(item.buffer);
    }
    outgoingBuffers.clear();
}

std::uint64_t BufferedColorFacetStreamMT::getNumberOfFacets() const noexcept {
    return currentBuffer != nullptr ? currentBuffer->facets.getCount() : 0;
}

std::uint64_t BufferedColorFacetStreamMT::getNumberOfAvailableFacets() const noexcept {
    return currentBuffer != nullptr ? currentBuffer->facets.getAvailable() : 0;
}

// ---- Worker side

bool BufferedColorFacetStreamMT::pushFacets(ColorFacet* facets, std::uint64_t count) {
    return stream->onFacets(facets, count);
}

void BufferedColorFacetStreamMT::work(void* argument) {
    if (argument != nullptr) static_cast<BufferedColorFacetStreamMT*>(argument)->runWorker();
}

void BufferedColorFacetStreamMT::fail() {
    {
        std::lock_guard<SpinLock> const guard(lock);
        failed = true;
    }
    bufferAvailable.signal();
}

void BufferedColorFacetStreamMT::discardQueued() {
    {
        std::lock_guard<SpinLock> const guard(lock);
        for (Outgoing const& item : outgoingBuffers) {
            if (item.buffer != nullptr) availableBuffers.push_back(item.buffer);
        }
        outgoingBuffers.clear();
        failed = true;
    }
    bufferAvailable.signal();
}

void BufferedColorFacetStreamMT::recycle(Buffer* buffer) {
    if (buffer == nullptr) return;
    {
        std::lock_guard<SpinLock> const guard(lock);
        availableBuffers.push_back(buffer);
    }
    bufferAvailable.signal();
}

void BufferedColorFacetStreamMT::deliver(Outgoing const& item) {
    if (item.buffer == nullptr) {
        Notice const& notice = *item.notice;
        bool accepted = true;
        switch (notice.kind) {
            case Notice::COUNT:
                accepted = stream->onNumberOfFacets(notice.count);
                break;
            case Notice::HIGH_PRECISION:
                accepted = stream->onHighPrecisionFacets(notice.facets.data(), notice.facets.size());
                break;
            case Notice::PROGRESS:
                accepted = stream->onFacetProgress(notice.fraction);
                break;
            case Notice::BOX:
                accepted = stream->onBoundingBox(notice.box);
                break;
        }
        if (!accepted) fail();
        return;
    }
    std::uint64_t const n = item.buffer->numberOfFacets;
    VELK_CHECK_TEXT(n > 0, "numberOfFacets > 0");
    if (n == 0) return;
    numberOfWrittenFacets += n;
    if (!pushFacets(item.buffer->facets.getData(), n)) fail();
}

bool BufferedColorFacetStreamMT::drain() {
    std::unique_lock<SpinLock> guard(lock);
    while (!outgoingBuffers.empty()) {
        Outgoing const item = std::move(outgoingBuffers.front());
        outgoingBuffers.pop_front();
        guard.unlock();
        try {
            deliver(item);
        } catch (...) {
            recycle(item.buffer);
            throw;
        }
        recycle(item.buffer);
        guard.lock();
    }
    return closing;
}

void BufferedColorFacetStreamMT::runWorker() noexcept {
    Thread::ThreadListener* listener = nullptr;
    try {
        listener = dynamic_cast<Thread::ThreadListener*>(this);
        if (listener == nullptr) listener = dynamic_cast<Thread::ThreadListener*>(stream.getPointer());
        if (listener != nullptr) listener->onThreadStart();
        if (!stream->onOpen()) {
            fail();
            return;
        }
    } catch (...) {
        discardQueued();
        return;
    }
    bool ended = false;
    try {
        for (;;) {
            if (dataAvailable.wait(WORKER_TIMEOUT)) {
                dataAvailable.reset();
                if (drain()) break;
            }
            if (failed) break;
        }
        ended = true;
        if (listener != nullptr) listener->onThreadEnd();
        closeResult = stream->onClose();
    } catch (...) {
        // The sink (or listener) is in an unknown state: it is called no more, not even closed.
        discardQueued();
        if (!ended && listener != nullptr) {
            try {
                listener->onThreadEnd();
            } catch (...) {
            }
        }
    }
}

}  // namespace Velk
