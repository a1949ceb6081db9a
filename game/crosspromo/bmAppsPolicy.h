// SPDX-License-Identifier: MIT
#pragma once
// The privacy page in a web view inside a panel, closed by a cross; "privacyload" tells the
// main menu it has been closed.

#include "base/Music.h"
#include "base/ScreenBase.h"
#include "engine/Events.h"

namespace engine {
class Menu;
class Sprite;
class WebView;
} // namespace engine

class bmAppsPolicy : public Animations, public Music {
public:
    // `menu`, if given, is disabled and hidden; `host` is the main menu.
    static bmAppsPolicy* createbmAppsPolicy(engine::Menu* menu, engine::Node* host);
    static bmAppsPolicy* create(engine::Menu* menu, engine::Node* host);
    using Animations::init;
    virtual bool init(engine::Menu* menu, engine::Node* host);
    ~bmAppsPolicy() override = default;
    void onEnterTransitionDidFinish() override {}

    // Panels, the page (unless it was closed already in this run) and the cross.
    void showpolicyBg();
    void loadcookiesBg() {}

    // Always false: a touch off the cross goes on to the screen below.
    bool onTouchBegan(const engine::Touch& touch);

    static const char* privacyUrl();
    engine::WebView* webView() const { return webView_; }
    engine::Sprite* backPanel() const { return backPanel_; }
    engine::Sprite* whitePanel() const { return white_; }
    engine::Sprite* cross() const { return cross_; }

private:
    engine::RefPtr<engine::TouchListener> listener_;
    engine::Node* host_ = nullptr;          // not owned
    engine::WebView* webView_ = nullptr;    // owned by the scene graph while shown
    engine::Sprite* backPanel_ = nullptr;
    engine::Sprite* white_ = nullptr;
    engine::Sprite* cross_ = nullptr;
};
