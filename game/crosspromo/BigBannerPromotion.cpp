// SPDX-License-Identifier: MIT
#include "crosspromo/BigBannerPromotion.h"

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

using namespace engine;

BigBannerPromotion* BigBannerPromotion::createBigBannerPromotion(Menu* menu, Node* host) {
    return create(menu, host);
}

BigBannerPromotion* BigBannerPromotion::create(Menu* menu, Node* host) {
    return createAutoreleased<BigBannerPromotion>(menu, host);
}

BigBannerPromotion::~BigBannerPromotion() {
    host_ = nullptr;
}

void BigBannerPromotion::onEnterTransitionDidFinish() {
    Animations::onEnterTransitionDidFinish();
}

bool BigBannerPromotion::init(Menu* menu, Node* host) {
    if (!Animations::init())
        return false;
    host_ = host;
    listener_ = screen::swallowTouches(this, [this](const Touch& t) { return onTouchBegan(t); });
    touchEnabled_ = false;
    screen::hideHostMenu(menu);
    Promotion::instance()->callForLinks();
    Settings& store = settings();
    // Cleared before the banner can be touched, since true is what tells the screen that this
    // banner has been closed.
    keys::set(store, keys::BigBannerCross, false);

    banner_ = screen::centred(kSceneFile);
    banner_->setGlobalZOrder(3);
    addChild(banner_, 0);
    timeline_ = screen::heldTimeline(banner_, kSceneFile);
    timeline_->play("ShowAdd", false);

    cross_ = banner_->getChildByName("cross");
    white_ = banner_->getChildByName("white");
    // Read once, here: a batch that finishes while the banner is up changes neither its picture
    // nor what a touch on it does until a new banner is created.
    downloaded_ = keys::get(store, keys::downloadBigBanner);
    if (downloaded_)
        showDownloadedPicture();

    returnfromAdCheck();
    return true;
}

void BigBannerPromotion::showDownloadedPicture() {
    Settings& store = settings();
    const std::string name = keys::get(store, keys::gameName, "0");
    if (keys::get(store, keys::downloadComplete1, name))
        return;
    auto* sprite = dynamic_cast<Sprite*>(white_);
    // Picture 1 is the landscape one; Promotion stores the portrait as picture 0.
    const std::string path = keys::get(store, keys::ImagePath, Promotion::pictureFile(true, 1));
    if (!sprite || path.empty())
        return;
    // A file that does not decode leaves the default picture, without a missing-content report.
    if (!Engine::current().textures().load(path)) {
        log("big banner keeps its own picture: " + path + " cannot be shown");
        return;
    }
    sprite->setTexture(path);
}

void BigBannerPromotion::returnfromAdCheck() {
    screen::whenSet(this, keys::BigBannerload, [this] { touchEnabled_ = true; });
}

bool BigBannerPromotion::onTouchBegan(const Touch& touch) {
    if (!touchEnabled_)
        return false;
    const Vec2 point = convertToNodeSpace(touch.location);
    playEffect(kClickSound, false);

    // Both are judged before either acts: playing "Empty" hides them at once. A banner whose
    // scene file has no cross closes at the first touch: it would keep every touch from the
    // screen.
    const bool crossHit =
        cross_ ? shownAndHit(cross_, point) : !keys::get(settings(), keys::BigBannerCross);
    // Without a cross the picture never counts as hit, so the touch that closes such a banner
    // cannot open the store as well.
    const bool pictureHit = cross_ && shownAndHit(white_, point);
    if (crossHit) {
        keys::set(settings(), keys::BigBannerCross, true);
        bridge::SendMessageWithParams("showAd");
        runAction(screen::after(0.5, [] { Animations::enableSceneTouch(); }));
        timeline_->play("Empty", false);
    }
    if (pictureHit) {
        Settings& store = settings();
        // The link is followed only when the pictures were already in at init and exitVisible is
        // not set. An empty link is passed over silently, and one that is not a store link is
        // logged.
        if (!keys::get(store, keys::exitVisible) && downloaded_) {
            const std::string link = keys::get(store, keys::BiggBannerlinkget0);
            if (Promotion::isStoreLink(link))
                Engine::current().openURL(link);
            else if (!link.empty())
                log("big banner link refused: " + link);
        }
    }
    return false;
}
