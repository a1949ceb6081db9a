// SPDX-License-Identifier: MIT
#include "TestEngine.h"

#include "engine/Image.h"
#include "engine/Scene.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

// `name` may hold folders, which are made as needed, and a file already there is replaced. Binary
// mode keeps line ends as given.
void writeFileBelow(const std::string& dir, const std::string& name, const std::string& text) {
    const fs::path path = fs::path(dir) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// All four bytes of each pixel get `value`, the alpha included, so 200 gives a slightly
// see-through grey.
void writePictureBelow(const std::string& dir, const std::string& name, int width, int height,
                       std::uint8_t value) {
    const fs::path path = fs::path(dir) / name;
    fs::create_directories(path.parent_path());
    engine::Image image{
        width, height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), value)};
    if (!engine::writePngFile(path.string(), image))
        throw std::runtime_error("cannot write test picture " + path.string());
}

void addGameSearchPaths(engine::Files& files) {
    for (const char* path : {"Armatures", "misc", "scenes", "sounds", "promotion"})
        files.addSearchPath(path);
}

TestEngine::TestEngine(double frameInterval, std::string contentDir) {
    content_ = root_.slashed() + "content/";
    writable_ = root_.slashed() + "writable/";
    fs::create_directories(content_);
    backend_.setEcho(false);
    // Set before the engine is made, so that events of its start are recorded too; record() copes
    // with there being no engine yet.
    engine::setTraceSink(this);
    const std::string root = contentDir.empty() ? content_ : contentDir;
    engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{root, writable_, &backend_});
    // With content from outside, the test's own folder becomes an additional search path, so files
    // from writeFile() can be found beside it. Otherwise that folder is the root itself.
    if (!contentDir.empty())
        engine_->files().addSearchPath(content_);
    engine_->director().setAnimationInterval(frameInterval);
}

// The engine goes first, while its events still have a sink. Only then is the sink taken away,
// before this object is gone.
TestEngine::~TestEngine() {
    engine_.reset();
    engine::setTraceSink(nullptr);
}

// With `heldFrames` 0 both touches fall between the same two frames.
void TestEngine::tap(engine::Vec2 point, int heldFrames) {
    touch(engine::TouchPhase::Began, point);
    frames(heldFrames);
    touch(engine::TouchPhase::Ended, point);
}

// Around x = 100 with an offset of 3 the moves go to 97, 103, 97 and so on, so each one differs
// from the last. The caller puts the finger down and lifts it.
void TestEngine::wiggle(engine::Vec2 at, int count, float offset) {
    for (int i = 0; i < count; ++i) {
        touch(engine::TouchPhase::Moved, {at.x + (i % 2 ? offset : -offset), at.y});
        frames(1);
    }
}

// Each part is searched among the descendants of the node before it, so "a/b" finds b at any depth
// below a. An empty path gives the scene, and no scene gives null.
engine::Node* TestEngine::shownNode(const std::string& path) const {
    engine::Node* node = engine_->director().shownScene();
    std::stringstream parts(path);
    for (std::string name; node && std::getline(parts, name, '/');)
        node = node->findDescendant(name);
    return node;
}

void TestEngine::writeFile(const std::string& name, const std::string& text) {
    writeFileBelow(content_, name, text);
}

void TestEngine::writePicture(const std::string& name, int width, int height) {
    writePictureBelow(content_, name, width, height, 200);
}

void TestEngine::runScene(engine::Scene* scene) {
    // A test may start a screen again: the new one replaces the one shown.
    if (director().shownScene())
        director().replaceScene(scene);
    else
        director().runWithScene(scene);
    frames(1);
}

void TestEngine::frames(int count) {
    for (int i = 0; i < count; ++i) {
        // A capture's file is reported at the frame after it, whatever the disk's speed.
        engine().finishCaptures();
        director().mainLoop();
    }
}

// Rounds up to whole frames: at 1/30 s, 0.05 s is 1.5 frames and becomes 2. The small subtraction
// keeps a quotient a hair above 63 from becoming 64.
void TestEngine::advance(double seconds) {
    frames(static_cast<int>(std::ceil(seconds / director().animationInterval() - 1e-9)));
}

// Takes a point in game time, not a duration; one already reached runs no frame. The tolerance
// absorbs the rounding of many added intervals.
void TestEngine::advanceTo(double seconds) {
    while (now() < seconds - 1e-6)
        frames(1);
}

// Returns copies in the order recorded, which stay valid when more events arrive.
std::vector<TracedEvent> TestEngine::eventsNamed(const std::string& name) const {
    std::vector<TracedEvent> out;
    for (const auto& e : events_)
        if (e.name == name)
            out.push_back(e);
    return out;
}

std::vector<std::string> TestEngine::logLines() const {
    std::vector<std::string> out;
    for (const auto& e : eventsNamed("log"))
        out.push_back(e.field("text"));
    return out;
}

// Counts only events whose operation is "play" and whose file name matches exactly.
int TestEngine::played(const std::string& file) const {
    int n = 0;
    for (const auto& e : eventsNamed("effect"))
        n += e.field("op") == "play" && e.field("file") == file;
    return n;
}

void TestEngine::expectNoMissingContent() const {
    for (const auto& e : eventsNamed("missing"))
        ADD_FAILURE() << "missing " << e.field("what") << " " << e.field("name");
}

// Events are stamped with the game time, or 0 while there is no engine.
void TestEngine::record(std::string_view event, std::initializer_list<engine::TraceField> fields) {
    TracedEvent e{std::string(event), {}, engine_ ? engine_->director().totalTime() : 0.0};
    for (const auto& f : fields) {
        std::string text;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Values are kept as text, so tests compare with "true" rather than "1", and a
                // floating-point 0.5 reads "0.500000".
                if constexpr (std::is_same_v<T, std::string>)
                    text = v;
                else if constexpr (std::is_same_v<T, bool>)
                    text = v ? "true" : "false";
                else
                    text = std::to_string(v);
            },
            f.value);
        // If a key comes twice in one event, the later value stays.
        e.fields[std::string(f.key)] = text;
    }
    events_.push_back(std::move(e));
}

} // namespace testing_support
