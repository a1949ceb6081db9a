// SPDX-License-Identifier: MIT
#include "menus/GamePlayScenceSelection.h"

#include "app/RoomRegistry.h"
#include "app/Screens.h"
#include "base/ScreenParts.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "crosspromo/BigBannerPromotion.h"
#include "crosspromo/MoreAppPromotion.h"
#include "crosspromo/exitMenu.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

#include <string>

using namespace engine;

namespace {
// Shows the room selection and turns touches into a popup or a change of screen. init loads the
// scene file, holds its timelines and pairs each registry room with its button node; onEnter adds
// the banner and the exit popup, and onEnterTransitionDidFinish plays the entrance. Touches must
// pass two gates: busy_, which is set during the entrance and while a popup is up, and the scene
// touch gate, which closes on the way out. Polls on stored settings clear busy_ once a popup
// reports that it is closed.
constexpr const char* kSelection = "sounds/selection.mp3";

using screen::heldTimeline;
using screen::play;
} // namespace

Scene* GamePlayScenceSelection::createScene() {
    Scene* scene = Scene::createWithPhysics();
    // The scene comes first because the layer needs its physics world during init.
    scene->addChild(create(scene->physicsWorld()));
    return scene;
}

GamePlayScenceSelection* GamePlayScenceSelection::create(PhysicsWorld* world) {
    return createAutoreleased<GamePlayScenceSelection>(world);
}

bool GamePlayScenceSelection::init(PhysicsWorld* world) {
    if (!loadAd::init())
        return false;
    // Cached textures are dropped before this screen loads its own, so the order matters: later it
    // would also hit the pictures just loaded.
    textures().removeAllTextures();
    busy_ = false;
    setPhyWorld(world);

    listenToScreenEvents([this](const Touch& t) { return onTouchBegan(t); },
                         [this](const Touch& t) { onTouchMoved(t); },
                         [this](const Touch& t) { onTouchEnded(t); },
                         [this](const Acceleration& a) { onAcceleration(a); });
    // Stays set until the entrance sequence clears it, so touches during the transition do
    // nothing.
    busy_ = true;

    addTopCover();

    root_ = screen::centred("Selection.csb");
    addChild(root_, 0);
    rootTimeline_ = heldTimeline(root_, "Selection.csb");
    btns_ = root_->getChildByName("btns");
    btnsTimeline_ = heldTimeline(btns_, "selectionBtns.csb");
    clouds_ = root_->getChildByName("clouds");
    cloudsTimeline_ = heldTimeline(clouds_, "selection_clouds.csb");

    for (int i = 0; i < 2; ++i) {
        // Array slots count from 0 but names from 1: i = 0 gives "selec_char1.csb" and the node
        // "char1".
        const std::string file = "selec_char" + std::to_string(i + 1) + ".csb";
        char_[i] = root_->getChildByName("char" + std::to_string(i + 1));
        action_[i] = screen::animateCharacter(char_[i], file);
    }

    // A room whose button is absent from the scene file still gets an entry, with a null node that
    // the touch loop skips. The entries point into the registry, so its rooms must stay in place
    // while this screen lives.
    for (const RoomEntry& room : roomRegistry())
        roomButtons_.push_back(
            {&room, btns_ ? btns_->getChildByName(room.selectionButton) : nullptr});

    LoadButton();
    return true;
}

void GamePlayScenceSelection::setPhyWorld(PhysicsWorld* world) {
    world_ = world;
    addScreenEdgeBox();
}

// onTouchBegan uses the two sprites and the trail without null checks, so this must run before
// touches are let through. The trail is stopped at once, to emit only under a finger, and its
// order of 6 puts it above the popups at 4 and 5.
void GamePlayScenceSelection::LoadButton() {
    moreGames_ = screen::addSprite(this, "moreGames.png", {340, 40}, 1);
    home_ = screen::addSprite(this, "home.png", {410, 40}, 1);
    addSoundButton(480, 40, this);
    trail_ = ParticleSystem::create("particles/tinyExp.plist");
    trail_->setPosition(480, 320);
    trail_->stopSystem();
    addChild(trail_, 6);
}

// Looks up by the room's registry number, not by its position in the list. The result is null for
// an unknown number and for a room without a button node.
Node* GamePlayScenceSelection::roomButton(int n) const {
    for (const RoomButton& button : roomButtons_)
        if (button.room->number == n)
            return button.node;
    return nullptr;
}

// ---- Entering

void GamePlayScenceSelection::onEnter() {
    loadAd::onEnter();
    loadInterAd(this, nullptr);
    if (auto* banner = BigBannerPromotion::createBigBannerPromotion(nullptr, this))
        addChild(banner, 4);
    loadBigBanner();
    exit_ = exitMenu::createExitMenu(nullptr, this);
    if (exit_) {
        exit_->setGlobalZOrder(10);
        addChild(exit_, 30);
    }
}

void GamePlayScenceSelection::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect("sounds/start.mp3", false);
    // The buttons slide in after 1 s; 2.5 s later, 3.5 s from the start, their idle loop begins
    // and busy_ is cleared.
    runAction(Sequence::create({Delay::create(1), CallFunc::create([this] {
                                    play(btnsTimeline_, "incoming", false);
                                    play(cloudsTimeline_, "cloudAni", true);
                                    play(rootTimeline_, "selectionAni", true);
                                }),
                                Delay::create(2.5), CallFunc::create([this] {
                                    play(btnsTimeline_, "btnsAni", true);
                                    busy_ = false;
                                })}));
    runAction(screen::gestureLoop(action_[0], action_[1]));
}

// ---- Polls

void GamePlayScenceSelection::moreappCheck() {
    // Waits for the setting that onTouchBegan cleared just before opening the popup, then frees
    // the buttons.
    screen::whenSet(this, keys::MoreAppClick, [this] { busy_ = false; });
}

void GamePlayScenceSelection::loadBigBanner() {
    // Busy while the banner is up, even past the entry that frees the buttons.
    screen::whenSet(
        this, keys::BigBannerCross, [this] { busy_ = false; }, [this] { busy_ = true; });
}

// ---- Touches

bool GamePlayScenceSelection::onTouchBegan(const Touch& touch) {
    if (!isSceneTouchEnable() || busy_)
        return false;
    // The sprites in the bottom bar are children of this layer, so their boxes are compared in its
    // own space. The room buttons sit deeper in the scene file's tree and are compared in world
    // space with the raw touch location.
    const Vec2 point = convertToNodeSpace(touch.location);

    // Every button is tested on the same point, without stopping at a hit.
    if (moreGames_->boundingBox().containsPoint(point)) {
        busy_ = true;
        stopAllEffect();
        playEffect(kSelection, false);
        // Cleared before moreappCheck starts waiting; a true left from an earlier popup would free
        // the buttons while this one is still open.
        keys::set(settings(), keys::MoreAppClick, false);
        bridge::SendMessageWithParams("hideAd");
        moreappCheck();
        if (auto* popup = MoreAppPromotion::createMoreAppPromotion(nullptr, this))
            addChild(popup, 5);
    }
    if (home_->boundingBox().containsPoint(point)) {
        disableSceneTouch();
        // Ends the entrance sequence and the gesture loop, which run on this node, so that neither
        // acts during the change of screen.
        stopAllActions();
        stopAllEffect();
        playEffect(kSelection, false);
        events().removeAllEventListeners();
        runWithInterScene(screens::mainMenu());
    }
    for (const RoomButton& button : roomButtons_) {
        if (!button.node || !button.node->worldBoundingBox().containsPoint(touch.location))
            continue;
        stopAllEffect();
        disableSceneTouch();
        playEffect(kSelection, false);
        events().removeAllEventListeners();
        // Made after the reset: the room adds its own listeners and reopens the gate.
        runWithInterScene(button.room->createScene());
    }
    // Any touch that passes the gates restarts the trail, whether or not it hit a button.
    trail_->setPosition(point);
    trail_->resetSystem();
    return true;
}

void GamePlayScenceSelection::onTouchMoved(const Touch& touch) {
    trail_->setPosition(convertToNodeSpace(touch.location));
}

void GamePlayScenceSelection::onTouchEnded(const Touch&) {
    trail_->stopSystem();
}

// Tilting does nothing here; the handler fills the acceleration slot of listenToScreenEvents.
void GamePlayScenceSelection::onAcceleration(const Acceleration&) {}
