// SPDX-License-Identifier: MIT
#include "HeadlessBackend.h"
#include "TempDir.h"
#include "engine/Engine.h"
#include "engine/HostLoop.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Writes down each step the host loop asks of it, and the director's clock at the draw.
class RecordingBackend final : public Backend {
public:
    explicit RecordingBackend(bool closed) : closed_(closed) {}
    void pollEvents() override { steps.push_back("poll"); }
    bool closed() const override { return closed_; }
    void dispatchInput(Director& director) override {
        // Asks the director at the moment of input, so the entry shows whether the game had
        // already ended by then.
        steps.push_back(director.hasEnded() ? "input after the end" : "input");
    }
    void drawFrame(Director& director) override {
        // The frame number in the entry shows that the director advanced before the draw.
        steps.push_back("draw at " + std::to_string(director.frameCount()));
    }
    std::optional<Image> readFrame() override { return std::nullopt; }
    void present() override { steps.push_back("present"); }
    // Sound is handed to a headless backend, which this class needs for nothing else.
    AudioOutput& audio() override { return quiet_.audio(); }
    void openUrl(const std::string&) override {}
    void log(std::string_view) override {}

    std::vector<std::string> steps;

private:
    bool closed_;
    HeadlessBackend quiet_;
};

std::string scratch(const char* name) {
    return ::testing::TempDir() + "host-loop-" + name + "/";
}

TEST(Engine, WithoutABackendIsAnErrorThatNamesTheSetting) {
    try {
        Engine engine(EngineConfig{scratch("content"), scratch("writable"), nullptr});
        // Reached only if the constructor did not throw.
        FAIL() << "an engine started without a backend";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("EngineConfig::backend"), std::string::npos)
            << e.what();
    }
    // The failed constructor must not leave a current engine behind for the tests that follow.
    EXPECT_FALSE(Engine::exists());
}

struct LoopCase {
    // Also the suffix of the test's name.
    const char* what;
    bool windowClosed;
    std::vector<std::string> steps; // of two frames
    bool ended;
};

class HostLoopFrames : public ::testing::TestWithParam<LoopCase> {};

TEST_P(HostLoopFrames, RunInputThenTheFrameThenThePicture) {
    const LoopCase& c = GetParam();
    RecordingBackend backend(c.windowClosed);
    // A folder of the case's own: ctest runs the cases side by side, and a writable folder is
    // locked by the engine that uses it.
    const testing_support::TempDir writable("pt-host-loop");
    Engine engine(EngineConfig{scratch("content"), writable.slashed(), &backend});
    engine.director().runWithScene(Scene::create());
    HostLoop loop(backend, engine.director());
    loop.frame();
    loop.frame();
    EXPECT_EQ(backend.steps, c.steps);
    EXPECT_EQ(engine.director().hasEnded(), c.ended);
}

INSTANTIATE_TEST_SUITE_P(
    Window, HostLoopFrames,
    ::testing::Values(LoopCase{"open",
                               false,
                               {"poll", "input", "draw at 1", "present", "poll", "input",
                                "draw at 2", "present"},
                               false},
                      // A closed window ends the game before its input goes in: no frame is made.
                      LoopCase{"closed",
                               true,
                               {"poll", "input after the end", "present", "poll",
                                "input after the end", "present"},
                               true}),
    [](const ::testing::TestParamInfo<LoopCase>& shown) { return shown.param.what; });

} // namespace
