// SPDX-License-Identifier: MIT
#include "GameScreen.h"
#include "base/ScreenBase.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "engine/Action.h"
#include "engine/Settings.h"
#include "engine/Widgets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using testing_support::GameContentTest;

namespace {

class TestScreen : public loadAd {
public:
    // The screen is autoreleased, so one that is to last must be given to a parent, as SetUp does
    // with the scene.
    static TestScreen* create() { return createAutoreleased<TestScreen>(); }
};

// A screen on the demo content with the per-launch settings in place.
class ScreenBase : public GameContentTest {
protected:
    // The settings go in before the screen is built, because a screen reads the sound state when
    // it is created. The tests below show what two of the values select: useCase 2 runs the 6.2 s
    // loading and 3 the short one, while `show` 1 asks for the interstitial at 6 s and 0 at 5 s.
    void SetUp() override {
        auto& store = settings();
        keys::set(store, keys::soundState, true);
        keys::set(store, keys::useCase, 2);
        keys::set(store, keys::load, 5);
        keys::set(store, keys::show, 1);
        scene = Scene::create();
        screen = TestScreen::create();
        scene->addChild(screen);
        env.runScene(scene);
        // Drops what building the screen recorded, so the exact message and music lists below hold
        // only what the test itself causes.
        env.clearEvents();
    }

    // Names of the callbacks now registered in this group. Comparing the whole list also shows
    // that the previous stage's callback is gone.
    std::vector<std::string> group() const {
        return bridge::NativeBridge::instance().callbackNames("AdSelectors");
    }
    // Bridge messages sent since the loading screen came up, with their times from then.
    std::vector<std::string> sent(double since) const {
        std::vector<std::string> out;
        for (const auto& e : env.eventsNamed("bridge-out")) {
            char time[16];
            // One decimal hides small frame offsets: a message sent 6.02 s after `since` is listed
            // as 6.0.
            std::snprintf(time, sizeof time, "%.1f", e.t - since);
            out.push_back(std::string(time) + " " + e.field("json"));
        }
        return out;
    }

    Scene* scene = nullptr;
    TestScreen* screen = nullptr;
};

// The stages follow one clock: the bar waits until 1 s, fills over the next 5 s, the flags and
// callback change at 6.0 s, and the picture goes at 6.2 s.
TEST_F(ScreenBase, TheLoadingScreenCoversFor6point2SecondsWithOneCallbackAtEachStage) {
    const double start = env.now();
    screen->loadInterAd(screen, nullptr);
    Sprite* picture = screen->loadingPicture();
    ProgressBar* bar = screen->loadingBar();
    ASSERT_TRUE(picture && bar);
    EXPECT_EQ(picture->localZOrder(), 9);
    // 320 - 217.6 puts the bar at y 102.4, on the middle of a 960-point width.
    EXPECT_EQ(bar->position(), (Vec2{480, 640 * 0.5f - 640 * 34 / 100.0f}));
    // The default passed to getBool is the opposite of the wanted value, here and in the other
    // settings checks, so a key that was never written fails the test.
    EXPECT_TRUE(settings().getBool(keys::isOnLoading.name, false));
    EXPECT_FALSE(settings().getBool(keys::BigBannerload.name, true));
    EXPECT_EQ(group(), (std::vector<std::string>{"returnFromAD"}));

    env.advanceTo(start + 1.0);
    EXPECT_FLOAT_EQ(bar->percentage(), 0) << "the bar waits 1 s";
    env.advanceTo(start + 3.5);
    // At 3.5 s the bar has been filling for 2.5 of its 5 s, hence half. One point either way
    // allows for the frame step.
    EXPECT_NEAR(bar->percentage(), 50, 1);
    env.advanceTo(start + 5.9);
    EXPECT_TRUE(settings().getBool(keys::isOnLoading.name, false));
    EXPECT_EQ(group(), (std::vector<std::string>{"returnFromAD"}));
    env.advanceTo(start + 6.0);
    EXPECT_FALSE(settings().getBool(keys::isOnLoading.name, true));
    EXPECT_EQ(group(), (std::vector<std::string>{"onCloseReturn"}));
    EXPECT_NE(screen->loadingPicture(), nullptr) << "the picture stays 0.2 s more";
    env.advanceTo(start + 6.2);
    EXPECT_EQ(screen->loadingPicture(), nullptr);
    // This flag comes back only with the picture's removal, 0.2 s after isOnLoading is cleared.
    EXPECT_TRUE(settings().getBool(keys::BigBannerload.name, false));

    // Compares the full list, so an extra message, a missing one or a changed order fails as well.
    EXPECT_EQ(
        sent(start),
        (std::vector<std::string>{
            R"(0.0 {"calling_method_name":"hideAd"})",
            R"(0.0 {"calling_method_name":"requestAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})",
            R"(6.0 {"calling_method_name":"loadAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})"}));
    const auto lines = env.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "i am back form hell"), lines.end());
}

TEST_F(ScreenBase, TheShortModeEndsAfter0point4SecondsWithTheBarEmpty) {
    // Set after the screen was built, which shows that the mode is not fixed at construction.
    keys::set(settings(), keys::useCase, 3);
    const double start = env.now();
    screen->loadInterAd(screen, nullptr);
    ProgressBar* bar = screen->loadingBar();
    // Keeps the bar alive after the picture has gone, so its percentage can still be read at the
    // end.
    RefPtr<ProgressBar> hold(bar);
    env.advanceTo(start + 0.2);
    EXPECT_EQ(group(), (std::vector<std::string>{"onCloseReturn"}));
    EXPECT_NE(screen->loadingPicture(), nullptr);
    env.advanceTo(start + 0.4);
    EXPECT_EQ(screen->loadingPicture(), nullptr);
    EXPECT_FLOAT_EQ(bar->percentage(), 0);
    EXPECT_FALSE(settings().getBool(keys::isOnLoading.name, true));
    EXPECT_TRUE(settings().getBool(keys::BigBannerload.name, false));
    const auto lines = env.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "i am back form another hell"), lines.end());
}

TEST_F(ScreenBase, OnCloseReturnWhileThePictureIsUpLeavesThePicture) {
    keys::set(settings(), keys::show,
              0); // asks for the interstitial at 5 s, while the bar still fills
    const double start = env.now();
    screen->loadInterAd(screen, nullptr);
    // Just past the 5 s request, when onCloseReturn is registered and the picture is still up.
    // Sent earlier, the message would not find that callback.
    env.advanceTo(start + 5.1);
    ASSERT_EQ(group(), (std::vector<std::string>{"onCloseReturn"}));
    bridge::NativeBridge::instance().handleMessageFromJava(
        R"({"calling_method_name":"onCloseReturn"})");
    EXPECT_TRUE(settings().getBool(keys::isOnLoading.name, false))
        << "dispatched at the next frame";
    // The message waits for the next frame, so the flags change here and not inside the call
    // above.
    env.frames(1);
    EXPECT_FALSE(settings().getBool(keys::isOnLoading.name, true));
    EXPECT_TRUE(settings().getBool(keys::BigBannerload.name, false));
    EXPECT_NE(screen->loadingPicture(), nullptr);
    const auto lines = env.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "i am called onCloseReturn"), lines.end());
    env.advanceTo(start + 6.2);
    EXPECT_EQ(screen->loadingPicture(), nullptr) << "the end step still removes it";
}

TEST_F(ScreenBase, ReturnFromADOnlyLogs) {
    screen->loadInterAd(screen, nullptr);
    // The callback is there to be called because loadInterAd registers returnFromAD at its start.
    bridge::NativeBridge::instance().handleMessageFromJava(
        R"({"calling_method_name":"returnFromAD"})");
    env.frames(1);
    const auto lines = env.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "i am called returnFromAD"), lines.end());
    EXPECT_TRUE(settings().getBool(keys::isOnLoading.name, false));
}

TEST_F(ScreenBase, LeavingTheScreenCancelsItsTimedSteps) {
    screen->loadInterAd(screen, nullptr);
    Scene* next = Scene::create();
    next->addChild(TestScreen::create());
    env.director().replaceScene(next);
    // Longer than the whole 6.2 s sequence, so a step that survived the change of scene would have
    // run by now.
    env.advance(8);
    EXPECT_TRUE(settings().getBool(keys::isOnLoading.name, false))
        << "the old screen's bar never filled";
    // The two are hideAd and the request sent at the start. A third would be the one due at 6 s.
    EXPECT_EQ(env.eventsNamed("bridge-out").size(), 2u)
        << "and it never asked to show the interstitial";
}

TEST_F(ScreenBase, AHostMenuIsDisabledWhileTheScreenIsUp) {
    auto* item = MenuItemImage::create("soundOn.png", "soundOn.png", nullptr);
    Menu* menu = Menu::create({item});
    screen->addChild(menu);
    // The second argument is the menu to disable while loading. The other tests pass null, so a
    // screen without a menu must work too.
    screen->loadInterAd(screen, menu);
    EXPECT_FALSE(menu->isEnabled());
    env.advance(6.2);
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(ScreenBase, TheGateIsOneStoredFlagForEveryScreen) {
    // Called on the class, not on a screen: the gate lives in the settings store, so closing it
    // closes it for whichever screen is up.
    Animations::disableSceneTouch();
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    EXPECT_FALSE(settings().getBool(keys::touchState.name, true));
    TestScreen::create(); // building any screen opens it again
    EXPECT_TRUE(Animations::isSceneTouchEnable());
}

TEST_F(ScreenBase, RunSceneFadesForHalfASecond) {
    Scene* next = Scene::create();
    next->addChild(TestScreen::create());
    screen->runScene(next);
    // The change of scene shows only after a frame. Until the fade ends, the running scene is the
    // transition and not `next`, which is why the cast below works.
    env.frames(1);
    ASSERT_TRUE(env.director().isInTransition());
    auto* fade = dynamic_cast<TransitionFade*>(env.director().runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.5);
    EXPECT_EQ(fade->color(), (Color3B{0, 0, 0}));
}

TEST_F(ScreenBase, NodeAnimationsRunUntilReset) {
    Node* hand = Node::create();
    screen->addChild(hand);
    hand->setPosition(100, 100);
    // Moves by (0, -5) in 0.5 s and returns in the next 0.5 s, so y goes from 100 to 95 and back
    // to 100.
    screen->shakeNodeEase(hand, 0, -5, 0.5f);
    env.advance(0.5);
    EXPECT_NEAR(hand->position().y, 95, 1e-3);
    env.advance(0.5);
    EXPECT_NEAR(hand->position().y, 100, 1e-3);

    Node* brush = Node::create();
    screen->addChild(brush);
    screen->scaleUpDown(brush, 0.3f, 1.1f, 1.0f);
    env.advance(0.6);
    EXPECT_GT(brush->scaleX(), 1.0f);
    // A dark tint, so that the white found below can only come from reSetNode.
    brush->setColor({10, 10, 10});
    screen->reSetNode(brush);
    // A second is enough for a pulse that was still running to move the scale, so this shows that
    // the action was stopped and not just the scale put back.
    env.advance(1);
    EXPECT_FLOAT_EQ(brush->scaleX(), 1.0f);
    EXPECT_EQ(brush->color(), (Color3B{255, 255, 255}));
}

// ---- The sound manager

class Sound : public ScreenBase {
protected:
    // Each event becomes operation, file and volume. The volume is cut to three characters so that
    // only "0.0" or "1.0" is compared, and a volume event carries no file, which leaves two spaces
    // in the expected text.
    std::vector<std::string> music() const {
        std::vector<std::string> out;
        for (const auto& e : env.eventsNamed("music"))
            out.push_back(e.field("op") + " " + e.field("file") + " " +
                          e.field("volume").substr(0, 3));
        return out;
    }
};

TEST_F(Sound, OffAtConstructionMutesAndStartsNoMusic) {
    keys::set(settings(), keys::soundState, false);
    // The fixture's own screen was built with sound on, so a second one is needed to see the
    // stored "off" take effect at construction.
    TestScreen* quiet = TestScreen::create();
    quiet->playbackGroundMusic("bg.mp3");
    quiet->playEffect("sounds/selection.mp3", false);
    EXPECT_EQ(music(), (std::vector<std::string>{"volume  0.0"}));
    EXPECT_EQ(env.eventsNamed("effect").size(), 1u) << "effects play whatever the sound state";
    quiet->toggleSound();
    EXPECT_EQ(music(), (std::vector<std::string>{"volume  0.0", "volume  1.0"}))
        << "switching on raises the volume and starts nothing";
}

TEST_F(Sound, TheButtonTogglesTheStoreThePictureAndTheVolume) {
    screen->addSoundButton(50, 40, screen);
    MenuItemImage* item = screen->soundItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->normalImage()->fileName(), "soundOn.png");
    EXPECT_EQ(item->position(), (Vec2{50, 40}));
    // The touch lands on the item's position, so the toggle goes through the menu and not through
    // a direct call.
    env.touch(TouchPhase::Began, {50, 40});
    env.touch(TouchPhase::Ended, {50, 40});
    EXPECT_FALSE(settings().getBool(keys::soundState.name, true));
    EXPECT_EQ(item->normalImage()->fileName(), "soundOff.png");
    EXPECT_EQ(item->pressedImage()->fileName(), "soundOff.png");
    EXPECT_EQ(music().back(), "volume  0.0");
    // A new screen takes its state from the store, not from the screen where the button was
    // pressed.
    EXPECT_FALSE(TestScreen::create()->isSoundOn()) << "a screen built after the toggle starts off";
    EXPECT_FALSE(screen->isSoundOn());
}

TEST_F(Sound, AClosedGateBlocksTheButton) {
    screen->addSoundButton(50, 40, screen);
    // Has to come after the screen is built, since building one opens the gate again.
    Animations::disableSceneTouch();
    env.touch(TouchPhase::Began, {50, 40});
    env.touch(TouchPhase::Ended, {50, 40});
    EXPECT_TRUE(settings().getBool(keys::soundState.name, false));
    EXPECT_EQ(screen->soundItem()->normalImage()->fileName(), "soundOn.png");
    EXPECT_TRUE(screen->isSoundOn());
}

TEST_F(Sound, ShowingAndHidingTheButton) {
    screen->hideSoundBtn(); // no button yet: nothing happens
    screen->showSoundBtn();
    screen->addSoundButton(50, 40, screen);
    screen->hideSoundBtn();
    // The same touch is made twice, hidden and then shown. The second one toggles the sound, so it
    // was the hiding that stopped the first and not a missed position.
    env.touch(TouchPhase::Began, {50, 40});
    env.touch(TouchPhase::Ended, {50, 40});
    EXPECT_TRUE(settings().getBool(keys::soundState.name, false))
        << "a hidden button takes no touch";
    screen->showSoundBtn();
    env.touch(TouchPhase::Began, {50, 40});
    env.touch(TouchPhase::Ended, {50, 40});
    EXPECT_FALSE(settings().getBool(keys::soundState.name, true));
}

} // namespace
