// SPDX-License-Identifier: MIT
#pragma once
// The full-screen promotion of one of our other apps. It animates in at once but ignores
// touches until the interstitial phase is over ("BigBannerload"); then the picture opens the
// app's store page and the cross closes the banner ("BigBannerCross" tells the screen).

#include "base/Music.h"
#include "base/ScreenBase.h"
#include "engine/Events.h"

namespace engine {
class Menu;
class Sprite;
class Timeline;
} // namespace engine

class BigBannerPromotion : public Animations, public Music {
public:
    static constexpr const char* kSceneFile = "promotion/BigBannerland.csb";
    static constexpr const char* kClickSound = "sounds/selection.mp3";

    // What the screens call: `menu` may be null, `host` is the screen, which adds the banner
    // to itself at z-order 4.
    static BigBannerPromotion* createBigBannerPromotion(engine::Menu* menu, engine::Node* host);
    static BigBannerPromotion* create(engine::Menu* menu, engine::Node* host);
    using Animations::init;
    virtual bool init(engine::Menu* menu, engine::Node* host);
    ~BigBannerPromotion() override;
    void onEnterTransitionDidFinish() override;

    // Enables touches once the interstitial phase is over, else asks again in 2 s.
    void returnfromAdCheck();
    // Always false: the banner never claims a touch.
    bool onTouchBegan(const engine::Touch& touch);

    engine::Node* bannerNode() const { return banner_; }
    engine::Timeline* timeline() const { return timeline_; }
    engine::Node* picture() const { return white_; }
    engine::Node* cross() const { return cross_; }
    bool downloaded() const { return downloaded_; }
    bool touchEnabled() const { return touchEnabled_; }

private:
    void showDownloadedPicture();

    engine::RefPtr<engine::TouchListener> listener_;
    engine::Node* host_ = nullptr;  // the screen, not owned
    engine::Node* white_ = nullptr; // owned by the scene graph
    engine::Node* cross_ = nullptr;
    bool downloaded_ = false;
    engine::Node* banner_ = nullptr;
    engine::Timeline* timeline_ = nullptr; // held by the banner node that runs it
    bool touchEnabled_ = false;
};
