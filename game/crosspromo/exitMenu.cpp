// SPDX-License-Identifier: MIT
#include "crosspromo/exitMenu.h"

#include "base/ScreenParts.h"
#include "base/SettingsKeys.h"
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
// Runs an exit prompt that the back key toggles and whose Yes and No answers are picked by touch.
// open and close are counterparts: open blocks scene touches, sets exitVisible and disables the
// caller's menu, and close undoes all three, the first two after the delays below. shown_ records
// which of the two the next back key calls.
constexpr double kGateDelay = 1.5;
constexpr double kVisibleDelay = 0.1;
} // namespace

exitMenu* exitMenu::createExitMenu(Menu* menu, Node* host) {
    return create(menu, host);
}

exitMenu* exitMenu::create(Menu* menu, Node* host) {
    return createAutoreleased<exitMenu>(menu, host);
}

bool exitMenu::init(Menu* menu, Node* host) {
    if (!loadAd::init())
        return false;
    menu_ = menu;
    host_ = host;

    Settings& store = settings();
    onMain_ = keys::get(store, keys::isOnMain);
    onLoading_ = keys::get(store, keys::isOnLoading);
    const bool exitImageDownloaded = keys::get(store, keys::downloadExitImageComplete);

    touchListener_ =
        screen::swallowTouches(this, [this](const Touch& t) { return onTouchBegan(t); });

    // The order matters: on the main or loading screen both messages go out, and hideAd has to be
    // the last one.
    bridge::SendMessageWithParams("showAd");
    if (onMain_ || onLoading_)
        bridge::SendMessageWithParams("hideAd");

    // build also receives the back-key callback, so when the download setting is already true
    // neither the panel nor that callback is set up here.
    if (!exitImageDownloaded)
        exit_.build(this, 2, [this] { onBackKey(); });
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
    exit_.show(true);
    keys::set(settings(), keys::exitVisible, true);
    setHostMenuEnabled(false);
}

// The back key passes true and brings the banner back; the No button passes false and sends no
// message.
void exitMenu::close(bool showBanner) {
    shown_ = false;
    if (showBanner)
        bridge::SendMessageWithParams("showAd");
    // Counted from the same moment, exitVisible clears after 0.1 s and scene touches return after
    // 1.5 s, so for about 1.4 s the setting says closed while touches are still blocked.
    runAction(screen::after(kGateDelay, [] { enableSceneTouch(); }));
    exit_.show(false);
    runAction(
        screen::after(kVisibleDelay, [] { keys::set(settings(), keys::exitVisible, false); }));
    setHostMenuEnabled(true);
}

void exitMenu::onBackKey() {
    if (shown_)
        close(true);
    else
        open();
}

bool exitMenu::onTouchBegan(const Touch& touch) {
    switch (exit_.hit(touch.location)) {
    case ExitPanel::Hit::No:
        close(false);
        break;
    case ExitPanel::Hit::Yes:
        // Ends the game through the host loop, which exits with status 0; every setting has
        // been written through already, so nothing is lost.
        log("exitMenu: leaving the game");
        director().end(0);
        break;
    case ExitPanel::Hit::None:
        break;
    }
    return false;
}
