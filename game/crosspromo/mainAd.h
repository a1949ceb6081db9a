// SPDX-License-Identifier: MIT
#pragma once
// The main menu's overlay: the house-ad panel (its pictures stay hidden until a download flag
// says they exist) and the menu's leave-the-app confirmation on the back key.

#include "base/ScreenBase.h"
#include "crosspromo/ExitPanel.h"
#include "engine/Events.h"

namespace engine {
class Menu;
class Timeline;
} // namespace engine

class mainAd : public loadAd {
public:
    // `menu` may be null (the main menu passes none); `host` is the main menu.
    static mainAd* createmainAd(engine::Menu* menu, engine::Node* host);
    static mainAd* create(engine::Menu* menu, engine::Node* host);
    using loadAd::init;
    virtual bool init(engine::Menu* menu, engine::Node* host);
    void onEnterTransitionDidFinish() override {}

    // Always false: touches also reach the menu below.
    bool onTouchBegan(const engine::Touch& touch);
    // The back key and backspace open the confirmation, or close it when it is open.
    void onBackKey();

    bool isExitShown() const { return exitShown_; }
    bool touchBlocked() const { return touchBlock_; }
    engine::Node* overlay() const { return overlay_; }
    engine::Timeline* overlayTimeline() const { return overlayTimeline_; }
    engine::Node* adNode() const { return ad_; }
    engine::Node* thumbnail() const { return thumb_; }
    engine::Node* privacyButton() const { return privacyBtn_; }
    engine::Node* link() const { return link_; }
    engine::Node* dimNode() const { return exit_.dim(); }
    engine::Node* panelNode() const { return exit_.node(); }
    engine::Timeline* panelTimeline() const { return exit_.timeline(); }
    engine::Node* yesButton() const { return exit_.yes(); }
    engine::Node* noButton() const { return exit_.no(); }

private:
    void openExit();
    void closeExit();
    void setHostMenuEnabled(bool enabled);

    engine::RefPtr<engine::TouchListener> touchListener_;
    engine::Node* host_ = nullptr; // not owned
    engine::Menu* menu_ = nullptr; // not owned
    engine::Node* overlay_ = nullptr;
    engine::Timeline* overlayTimeline_ = nullptr; // held by the node that runs it
    engine::Node* ad_ = nullptr;
    engine::Node* thumb_ = nullptr;
    engine::Node* privacyBtn_ = nullptr;
    engine::Node* link_ = nullptr;
    ExitPanel exit_;
    bool adDownloaded_ = false;
    bool thumbDownloaded_ = false;
    bool exitDownloaded_ = false;
    bool exitShown_ = false;
    bool touchBlock_ = false;
};
