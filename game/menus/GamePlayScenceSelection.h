// SPDX-License-Identifier: MIT
#pragma once
// The room selection: a button for each room of the registry, two characters and drifting clouds,
// and a bottom bar with the more-games button, the home button and the sound button. Nothing is
// locked.

#include "base/ScreenBase.h"
#include "engine/Events.h"

#include <vector>

namespace engine {
class ParticleSystem;
class PhysicsWorld;
class Sprite;
class Timeline;
} // namespace engine

class exitMenu;
struct RoomEntry;

class GamePlayScenceSelection : public loadAd {
public:
    static engine::Scene* createScene();
    static GamePlayScenceSelection* create(engine::PhysicsWorld* world);
    using loadAd::init;
    virtual bool init(engine::PhysicsWorld* world);

    void setPhyWorld(engine::PhysicsWorld* world);
    void moreappCheck();
    void loadBigBanner();
    void LoadButton();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);
    void onAcceleration(const engine::Acceleration& acceleration);

    // State the tests and tools look at.
    bool busy() const { return busy_; }
    engine::Node* root() const { return root_; }
    engine::Node* roomButton(int n) const;
    engine::Sprite* homeButton() const { return home_; }
    engine::Sprite* moreGamesButton() const { return moreGames_; }
    engine::ParticleSystem* touchTrail() const { return trail_; }

private:
    exitMenu* exit_ = nullptr;
    engine::Sprite* home_ = nullptr;
    struct RoomButton {
        const RoomEntry* room;
        engine::Node* node; // none when the scene file lacks it
    };
    std::vector<RoomButton> roomButtons_;
    engine::Sprite* moreGames_ = nullptr;
    engine::Node* root_ = nullptr;
    engine::Node* char_[2] = {};
    engine::Node* btns_ = nullptr;
    engine::Node* clouds_ = nullptr;
    // Held by the nodes they run on; none for a node the scene file lacks.
    engine::Timeline* rootTimeline_ = nullptr;
    engine::Timeline* btnsTimeline_ = nullptr;
    engine::Timeline* cloudsTimeline_ = nullptr;
    engine::Timeline* action_[2] = {};
    engine::PhysicsWorld* world_ = nullptr;
    bool busy_ = false;
    engine::ParticleSystem* trail_ = nullptr;
};
