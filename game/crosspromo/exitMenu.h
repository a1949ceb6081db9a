#pragma once
// The leave-the-app confirmation of every screen but the main menu: hidden until the back
// key, then a panel with "yes" and "no" over a dimmed screen.

#include "base/ScreenBase.h"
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
    ~exitMenu() override;

    // Always false: touches also reach the screen below.
    bool onTouchBegan(const engine::Touch& touch);
    // The back key and backspace open a closed popup and close an open one.
    void onKeyReleased(engine::KeyCode key);

    bool isShown() const { return shown_; }
    bool wasOnMain() const { return onMain_; }
    bool wasOnLoading() const { return onLoading_; }
    engine::Node* panelNode() const { return panelNode_; }
    engine::Node* dimNode() const { return dimNode_; }
    engine::Node* panel() const { return panel_; }
    engine::Node* yesButton() const { return yes_; }
    engine::Node* noButton() const { return no_; }
    engine::Timeline* panelTimeline() const { return timeline_; }

private:
    void open();
    // The back key also shows the banner again; "no" leaves it as it is.
    void close(bool showBanner);
    void setHostMenuEnabled(bool enabled);

    engine::RefPtr<engine::TouchListener> touchListener_;
    engine::Node* host_ = nullptr; // not owned
    engine::Node* no_ = nullptr;   // children of the panel
    engine::Node* yes_ = nullptr;
    engine::Node* panel_ = nullptr; // "text" in the panel scene file
    engine::Menu* menu_ = nullptr;  // not owned
    // Fixed priority, so not dropped with the node: removed by the destructor.
    engine::RefPtr<engine::KeyboardListener> keyListener_;
    engine::Node* panelNode_ = nullptr;
    engine::Node* dimNode_ = nullptr;
    engine::Timeline* timeline_ = nullptr; // held by the panel node that runs it
    bool shown_ = false;
    bool onMain_ = false;
    bool onLoading_ = false;
};
