#include "crosspromo/mainAd.h"

#include "app/SettingsKeys.h"
#include "engine/Action.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

using namespace engine;

namespace {
constexpr const char* kOverlayFile = "mainAd.csb";
constexpr const char* kPanelFile = "exitMenu.csb";
constexpr const char* kDimFile = "Armatures/black.csb";
constexpr int kKeyPriority = 3;
constexpr double kTouchBlock = 4.0;
constexpr double kReopenDelay = 0.5;

Node* centred(const char* file, float globalZ) {
    Node* node = content().createNode(file);
    node->setPosition(480, 320);
    node->setAnchorPoint({0.5f, 0.5f});
    node->setGlobalZOrder(globalZ);
    return node;
}

void hide(Node* node) {
    if (node) {
        node->setVisible(false);
        node->setOpacity(0);
    }
}
} // namespace

mainAd* mainAd::createmainAd(Menu* menu, Node* host) {
    return create(menu, host);
}

mainAd* mainAd::create(Menu* menu, Node* host) {
    return createAutoreleased<mainAd>(menu, host);
}

mainAd::~mainAd() {
    if (keyListener_ && keyListener_->isRegistered() && Engine::exists())
        events().removeListener(keyListener_.get());
}

bool mainAd::init(Menu* menu, Node* host) {
    if (!loadAd::init())
        return false;
    menu_ = menu;
    host_ = host;
    Settings& store = settings();
    adDownloaded_ = store.getBool(keys::downloadAdImageComplete, false);
    thumbDownloaded_ = store.getBool(keys::downloadThumbImageComplete, false);
    exitDownloaded_ = store.getBool(keys::downloadExitImageComplete, false);

    touchListener_ = TouchListener::create();
    touchListener_->swallowTouches = true;
    touchListener_->onTouchBegan = [this](const Touch& touch) {
        return onTouchBegan(touch);
    };
    events().addListenerWithSceneGraphPriority(touchListener_.get(), this);
    store.setBool(keys::isAdShowing, false);
    exitShown_ = false;

    overlay_ = centred(kOverlayFile, 20);
    addChild(overlay_, 0);
    overlayTimeline_ = content().createTimeline(kOverlayFile);
    overlay_->runAction(overlayTimeline_);
    overlayTimeline_->gotoFrameAndPause(0);
    ad_ = overlay_->getChildByName("ad");
    thumb_ = overlay_->getChildByName("newImg");
    privacyBtn_ = overlay_->getChildByName("privacyBtn");
    if (Node* modal = overlay_->getChildByName("modal"))
        link_ = modal->getChildByName("link");
    if (link_)
        link_->setPosition(link_->position().x + 6, link_->position().y);

    // Nothing downloads these pictures yet, so their places stay empty.
    if (!adDownloaded_)
        hide(ad_);
    if (!thumbDownloaded_)
        hide(thumb_);

    touchBlock_ = true;
    disableSceneTouch();
    runAction(Sequence::create({Delay::create(kTouchBlock), CallFunc::create([this] {
                                    touchBlock_ = false;
                                    enableSceneTouch();
                                })}));

    if (!exitDownloaded_) {
        // The confirmation replaces the block at once: only the delayed reopening remains.
        enableSceneTouch();
        touchBlock_ = false;
        exitShown_ = false;
        keyListener_ = KeyboardListener::create();
        WeakRef<mainAd> self(this);
        keyListener_->onKeyReleased = [self](KeyCode key) {
            if (mainAd* popup = self.get())
                popup->onKeyReleased(key);
        };
        events().addListenerWithFixedPriority(keyListener_.get(), kKeyPriority);

        dim_ = centred(kDimFile, 2);
        addChild(dim_, 0);
        dim_->setVisible(false);

        panelNode_ = centred(kPanelFile, 20);
        addChild(panelNode_, 0);
        panelTimeline_ = content().createTimeline(kPanelFile);
        panelNode_->runAction(panelTimeline_);
        panelTimeline_->gotoFrameAndPause(0);
        panel_ = panelNode_->getChildByName("text");
        if (panel_) {
            yes_ = panel_->getChildByName("yes");
            no_ = panel_->getChildByName("no");
        }
    }
    return true;
}

void mainAd::setHostMenuEnabled(bool enabled) {
    if (menu_)
        menu_->setEnabled(enabled);
}

void mainAd::openExit() {
    if (panelTimeline_)
        panelTimeline_->play("exitIn", false);
    if (dim_)
        dim_->setVisible(true);
    exitShown_ = true;
    // Not shown again when the confirmation closes.
    if (privacyBtn_)
        privacyBtn_->setVisible(false);
    if (overlayTimeline_)
        overlayTimeline_->play("policyOutGoing", false);
    disableSceneTouch();
    setHostMenuEnabled(false);
}

void mainAd::closeExit() {
    exitShown_ = false;
    runAction(Sequence::create({Delay::create(kReopenDelay), CallFunc::create([this] {
                                    enableSceneTouch();
                                    setHostMenuEnabled(true);
                                })}));
    if (panelTimeline_)
        panelTimeline_->play("exitOut", false);
    if (dim_)
        dim_->setVisible(false);
}

void mainAd::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back && key != KeyCode::Backspace)
        return;
    if (exitShown_)
        closeExit();
    else
        openExit();
}

bool mainAd::onTouchBegan(const Touch& touch) {
    if (touchBlock_)
        return false;
    log("inside promotion classs touch");
    if (!panel_)
        return false;
    const Vec2 point = panel_->convertToNodeSpace(touch.location);
    log("inside exit touch");
    if (no_ && no_->boundingBox().containsPoint(point)) {
        closeExit();
    } else if (yes_ && yes_->boundingBox().containsPoint(point)) {
        // Ends through the host loop with status 0; the settings are already written through.
        director().end(0);
    }
    return false;
}
