// SPDX-License-Identifier: MIT
// Posting to the current engine's main thread from other threads.

#include "TestEngine.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using engine::Engine;
using testing_support::TestEngine;

namespace {

// Runs fn on a fresh thread and joins it before returning, so the caller can read the result and
// anything fn wrote without a lock. The result is value-initialized and then assigned, so fn may
// not return void.
template <typename Fn> auto onAnotherThread(Fn fn) {
    decltype(fn()) result{};
    std::thread([&] { result = fn(); }).join();
    return result;
}

TEST(PostToMainThread, RunsOnTheMainThreadAtTheNextFrameInTheOrderPosted) {
    TestEngine env;
    std::vector<std::pair<int, std::thread::id>> ran;
    const bool posted = onAnotherThread([&] {
        bool all = true;
        // The post stands left of && so that one refused post does not short-circuit the later
        // ones.
        for (int i = 0; i < 3; ++i)
            all = Engine::postToMainThread(
                      [&ran, i] { ran.emplace_back(i, std::this_thread::get_id()); }) &&
                  all;
        return all;
    });
    EXPECT_TRUE(posted);
    // The posting thread has been joined by now, so an empty list shows that the functions wait
    // for a frame.
    EXPECT_TRUE(ran.empty());

    env.frames(1);
    const auto self = std::this_thread::get_id();
    EXPECT_EQ(ran, (std::vector<std::pair<int, std::thread::id>>{{0, self}, {1, self}, {2, self}}));
}

TEST(PostToMainThread, OnlyTheThreadThatCreatedTheEngineIsItsMainThread) {
    EXPECT_FALSE(Engine::onMainThread()) << "no engine yet";
    {
        TestEngine env;
        EXPECT_TRUE(Engine::onMainThread());
        EXPECT_FALSE(onAnotherThread([] { return Engine::onMainThread(); }));
    }
    EXPECT_FALSE(Engine::onMainThread()) << "the engine has ended";
}

// Without an engine, or once it has ended, a posted function is freed without running.
TEST(PostToMainThread, NothingRunsWithoutTheEngineAndNothingIsKept) {
    auto token = std::make_shared<int>(0);
    const auto bump = [token] {
        ++*token;
    };
    EXPECT_FALSE(Engine::postToMainThread(bump));
    EXPECT_FALSE(onAnotherThread([&] { return Engine::postToMainThread(bump); }));
    EXPECT_EQ(token.use_count(), 2); // this one and bump's

    {
        TestEngine env;
        EXPECT_TRUE(onAnotherThread([&] { return Engine::postToMainThread(bump); }));
        // The third owner is the queued copy of bump. Ending the engine must free it unrun: the
        // count falls back to 2 and the value stays 0.
        EXPECT_EQ(token.use_count(), 3);
    }
    EXPECT_EQ(token.use_count(), 2);
    EXPECT_EQ(*token, 0);

    // A later engine must not inherit what was posted to the earlier one.
    TestEngine next;
    next.frames(2);
    EXPECT_EQ(*token, 0);
}

} // namespace
