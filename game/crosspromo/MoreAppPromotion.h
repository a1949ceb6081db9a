// SPDX-License-Identifier: MIT
#pragma once
// The two-page popup of up to eleven of our other apps as tiles: a tile opens the app's store
// page, "next" and "back" switch pages, the cross closes it ("MoreAppClick" tells the screen).

#include "base/Music.h"
#include "base/ScreenBase.h"
#include "engine/Events.h"

#include <array>

namespace engine {
class Menu;
class Timeline;
} // namespace engine

class MoreAppPromotion : public Animations, public Music {
public:
    static constexpr const char* kSceneFile = "promotion/moreappPromotionland.csb";
    static constexpr int kTiles = 11;

    // What the screens call: `menu` may be null, `host` is the screen, which writes
    // "MoreAppClick" = false before and adds the popup to itself.
    static MoreAppPromotion* createMoreAppPromotion(engine::Menu* menu, engine::Node* host);
    static MoreAppPromotion* create(engine::Menu* menu, engine::Node* host);
    using Animations::init;
    virtual bool init(engine::Menu* menu, engine::Node* host);
    ~MoreAppPromotion() override;
    void onEnterTransitionDidFinish() override;

    // Always false: the popup never claims a touch.
    bool onTouchBegan(const engine::Touch& touch);

    engine::Node* popupNode() const { return popup_; }
    engine::Timeline* timeline() const { return timeline_; }
    engine::Node* tile(int i) const { return i >= 0 && i < kTiles ? tiles_[i] : nullptr; }
    engine::Node* crossButton() const { return cross_; }
    engine::Node* nextButton() const { return next_; }
    engine::Node* backButton() const { return back_; }
    bool downloaded() const { return downloaded_; }

private:
    void showDownloadedPicture(int i);

    engine::RefPtr<engine::TouchListener> listener_;
    engine::Node* host_ = nullptr;              // the screen, not owned
    std::array<engine::Node*, kTiles> tiles_{}; // owned by the scene graph
    engine::Node* cross_ = nullptr;
    engine::Node* next_ = nullptr;
    engine::Node* back_ = nullptr;
    bool downloaded_ = false;
    engine::Node* popup_ = nullptr;
    engine::Timeline* timeline_ = nullptr; // held by the popup node that runs it
};
