#include "crosspromo/exitMenu.h"

#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "engine/Action.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

using namespace engine;

namespace {
constexpr const char* kPanelFile = "exitMenu.csb";
constexpr const char* kDimFile = "Armatures/black.csb";
constexpr int kKeyPriority = 3;
constexpr double kGateDelay = 1.5;
constexpr double kVisibleDelay = 0.1;

Node* centred(const char* file) {
    Node* node = content().createNode(file);
    node->setPosition(480, 320);
    node->setAnchorPoint({0.5f, 0.5f});
    node->setGlobalZOrder(2);
    return node;
}
} // namespace

exitMenu* exitMenu::createExitMenu(Menu* menu, Node* host) {
    return create(menu, host);
}

exitMenu* exitMenu::create(Menu* menu, Node* host) {
    return createAutoreleased<exitMenu>(menu, host);
}

exitMenu::~exitMenu() {
    // The key listener is not tied to the node, so leaving the screen keeps it registered.
    if (keyListener_ && keyListener_->isRegistered() && Engine::exists())
        events().removeListener(keyListener_.get());
}

bool exitMenu::init(Menu* menu, Node* host) {
    if (!loadAd::init())
        return false;
    menu_ = menu;
    host_ = host;

    Settings& store = settings();
    onMain_ = store.getBool(keys::isOnMain, false);
    onLoading_ = store.getBool(keys::isOnLoading, false);
    const bool exitImageDownloaded = store.getBool(keys::downloadExitImageComplete, false);

    touchListener_ = TouchListener::create();
    touchListener_->swallowTouches = true;
    touchListener_->onTouchBegan = [this](const Touch& touch) {
        return onTouchBegan(touch);
    };
    events().addListenerWithSceneGraphPriority(touchListener_.get(), this);

    bridge::SendMessageWithParams("showAd");
    if (onMain_ || onLoading_)
        bridge::SendMessageWithParams("hideAd");

    if (!exitImageDownloaded) {
        keyListener_ = KeyboardListener::create();
        WeakRef<exitMenu> self(this);
        keyListener_->onKeyReleased = [self](KeyCode key) {
            if (exitMenu* popup = self.get())
                popup->onKeyReleased(key);
        };
        events().addListenerWithFixedPriority(keyListener_.get(), kKeyPriority);

        dimNode_ = centred(kDimFile);
        addChild(dimNode_, 0);
        dimNode_->setVisible(false);

        panelNode_ = centred(kPanelFile);
        addChild(panelNode_, 0);
        timeline_ = content().createTimeline(kPanelFile);
        panelNode_->runAction(timeline_);
        timeline_->gotoFrameAndPause(0);

        panel_ = panelNode_->getChildByName("text");
        if (panel_) {
            yes_ = panel_->getChildByName("yes");
            no_ = panel_->getChildByName("no");
        }
    }
    shown_ = false;
    return true;
}

void exitMenu::setHostMenuEnabled(bool enabled) {
    if (menu_)
        menu_->setEnabled(enabled);
}

void exitMenu::open() {
    shown_ = true;
    if (host_)
        host_->setScaleY(1);
    disableSceneTouch();
    if (timeline_)
        timeline_->play("exitIn", false);
    if (dimNode_)
        dimNode_->setVisible(true);
    settings().setBool(keys::exitVisible, true);
    setHostMenuEnabled(false);
}

void exitMenu::close(bool showBanner) {
    shown_ = false;
    if (showBanner)
        bridge::SendMessageWithParams("showAd");
    runAction(Sequence::create(
        {Delay::create(kGateDelay), CallFunc::create([] { enableSceneTouch(); })}));
    if (timeline_)
        timeline_->play("exitOut", false);
    if (dimNode_)
        dimNode_->setVisible(false);
    runAction(Sequence::create({Delay::create(kVisibleDelay), CallFunc::create([] {
                                    settings().setBool(keys::exitVisible, false);
                                })}));
    setHostMenuEnabled(true);
}

void exitMenu::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back && key != KeyCode::Backspace)
        return;
    if (shown_)
        close(true);
    else
        open();
}

bool exitMenu::onTouchBegan(const Touch& touch) {
    if (!panel_)
        return false;
    const Vec2 point = panel_->convertToNodeSpace(touch.location);
    if (no_ && no_->boundingBox().containsPoint(point)) {
        close(false);
    } else if (yes_ && yes_->boundingBox().containsPoint(point)) {
        // Ends the game through the host loop, which exits with status 0; every setting has
        // been written through already, so nothing is lost.
        log("exitMenu: leaving the game");
        director().end(0);
    }
    return false;
}
