// SPDX-License-Identifier: MIT
#pragma once
// A headless engine for one test: fresh content and writable directories in a temporary
// folder, a trace recorder, and a virtual clock driven frame by frame.

#include "HeadlessBackend.h"
#include "TempDir.h"
#include "engine/Engine.h"
#include "engine/Trace.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct TracedEvent {
    std::string name;
    std::map<std::string, std::string> fields; // every value printed as text
    double t = 0;                              // game time when it happened
    std::string field(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

// Adds the folders the game's launch adds to the search paths, which its screens expect.
void addGameSearchPaths(engine::Files& files);

// Writes `text` to the file `name` below `dir`, making the folders on the way.
void writeFileBelow(const std::string& dir, const std::string& name, const std::string& text);
// A picture of `width` x `height` pixels, every channel of every pixel `value`, as the PNG file
// `name` below `dir`; throws when it cannot be written.
void writePictureBelow(const std::string& dir, const std::string& name, int width, int height,
                       std::uint8_t value);

class TestEngine : private engine::TraceSink {
public:
    // Frame interval of the game: 1/30 s. With `contentDir`, content is read from there
    // (writeFile and writePicture still write into the test's own folder, searched after it).
    explicit TestEngine(double frameInterval = 1.0 / 30, std::string contentDir = "");
    ~TestEngine() override;

    engine::Engine& engine() { return *engine_; }
    engine::Director& director() { return engine_->director(); }
    engine::HeadlessBackend& backend() { return backend_; }
    const std::string& contentDir() const { return content_; }
    const std::string& writableDir() const { return writable_; }

    // Content files written for this test.
    void writeFile(const std::string& name, const std::string& text);
    void writePicture(const std::string& name, int width, int height);

    // Runs `scene` as the first scene and one frame, so it is entered.
    void runScene(engine::Scene* scene);
    void frames(int count);
    // Frames until `seconds` of game time have passed (rounded up to whole frames).
    void advance(double seconds);
    // Frames until the game clock reads `seconds` (no frame if it already does).
    void advanceTo(double seconds);
    double now() const { return engine_->director().totalTime(); }

    void useGameSearchPaths() { addGameSearchPaths(engine_->files()); }

    void touch(engine::TouchPhase phase, engine::Vec2 point) {
        director().dispatchTouch(phase, point);
    }
    // Down and up at `point`, with `heldFrames` frames between.
    void tap(engine::Vec2 point, int heldFrames = 0);
    // `count` moves around `at`, `offset` points to the left and to the right in turn, one frame
    // each.
    void wiggle(engine::Vec2 at, int count, float offset = 3);
    // A node of the shown scene by a path of names ("btns/btn2"), each found below the one
    // before it; null when one is missing.
    engine::Node* shownNode(const std::string& path) const;

    const std::vector<TracedEvent>& events() const { return events_; }
    std::vector<TracedEvent> eventsNamed(const std::string& name) const;
    void clearEvents() { events_.clear(); }
    // Log lines seen so far.
    std::vector<std::string> logLines() const;
    // How many times the sound or effect `file` was started.
    int played(const std::string& file) const;
    // A test failure for each file or node the code looked for and did not find.
    void expectNoMissingContent() const;

private:
    void record(std::string_view event, std::initializer_list<engine::TraceField> fields) override;

    TempDir root_{"pt-test"};
    std::string content_;
    std::string writable_;
    engine::HeadlessBackend backend_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<TracedEvent> events_;
};

} // namespace testing_support
