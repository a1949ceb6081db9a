// SPDX-License-Identifier: MIT
#pragma once
// The home screen: title, two breathing girls, the wall clock, Play, more fun, privacy, rate-us
// and the sound button; a cookie notice on the first run; the house-ad overlay on top.

#include "base/ScreenBase.h"
#include "engine/Events.h"

namespace engine {
class ParticleSystem;
class Sprite;
class Timeline;
} // namespace engine

class mainAd;

class MainMenu : public loadAd {
public:
    static engine::Scene* createScene();
    static MainMenu* create();
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);

    // Wait for the privacy popup ("privacyload") or the more-apps popup ("MoreAppClick") to be
    // closed, polling every 2 s, then open the menu again.
    void privacyload();
    void morefunload();

    bool playEnabled() const { return playEnabled_; }
    bool moreFunEnabled() const { return moreFunEnabled_; }
    bool privacyEnabled() const { return privacyEnabled_; }
    bool titleEnabled() const { return titleEnabled_; }
    bool yesEnabled() const { return yesEnabled_; }
    bool noEnabled() const { return noEnabled_; }
    bool cookieNoticeShown() const { return cookieShown_; }
    mainAd* houseAd() const { return houseAd_; }
    engine::Node* rootNode() const { return root_; }
    engine::Node* rateUsNode() const { return rateus_; }
    engine::Sprite* cookieNotice() const { return cookies_; }
    engine::Sprite* okButton() const { return ok_; }
    engine::ParticleSystem* touchTrail() const { return trail_.get(); }

private:
    void enableMenu();
    void openPrivacy();

    engine::RefPtr<engine::TouchListener> listener_;
    mainAd* houseAd_ = nullptr; // owned by the scene graph, like every node below
    engine::Node* root_ = nullptr;
    engine::Node* play_ = nullptr;
    engine::Node* moreFun_ = nullptr;
    engine::Node* privacy_ = nullptr;
    engine::Node* title_ = nullptr;
    engine::Node* rateusBtn_ = nullptr;
    engine::Node* girls_[2] = {};
    engine::Node* needle1_ = nullptr;
    engine::Node* needle2_ = nullptr;
    engine::Timeline* rootTimeline_ = nullptr; // held by the nodes that run them
    engine::Timeline* playTimeline_ = nullptr;
    engine::Timeline* moreFunTimeline_ = nullptr;
    engine::Timeline* titleTimeline_ = nullptr;
    engine::Timeline* girlAction_[2] = {};
    engine::Node* rateus_ = nullptr;
    engine::Timeline* rateusTimeline_ = nullptr;
    engine::Node* yes_ = nullptr;
    engine::Node* no_ = nullptr;
    engine::Sprite* cookies_ = nullptr;
    engine::Sprite* ok_ = nullptr;
    engine::ParticleSystem* playParticle_ = nullptr;
    // Held from creation until the entry adds it.
    engine::RefPtr<engine::ParticleSystem> trail_;
    bool titleEnabled_ = false;
    bool playEnabled_ = false;
    bool moreFunEnabled_ = false;
    bool privacyEnabled_ = false;
    bool yesEnabled_ = false;
    bool noEnabled_ = false;
    bool okEnabled_ = false;
    bool cookieShown_ = false;
};
