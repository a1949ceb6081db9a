// SPDX-License-Identifier: MIT
#include "menus/MainMenu.h"

#include "app/Screens.h"
#include "base/ScreenParts.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "crosspromo/MoreAppPromotion.h"
#include "crosspromo/bmAppsPolicy.h"
#include "crosspromo/mainAd.h"
#include "engine/Action.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

#include <string>

using namespace engine;

#ifndef PT_APP_PACKAGE_ID
// Runs the main menu: the play, more-fun, privacy, title and rate-us buttons, the first-run cookie
// notice and the animated scenery. init builds the nodes and decides from a stored setting whether
// the notice is shown; onEnter adds the music, the touch trail and the mainAd overlay, and
// onEnterTransitionDidFinish starts the animations. onTouchBegan does the rest, testing one touch
// against the buttons in turn, with a flag deciding for most of them whether they may answer.
// Popups hand control back through stored settings that privacyload and morefunload wait for. The
// package id is a default that a build can replace by defining its own.
#define PT_APP_PACKAGE_ID "com.quorrelfen.plumtwiggle"
#endif

namespace {
constexpr const char* kRootFile = "mainMenu.csb";
constexpr const char* kRateUsFile = "rateusland.csb";
constexpr const char* kSelection = "sounds/selection.mp3";

using screen::after;
using screen::child;
using screen::heldTimeline;
using screen::play;
} // namespace

Scene* MainMenu::createScene() {
    Scene* scene = Scene::create();
    scene->addChild(create());
    return scene;
}

MainMenu* MainMenu::create() {
    return createAutoreleased<MainMenu>();
}

bool MainMenu::init() {
    if (!loadAd::init())
        return false;
    textures().removeAllTextures();
    Engine::current().setAccelerometerEnabled(true);
    events().addListenerWithSceneGraphPriority(
        AccelerationListener::create([](const Acceleration&) {}), this);
    listener_ = TouchListener::create();
    // Together with the true that onTouchBegan returns, this keeps an accepted touch from
    // listeners further down.
    listener_->swallowTouches = true;
    listener_->onTouchBegan = [this](const Touch& t) {
        return onTouchBegan(t);
    };
    listener_->onTouchMoved = [this](const Touch& t) {
        onTouchMoved(t);
    };
    listener_->onTouchEnded = [this](const Touch& t) {
        onTouchEnded(t);
    };
    events().addListenerWithSceneGraphPriority(listener_.get(), this);

    Settings& store = settings();
    titleEnabled_ = false;
    keys::set(store, keys::internetoff, false);
    // Play answers from the start, even under the cookie notice. More-fun and privacy stay off
    // until enableMenu runs.
    playEnabled_ = true;
    moreFunEnabled_ = privacyEnabled_ = cookieShown_ = false;

    // The setting turns true once the player has touched the notice or its OK button, so later
    // visits skip it and open the whole menu at once.
    if (keys::get(store, keys::cookiesShow)) {
        enableMenu();
    } else {
        cookies_ = screen::addSprite(this, "privecypolicy/cookiesBg.png", {480, 41.45f}, 2);
        ok_ = screen::addSprite(this, "privecypolicy/okbtn.png", {891.96f, 74.31f}, 3);
        okEnabled_ = cookieShown_ = true;
    }

    // Only created here; onEnter places it and adds it to the menu.
    trail_ = ParticleSystem::create("particles/moveParticle.plist");

    root_ = content().createNode(kRootFile);
    addChild(root_, 0);
    rootTimeline_ = heldTimeline(root_, kRootFile);

    play_ = child(root_, "playBtn");
    playTimeline_ = heldTimeline(play_, "MainplayBtn.csb");
    playParticle_ = dynamic_cast<ParticleSystem*>(child(root_, "playParticle"));
    if (playParticle_)
        playParticle_->stopSystem();
    moreFun_ = child(root_, "moreFun");
    moreFunTimeline_ = heldTimeline(moreFun_, "MainmoreFun.csb");
    privacy_ = child(root_, "privacybtn");

    for (int i = 0; i < 2; ++i) {
        // For i = 0 this gives the node "girl1" and the file "main_girl1.csb".
        const std::string name = "girl" + std::to_string(i + 1);
        const std::string file = "main_" + name + ".csb";
        girls_[i] = child(root_, name);
        girlAction_[i] = screen::animateCharacter(girls_[i], file);
    }

    title_ = child(root_, "title");
    titleTimeline_ = heldTimeline(title_, "Maintitle.csb");
    rateusBtn_ = child(root_, "rateusbtn");

    rateus_ = screen::centred(kRateUsFile);
    addChild(rateus_, 2);
    rateusTimeline_ = heldTimeline(rateus_, kRateUsFile);
    yes_ = rateus_->getChildByName("yes");
    no_ = rateus_->getChildByName("no");
    // The rate-us panel is part of the menu from the beginning, so its buttons must stay dead
    // until the panel has been called up.
    yesEnabled_ = noEnabled_ = false;

    Node* clock = child(root_, "clock");
    needle1_ = child(clock, "needle1");
    needle2_ = child(clock, "needle2");
    return true;
}

void MainMenu::onEnter() {
    loadAd::onEnter();
    playbackGroundMusic("bg.mp3");
    addSoundButton(50, 40, this);
    // The parent check keeps a second onEnter from adding the same trail twice.
    if (trail_ && !trail_->parent()) {
        trail_->setPosition(480, 320);
        addChild(trail_.get(), 6);
        trail_->stopSystem();
    }
    Settings& store = settings();
    keys::set(store, keys::bannerAllowed, true);
    houseAd_ = mainAd::createmainAd(nullptr, this);
    keys::set(store, keys::isAdShowing, false);
    keys::set(store, keys::isOnMain, true);
    setScaleY(1);
    if (houseAd_)
        addChild(houseAd_, 30);
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // A full turn takes 20 s for this needle and 30 s for the other, each followed by a 0.1 s rest
    // before it repeats.
    if (needle1_)
        needle1_->runAction(RepeatForever::create(
            Sequence::create({RotateBy::create(20, 360), Delay::create(0.1)})));
    if (needle2_)
        needle2_->runAction(RepeatForever::create(
            Sequence::create({RotateBy::create(30, 360), Delay::create(0.1)})));

    runAction(screen::gestureLoop(girlAction_[0], girlAction_[1]));

    // Measured from the end of the transition: the welcome sound at 0.5 s, the buttons coming in
    // at 0.9 s, and their idle loops at 2.9 s. The title answers touches only from that last step.
    runAction(Sequence::create({
        Delay::create(0.5),
        CallFunc::create([this] { playEffect("sounds/welcome.mp3", false); }),
        Delay::create(0.4),
        CallFunc::create([this] {
            play(moreFunTimeline_, "inComing", false);
            play(titleTimeline_, "inComing", false);
            play(playTimeline_, "inComing", false);
            play(rootTimeline_, "mainAni", true);
        }),
        Delay::create(2.0),
        CallFunc::create([this] {
            play(playTimeline_, "ani", true);
            play(moreFunTimeline_, "ani", true);
            play(titleTimeline_, "ani", true);
            titleEnabled_ = true;
        }),
    }));
}

// Switches three buttons together. The title and the rate-us panel have flags of their own, which
// this leaves alone.
void MainMenu::enableMenu() {
    playEnabled_ = moreFunEnabled_ = privacyEnabled_ = true;
}

void MainMenu::privacyload() {
    // Undoes what the privacy touch did: it reopens the scene touch gate and turns the three
    // buttons back on once the setting becomes true.
    screen::whenSet(this, keys::privacyload, [this] {
        enableSceneTouch();
        enableMenu();
    });
}

void MainMenu::morefunload() {
    screen::whenSet(this, keys::MoreAppClick, [this] {
        enableSceneTouch();
        enableMenu();
    });
}

// Callers close the scene touch gate and switch off play and more-fun first; this switches off
// privacy and starts the wait that turns them all on again.
void MainMenu::openPrivacy() {
    if (bmAppsPolicy* popup = bmAppsPolicy::createbmAppsPolicy(nullptr, this)) {
        addChild(popup, 3);
        popup->showpolicyBg();
    }
    privacyEnabled_ = false;
    privacyload();
}

// There is no early exit after most hits, so one touch runs through all the later checks. Each
// branch therefore clears the flags of buttons that must not react to the same touch. Returning
// true keeps the touch, so that its moves and its end reach the trail.
bool MainMenu::onTouchBegan(const Touch& touch) {
    // Nothing writes "isAdShowing" true today; the check stays for an ad that would.
    if (!isSceneTouchEnable() || keys::get(settings(), keys::isAdShowing))
        return false;
    const Vec2 point = convertToNodeSpace(touch.location);
    if (trail_) {
        trail_->setPosition(point);
        trail_->resetSystem();
    }

    if (okEnabled_ && hit(ok_, point)) {
        cookies_->setVisible(false);
        ok_->setVisible(false);
        keys::set(settings(), keys::cookiesShow, true);
        // OK sits on the notice: without this the same touch would open the privacy popup.
        okEnabled_ = cookieShown_ = false;
        // More-fun and privacy come on a second after OK, well after the touch that closed the
        // notice is done with.
        runAction(after(1, [this] { enableMenu(); }));
    }
    // A touch on the notice outside OK counts as an answer too: it is stored as seen, and the
    // privacy popup opens.
    if (cookieShown_ && hit(cookies_, point)) {
        stopAllEffect();
        disableSceneTouch();
        moreFunEnabled_ = playEnabled_ = false;
        cookies_->setVisible(false);
        if (ok_)
            ok_->setVisible(false);
        okEnabled_ = cookieShown_ = false;
        playEffect(kSelection, false);
        bridge::SendMessageWithParams("hideAd");
        keys::set(settings(), keys::cookiesShow, true);
        openPrivacy();
    }
    if (privacyEnabled_ && hit(privacy_, point)) {
        stopAllEffect();
        disableSceneTouch();
        // Play and more-fun are tested further down for this same touch, so they are switched off
        // before it gets there.
        moreFunEnabled_ = playEnabled_ = false;
        playEffect(kSelection, false);
        bridge::SendMessageWithParams("hideAd");
        keys::set(settings(), keys::privacyload, false);
        openPrivacy();
    }
    if (moreFunEnabled_ && hit(moreFun_, point)) {
        stopAllEffect();
        playEffect(kSelection, false);
        bridge::SendMessageWithParams("hideAd");
        moreFunEnabled_ = playEnabled_ = privacyEnabled_ = false;
        // Cleared before morefunload starts to wait, since a true left from an earlier popup would
        // end the wait at once.
        keys::set(settings(), keys::MoreAppClick, false);
        if (MoreAppPromotion* popup = MoreAppPromotion::createMoreAppPromotion(nullptr, this))
            addChild(popup, 5);
        morefunload();
    }
    if (playEnabled_ && hit(play_, point)) {
        stopAllEffect();
        playEffect(kSelection, false);
        if (trail_)
            trail_->resetSystem();
        if (playParticle_)
            playParticle_->resetSystem();
        play(playTimeline_, "outGoing", false);
        keys::set(settings(), keys::firstLoad, false);
        // Nothing of this menu may react during the exit.
        events().removeAllEventListeners();
        // Must come before the delayed action below, which runs on this same node and would be
        // cancelled with the rest, leaving the menu stuck without listeners.
        stopAllActions();
        stopAllEffect();
        // The 1.5 s leave time for the play button's "outGoing" animation before the screen
        // changes.
        runAction(after(1.5, [this] {
            playEffect(kSelection, false);
            runScene(screens::roomSelection());
        }));
        return false;
    }
    if (titleEnabled_ && hit(title_, point)) {
        // Off for 2 s, so that repeated taps do not restart the animation and the sound.
        titleEnabled_ = false;
        playEffect("welcome.mp3", false);
        play(titleTimeline_, "touchani", false);
        title_->runAction(after(2, [this] { titleEnabled_ = true; }));
    }
    if (hit(rateusBtn_, point)) {
        play(rateusTimeline_, "rateusShow", false);
        // Play is blocked while the rate-us panel is up, and "yes" and "no" wake only after 0.5 s,
        // when the panel has had time to appear.
        playEnabled_ = false;
        runAction(after(0.5, [this] { yesEnabled_ = noEnabled_ = true; }));
    }
    // "yes" and "no" are children of the rate-us panel, which has its own position, so the touch
    // is converted into the panel's space before the test.
    const Vec2 inRateUs = rateus_ ? rateus_->convertToNodeSpace(touch.location) : point;
    if (yesEnabled_ && hit(yes_, inRateUs)) {
        // A market: address is handled by the store app on Android, which opens at the page of
        // this package id.
        Engine::current().openURL(std::string("market://details?id=") + PT_APP_PACKAGE_ID);
        play(rateusTimeline_, "rateusout", false);
        runAction(after(0.5, [this] { playEnabled_ = true; }));
        yesEnabled_ = false;
    }
    if (noEnabled_ && hit(no_, inRateUs)) {
        play(rateusTimeline_, "rateusout", false);
        // Play returns half a second later, so a tap during the panel's way out cannot start the
        // game.
        runAction(after(0.5, [this] { playEnabled_ = true; }));
        noEnabled_ = false;
    }
    return true;
}

void MainMenu::onTouchMoved(const Touch& touch) {
    if (trail_)
        trail_->setPosition(convertToNodeSpace(touch.location));
}

void MainMenu::onTouchEnded(const Touch&) {
    // Lifting the finger only stops the trail; the next accepted touch restarts it at its own
    // position.
    if (trail_)
        trail_->stopSystem();
}
