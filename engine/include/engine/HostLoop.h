// SPDX-License-Identifier: MIT
#pragma once
// The frame loop every host runs (the desktop player and the headless runner; phones would too):
// the backend's input in, the game's frame, the picture out, and in a window someone watches,
// the wait until the next frame is due.

#include <chrono>
#include <functional>

namespace engine {

class Backend;
class Director;

class HostLoop {
public:
    HostLoop(Backend& backend, Director& director) : backend_(backend), director_(director) {}

    // Frames keep the game's pace in real time (a window someone watches); off, the default,
    // they run as fast as they can be made.
    void setRealTime(bool on) { realTime_ = on; }
    // Runs in each frame once its input has gone to the director, before the game's frame:
    // where the runner's clock moves on, so that what a touch does at once is logged at the
    // time the touch came, from a window's queue as from a script.
    void setAfterInput(std::function<void()> hook) { afterInput_ = std::move(hook); }

    // One frame: events in (a closed window ends the game), the game's frame, the picture out,
    // then the wait for real time to catch up.
    void frame();

    Director& director() { return director_; }
    // How long the last frame slept for real time to catch up (zero when not in real time).
    std::chrono::steady_clock::duration lastWait() const { return lastWait_; }

private:
    // Each frame starts one interval after the one before, unless the host is far behind (a
    // debugger stop): then it starts again from now.
    void waitForNextFrame();

    Backend& backend_;
    Director& director_;
    bool realTime_ = false;
    std::function<void()> afterInput_;
    std::chrono::steady_clock::time_point next_{};
    std::chrono::steady_clock::duration lastWait_{};
};

} // namespace engine
