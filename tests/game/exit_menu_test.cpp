// SPDX-License-Identifier: MIT
#include "GameScreen.h"
#include "base/SettingsKeys.h"
#include "crosspromo/exitMenu.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using testing_support::HostScreen;
using testing_support::HostScreenTest;

namespace {

// Drives the exit popup on a running test screen and checks what comes out of it: node visibility,
// timeline names, settings, bridge messages and the director's end state. The tests build the
// popup with make(), move it with back() or with a tap at onScreen(), and step env's clock to
// reach the delayed effects. Part of the state is shared rather than held by the popup, namely the
// settings store and the scene touch gate, so both are read as well. Delays are measured from a
// time taken just before the input that starts them.
constexpr double kOpened = 0.6; // "exitIn" takes 0.5 s

// A screen that creates its exit popup as the rooms and the selection do.
class ExitMenuPopup : public HostScreenTest {
protected:
    // The host keeps the popup as its child, so the returned pointer is good until the popup is
    // taken out of the tree or the screen goes away.
    exitMenu* make(Menu* menu = nullptr) {
        exitMenu* popup = exitMenu::createExitMenu(menu, host);
        // This order is set on the popup itself. Its panel and dim nodes have their own, which
        // StartsClosedWithThePanelOutOfReach expects to be 2.
        popup->setGlobalZOrder(10);
        host->addChild(popup, 30);
        env.frames(1);
        return popup;
    }
    // The key goes straight to the director and no frame runs, so a check right after back() sees
    // what the release did at once, before any timeline or delay has moved.
    void back(KeyCode key = KeyCode::Back) { env.director().dispatchKeyReleased(key); }
    // Where a button of the panel is on the screen right now.
    static Vec2 onScreen(exitMenu* popup, Node* button) {
        // The button's position is relative to the panel, so the result moves with the panel's
        // timeline. Take it again after the panel has moved; an old value points at where the
        // button was.
        return popup->panel()->convertToWorldSpace(button->position());
    }
    // Names of the bridge messages sent since `since`.
    std::vector<std::string> sent(double since = 0) const {
        std::vector<std::string> out;
        // The small tolerance keeps an event stamped exactly at `since` from being lost to
        // floating point rounding.
        for (const auto& e : env.eventsNamed("bridge-out"))
            if (e.t >= since - 1e-9) {
                const std::string json = e.field("json");
                // Picks the first string value out of the JSON. In
                // {"calling_method_name":"loadAdMobBanner"} the colon is at 22, so the value
                // starts at 24 and runs to the next quote. This holds for messages whose first
                // value is a string.
                const auto at = json.find(":\"") + 2;
                out.push_back(json.substr(at, json.find('"', at) - at));
            }
        return out;
    }
    static bool exitVisible() { return settings().getBool(keys::exitVisible.name, false); }
};

TEST_F(ExitMenuPopup, CreationTellsTheBannerWhatToDo) {
    struct Case {
        bool onMain, onLoading;
        std::vector<std::string> messages;
    };
    // showAd comes first in each row. One flag is enough to add hideAd, and both together still
    // add it once, not twice.
    const Case cases[] = {{false, false, {"showAd"}},
                          {true, false, {"showAd", "hideAd"}},
                          {false, true, {"showAd", "hideAd"}},
                          {true, true, {"showAd", "hideAd"}}};
    for (const Case& c : cases) {
        // A bool prints as 0 or 1, so a failure in the second case is traced as "10".
        SCOPED_TRACE(std::to_string(c.onMain) + std::to_string(c.onLoading));
        keys::set(settings(), keys::isOnMain, c.onMain);
        keys::set(settings(), keys::isOnLoading, c.onLoading);
        // The four cases share one event log, and sent() without an argument reads it from the
        // beginning. Without clearing, a case would also see the messages of the cases before it.
        env.clearEvents();
        exitMenu* popup = make();
        EXPECT_EQ(sent(), c.messages);
        EXPECT_EQ(popup->wasOnMain(), c.onMain);
        EXPECT_EQ(popup->wasOnLoading(), c.onLoading);
        popup->removeFromParent();
    }
}

TEST_F(ExitMenuPopup, StartsClosedWithThePanelOutOfReach) {
    exitMenu* popup = make();
    ASSERT_TRUE(popup->panel() && popup->yesButton() && popup->noButton());
    EXPECT_FALSE(popup->isShown());
    for (Node* node : {popup->panelNode(), popup->dimNode()}) {
        // (480, 320) is the middle of the 960 x 640 screen.
        EXPECT_EQ(node->position(), (Vec2{480, 320}));
        EXPECT_EQ(node->anchorPoint(), (Vec2{0.5f, 0.5f}));
        EXPECT_FLOAT_EQ(node->globalZOrder(), 2);
        EXPECT_EQ(node->localZOrder(), 0);
    }
    EXPECT_FALSE(popup->dimNode()->isVisible());
    // The two nodes are closed in different ways: the dim node is hidden, while the panel stays
    // visible and is kept out of reach by where frame 0 of its timeline puts it.
    EXPECT_TRUE(popup->panelNode()->isVisible());
    EXPECT_FALSE(popup->panelTimeline()->isPlaying());
    EXPECT_DOUBLE_EQ(popup->panelTimeline()->currentFrame(), 0);
    const Rect screen{0, 0, 960, 640};
    for (Node* button : {popup->yesButton(), popup->noButton()})
        EXPECT_FALSE(button->worldBoundingBox().intersectsRect(screen));
    env.expectNoMissingContent();
}

TEST_F(ExitMenuPopup, BackOpensAndBackClosesWithTheGateAfterwards) {
    for (KeyCode key : {KeyCode::Back, KeyCode::Backspace}) {
        SCOPED_TRACE(key == KeyCode::Back ? "back" : "backspace");
        exitMenu* popup = make();
        // Squashed on purpose, so that the check for a scaleY of 1 after opening proves that the
        // popup restores it.
        host->setScaleY(0.5f);
        const double start = env.now();
        back(key);
        EXPECT_TRUE(popup->isShown());
        EXPECT_FLOAT_EQ(host->scaleY(), 1);
        EXPECT_FALSE(Animations::isSceneTouchEnable());
        EXPECT_TRUE(popup->dimNode()->isVisible());
        EXPECT_TRUE(exitVisible());
        EXPECT_EQ(popup->panelTimeline()->currentAnimation(), "exitIn");

        env.frames(2); // quickly: the panel is still on its way in
        const double closed = env.now();
        back(key);
        EXPECT_FALSE(popup->isShown());
        EXPECT_FALSE(popup->dimNode()->isVisible());
        EXPECT_EQ(popup->panelTimeline()->currentAnimation(), "exitOut");
        EXPECT_EQ(sent(closed), (std::vector<std::string>{"showAd"}));
        EXPECT_TRUE(exitVisible()) << "until 0.1 s after the close";
        env.advanceTo(closed + 0.1);
        EXPECT_FALSE(exitVisible());
        // Two delays run from the close: the exitVisible flag drops by 0.1 s, and the touch gate
        // stays shut past 1.45 s and is open at 1.5 s.
        env.advanceTo(closed + 1.45);
        EXPECT_FALSE(Animations::isSceneTouchEnable());
        env.advanceTo(closed + 1.5);
        EXPECT_TRUE(Animations::isSceneTouchEnable());
        EXPECT_GT(closed, start);
        // The popup of this round has to go before the next make(), or the next key would find two
        // of them listening.
        popup->removeFromParent();
        env.frames(1);
    }
    env.expectNoMissingContent();
}

TEST_F(ExitMenuPopup, OtherKeysDoNothing) {
    exitMenu* popup = make();
    back(KeyCode::Other);
    EXPECT_FALSE(popup->isShown());
    EXPECT_FALSE(exitVisible());
    EXPECT_TRUE(Animations::isSceneTouchEnable());
}

TEST_F(ExitMenuPopup, NoClosesAndLeavesTheBannerAsItWas) {
    exitMenu* popup = make();
    back();
    // The button is tapped at its resting place, so the panel must have finished coming in before
    // onScreen() is asked.
    env.advance(kOpened);
    const double closed = env.now();
    const int before = host->touches;
    env.tap(onScreen(popup, popup->noButton()));
    EXPECT_FALSE(popup->isShown());
    EXPECT_FALSE(popup->dimNode()->isVisible());
    EXPECT_EQ(popup->panelTimeline()->currentAnimation(), "exitOut");
    EXPECT_EQ(host->touches, before + 1) << "the touch also reaches the screen";
    env.advanceTo(closed + 0.1);
    EXPECT_FALSE(exitVisible());
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    env.advanceTo(closed + 1.5);
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_TRUE(sent(closed).empty()) << "no showAd on this path";
    EXPECT_FALSE(env.director().hasEnded());
}

TEST_F(ExitMenuPopup, YesEndsTheGameWithStatusZero) {
    exitMenu* popup = make();
    back();
    env.advance(kOpened);
    env.tap(onScreen(popup, popup->yesButton()));
    EXPECT_TRUE(env.director().hasEnded());
    EXPECT_EQ(env.director().exitStatus(), 0);
    // The end is checked twice, on the director and in the event log, where the status is text. A
    // count of one also rules out a second exit from the same tap.
    const auto exits = env.eventsNamed("exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].field("status"), "0");
}

TEST_F(ExitMenuPopup, TouchesActOnTheButtonsWhereverTheyAreOpenOrNot) {
    exitMenu* popup = make();
    // Where the buttons stand once the panel is in, while it is still out.
    back();
    env.advance(kOpened);
    const Vec2 yesOpen = onScreen(popup, popup->yesButton());
    const Vec2 noOpen = onScreen(popup, popup->noButton());
    back();
    // Longer than the 1.5 s the gate needs after a close, so the taps that follow are not simply
    // swallowed by a shut gate.
    env.advance(2);
    ASSERT_FALSE(popup->isShown());
    env.tap(yesOpen);
    env.tap(noOpen);
    EXPECT_FALSE(env.director().hasEnded()) << "the closed layout keeps them out of reach";
    EXPECT_TRUE(Animations::isSceneTouchEnable());

    // At their closed places (above the screen) they act as if the popup were open.
    Animations::disableSceneTouch();
    // The gate was just shut by hand, so finding it open 1.5 s after the tap shows that the button
    // was answered although the popup is closed.
    const double touched = env.now();
    env.tap(onScreen(popup, popup->noButton()));
    env.advanceTo(touched + 1.5);
    EXPECT_TRUE(Animations::isSceneTouchEnable()) << "no reopened the gate";
    env.tap(onScreen(popup, popup->yesButton()));
    EXPECT_TRUE(env.director().hasEnded());
    EXPECT_EQ(env.director().exitStatus(), 0);
}

TEST_F(ExitMenuPopup, AHostMenuIsDisabledWhileOpen) {
    auto* item = MenuItemImage::create("soundOn.png", "soundOn.png", nullptr);
    Menu* menu = Menu::create({item});
    host->addChild(menu);
    exitMenu* popup = make(menu);
    back();
    EXPECT_FALSE(menu->isEnabled());
    back();
    EXPECT_TRUE(menu->isEnabled());
    // Opened a third time because the menu has to come back on both ways out, by the key and by
    // the no button.
    back();
    env.advance(kOpened);
    env.tap(onScreen(popup, popup->noButton()));
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(ExitMenuPopup, WithTheExitPictureDownloadedThereIsNoPanel) {
    // Must be set before make(): the choice to go without a panel has already been made when the
    // popup is returned.
    keys::set(settings(), keys::downloadExitImageComplete, true);
    exitMenu* popup = make();
    EXPECT_EQ(popup->panelNode(), nullptr);
    EXPECT_EQ(popup->dimNode(), nullptr);
    back();
    EXPECT_FALSE(popup->isShown()) << "no key listener";
    EXPECT_FALSE(exitVisible());
    env.tap({480, 320});
    EXPECT_FALSE(env.director().hasEnded());
    EXPECT_EQ(sent(), (std::vector<std::string>{"showAd"}));
}

TEST_F(ExitMenuPopup, LeavingTheScreenTakesTheKeyListenerAlong) {
    make();
    ASSERT_EQ(env.engine().events().listenerCount(), 3u) << "the screen's, the popup's two";
    Scene* next = Scene::create();
    next->addChild(HostScreen::create());
    env.director().replaceScene(next);
    env.frames(2);
    EXPECT_EQ(env.engine().events().listenerCount(), 1u) << "only the new screen's";
    back(); // would reach a freed popup if its listener had stayed
    EXPECT_FALSE(exitVisible());
}

} // namespace
