#pragma once
// A small app of our own that the runner plays until the game is built in: one screen with a
// button that pulses, clicks and counts its taps in the settings.

#include "engine/Application.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Timeline.h"

namespace sim {

class DemoLayer : public engine::Layer {
public:
    static DemoLayer* create();
    bool init() override;
    void onEnter() override;

    // Use create(); public only for the factories.
    DemoLayer() = default;

private:
    bool onTouchBegan(const engine::Touch& touch);

    engine::RefPtr<engine::Node> root_;
    engine::RefPtr<engine::Timeline> timeline_;
};

class DemoApp : public engine::Application {
public:
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

} // namespace sim
