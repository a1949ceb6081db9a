#pragma once
// What a platform backend provides. A new backend implements this checklist:
//   - drawFrame: draw the shown scene (and a running transition) into the window;
//   - readFrame: the pixels of the last drawn frame, for screen capture;
//   - audio: an AudioOutput;
//   - openUrl: hand an address to the system;
//   - log: write a line to the system's log.
// The headless backend (engine/headless) draws nothing and records the rest; the SDL2 backend
// draws with SDL_Renderer and plays with SDL2_mixer.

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
    virtual void drawFrame(Director& director) = 0;
    virtual std::optional<Image> readFrame() = 0;
    virtual AudioOutput& audio() = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual void log(std::string_view line) = 0;
};

} // namespace engine
