// SPDX-License-Identifier: MIT
#pragma once
// Hand-over from worker threads to the main thread, and the count of network work in flight.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Functions posted from any thread, run on the main thread at the start of the next frame.
class MainThreadQueue {
public:
    // Any thread.
    void post(std::function<void()> fn);
    // Main thread: runs what was posted before the call, in order; returns how many ran.
    // Functions posted while draining wait for the next drain.
    std::size_t drain();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

// Counts HTTP requests and downloads from the moment they are sent until their last report
// has been delivered on the main thread. The runner's `wait-network` waits for zero.
class NetworkActivity {
public:
    void begin() { inFlight_.fetch_add(1); }
    void end() { inFlight_.fetch_sub(1); }
    bool idle() const { return inFlight_.load() == 0; }
    int inFlight() const { return inFlight_.load(); }

private:
    std::atomic<int> inFlight_{0};
};

} // namespace engine
