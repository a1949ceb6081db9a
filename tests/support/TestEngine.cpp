#include "TestEngine.h"

#include "engine/Image.h"
#include "engine/Scene.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

TestEngine::TestEngine(double frameInterval, std::string contentDir) {
    std::string pattern = (fs::temp_directory_path() / "pt-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    root_ = pattern;
    content_ = root_ + "/content/";
    writable_ = root_ + "/writable/";
    fs::create_directories(content_);
    backend_.setEcho(false);
    engine::setTraceSink(this);
    const std::string root = contentDir.empty() ? content_ : contentDir;
    engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{root, writable_, &backend_});
    if (!contentDir.empty())
        engine_->files().addSearchPath(content_);
    engine_->director().setAnimationInterval(frameInterval);
}

TestEngine::~TestEngine() {
    engine_.reset();
    engine::setTraceSink(nullptr);
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void TestEngine::writeFile(const std::string& name, const std::string& text) {
    const fs::path path = fs::path(content_) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void TestEngine::writePicture(const std::string& name, int width, int height) {
    const fs::path path = fs::path(content_) / name;
    fs::create_directories(path.parent_path());
    engine::Image image{
        width, height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 200)};
    if (!engine::writePngFile(path.string(), image))
        throw std::runtime_error("cannot write test picture " + name);
}

void TestEngine::runScene(engine::Scene* scene) {
    director().runWithScene(scene);
    frames(1);
}

void TestEngine::frames(int count) {
    for (int i = 0; i < count; ++i)
        director().mainLoop();
}

void TestEngine::advance(double seconds) {
    frames(static_cast<int>(std::ceil(seconds / director().animationInterval() - 1e-9)));
}

void TestEngine::advanceTo(double seconds) {
    while (now() < seconds - 1e-6)
        frames(1);
}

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

void TestEngine::record(std::string_view event, std::initializer_list<engine::TraceField> fields) {
    TracedEvent e{std::string(event), {}, engine_ ? engine_->director().totalTime() : 0.0};
    for (const auto& f : fields) {
        std::string text;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>)
                    text = v;
                else if constexpr (std::is_same_v<T, bool>)
                    text = v ? "true" : "false";
                else
                    text = std::to_string(v);
            },
            f.value);
        e.fields[std::string(f.key)] = text;
    }
    events_.push_back(std::move(e));
}

} // namespace testing_support
