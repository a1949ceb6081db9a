// SPDX-License-Identifier: MIT
#pragma once
// The leave-the-app confirmation of every screen but the main menu: hidden until the back
// key, then a panel with "yes" and "no" over a dimmed screen.

#include "base/ScreenBase.h"
#include "crosspromo/ExitPanel.h"
#include "engine/Events.h"

namespace engine {
class Menu;
class Timeline;
} // namespace engine

class exitMenu : public loadAd {
public:
    // `menu` may be null (no screen passes one); `host` is the screen that owns the popup.
    static exitMenu* createExitMenu(engine::Menu* menu, engine::Node* host);
    static exitMenu* create(engine::Menu* menu, engine::Node* host);
    using loadAd::init;
    virtual bool init(engine::Menu* menu, engine::Node* host);

    // Always false: touches also reach the screen below.
    bool onTouchBegan(const engine::Touch& touch);
    // The back key and backspace open a closed popup and close an open one.
    void onBackKey();

    bool isShown() const { return shown_; }
    bool wasOnMain() const { return onMain_; }
    bool wasOnLoading() const { return onLoading_; }
    engine::Node* panelNode() const { return exit_.node(); }
    engine::Node* dimNode() const { return exit_.dim(); }
    engine::Node* panel() const { return exit_.panel(); }
    engine::Node* yesButton() const { return exit_.yes(); }
    engine::Node* noButton() const { return exit_.no(); }
    engine::Timeline* panelTimeline() const { return exit_.timeline(); }

private:
    void open();
    // The back key also shows the banner again; "no" leaves it as it is.
    void close(bool showBanner);
    void setHostMenuEnabled(bool enabled);

    engine::RefPtr<engine::TouchListener> touchListener_;
    engine::Node* host_ = nullptr; // not owned
    engine::Menu* menu_ = nullptr; // not owned
    ExitPanel exit_;
    bool shown_ = false;
    bool onMain_ = false;
    bool onLoading_ = false;
};
