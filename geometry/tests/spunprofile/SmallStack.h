#pragma once
// Runs a piece of a test on a thread with a small stack, so that a recursion as deep as its data
// overflows it.

#include <gtest/gtest.h>

#if defined(__linux__)
#include <pthread.h>
#endif

#include <cstddef>
#include <functional>

namespace Velk::test {

/// Runs `body` on a thread with a stack of `bytes` where the system lets a test choose it (Linux), else
/// on the calling thread.
inline void runOnSmallStack(std::size_t bytes, std::function<void()> const& body) {
#if defined(__linux__)
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    auto const run = [](void* argument) -> void* {
        (*static_cast<std::function<void()> const*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
#else
    (void)bytes;
    body();
#endif
}

}  // namespace Velk::test
