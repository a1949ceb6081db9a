// SPDX-License-Identifier: MIT
#pragma once
// The base classes every screen is built on:
//   loadBanner  - a plain layer;
//   Animations  - the scene-touch gate, the fade scene switch and a few node animations;
//   loadAd      - Animations plus the sound manager and the interstitial loading screen.

#include "base/Music.h"
#include "bridge/NativeBridge.h"
#include "engine/Events.h"
#include "engine/Scene.h"

#include <functional>

namespace engine {
class Menu;
class ProgressBar;
class Sprite;
} // namespace engine

class loadBanner : public engine::Layer {
public:
    bool init() override { return engine::Layer::init(); }
};

class Animations : public loadBanner {
public:
    // Opens the scene-touch gate: creating any screen or popup re-enables touches.
    Animations();

    // The gate is one stored bool shared by every screen.
    static void enableSceneTouch();
    static void disableSceneTouch();
    static bool isSceneTouchEnable();
    // How many times the gate has been closed in this process: one who closed it and finds
    // the count unchanged knows nobody else has closed it since.
    static unsigned long sceneTouchClosings();

    // Replaces the running scene through a 0.5 s fade to black.
    void runScene(engine::Scene* scene);
    // The same; the selection and room scenes leave through this name.
    void runWithInterScene(engine::Scene* scene) { runScene(scene); }

    // Forever: wait d, scale to a over d, wait d, scale to b over d, bounce-eased as a whole.
    void scaleUpDown(engine::Node* node, float d, float a, float b);
    // Forever: move by (dx, dy) over d and back, exponentially eased as a pair.
    void shakeNodeEase(engine::Node* node, float dx, float dy, float d);
    // Stops the node's actions, tints it back to white and sets its scale to 1.
    void reSetNode(engine::Node* node);

    // Whether `point` (in the node's parent's space) lies in the node's box; false for none.
    static bool hit(const engine::Node* node, engine::Vec2 point);
    // The same, for a node that is also visible.
    static bool shownAndHit(const engine::Node* node, engine::Vec2 point);
};

class loadAd : public Animations, public Music {
public:
    // Puts up the loading screen on `host`; `menu`, if given, is disabled while it is up.
    void loadInterAd(engine::Node* host, engine::Menu* menu);
    // Builds and schedules the loading screen.
    void showImage();
    // Callbacks from the Java part, group "AdSelectors".
    void returnFromAD(engine::Node* sender, const bridge::BridgeValue& params);
    void onCloseReturn(engine::Node* sender, const bridge::BridgeValue& params);

    // The loading picture while it is up (for tests and tools), else nullptr.
    engine::Sprite* loadingPicture() const { return loadingBg_.get(); }
    engine::ProgressBar* loadingBar() const { return bar_; }

protected:
    // What the room selection and the rooms set up alike.
    // A static edge box the size of the visible area, on a node at its centre.
    void addScreenEdgeBox();
    // "black.png" stretched over everything above the 640-point design height.
    void addTopCover();
    // Physics contacts rejected, the accelerometer on with `acceleration`, and one swallowing
    // touch listener (returned); a cancelled touch ends like a lifted one.
    engine::TouchListener*
    listenToScreenEvents(std::function<bool(const engine::Touch&)> began,
                         std::function<void(const engine::Touch&)> moved,
                         std::function<void(const engine::Touch&)> ended,
                         std::function<void(const engine::Acceleration&)> acceleration);

private:
    void requestStep();
    void endStep(bool shortMode);
    void setHostMenuEnabled(bool enabled);

    engine::Node* hostLayer_ = nullptr; // in practice the screen itself
    engine::Menu* hostMenu_ = nullptr;  // no screen passes one
    engine::WeakRef<engine::Sprite> loadingBg_;
    engine::Sprite* strip_ = nullptr; // children of the loading picture
    engine::Vec2 barPosition_;
    engine::ProgressBar* bar_ = nullptr;
};
