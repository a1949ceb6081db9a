// SPDX-License-Identifier: MIT
#pragma once
// Tests of the game's screens on the demo content: the search paths the launch adds, the
// bridge to the Java part emptied before and after, and a screen of the game's base that
// hosts popups and counts the touches that get past them.

#include "TestEngine.h"
#include "base/ScreenBase.h"
#include "bridge/NativeBridge.h"
#include "engine/Events.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

namespace testing_support {

class GameContentTest : public ::testing::Test {
protected:
    GameContentTest() : env(1.0 / 30, PT_CONTENT_DIR) {
        bridge::NativeBridge::instance().clear();
        env.useGameSearchPaths();
    }
    ~GameContentTest() override { bridge::NativeBridge::instance().clear(); }

    TestEngine env;
};

class HostScreen : public loadAd {
public:
    static HostScreen* create() { return engine::createAutoreleased<HostScreen>(); }
    bool init() override {
        if (!loadAd::init())
            return false;
        listener = engine::TouchListener::create();
        listener->onTouchBegan = [this](const engine::Touch&) {
            ++touches;
            return false;
        };
        engine::events().addListenerWithSceneGraphPriority(listener.get(), this);
        return true;
    }
    engine::RefPtr<engine::TouchListener> listener;
    int touches = 0;
};

// A HostScreen running as the shown scene, with the events of its entry cleared.
class HostScreenTest : public GameContentTest {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        host = HostScreen::create();
        scene->addChild(host);
        env.runScene(scene);
        env.clearEvents();
    }

    engine::Scene* scene = nullptr;
    HostScreen* host = nullptr;
};

} // namespace testing_support
