// SPDX-License-Identifier: MIT
#pragma once
// The reward popup a finished room puts on top of itself: a short show of sparkles, hearts,
// a star and a looping caption, then home, replay and next buttons.

#include "base/Music.h"
#include "base/ScreenBase.h"
#include "engine/Events.h"

namespace engine {
class Menu;
class ParticleSystem;
class Sprite;
class Timeline;
} // namespace engine

class LevelUp : public Animations, public Music {
public:
    // What the rooms call: `menu` may be null, `host` is the room, `level` its number in the
    // registry.
    static LevelUp* createLevelUp(engine::Menu* menu, engine::Node* host, int level);
    static LevelUp* create(engine::Menu* menu, engine::Node* host, int level);
    using Animations::init;
    virtual bool init(engine::Menu* menu, engine::Node* host, int level);
    ~LevelUp() override;

    // Starts the reward show; buttons answer once it has finished (1.48 s).
    void showLevel();
    // The last room's form: the second caption and no next button.
    void returncapture();
    // Fades to room n of the registry; any other n does nothing.
    void runSceneNumber(int n);
    // Whether room n can be built yet.
    static bool hasRoom(int n);

    // Always false: touches also reach the room underneath.
    bool onTouchBegan(const engine::Touch& touch);

    bool touchesEnabled() const { return touchesEnabled_; }
    int level() const { return level_; }
    engine::Node* rootNode() const { return root_; }
    engine::Node* homeButton() const { return home_; }
    engine::Node* replayButton() const { return replay_; }
    engine::Node* nextButton() const { return next_; }
    engine::Timeline* timeline() const { return timeline_; }
    engine::ParticleSystem* heart0Burst() const { return heart0_; }
    engine::ParticleSystem* heart1Burst() const { return heart1_; }
    engine::ParticleSystem* starBurst() const { return star_; }

private:
    engine::RefPtr<engine::TouchListener> listener_;
    engine::Node* host_ = nullptr; // the room, not owned
    engine::Node* replay_ = nullptr;
    engine::Node* home_ = nullptr;
    engine::Node* next_ = nullptr;
    engine::Node* caption_ = nullptr;
    int level_ = 0;
    engine::Node* popup_ = nullptr;
    engine::Node* root_ = nullptr;
    engine::Timeline* timeline_ = nullptr; // held by the root node that runs it
    engine::ParticleSystem* heart0_ = nullptr;
    engine::ParticleSystem* heart1_ = nullptr;
    engine::ParticleSystem* star_ = nullptr;
    bool touchesEnabled_ = false;
};
