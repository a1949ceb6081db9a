// SPDX-License-Identifier: MIT
// The desktop's stand-in for the Java part, in the game's real flow: the loading screen asks
// for an interstitial, the stand-in shows it, its close goes back through the native entry.

#include "JavaPartStandIn.h"
#include "TestEngine.h"
#include "base/SettingsKeys.h"
#include "engine/Settings.h"
#include "menus/MainMenu.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

using desktop::JavaPartStandIn;
using testing_support::TestEngine;

namespace {

namespace fs = std::filesystem;

// Remembers what the stand-in draws as text, so tests see what the player would read.
class TextRecorder final : public engine::sdl::Painter {
public:
    void fillRect(const engine::Rect&, engine::Color4B) override { ++fills; }
    void frameRect(const engine::Rect&, engine::Color4B, float) override {}
    void text(const std::string& line, engine::Vec2, float, engine::Color4B) override {
        lines.push_back(line);
    }
    engine::Rect window() const override { return {0, 0, 960, 640}; }
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<std::string> lines;
    int fills = 0;
};

std::string message(const std::string& name) {
    return bridge::NativeBridge::serialise(name, nullptr);
}

TEST(JavaPartStandIn, LogsWhatTheBridgeSendsIt) {
    TestEngine env;
    JavaPartStandIn standIn(JavaPartStandIn::Ads::Placeholders);
    auto& bridge = bridge::NativeBridge::instance();
    bridge.setPort(&standIn);
    bridge.send("show", bridge::BridgeValue(bridge::BridgeValue::Dictionary{{"kind", "banner"}}));
    bridge.setPort(nullptr);
    EXPECT_EQ(env.logLines(),
              std::vector<std::string>{
                  "java part stand-in: received "
                  R"({"calling_method_name":"show","calling_method_params":{"kind":"banner"}})"});
}

TEST(JavaPartStandIn, BannerFollowsTheGamesMessages) {
    TestEngine env;
    JavaPartStandIn standIn(JavaPartStandIn::Ads::Placeholders);
    struct Step {
        const char* message;
        bool banner;
    };
    const Step steps[] = {{"loadAdMobBanner", true}, {"hideAd", false},      {"hideAd", false},
                          {"showAd", true},          {"returnFromAD", true}, {"hideAd", false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        standIn.deliver(message(s.message));
        EXPECT_EQ(standIn.bannerShown(), s.banner);
        TextRecorder painter;
        standIn.draw(painter);
        EXPECT_EQ(painter.has("ADVERTISEMENT"), s.banner) << "the banner is marked as an ad";
        // Its band lies below the game area, so no press of the game's can land on it.
        EXPECT_EQ(standIn.bandBelow(), s.banner ? JavaPartStandIn::kBandHeight : 0);
        EXPECT_LE(JavaPartStandIn::kBanner.maxY(), 0);
        // A press on the banner is the banner's, not the game's.
        EXPECT_EQ(standIn.press(JavaPartStandIn::kBanner.center()), s.banner);
    }
    EXPECT_FALSE(standIn.press({480, 400}));
}

TEST(JavaPartStandIn, HeldTextLeavesTheBannerWithoutItsLinesUntilLetGo) {
    TestEngine env;
    JavaPartStandIn standIn(JavaPartStandIn::Ads::Placeholders);
    standIn.deliver(message("loadAdMobBanner"));
    standIn.holdText(true);
    TextRecorder held;
    standIn.draw(held);
    EXPECT_TRUE(held.lines.empty()) << "no line, so no font, while held";
    EXPECT_GT(held.fills, 0) << "the band and the strip are drawn all the same";
    EXPECT_EQ(standIn.bandBelow(), JavaPartStandIn::kBandHeight);

    standIn.holdText(false);
    TextRecorder shown;
    standIn.draw(shown);
    EXPECT_TRUE(shown.has("ADVERTISEMENT"));
    EXPECT_EQ(shown.fills, held.fills);
}

TEST(JavaPartStandIn, InterstitialCloseReachesOnCloseReturnThroughTheNativeEntry) {
    TestEngine env(1.0 / 30, PT_CONTENT_DIR);
    env.useGameSearchPaths();
    JavaPartStandIn standIn(JavaPartStandIn::Ads::Placeholders);
    auto& bridge = bridge::NativeBridge::instance();
    bridge.clear();
    bridge.setPort(&standIn);
    keys::set(engine::settings(), keys::soundState, true);
    MainMenu* screen = MainMenu::create();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(screen);
    env.runScene(scene);
    screen->loadInterAd(screen, nullptr);
    EXPECT_TRUE(standIn.interstitialPrepared()) << "requestAdMobInterstitial prepares it";
    EXPECT_FALSE(standIn.interstitialShown());

    // The loading screen asks for the ad to be shown after its own delay (1 + 5 s).
    env.advance(6.2);
    ASSERT_TRUE(standIn.interstitialShown());
    // The close button comes after a delay; until then presses go nowhere.
    EXPECT_FALSE(standIn.closeButtonShown());
    EXPECT_TRUE(standIn.press(JavaPartStandIn::kCloseButton.center()));
    EXPECT_TRUE(standIn.interstitialShown());
    standIn.update(JavaPartStandIn::kCloseDelay);
    TextRecorder painter;
    standIn.draw(painter);
    EXPECT_TRUE(painter.has("X"));
    EXPECT_TRUE(painter.has("ADVERTISEMENT"));
    EXPECT_TRUE(standIn.press(JavaPartStandIn::kCloseButton.center()));
    EXPECT_FALSE(standIn.interstitialShown());

    env.frames(2);
    const auto in = env.eventsNamed("bridge-in");
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].field("json"), R"({"calling_method_name":"onCloseReturn"})");
    const auto lines = env.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "i am called onCloseReturn"), lines.end());
    EXPECT_FALSE(engine::settings().getBool(keys::isOnLoading.name, true));
    bridge.setPort(nullptr);
    bridge.clear();
}

// The player's default: as a phone's Java part with no ad to show, nothing is drawn, no band
// is asked for, no press is taken, and the interstitial the loading screen asks for closes at
// once with the same "onCloseReturn" a child's close sends.
TEST(JavaPartStandIn, WithNoAdToShowTheBannerNeverShowsAndTheInterstitialClosesAtOnce) {
    TestEngine env(1.0 / 30, PT_CONTENT_DIR);
    env.useGameSearchPaths();
    JavaPartStandIn standIn(JavaPartStandIn::Ads::NoneToShow);
    auto& bridge = bridge::NativeBridge::instance();
    bridge.clear();
    bridge.setPort(&standIn);
    const auto expectNothingShown = [&] {
        EXPECT_FALSE(standIn.bannerShown());
        EXPECT_FALSE(standIn.interstitialShown());
        EXPECT_EQ(standIn.bandBelow(), 0);
        for (const engine::Vec2 point : {JavaPartStandIn::kBanner.center(),
                                         JavaPartStandIn::kCloseButton.center(),
                                         {480, 320}})
            EXPECT_FALSE(standIn.press(point)) << "the press is the game's";
        TextRecorder painter;
        standIn.draw(painter);
        EXPECT_EQ(painter.fills, 0);
        EXPECT_TRUE(painter.lines.empty());
    };
    for (const char* name : {"loadAdMobBanner", "showAd", "hideAd"}) {
        SCOPED_TRACE(name);
        standIn.deliver(message(name));
        expectNothingShown();
    }

    keys::set(engine::settings(), keys::soundState, true);
    MainMenu* screen = MainMenu::create();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(screen);
    env.runScene(scene);
    screen->loadInterAd(screen, nullptr);
    EXPECT_TRUE(standIn.interstitialPrepared());
    env.advance(6.2); // the loading screen's own delay, as above
    const auto out = env.eventsNamed("bridge-out");
    ASSERT_TRUE(std::any_of(out.begin(), out.end(), [](const auto& e) {
        return e.field("json").find(R"("calling_method_name":"loadAdMobInterstitial")") !=
               std::string::npos;
    })) << "the game asked for the interstitial";
    expectNothingShown();
    env.frames(2);
    const auto in = env.eventsNamed("bridge-in");
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].field("json"), R"({"calling_method_name":"onCloseReturn"})");
    const auto lines = env.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "i am called onCloseReturn"), lines.end());
    EXPECT_FALSE(engine::settings().getBool(keys::isOnLoading.name, true));
    bridge.setPort(nullptr);
    bridge.clear();
}

TEST(JavaPartStandIn, SavePhotoCopiesIntoThePicturesFolderUnderADatedName) {
    TestEngine env;
    const std::string pictures = env.writableDir() + "Pictures";
    std::vector<std::string> told;
    JavaPartStandIn standIn(JavaPartStandIn::Ads::NoneToShow, pictures,
                            [&](const std::string& m) { told.push_back(m); });
    const std::string photo = env.writableDir() + "capture.png";
    std::ofstream(photo) << "picture bytes";
    const auto save = [&](const std::string& params) {
        standIn.deliver(R"({"calling_method_name":"savePhoto","calling_method_params":)" + params +
                        "}");
    };

    save("{\"path\":\"" + photo + "\"}");
    save("\"" + photo + "\""); // the file as plain text, a second photo in the same second
    ASSERT_EQ(told.size(), 2u);
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(pictures))
        saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 2u) << "the second photo does not overwrite the first";
    for (const fs::path& p : saved) {
        // desktop::savedFileStem's form, as F12's screenshots have it.
        EXPECT_TRUE(std::regex_match(
            p.filename().string(), std::regex(R"(plumtwiggle-\d{4}-\d{2}-\d{2}-\d{6}(-2)?\.png)")))
            << p;
        std::ifstream in(p);
        std::string bytes;
        std::getline(in, bytes);
        EXPECT_EQ(bytes, "picture bytes");
    }
    // The notice names the file and its folder, not the whole path.
    const fs::path last = standIn.lastPhoto();
    EXPECT_EQ(told.back(), "Photo saved in Pictures: " + last.filename().string());
    EXPECT_EQ(told.back().find('/'), std::string::npos) << told.back();

    // Nothing to copy: the player is told, nothing is written.
    save("{\"path\":\"" + env.writableDir() + "missing.png\"}");
    EXPECT_EQ(told.back(), "The photo could not be saved: there was no picture.");
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator{}), 2);

    // The game's own message names no file: the stand-in takes the game's capture.
    const std::string capture = env.writableDir() + "GalleryImageName.png";
    JavaPartStandIn withCapture(
        JavaPartStandIn::Ads::NoneToShow, pictures,
        [&](const std::string& m) { told.push_back(m); }, capture);
    withCapture.deliver(R"({"calling_method_name":"savePhoto"})");
    EXPECT_EQ(told.back(), "The photo could not be saved: there was no picture.")
        << "before the game has captured anything";
    std::ofstream(capture) << "the room";
    withCapture.deliver(R"({"calling_method_name":"savePhoto"})");
    ASSERT_FALSE(withCapture.lastPhoto().empty());
    std::ifstream copied(withCapture.lastPhoto());
    std::string room;
    std::getline(copied, room);
    EXPECT_EQ(room, "the room");
}

} // namespace
