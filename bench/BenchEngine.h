#pragma once
// A headless engine for one benchmark program: throwaway content and writable directories, a
// silent backend and the game's frame interval.

#include "../engine/headless/HeadlessBackend.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

class BenchEngine {
public:
    // `backend`: nullptr for the silent headless one; the caller keeps ownership.
    explicit BenchEngine(engine::Backend* backend = nullptr, double frameInterval = 1.0 / 30) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "pt-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary directory");
        root_ = pattern;
        fs::create_directories(root_ + "/content/");
        backend_.setEcho(false);
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{
            root_ + "/content/", root_ + "/writable/", backend ? backend : &backend_});
        engine_->director().setAnimationInterval(frameInterval);
    }
    ~BenchEngine() {
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::Director& director() { return engine_->director(); }

    // Runs `scene` as the first scene and one frame, so it is entered.
    void runScene(engine::Scene* scene) {
        director().runWithScene(scene);
        director().mainLoop();
    }

private:
    std::string root_;
    engine::HeadlessBackend backend_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace bench
