// SPDX-License-Identifier: MIT
#pragma once
// A headless engine for one benchmark program: throwaway content and writable directories, a
// silent backend and the game's frame interval.

#include "../tests/support/TempDir.h"
#include "HeadlessBackend.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bench {

class BenchEngine {
public:
    // `backend`: nullptr for the silent headless one; the caller keeps ownership.
    explicit BenchEngine(engine::Backend* backend = nullptr, double frameInterval = 1.0 / 30) {
        std::filesystem::create_directories(root_.slashed() + "content/");
        backend_.setEcho(false);
        engine_ = std::make_unique<engine::Engine>(
            engine::EngineConfig{root_.slashed() + "content/", root_.slashed() + "writable/",
                                 backend ? backend : &backend_});
        engine_->director().setAnimationInterval(frameInterval);
    }
    ~BenchEngine() { engine_.reset(); }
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
    testing_support::TempDir root_{"pt-bench"};
    engine::HeadlessBackend backend_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace bench
