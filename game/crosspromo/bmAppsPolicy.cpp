// SPDX-License-Identifier: MIT
#include "crosspromo/bmAppsPolicy.h"

#include "base/ScreenParts.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"

using namespace engine;

#ifndef PT_PRIVACY_URL
// Shows a privacy page and takes it down again at a touch on its cross. init hides the caller's
// menu and starts listening, but the panels, page and cross exist only after a separate
// showpolicyBg call. Closing sets privacyload, which a later showpolicyBg reads to decide whether
// to load the page.
#define PT_PRIVACY_URL "https://plumtwiggle.example/privacy-mobile.html"
#endif

bmAppsPolicy* bmAppsPolicy::createbmAppsPolicy(Menu* menu, Node* host) {
    return create(menu, host);
}

bmAppsPolicy* bmAppsPolicy::create(Menu* menu, Node* host) {
    return createAutoreleased<bmAppsPolicy>(menu, host);
}

const char* bmAppsPolicy::privacyUrl() {
    return PT_PRIVACY_URL;
}

bool bmAppsPolicy::init(Menu* menu, Node* host) {
    if (!Animations::init())
        return false;
    host_ = host;
    // A null menu skips this step. The pointer is not stored, so closing the page leaves the menu
    // as it is set here.
    if (menu) {
        menu->setEnabled(false);
        menu->setVisible(false);
    }
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onTouchBegan = [this](const Touch& touch) {
        return onTouchBegan(touch);
    };
    events().addListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

void bmAppsPolicy::showpolicyBg() {
    backPanel_ = screen::addSprite(this, "privecypolicy/backPenal.png", {480, 320}, 4);
    white_ = screen::addSprite(this, "privecypolicy/white.png", {480, 320}, 0);

    // Once closed in this run the page is not loaded again: the panels alone stand in for it.
    if (!keys::get(settings(), keys::privacyload)) {
        webView_ = WebView::create();
        webView_->loadURL(privacyUrl());
        webView_->setAnchorPoint({0.5f, 0.5f});
        // Centred here, the 800 by 400 view spans x 75.26 to 875.26 and y 104.47 to 504.47, which
        // leaves the centre of the cross at (926.2, 45.63) outside it.
        webView_->setPosition(475.26f, 304.47f);
        webView_->setContentSize({800, 400});
        webView_->setScalesPageToFit(true);
        addChild(webView_, 0);
    }

    cross_ = screen::addSprite(this, "privecypolicy/cross.png", {926.2f, 45.63f}, 8);
    cross_->setScale(0.72f);
}

bool bmAppsPolicy::onTouchBegan(const Touch& touch) {
    const Vec2 point = convertToNodeSpace(touch.location);
    // The cross is null until showpolicyBg has run and hidden once the page is closed, so a second
    // touch on the same spot does not send showAd again.
    if (!cross_ || !cross_->isVisible())
        return false;
    if (!cross_->boundingBox().containsPoint(point))
        return false;
    keys::set(settings(), keys::privacyload, true);
    bridge::SendMessageWithParams("showAd");
    if (backPanel_)
        backPanel_->setVisible(false);
    if (webView_) {
        webView_->removeFromParent();
        // The scene graph owned the view, so the pointer is cleared with its removal; otherwise
        // webView() could hand out a dangling one.
        webView_ = nullptr;
    }
    cross_->setVisible(false);
    if (white_)
        white_->setVisible(false);
    return false;
}
