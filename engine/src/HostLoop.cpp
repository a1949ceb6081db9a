// SPDX-License-Identifier: MIT
#include "engine/HostLoop.h"

#include "engine/Backend.h"
#include "engine/Director.h"

#include <thread>

namespace engine {

// Runs one host frame: events and input first, then the game's main loop, then presenting, and in
// real time a sleep until the next frame is due.
void HostLoop::frame() {
    backend_.pollEvents();
    if (backend_.closed())
        director_.end(0);
    backend_.dispatchInput(director_);
    if (afterInput_)
        afterInput_();
    director_.mainLoop();
    backend_.present();
    lastWait_ = {};
    if (realTime_)
        waitForNextFrame();
}

void HostLoop::waitForNextFrame() {
    using namespace std::chrono;
    const auto step =
        duration_cast<steady_clock::duration>(duration<double>(director_.animationInterval()));
    const auto now = steady_clock::now();
    // The first frame, or one over eight steps late, restarts the schedule; smaller delays are
    // made up by frames without sleep.
    if (next_ == steady_clock::time_point{} || now - next_ > 8 * step)
        next_ = now;
    next_ += step;
    if (next_ > now) {
        std::this_thread::sleep_until(next_);
        lastWait_ = steady_clock::now() - now;
    }
}

} // namespace engine
