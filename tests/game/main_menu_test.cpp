// SPDX-License-Identifier: MIT
#include "GameScreen.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "crosspromo/bmAppsPolicy.h"
#include "crosspromo/mainAd.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"
#include "menus/MainMenu.h"

#include <gtest/gtest.h>
#include <string>

using namespace engine;
using testing_support::GameContentTest;

namespace {

// Touch points in scene coordinates. kOk and kNoticeOffOk both lie on the cookie notice, the
// second far to the left of its OK button, so both accept the notice but only the second also
// opens the privacy popup. kCross closes that popup.
constexpr Vec2 kPlay{480, 180}, kTitle{480, 555}, kPrivacy{70, 585}, kRateUs{890, 585},
    kYes{390, 320}, kNo{570, 320}, kOk{892, 74}, kNoticeOffOk{300, 40}, kCross{926, 46};

// The menu as the splash leaves it: a fresh scene with the game's search paths.
class MainMenuScreen : public GameContentTest {
protected:
    // The setting is written before MainMenu::create(), because the menu decides while it is built
    // whether to have a cookie notice. A test may call this again to play a later run: the new
    // scene then replaces the shown one, and `menu` and `entered` refer to the new menu. Pointers
    // taken from the earlier menu should not be used after that.
    MainMenu* start(bool cookiesAccepted) {
        keys::set(settings(), keys::cookiesShow, cookiesAccepted);
        Scene* scene = Scene::create();
        menu = MainMenu::create();
        scene->addChild(menu);
        if (env.director().shownScene()) {
            env.director().replaceScene(scene);
            env.frames(1);
        } else {
            env.runScene(scene);
        }
        entered = env.now();
        return menu;
    }
    // Null when the current menu has no privacy popup, which is how the tests check that a tap
    // opened nothing.
    bmAppsPolicy* privacyPopup() const {
        bmAppsPolicy* found = nullptr;
        for (const auto& n : menu->children())
            if (auto* p = dynamic_cast<bmAppsPolicy*>(n.get()))
                found = p; // the newest
        return found;
    }
    // Counts exact matches over the events recorded so far. These tests don't clear the events, so
    // a count that stays at 1 after a second tap proves that the second tap opened nothing.
    int opened(const std::string& url) const {
        int n = 0;
        for (const auto& e : env.eventsNamed("open-url"))
            n += e.field("url") == url;
        return n;
    }
    std::string shownLayer() { return env.director().shownScene()->layerClassName(); }

    MainMenu* menu = nullptr;
    // Engine time at the end of start(). Tests with fixed deadlines add to it, so the frame spent
    // on replacing a scene doesn't shift them.
    double entered = 0;
};

TEST_F(MainMenuScreen, BuildsEveryNodeFromItsContent) {
    start(true);
    env.advance(3.5);
    ASSERT_NE(menu->rootNode(), nullptr);
    for (const char* name : {"playBtn", "moreFun", "privacybtn", "title", "rateusbtn", "girl1",
                             "girl2", "clock", "playParticle"})
        EXPECT_NE(menu->rootNode()->getChildByName(name), nullptr) << name;
    EXPECT_NE(menu->rootNode()->findDescendant("needle1"), nullptr);
    EXPECT_NE(menu->rateUsNode()->getChildByName("yes"), nullptr);
    ASSERT_NE(menu->houseAd(), nullptr);
    EXPECT_EQ(menu->houseAd()->localZOrder(), 30);
    EXPECT_TRUE(settings().getBool(keys::isOnMain.name, false));
    env.expectNoMissingContent();
}

// The notice on the first run only; OK and the notice itself both dismiss it for good.
TEST_F(MainMenuScreen, CookieNoticeShowsOnTheFirstRunOnly) {
    struct Case {
        const char* name;
        Vec2 touch;
        bool opensPrivacy;
    };
    // Both rounds share one engine and one settings store. start(false) therefore has to take back
    // the acceptance that the round before has stored.
    for (const Case c : {Case{"ok", kOk, false}, Case{"notice", kNoticeOffOk, true}}) {
        SCOPED_TRACE(c.name);
        start(false);
        ASSERT_TRUE(menu->cookieNoticeShown());
        EXPECT_FALSE(menu->moreFunEnabled());
        EXPECT_FALSE(menu->privacyEnabled());
        env.tap(c.touch);
        EXPECT_FALSE(menu->cookieNotice()->isVisible());
        EXPECT_TRUE(settings().getBool(keys::cookiesShow.name, false));
        EXPECT_EQ(privacyPopup() != nullptr, c.opensPrivacy);
        env.advance(1.1);
        EXPECT_EQ(menu->privacyEnabled(), !c.opensPrivacy) << "the popup holds it until closed";
        // The next run has no notice at all.
        start(settings().getBool(keys::cookiesShow.name, false));
        EXPECT_FALSE(menu->cookieNoticeShown());
        EXPECT_EQ(menu->cookieNotice(), nullptr);
        EXPECT_TRUE(menu->privacyEnabled());
    }
}

TEST_F(MainMenuScreen, PrivacyOpenedAgainAfterClosingHasNoWebViewAndNoWait) {
    start(false);
    env.tap(kPrivacy); // not enabled before the notice is accepted
    EXPECT_EQ(privacyPopup(), nullptr);
    env.tap(kOk);
    env.advance(1.1);
    env.tap(kPrivacy);
    bmAppsPolicy* first = privacyPopup();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->webView(), nullptr);
    EXPECT_EQ(first->webView()->url(), bmAppsPolicy::privacyUrl());
    EXPECT_FALSE(menu->playEnabled());
    env.tap(kCross);
    EXPECT_FALSE(first->cross()->isVisible());
    EXPECT_EQ(first->webView(), nullptr);
    // The closed popup leaves this flag set, and the second half of the test depends on it: a
    // popup that finds it set builds no web view.
    EXPECT_TRUE(settings().getBool(keys::privacyload.name, false));
    EXPECT_FALSE(menu->playEnabled()) << "until the next poll";
    // Closing the popup doesn't give the menu back by itself. 2.1 s is long enough for a poll to
    // see the closed popup and enable play again.
    env.advance(2.1);
    EXPECT_TRUE(menu->playEnabled());

    // The cookie notice's way in does not clear "privacyload": no page, no waiting.
    start(false);
    env.tap(kNoticeOffOk);
    bmAppsPolicy* second = privacyPopup();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->webView(), nullptr);
    EXPECT_TRUE(second->cross()->isVisible());
    // The first popup switched play off as soon as it opened. This one has no page to load, so
    // play and the scene's touch gate stay open.
    EXPECT_TRUE(menu->playEnabled());
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    env.tap(kCross);
    EXPECT_FALSE(second->cross()->isVisible());
}

TEST_F(MainMenuScreen, TitleAnswersOnlyFrom2point9SecondsAfterEntry) {
    start(true);
    // 2.8 s and 3.0 s lie on either side of the 2.9 s limit, so the first tap must be ignored and
    // the second must be heard.
    env.advanceTo(entered + 2.8);
    env.tap(kTitle);
    // The list is tested for emptiness first because back() on an empty vector is undefined.
    // Another effect may have been played by now, so only the title's own sound is ruled out.
    EXPECT_TRUE(env.eventsNamed("effect").empty() ||
                env.eventsNamed("effect").back().field("file") != "welcome.mp3");
    env.advanceTo(entered + 3.0);
    ASSERT_TRUE(menu->titleEnabled());
    env.tap(kTitle);
    EXPECT_EQ(env.eventsNamed("effect").back().field("file"), "welcome.mp3");
    EXPECT_FALSE(menu->titleEnabled());
    env.advance(2.1);
    EXPECT_TRUE(menu->titleEnabled());
}

TEST_F(MainMenuScreen, RateUsYesOpensTheStorePageAndLeavesNoActive) {
    start(true);
    env.tap(kRateUs);
    EXPECT_FALSE(menu->playEnabled());
    EXPECT_FALSE(menu->yesEnabled());
    env.advance(0.6);
    env.tap(kYes);
    EXPECT_EQ(opened("market://details?id=com.quorrelfen.plumtwiggle"), 1);
    EXPECT_FALSE(menu->yesEnabled());
    EXPECT_TRUE(menu->noEnabled());
    env.advance(0.6);
    EXPECT_TRUE(menu->playEnabled());
    // The panel is still up and play is enabled again, yet the count stays at 1: one opening uses
    // up the yes button, while no still answers below.
    env.tap(kYes);
    EXPECT_EQ(opened("market://details?id=com.quorrelfen.plumtwiggle"), 1) << "yes is spent";
    env.tap(kNo);
    EXPECT_FALSE(menu->noEnabled());
}

TEST_F(MainMenuScreen, PlayLeavesAfterOneAndAHalfSecondsAndNothingElseReacts) {
    start(true);
    env.tap(kPlay);
    env.tap(kRateUs); // every listener is gone
    EXPECT_TRUE(menu->yesEnabled() == false && menu->noEnabled() == false);
    // 1.4 s is just short of the 1.5 s delay, so the menu must still be shown. The next 0.8 s
    // bring the total to 2.2 s, which leaves time for the scene change itself.
    env.advance(1.4);
    EXPECT_EQ(shownLayer(), "MainMenu");
    env.advance(0.8);
    EXPECT_NE(shownLayer(), "MainMenu");
    // The default is true, so false can only come from a stored value: leaving through play must
    // have written it.
    EXPECT_FALSE(settings().getBool(keys::firstLoad.name, true));
}

// The back key opens the confirmation at once; the 4 s gate reopens under it.
TEST_F(MainMenuScreen, HouseAdGateReopensAtFourSecondsWhileTheConfirmationIsUp) {
    start(true);
    mainAd* popup = menu->houseAd();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->touchBlocked());
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_FALSE(popup->adNode()->isVisible());
    EXPECT_FALSE(popup->thumbnail()->isVisible());
    // One second in, the 4 s timer started at entry is still running. The confirmation shuts the
    // touch gate now, and the timer opens it again at 4 s although the confirmation is still up.
    env.advanceTo(entered + 1);
    env.director().dispatchKeyReleased(KeyCode::Back);
    EXPECT_TRUE(popup->isExitShown());
    EXPECT_FALSE(popup->privacyButton()->isVisible());
    EXPECT_TRUE(popup->dimNode()->isVisible());
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    env.advanceTo(entered + 4.1);
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_TRUE(popup->isExitShown());
    // "no" closes it; the privacy button stays hidden.
    env.advance(1);
    // position() is relative to the button's parent, so the parent has to convert it. The button's
    // own conversion would add its offset a second time.
    const Vec2 no = popup->noButton()->parent()->convertToWorldSpace(popup->noButton()->position());
    env.tap(no);
    EXPECT_FALSE(popup->isExitShown());
    EXPECT_FALSE(popup->privacyButton()->isVisible());
    env.expectNoMissingContent();
}

} // namespace
