#pragma once
// A headless engine for one test: fresh content and writable directories in a temporary
// folder, a trace recorder, and a virtual clock driven frame by frame.

#include "../../engine/headless/HeadlessBackend.h"
#include "engine/Engine.h"
#include "engine/Trace.h"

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

    void touch(engine::TouchPhase phase, engine::Vec2 point) {
        director().dispatchTouch(phase, point);
    }

    const std::vector<TracedEvent>& events() const { return events_; }
    std::vector<TracedEvent> eventsNamed(const std::string& name) const;
    void clearEvents() { events_.clear(); }
    // Log lines seen so far.
    std::vector<std::string> logLines() const;

private:
    void record(std::string_view event, std::initializer_list<engine::TraceField> fields) override;

    std::string root_;
    std::string content_;
    std::string writable_;
    engine::HeadlessBackend backend_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<TracedEvent> events_;
};

} // namespace testing_support
