// SPDX-License-Identifier: MIT
#include "menus/LevelUp.h"

#include "app/Screens.h"
#include "base/ScreenParts.h"
#include "engine/Action.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

using namespace engine;

namespace {
// Runs the reward popup that covers a finished room. init loads the scene file with its bursts
// stopped and its buttons dead; showLevel then plays a timed show whose last step sets
// touchesEnabled_. After that onTouchBegan sends the player home, back to the same room or on to
// the next one. returncapture changes the popup for the last room by hiding the next button, which
// also stops it from answering.
constexpr const char* kSceneFile = "levelUpMenu.csb";
constexpr const char* kClickSound = "sounds/selection.mp3";
constexpr const char* kSparkleSound = "sounds/when-sparkles-drop.mp3";
constexpr const char* kCongratulationSound = "sounds/congratulation.mp3";

// Gives null when the child is missing or is not a particle system, so callers must check. A burst
// that is found is stopped here and waits for showLevel to restart it.
ParticleSystem* burst(Node* root, const char* name) {
    auto* system = dynamic_cast<ParticleSystem*>(root->getChildByName(name));
    if (system)
        system->stopSystem();
    return system;
}
} // namespace

LevelUp* LevelUp::createLevelUp(Menu* menu, Node* host, int level) {
    return create(menu, host, level);
}

LevelUp* LevelUp::create(Menu* menu, Node* host, int level) {
    return createAutoreleased<LevelUp>(menu, host, level);
}

LevelUp::~LevelUp() {
    host_ = nullptr;
}

bool LevelUp::init(Menu* menu, Node* host, int level) {
    if (!Animations::init())
        return false;
    host_ = host;
    level_ = level;

    listener_ = screen::swallowTouches(this, [this](const Touch& t) { return onTouchBegan(t); });

    touchesEnabled_ = false;
    root_ = screen::centred(kSceneFile);
    screen::hideHostMenu(menu);
    root_->setGlobalZOrder(10);
    addChild(root_, 15);
    timeline_ = screen::runTimeline(root_, kSceneFile);

    home_ = root_->getChildByName("home");
    replay_ = root_->getChildByName("replay");
    next_ = root_->getChildByName("next");
    popup_ = root_->getChildByName("popup");
    // The caption is a child of the popup node, so without a popup there is no caption either.
    caption_ = popup_ ? popup_->getChildByName("Text") : nullptr;
    heart0_ = burst(root_, "heart0");
    heart1_ = burst(root_, "heart1");
    star_ = burst(root_, "star");
    return true;
}

void LevelUp::showLevel() {
    // The delays add up from the call: sparkles at 0 s, the first heart at 0.33 s, the second at
    // 0.48 s, and the star with the caption at 1.48 s.
    runAction(Sequence::create({
        CallFunc::create([this] {
            playEffect(kSparkleSound, false);
            timeline_->play("ToyRewardGiven", false);
        }),
        Delay::create(0.33),
        CallFunc::create([this] {
            if (heart0_)
                heart0_->resetSystem();
        }),
        Delay::create(0.15),
        CallFunc::create([this] {
            if (heart1_)
                heart1_->resetSystem();
        }),
        Delay::create(1.0),
        CallFunc::create([this] {
            if (star_)
                star_->resetSystem();
            playEffect(kCongratulationSound, false);
            timeline_->play("TextAni", true);
            // Set in the last step, so an early tap cannot leave the screen in the middle of the
            // show.
            touchesEnabled_ = true;
        }),
    }));
}

void LevelUp::returncapture() {
    if (caption_)
        caption_->setVisible(false);
    if (Node* second = popup_ ? popup_->getChildByName("Text1") : nullptr)
        second->setVisible(true);
    if (next_)
        next_->setVisible(false);
}

bool LevelUp::hasRoom(int n) {
    return screens::hasRoom(n);
}

void LevelUp::runSceneNumber(int n) {
    // Rooms that are not built yet do nothing, like any other number.
    if (engine::Scene* room = screens::room(n))
        runScene(room);
}

bool LevelUp::onTouchBegan(const Touch& touch) {
    if (!touchesEnabled_)
        return false;
    const Vec2 point = convertToNodeSpace(touch.location);
    // Sounds for any touch once the buttons are live, even one that misses them all.
    playEffect(kClickSound, false);

    // Zero means that no room button was hit. With level_ at 3, replay picks room 3 and next picks
    // room 4.
    int room = 0;
    if (hit(home_, point)) {
        // Listeners are cleared before the next screen is made: MainMenu, for one, registers its
        // own in init, and a later reset would remove those too.
        events().removeAllEventListeners();
        runScene(screens::mainMenu());
        return false;
    }
    if (hit(replay_, point))
        room = level_;
    else if (hit(next_, point) && next_->isVisible())
        room = level_ + 1;
    if (room == 0)
        return false;
    // Checked before anything is torn down, for example when next is pressed and the following
    // room cannot be built yet.
    if (!hasRoom(room)) {
        // Leaving the listeners in place keeps the popup usable instead of freezing the game.
        logf("LevelUp: room %d cannot be opened; staying on this screen", room);
        return false;
    }
    events().removeAllEventListeners();
    runSceneNumber(room);
    return false;
}
