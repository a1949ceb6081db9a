// SPDX-License-Identifier: MIT
#pragma once
// A real SDL2 backend on the offscreen video driver, an engine on the repository's content and
// a trace recorder: tests look at the drawn frame's pixels as a person would.

#include "SdlBackend.h"
#include "TempDir.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Trace.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace desktop_tests {

struct Pixel {
    int r = 0, g = 0, b = 0;
    int brightness() const { return r + g + b; }
};

class SdlFixture : public ::testing::Test, protected engine::TraceSink {
protected:
    void SetUp() override;
    void TearDown() override;

    // The game's search paths, as its launch sets them.
    void useGameSearchPaths();
    // Runs the frames up to `seconds` of game time; the last one is kept for pixel().
    void advanceTo(double seconds);
    void frames(int count);
    // The last frame's colour at a design point (origin lower left).
    Pixel pixel(float x, float y) const;
    // The last drawn window's colour at an output pixel (origin top left); needs keepWindow.
    Pixel windowPixel(int x, int y) const;
    // A left-button press, move or release at window coordinates, read as the window reads
    // its events.
    void mouse(engine::TouchPhase phase, int x, int y);
    std::string tempDir() const { return temp_->slashed(); }
    // Where a test's own pictures go, addressed by full path: the writable folder, as the
    // game's downloaded pictures are (the engine refuses files outside it and the content).
    std::string picturesDir() const { return tempDir() + "writable/"; }
    std::vector<std::string> traced(const std::string& event, const std::string& key) const;

    void record(std::string_view event, std::initializer_list<engine::TraceField> fields) override;

    // The window SetUp opens: muted, drawn in software (the same pixels on every machine).
    engine::sdl::WindowOptions windowOptions = quietWindow();
    static engine::sdl::WindowOptions quietWindow();

    std::unique_ptr<engine::sdl::SdlBackend> backend;
    std::unique_ptr<engine::Engine> engine;
    std::optional<engine::Image> frame; // the capture of the last frame: the game area
    bool keepWindow = false;            // also keep the whole window of each frame
    // Each frame first waits for the capture being written, so its file's report comes at the
    // frame after it; off, frames run as the player's do, whatever the writer is doing.
    bool finishCapturesEachFrame = true;
    std::optional<engine::Image> window;

private:
    struct Event {
        std::string name, key, value;
    };
    std::vector<Event> events_;
    std::unique_ptr<testing_support::TempDir> temp_;
};

// A picture of `w` x `h` pixels, all of colour `c`.
inline engine::Image filled(int w, int h, engine::Color4B c) {
    engine::Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = c.r;
        image.rgba[i + 1] = c.g;
        image.rgba[i + 2] = c.b;
        image.rgba[i + 3] = c.a;
    }
    return image;
}

} // namespace desktop_tests
