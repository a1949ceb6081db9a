// SPDX-License-Identifier: MIT
#include "crosspromo/MoreAppPromotion.h"

#include "base/ScreenParts.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "crosspromo/Promotion.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

#include <string>

using namespace engine;

MoreAppPromotion* MoreAppPromotion::createMoreAppPromotion(Menu* menu, Node* host) {
    return create(menu, host);
}

MoreAppPromotion* MoreAppPromotion::create(Menu* menu, Node* host) {
    return createAutoreleased<MoreAppPromotion>(menu, host);
}

MoreAppPromotion::~MoreAppPromotion() {
    host_ = nullptr;
}

void MoreAppPromotion::onEnterTransitionDidFinish() {
    Animations::onEnterTransitionDidFinish();
}

bool MoreAppPromotion::init(Menu* menu, Node* host) {
    if (!Animations::init())
        return false;
    host_ = host;
    listener_ = screen::swallowTouches(this, [this](const Touch& t) { return onTouchBegan(t); });
    screen::hideHostMenu(menu);
    Promotion::instance()->callforMoreApps();
    Settings& store = settings();
    // The setting is written before the message is sent, so that whatever handles the message
    // finds the new value. Closing by the cross repeats the pair with false.
    keys::set(store, keys::hidetestbaanner, true);
    bridge::SendMessageWithParams("loadAdMobBanner");

    popup_ = screen::centred(kSceneFile);
    popup_->setGlobalZOrder(3);
    addChild(popup_, 0);
    timeline_ = screen::heldTimeline(popup_, kSceneFile);
    timeline_->play("showScreen", false);

    cross_ = popup_->getChildByName("crossbtn");
    next_ = popup_->getChildByName("nextbtn");
    back_ = popup_->getChildByName("backbtn");
    for (int i = 0; i < kTiles; ++i)
        tiles_[i] = popup_->getChildByName("exitAd_" + std::to_string(i));
    // Taken once for the popup's whole life: while it is false the tiles keep the scene's pictures
    // and touching them opens nothing, even if the batch completes meanwhile.
    downloaded_ = keys::get(store, keys::downloadmoreapps);
    if (downloaded_)
        for (int i = 0; i < kTiles; ++i)
            showDownloadedPicture(i);
    return true;
}

void MoreAppPromotion::showDownloadedPicture(int i) {
    Settings& store = settings();
    const std::string index = std::to_string(i);
    if (i > 0) {
        const std::string name = keys::get(store, keys::moregameName, index);
        if (keys::get(store, keys::downloadComplete, name))
            return;
    }
    auto* sprite = dynamic_cast<Sprite*>(tiles_[i]);
    // Tile 3, for example, looks up the path stored under "moregameName3.png", the same name
    // startBatch files it under. A tile missing from the scene fails the cast above and is
    // skipped.
    const std::string path = keys::get(store, keys::ImagePath,
                                       Promotion::pictureFile(false, static_cast<std::size_t>(i)));
    if (!sprite || path.empty())
        return;
    // A file that does not decode leaves the default picture, without a missing-content report.
    if (!Engine::current().textures().load(path)) {
        log("more-apps tile " + index + " keeps its own picture: " + path + " cannot be shown");
        return;
    }
    sprite->setTexture(path);
}

bool MoreAppPromotion::onTouchBegan(const Touch& touch) {
    const Vec2 point = convertToNodeSpace(touch.location);
    Settings& store = settings();
    // Everything is judged before anything acts: an animation shows and hides nodes at once.
    const bool crossHit = shownAndHit(cross_, point);
    const bool nextHit = shownAndHit(next_, point);
    const bool backHit = shownAndHit(back_, point);
    std::array<bool, kTiles> tileHit{};
    for (int i = 0; i < kTiles; ++i)
        tileHit[i] = shownAndHit(tiles_[i], point);
    if (crossHit) {
        keys::set(store, keys::MoreAppClick, true);
        bridge::SendMessageWithParams("showAd");
        // Undoes what init set, again before the message that reloads the banner.
        keys::set(store, keys::hidetestbaanner, false);
        bridge::SendMessageWithParams("loadAdMobBanner");
        runAction(screen::after(0.5, [] { Animations::enableSceneTouch(); }));
        timeline_->play("Empty", false);
    }
    if (nextHit)
        timeline_->play("nextScreen", false);
    if (backHit)
        timeline_->play("showScreen", false);
    for (int i = 0; i < kTiles; ++i) {
        // Tiles are tested separately from the buttons, so a touch on a tile that also lies under
        // a button does both. A tile with an empty link does nothing.
        if (!tileHit[i] || !downloaded_)
            continue;
        const std::string link = keys::get(store, keys::moregamelinkget, std::to_string(i));
        if (Promotion::isStoreLink(link))
            Engine::current().openURL(link);
        else if (!link.empty())
            log("more-apps link refused: " + link);
    }
    return false;
}
