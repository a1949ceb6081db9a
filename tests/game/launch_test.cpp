// SPDX-License-Identifier: MIT
#include "LoopbackServer.h"
#include "TestEngine.h"
#include "app/AppDelegate.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "crosspromo/Promotion.h"
#include "engine/Settings.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::TestEngine;

namespace {

// A launch on the demo content, as the host does it.
class Launch : public ::testing::Test {
protected:
    // The environment starts with frames of 1/60 s, but the launch sets the director to 1/30 s,
    // and the scene times expected below follow that.
    Launch() : env(1.0 / 60, PT_CONTENT_DIR) {}
    void SetUp() override {
        // The bridge and the promotion object are single instances that outlive a test, so they
        // are cleaned here and again in TearDown. Otherwise one launch could see what another left
        // behind.
        bridge::NativeBridge::instance().clear();
        // A feed on a port that refuses: the requests go out and fail without a network.
        Promotion::instance()->reset();
        // The feeds are requested during the launch itself, so the address has to be in place
        // before applicationDidFinishLaunching().
        Promotion::instance()->setFeedBase(refusing.url("http", "/feed/"));
        app.initGLContextAttrs();
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }
    void TearDown() override {
        bridge::NativeBridge::instance().clear();
        Promotion::instance()->reset();
        Promotion::instance()->setFeedBase(Promotion::defaultFeedBase());
    }

    std::vector<std::string> sceneEvents() const {
        std::vector<std::string> out;
        for (const auto& e : env.eventsNamed("scene")) {
            char time[16];
            // Three decimals turn the time of the first 1/30 s frame into "0.033", so whole events
            // can be compared as text without a tolerance.
            std::snprintf(time, sizeof time, "%.3f", e.t);
            out.push_back(std::string(time) + " " + e.field("layer") + " " + e.field("phase"));
        }
        return out;
    }

    // Declared first, so it is built before env and app and destroyed after them. The port stays
    // taken for as long as the game could still send a request to it.
    testsupport::RawSocket refusing{testsupport::RawSocket::Mode::BoundOnly};
    TestEngine env;
    AppDelegate app;
};

TEST_F(Launch, ConfiguresTheViewAndFrameRate) {
    auto& d = env.director();
    ASSERT_NE(d.openGLView(), nullptr);
    EXPECT_EQ(d.openGLView()->name(), "thisGame");
    EXPECT_DOUBLE_EQ(d.animationInterval(), 1.0 / 30);
    EXPECT_EQ(d.visibleSize(), (engine::Size{960, 640}));
    const auto attrs = engine::GLView::glContextAttrs();
    EXPECT_EQ((std::vector<int>{attrs.red, attrs.green, attrs.blue, attrs.alpha, attrs.depth,
                                attrs.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
    const auto& paths = env.engine().files().searchPaths();
    ASSERT_GE(paths.size(), 5u);
    std::vector<std::string> tail;
    // Just the last five entries are compared, so paths that were there before the launch do not
    // matter, but the order of these five does.
    for (std::size_t i = paths.size() - 5; i < paths.size(); ++i) {
        std::string p = paths[i];
        // Drops the closing slash, so that the search for the last slash finds the one before the
        // folder name: a path ending in "/misc/" gives "misc".
        p.pop_back();
        tail.push_back(p.substr(p.rfind('/') + 1));
    }
    EXPECT_EQ(tail,
              (std::vector<std::string>{"Armatures", "misc", "scenes", "sounds", "promotion"}));
}

TEST_F(Launch, WritesItsSettingsInOrderAndAsksForTheBanner) {
    std::vector<std::string> writes;
    // Settings and bridge messages go into one list, which pins the banner request to its place
    // between two writes. The comparison is exact, so an added, dropped or moved write fails the
    // test.
    for (const auto& e : env.events()) {
        if (e.name == "setting")
            writes.push_back(e.field("key") + "=" + e.field("value"));
        if (e.name == "bridge-out")
            writes.push_back("bridge " + e.field("json"));
    }
    const std::vector<std::string> expected = {
        "justOnce=true",
        "touchState=true", // the first scene's construction opens the gate
        "scaleY=false",
        "adData=0",
        "soundState=true",
        "effectState=true",
        "firstStart=true",
        "touchState=true",
        "bannerAllowed=false",
        "useCase=2",
        "load=5",
        "show=1",
        "isAdLoaded=false",
        "unityAdLoaded=false",
        R"(bridge {"calling_method_name":"loadAdMobBanner"})",
        "selectionCheck=false",
        "Check1=false",
        "Check2=false",
        "Check3=false",
        "Check4=false",
        "video10Viewed=false",
        "video20Viewed=false",
        "video30Viewed=false",
        "internetoff=false",
        "privacyload=false",
        "downloadBigBanner=false",
        "downloadmoreapps=false",
        "exitVisible=false"};
    EXPECT_EQ(writes, expected);
}

TEST_F(Launch, AsksForTheMoreAppsFeedThenTheBigBannerFeedAfterClearingTheirFlags) {
    std::vector<std::string> order;
    for (const auto& e : env.events()) {
        if (e.name == "http")
            order.push_back("http " + e.field("url").substr(e.field("url").rfind('/') + 1));
        // A search from the end that may start no later than position 0 is a test for the prefix
        // "download".
        if (e.name == "setting" && e.field("key").rfind("download", 0) == 0)
            order.push_back(e.field("key") + "=" + e.field("value"));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"downloadBigBanner=false", "downloadmoreapps=false",
                                               "http mobileGameAd2.xml", "http mobileGameAd.xml"}));
    EXPECT_EQ(env.eventsNamed("scene").size(), 0u) << "before the first scene runs";
}

TEST_F(Launch, RunsPolicyThenSplashThenHandsOverAt3point9Seconds) {
    // Past the last expected event at 4.433. The splash enters 0.4 s after the policy, and each
    // change of scene takes 0.5 s, for example 3.933 to 4.433. The old scene's exit is logged
    // before the new one's "entered".
    env.advanceTo(5);
    const std::vector<std::string> expected = {"0.033 Policy enter",   "0.033 Policy entered",
                                               "0.433 Splash enter",   "0.933 Policy exit",
                                               "0.933 Splash entered", "3.933 MainMenu enter",
                                               "4.433 Splash exit",    "4.433 MainMenu entered"};
    EXPECT_EQ(sceneEvents(), expected);
}

TEST_F(Launch, TouchesDuringTheSplashFindTheGateClosed) {
    env.advanceTo(1);
    // The default is the opposite of the expected value, here and in the last check, so a key that
    // was never written fails instead of passing by chance.
    EXPECT_FALSE(engine::settings().getBool(keys::touchState.name, true));
    env.advanceTo(3.9);
    EXPECT_FALSE(engine::settings().getBool(keys::touchState.name, true));
    env.advanceTo(4);
    EXPECT_TRUE(engine::settings().getBool(keys::touchState.name, false));
}

TEST_F(Launch, TheSplashResetsTheHouseAdSettings) {
    // Set to true first, so that finding false later proves a reset by the splash and not a value
    // that was false all along.
    keys::set(engine::settings(), keys::status, true);
    env.advanceTo(1);
    auto& store = engine::settings();
    EXPECT_EQ(store.getString(keys::rulesMetaResponce.name, ""), "NULL");
    EXPECT_EQ(store.getString(keys::newImagePath.name, ""), "NULL");
    EXPECT_TRUE(store.getBool(keys::laodingImages.name, false));
    EXPECT_FALSE(store.getBool(keys::status.name, true));
}

TEST_F(Launch, SoundIsSwitchedOnAgainAtEveryLaunch) {
    // Turned off after the launch in SetUp. The second delegate works on the same settings store,
    // so the value it finds is off.
    keys::set(engine::settings(), keys::soundState, false);
    AppDelegate again;
    engine::director().purge();
    ASSERT_TRUE(again.applicationDidFinishLaunching());
    EXPECT_TRUE(engine::settings().getBool(keys::soundState.name, false));
}

TEST_F(Launch, KeepsAViewThatIsAlreadyThere) {
    // Comparing the pointer shows that the second launch took over the view and did not build
    // another of the same name.
    engine::GLView* view = env.director().openGLView();
    AppDelegate again;
    engine::director().purge();
    ASSERT_TRUE(again.applicationDidFinishLaunching());
    EXPECT_EQ(env.director().openGLView(), view);
}

TEST_F(Launch, BackgroundStopsTheFrameLoopAndForegroundResumesIt) {
    // Falls between the policy's "entered" at 0.033 and the splash's enter at 0.433, so a scene
    // change is still pending when the game is stopped.
    env.advanceTo(0.2);
    app.applicationDidEnterBackground();
    EXPECT_FALSE(env.director().isAnimating());
    const double frozen = env.now();
    // At 1/30 s a frame this would be 10 s of game time, enough to run past the whole start
    // sequence if the loop were still going.
    env.frames(300);
    EXPECT_DOUBLE_EQ(env.now(), frozen);
    app.applicationWillEnterForeground();
    env.advanceTo(5);
    EXPECT_EQ(sceneEvents().back(), "4.433 MainMenu entered")
        << "game time stood still, so the schedule picks up where it stopped";
}

TEST(LaunchContent, EveryFileTheStartScenesAskForIsThere) {
    TestEngine env(1.0 / 60, PT_CONTENT_DIR);
    bridge::NativeBridge::instance().clear();
    Promotion::instance()->setFeedBase(""); // no network: the requests fail at the next frame
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    env.advanceTo(5);
    // Reports each missing file as its own failure and goes on, so a single run lists them all.
    for (const auto& e : env.eventsNamed("missing"))
        ADD_FAILURE() << "missing " << e.field("what") << " " << e.field("name");
    // This test does not use the Launch fixture, so it puts the shared objects back itself.
    bridge::NativeBridge::instance().clear();
    Promotion::instance()->setFeedBase(Promotion::defaultFeedBase());
}

} // namespace
