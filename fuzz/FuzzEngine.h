// SPDX-License-Identifier: MIT
#pragma once
// The engine a fuzz target runs on: the headless backend, an empty content folder and a
// writable folder inside a fresh temporary folder (removed again with the engine), log lines
// silenced, and a running scene with one layer.

#include "HeadlessBackend.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

struct FuzzEngine {
    explicit FuzzEngine(const char* target) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pt-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "%s: no temporary directory %s\n", target, pattern.c_str());
            std::abort();
        }
        root = pattern;
        content = root / "content";
        std::filesystem::create_directories(content);
        engine = std::make_unique<engine::Engine>(engine::EngineConfig{
            content.string() + "/", (root / "writable").string() + "/", &backend});
        engine::setPlatformLog([](std::string_view) {});
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        engine->director().runWithScene(scene);
        frame();
    }
    ~FuzzEngine() {
        engine.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    FuzzEngine(const FuzzEngine&) = delete;
    FuzzEngine& operator=(const FuzzEngine&) = delete;

    void frame() { engine->director().mainLoop(); }

    std::filesystem::path root, content;
    engine::HeadlessBackend backend;
    std::unique_ptr<engine::Engine> engine;
    engine::Scene* scene = nullptr; // owned by the director
    engine::Layer* layer = nullptr;
};
