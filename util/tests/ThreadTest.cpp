#include <platform/system/Event.h>
#include <platform/system/Thread.h>
#include <platform/system/Time.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace Velk;

TEST(Event, StaysSignalledUntilResetAndTimesOutInMicroseconds) {
    Event event;
    EXPECT_FALSE(event.isSignalled());
    std::uint64_t const start = Time::getMicroseconds();
    EXPECT_FALSE(event.wait(20000));
    EXPECT_GE(Time::getMicroseconds() - start, 20000u);
    event.signal();
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait());
    event.reset();
    EXPECT_FALSE(event.wait(0));
    EXPECT_TRUE(Event(true).wait(0));
}

TEST(Event, ReleasesEveryWaiter) {
    Event event;
    std::atomic<int> released{0};
    std::thread first([&] { released += event.wait() ? 1 : 0; });
    std::thread second([&] { released += event.wait(60000000) ? 1 : 0; });
    std::thread third([&] { released += event.wait(UINT64_MAX - 1) ? 1 : 0; });
    event.signal();
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(released, 3);
}

TEST(Thread, RunsItsFunctionOnceAndMayBeCreatedAgainAfterClose) {
    Thread thread;
    EXPECT_FALSE(thread.exists());
    std::atomic<int> runs{0};
    auto const function = [](void* argument) { ++*static_cast<std::atomic<int>*>(argument); };
    ASSERT_TRUE(thread.create(function, &runs));
    EXPECT_TRUE(thread.exists());
    EXPECT_FALSE(thread.create(function, &runs));
    thread.wait();
    EXPECT_TRUE(thread.exists());
    EXPECT_EQ(runs, 1);
    thread.close();
    EXPECT_FALSE(thread.exists());
    ASSERT_TRUE(thread.create(function, &runs));
    thread.close();
    EXPECT_EQ(runs, 2);
}

TEST(Thread, KeepsAnEscapedExceptionFromEndingTheProcess) {
    Thread thread;
    ASSERT_TRUE(thread.create([](void*) { throw std::runtime_error("escaped"); }, nullptr));
    thread.wait();
    EXPECT_THROW(std::rethrow_exception(thread.getException()), std::runtime_error);
    thread.close();
    ASSERT_TRUE(thread.create([](void*) {}, nullptr));
    thread.close();
    EXPECT_EQ(thread.getException(), nullptr);
}
