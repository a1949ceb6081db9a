// SPDX-License-Identifier: MIT
#pragma once
// What a platform backend provides. A new backend implements this checklist:
//   - pollEvents: read the system's input (the window's events) into the backend's queue;
//   - closed: whether the player closed the window (the host loop then ends the game);
//   - dispatchInput: hand this frame's share of the queued input to the director;
//   - drawFrame: draw the shown scene (and a running transition) into the window;
//   - readFrame: the pixels of the last drawn frame, for screen capture;
//   - present: show the frame drawFrame made (after captures have read it);
//   - audio: an AudioOutput;
//   - openUrl: hand an address to the system;
//   - log: write a line to the system's log.
// The headless backend (engine/headless) has no input, draws nothing and records the rest; the
// SDL2 backend reads a window's events, draws with SDL_Renderer and plays with SDL2_mixer.
// engine::HostLoop runs them in that order, one frame at a time.

#include "engine/Audio.h"
#include "engine/Image.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Director;

class Backend {
public:
    virtual ~Backend() = default;
    virtual void pollEvents() = 0;
    virtual bool closed() const = 0;
    virtual void dispatchInput(Director& director) = 0;
    virtual void drawFrame(Director& director) = 0;
    virtual std::optional<Image> readFrame() = 0;
    virtual void present() = 0;
    virtual AudioOutput& audio() = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual void log(std::string_view line) = 0;
};

} // namespace engine
