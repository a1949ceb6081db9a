// SPDX-License-Identifier: MIT
#include "crosspromo/mainAd.h"

#include "base/ScreenParts.h"
#include "base/SettingsKeys.h"
#include "engine/Action.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

using namespace engine;

namespace {
// Builds the overlay that lies over the main menu and runs its leave-the-app confirmation. init
// reads three download flags, hides the pictures whose flag is off, and builds the confirmation
// panel only while the exit picture's flag is off. The back key goes through onBackKey to openExit
// or closeExit, which change the panel, exitShown_, the scene touch gate and the host menu
// together. A touch on the panel ends in closeExit or in the end of the app.
constexpr const char* kOverlayFile = "mainAd.csb";
constexpr double kTouchBlock = 4.0;
constexpr double kReopenDelay = 0.5;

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

bool mainAd::init(Menu* menu, Node* host) {
    if (!loadAd::init())
        return false;
    menu_ = menu;
    host_ = host;
    Settings& store = settings();
    adDownloaded_ = keys::get(store, keys::downloadAdImageComplete);
    thumbDownloaded_ = keys::get(store, keys::downloadThumbImageComplete);
    exitDownloaded_ = keys::get(store, keys::downloadExitImageComplete);

    touchListener_ =
        screen::swallowTouches(this, [this](const Touch& t) { return onTouchBegan(t); });
    // MainMenu::onTouchBegan drops touches while this stored flag is true, so a value left over
    // from before would keep the menu dead.
    keys::set(store, keys::isAdShowing, false);
    exitShown_ = false;

    overlay_ = screen::centred(kOverlayFile);
    overlay_->setGlobalZOrder(20);
    addChild(overlay_, 0);
    overlayTimeline_ = screen::heldTimeline(overlay_, kOverlayFile);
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

    // Two gates close for 4 seconds: touchBlock_ stops this overlay's own handler, and the scene
    // touch gate stops the menu below, which checks it separately.
    touchBlock_ = true;
    disableSceneTouch();
    runAction(screen::after(kTouchBlock, [this] {
        touchBlock_ = false;
        enableSceneTouch();
    }));

    if (!exitDownloaded_) {
        // The confirmation replaces the block at once: only the delayed reopening remains.
        enableSceneTouch();
        touchBlock_ = false;
        exitShown_ = false;
        // The panel gets onBackKey as its callback, so one key both opens and closes it, depending
        // on exitShown_.
        exit_.build(this, 20, [this] { onBackKey(); });
    }
    return true;
}

void mainAd::setHostMenuEnabled(bool enabled) {
    if (menu_)
        menu_->setEnabled(enabled);
}

void mainAd::openExit() {
    exit_.show(true);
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
    // The touch that pressed "no" also reaches the menu, because onTouchBegan returns false.
    // Keeping the gate shut for another 0.5 s stops that touch from pressing a menu button under
    // the panel.
    runAction(screen::after(kReopenDelay, [this] {
        enableSceneTouch();
        setHostMenuEnabled(true);
    }));
    exit_.show(false);
}

void mainAd::onBackKey() {
    if (exitShown_)
        closeExit();
    else
        openExit();
}

bool mainAd::onTouchBegan(const Touch& touch) {
    if (touchBlock_)
        return false;
    log("inside promotion classs touch");
    // No panel exists when init found the exit picture's flag set, so there is nothing to test the
    // touch against.
    if (!exit_.panel())
        return false;
    log("inside exit touch");
    const ExitPanel::Hit hit = exit_.hit(touch.location);
    if (hit == ExitPanel::Hit::No)
        closeExit();
    else if (hit == ExitPanel::Hit::Yes)
        // Ends through the host loop with status 0; the settings are already written through.
        director().end(0);
    return false;
}
