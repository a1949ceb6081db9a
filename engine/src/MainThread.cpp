// SPDX-License-Identifier: MIT
#include "engine/MainThread.h"

namespace engine {

// Collects callbacks under a mutex and runs them in posting order on the thread that calls drain.
void MainThreadQueue::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
}

std::size_t MainThreadQueue::drain() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty())
            return 0;
        // Swapping lets callbacks run unlocked, so they can post; what they post waits for the
        // next drain.
        running_.swap(pending_);
    }
    const std::size_t count = running_.size();
    for (auto& fn : running_)
        fn();
    running_.clear();
    return count;
}

bool MainThreadQueue::empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

} // namespace engine
