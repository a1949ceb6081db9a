// SPDX-License-Identifier: MIT
// The big banner and the more-apps popup on a scene of the tests' own: what reacts to a touch,
// in which order, and what they tell the screen, the Java part and the store.

#include "LoopbackServer.h"
#include "TestEngine.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "crosspromo/BigBannerPromotion.h"
#include "crosspromo/MoreAppPromotion.h"
#include "crosspromo/Promotion.h"
#include "engine/Image.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using testing_support::TestEngine;
using testing_support::writePictureBelow;

namespace {

// Serves both as the link stored by hand in the tap table and as the link in the served banner
// document, so the expected store address is the same in both.
constexpr const char* kMarket = "market://details?id=com.plumtwiggle.socksorter";

// Small scene files: the banner's cross overlaps its picture; the popup's next button
// overlaps tile 0.
const char* kBannerFile = R"({
  "root": {"children": [
    {"name": "white", "kind": "sprite", "picture": "pics/white.png", "position": [480, 320]},
    {"name": "cross", "kind": "sprite", "picture": "pics/cross.png", "position": [580, 420]}
  ]},
  "timeline": {"duration": 40,
    "animations": [{"name": "ShowAdd", "start": 0, "end": 10}, {"name": "Empty", "start": 20, "end": 22}],
    "tracks": [
      {"node": "white", "property": "visible", "keys": [{"frame": 0, "value": true}, {"frame": 20, "value": false}, {"frame": 22, "value": false}]},
      {"node": "cross", "property": "visible", "keys": [{"frame": 0, "value": true}, {"frame": 20, "value": false}, {"frame": 22, "value": false}]}
    ]}
})";
// The picture is 200 wide around (480, 320) and covers x 380 to 580, y 220 to 420. The cross is
// 100 wide around (580, 420) and covers x 530 to 630, y 370 to 470. (620, 460) is thus on the
// cross alone, (555, 395) on both and (420, 260) on the picture alone. Moving a node or resizing
// its picture means choosing these points again.
const Vec2 kCrossOnly{620, 460};
const Vec2 kCrossAndPicture{555, 395};
const Vec2 kPictureOnly{420, 260};
const Vec2 kNowhere{100, 100};

// Builds the popup's scene file in two strings, one for the nodes and one for their visibility
// tracks, and joins them at the end. The eleven tiles fill two pages that share the same places: 0
// to 5 on page one, 6 to 10 on page two.
std::string popupFile() {
    std::string children =
        R"({"name": "crossbtn", "kind": "sprite", "picture": "pics/btn.png", "position": [900, 600]},
    {"name": "nextbtn", "kind": "sprite", "picture": "pics/btn.png", "position": [130, 230]},
    {"name": "backbtn", "kind": "sprite", "picture": "pics/btn.png", "position": [900, 100], "visible": false})";
    // Keys sit on frames 0, 20 and 40, where showScreen, nextScreen and Empty start, so playing an
    // animation sets the visibility for its page. The cross has no key at 20 because it stays
    // visible on both pages.
    std::string tracks =
        R"({"node": "nextbtn", "property": "visible", "keys": [{"frame": 0, "value": true}, {"frame": 20, "value": false}, {"frame": 40, "value": false}]},
      {"node": "backbtn", "property": "visible", "keys": [{"frame": 0, "value": false}, {"frame": 20, "value": true}, {"frame": 40, "value": false}]},
      {"node": "crossbtn", "property": "visible", "keys": [{"frame": 0, "value": true}, {"frame": 40, "value": false}]})";
    for (int i = 0; i < 11; ++i) {
        const bool first = i < 6;
        // The column repeats after six tiles: tile 1 and tile 7 both get x = 250. Only their
        // visibility tells them apart, which is what the hidden-tile case relies on.
        const int x = 100 + 150 * (i % 6);
        children += ",\n    {\"name\": \"exitAd_" + std::to_string(i) +
                    "\", \"kind\": \"sprite\", \"picture\": \"pics/tile.png\", \"position\": [" +
                    std::to_string(x) + ", 200], \"visible\": " + (first ? "true" : "false") + "}";
        // Each tile is visible on exactly one page: the value at frame 20 is the opposite of the
        // one at frame 0, and frame 40 hides it whatever the page was.
        tracks += std::string(",\n      {\"node\": \"exitAd_") + std::to_string(i) +
                  "\", \"property\": \"visible\", \"keys\": [{\"frame\": 0, \"value\": " +
                  (first ? "true" : "false") +
                  "}, {\"frame\": 20, \"value\": " + (first ? "false" : "true") +
                  "}, {\"frame\": 40, \"value\": false}]}";
    }
    return R"({"root": {"children": [)" + children + R"(]},
  "timeline": {"duration": 50,
    "animations": [{"name": "showScreen", "start": 0, "end": 10}, {"name": "nextScreen", "start": 20, "end": 30}, {"name": "Empty", "start": 40, "end": 42}],
    "tracks": [)" +
           tracks + "]}}";
}
// The centre of tile i, by the same formula as in popupFile(); the two must change together. Tiles
// six apart share a point, so the page shown decides which one is hit.
Vec2 tilePoint(int i) {
    return {100.0f + 150 * (i % 6), 200};
}
// The next button covers x 100 to 160, y 200 to 260, and tile 0 covers x 50 to 150, y 150 to 250,
// so (120, 220) hits both. The tests use (155, 255) for the button alone, as it is just beyond the
// tile's edges.
const Vec2 kNextAndTile0{120, 220};
const Vec2 kCrossButton{900, 600};
const Vec2 kBackButton{900, 100};

// Gives each test its own engine, small scene files and an empty host layer for the popups. The
// bridge and the promotion object are shared instances that outlive a test, so they are reset both
// before and after it.
class Popups : public ::testing::Test {
protected:
    void SetUp() override {
        bridge::NativeBridge::instance().clear();
        Promotion::instance()->reset();
        Promotion::instance()->setFeedBase(""); // the requests fail at the next frame
        // These sizes decide which nodes a touch hits; the touch points above are worked out from
        // them.
        env.writePicture("pics/white.png", 200, 200);
        env.writePicture("pics/cross.png", 100, 100);
        env.writePicture("pics/btn.png", 60, 60);
        env.writePicture("pics/tile.png", 100, 100);
        env.writeFile("promotion/BigBannerland.csb", kBannerFile);
        env.writeFile("promotion/moreappPromotionland.csb", popupFile());
        env.writeFile("sounds/selection.mp3", "a sound");
        scene = Scene::create();
        host = Layer::create();
        scene->addChild(host);
        env.runScene(scene);
        // Drops what the start of the scene recorded, so that the counts in a test begin at zero.
        env.clearEvents();
    }
    void TearDown() override {
        bridge::NativeBridge::instance().clear();
        Promotion::instance()->reset();
        // The address lives in the shared Promotion instance and would otherwise carry over into
        // the next test.
        Promotion::instance()->setFeedBase(Promotion::defaultFeedBase());
    }

    // Counts since the last clearEvents(), like sent() and opened() below. A test that taps in a
    // loop has to clear the events in each round.
    int clicks() const { return env.played("sounds/selection.mp3"); }
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& e : env.eventsNamed("bridge-out"))
            out.push_back(e.field("json"));
        return out;
    }
    std::vector<std::string> opened() const {
        std::vector<std::string> out;
        for (const auto& e : env.eventsNamed("open-url"))
            out.push_back(e.field("url"));
        return out;
    }
    // A downloaded picture in the writable folder, stored under `key`.
    std::string downloadedPicture(const std::string& key, const std::string& file, int width) {
        const std::string path = env.writableDir() + file;
        // Four bytes for each pixel in ten rows. The width is widened to size_t first, so the
        // product is computed in that type and not in int.
        Image image{width, 10, std::vector<std::uint8_t>(std::size_t(width) * 10 * 4, 77)};
        EXPECT_TRUE(writePngFile(path, image));
        settings().setString(key, path);
        return path;
    }

    // Passes no menu, so there is nothing for the banner to disable. The caller removes the banner
    // before opening another one, or both would answer the same tap.
    BigBannerPromotion* openBanner() {
        auto* banner = BigBannerPromotion::createBigBannerPromotion(nullptr, host);
        host->addChild(banner, 4);
        return banner;
    }
    MoreAppPromotion* openMoreApps() {
        // Cleared before the popup exists, so a true value found later comes from this popup's
        // cross and not from an earlier one.
        keys::set(settings(), keys::MoreAppClick, false);
        auto* popup = MoreAppPromotion::createMoreAppPromotion(nullptr, host);
        host->addChild(popup, 5);
        return popup;
    }

    TestEngine env;
    Scene* scene = nullptr;
    Layer* host = nullptr;
};

// ---- Big banner

TEST_F(Popups, TheBannerComesInAtOnceAndAsksForItsFeed) {
    // Set to true on purpose: the false expected below then proves that creating the banner resets
    // the flag.
    keys::set(settings(), keys::BigBannerCross, true);
    auto* item = MenuItemImage::create("pics/btn.png", "pics/btn.png", nullptr);
    Menu* menu = Menu::create({item});
    host->addChild(menu);
    auto* banner = BigBannerPromotion::createBigBannerPromotion(menu, host);
    ASSERT_NE(banner, nullptr);
    host->addChild(banner, 4);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(settings().getBool(keys::BigBannerCross.name, true));
    EXPECT_EQ(banner->timeline()->currentAnimation(), "ShowAdd");
    EXPECT_FLOAT_EQ(banner->bannerNode()->globalZOrder(), 3);
    EXPECT_EQ(banner->bannerNode()->position(), (Vec2{480, 320}));
    ASSERT_TRUE(banner->picture() && banner->cross());
    // The request is only turned down on the next frame, so the log line can't be looked for
    // before it.
    env.frames(1);
    const auto lines = env.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "promotion feed mobileGameAd.xml not requested: no promotion feed address"),
              lines.end());
}

TEST_F(Popups, NothingReactsBeforeTheInterstitialPhaseEndsThenThePollLetsTouchesIn) {
    // With the flag off when the banner is created, touches stay shut until a poll finds it on.
    // The flag turns on at 1 s, the banner is still shut at 1.9 s, and the poll at 2.0 s lets
    // touches in.
    keys::set(settings(), keys::BigBannerload, false);
    const double start = env.now();
    BigBannerPromotion* banner = openBanner();
    env.advanceTo(start + 1);
    env.tap(kCrossOnly);
    EXPECT_EQ(clicks(), 0) << "not even the click sound";
    EXPECT_FALSE(settings().getBool(keys::BigBannerCross.name, true));
    keys::set(settings(), keys::BigBannerload, true);
    env.advanceTo(start + 1.9);
    EXPECT_FALSE(banner->touchEnabled()) << "the poll comes every 2 s";
    env.advanceTo(start + 2.0);
    EXPECT_TRUE(banner->touchEnabled());
    env.tap(kCrossOnly);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(settings().getBool(keys::BigBannerCross.name, false));
}

// One row of the tap table: where the touch lands, the stored state the banner finds, and what has
// to follow. `closes` and `opens` are independent, since one touch can do both.
struct BannerTap {
    const char* name;
    Vec2 point;
    bool downloaded;
    bool exitVisible;
    std::string link;
    bool closes;
    bool opens;
};

TEST_F(Popups, ABannerTapClosesOrOpensTheStoreByWhatItHits) {
    const BannerTap taps[] = {
        {"the cross closes", kCrossOnly, true, false, kMarket, true, false},
        {"the picture opens the store", kPictureOnly, true, false, kMarket, false, true},
        {"cross and picture at once do both", kCrossAndPicture, true, false, kMarket, true, true},
        {"an https link opens too", kPictureOnly, true, false, "https://plumtwiggle.example/app",
         false, true},
        {"nothing downloaded: the picture opens nothing", kPictureOnly, false, false, kMarket,
         false, false},
        {"the exit popup is open: the picture opens nothing", kPictureOnly, true, true, kMarket,
         false, false},
        {"an empty link opens nothing", kPictureOnly, true, false, "", false, false},
        {"a link of another kind opens nothing", kPictureOnly, true, false, "javascript:alert(1)",
         false, false},
        {"a file link opens nothing", kPictureOnly, true, false, "file:///etc/passwd", false,
         false},
        {"elsewhere only clicks", kNowhere, true, false, kMarket, false, false},
    };
    // Each row opens a fresh banner over the same settings store, so every key that a row depends
    // on is written again first.
    for (const auto& t : taps) {
        SCOPED_TRACE(t.name);
        env.clearEvents();
        auto& store = settings();
        // Already on when the banner is created, so it takes touches at once and the test needn't
        // wait for the 2 s poll.
        keys::set(store, keys::BigBannerload, true);
        keys::set(store, keys::downloadBigBanner, t.downloaded);
        keys::set(store, keys::exitVisible, t.exitVisible);
        keys::set(store, keys::BiggBannerlinkget0, t.link);
        BigBannerPromotion* banner = openBanner();
        ASSERT_TRUE(banner->touchEnabled());
        env.tap(t.point);
        // One click for each tap, even where nothing is hit. A banner left over from the row
        // before would make it two.
        EXPECT_EQ(clicks(), 1);
        // No row clears this key by hand: creating a banner sets it to false, so a true value
        // belongs to the tap just made.
        EXPECT_EQ(store.getBool(keys::BigBannerCross.name, false), t.closes);
        EXPECT_EQ(banner->timeline()->currentAnimation(), t.closes ? "Empty" : "ShowAdd");
        EXPECT_EQ(sent(), t.closes ? std::vector<std::string>{R"({"calling_method_name":"showAd"})"}
                                   : std::vector<std::string>{});
        EXPECT_EQ(opened(),
                  t.opens ? std::vector<std::string>{t.link} : std::vector<std::string>{});
        banner->removeFromParent();
    }
}

TEST_F(Popups, AfterTheCrossTheGateOpensHalfASecondLaterAndTouchesStillClick) {
    keys::set(settings(), keys::BigBannerload, true);
    BigBannerPromotion* banner = openBanner();
    // Shut by hand, so that the gate found open at 0.5 s can only have been opened by the cross.
    Animations::disableSceneTouch();
    const double start = env.now();
    env.tap(kCrossOnly);
    env.advanceTo(start + 0.4);
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    env.advanceTo(start + 0.5);
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    // Lets the Empty animation reach the frames that hide both nodes. They have to be hidden
    // before the next taps, because a node still visible could be hit again.
    env.advance(0.5);
    EXPECT_FALSE(banner->cross()->isVisible()) << "Empty hides the cross";
    EXPECT_FALSE(banner->picture()->isVisible());
    env.tap(kCrossOnly);
    env.tap(kPictureOnly);
    // One click for closing and one for each of the two taps after it. The single bridge message
    // checked next is still the one from the first tap.
    EXPECT_EQ(clicks(), 3) << "the click sound plays for every touch, also after the close";
    EXPECT_EQ(sent().size(), 1u) << "a hidden cross closes nothing";
    EXPECT_TRUE(opened().empty());
}

TEST_F(Popups, TheBannerShowsTheDownloadedLandscapeUnlessItCannotBeShown) {
    auto& store = settings();
    const std::string pathKey = keys::ImagePath.nameWith("gameName1.png");
    struct Case {
        const char* name;
        bool downloaded;
        const char* content; // nullptr: a good picture 64 wide
        bool namedFlag;      // "downloadComplete1" + the stored name is set
        bool shown;
    };
    // Only the first row meets all the conditions: the batch is marked as downloaded, the file
    // decodes, and the flag under the stored name is not set. Each other row breaks exactly one of
    // them and must fall back to the picture from the scene file.
    const Case cases[] = {
        {"downloaded", true, nullptr, false, true},
        {"not downloaded", false, nullptr, false, false},
        {"the file does not decode", true, "not a picture", false, false},
        {"the flag under the stored name is set", true, nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.clearEvents();
        // Written anew in each round, because the row with bad content overwrites the file that
        // the next row needs intact.
        const std::string path = downloadedPicture(pathKey, "gameName1.png", 64);
        if (c.content)
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        // The path is the same in every round, so a cached texture could hide that the file has
        // changed. It is dropped after the file's last write and before the banner loads it.
        env.engine().textures().forget(path);
        keys::set(store, keys::downloadBigBanner, c.downloaded);
        store.setString("gameName0", "Sock Sorter");
        store.setBool("downloadComplete1Sock Sorter", c.namedFlag);
        BigBannerPromotion* banner = openBanner();
        auto* picture = dynamic_cast<Sprite*>(banner->picture());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->fileName(), c.shown ? path : "pics/white.png");
        // Falling back must be silent: an unusable download is not reported as missing content.
        EXPECT_TRUE(env.eventsNamed("missing").empty());
        banner->removeFromParent();
    }
}

// ---- More apps

TEST_F(Popups, TheMoreAppsPopupOpensOnPageOneAndAsksForTheBanner) {
    MoreAppPromotion* popup = openMoreApps();
    EXPECT_TRUE(settings().getBool(keys::hidetestbaanner.name, false));
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"calling_method_name":"loadAdMobBanner"})"});
    EXPECT_EQ(popup->timeline()->currentAnimation(), "showScreen");
    EXPECT_FLOAT_EQ(popup->popupNode()->globalZOrder(), 3);
    // Tiles of both pages must be found from the start, although those of page two are still
    // hidden.
    for (int i = 0; i < MoreAppPromotion::kTiles; ++i)
        EXPECT_NE(popup->tile(i), nullptr) << i;
    env.frames(1);
    const auto lines = env.logLines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  "promotion feed mobileGameAd2.xml not requested: no promotion feed address"),
        lines.end());
}

// One row of the popup's tap table. `opened` lists the links in order and is empty when the tap
// must not reach the store; `animation` names the page, or the closing, that is current after the
// tap.
struct PopupTap {
    const char* name;
    bool downloaded;
    bool secondPage; // tap after going to page two
    Vec2 point;
    std::string animation; // after the tap
    std::vector<std::string> opened;
    bool closes;
};

TEST_F(Popups, APopupTapDoesEverythingItHits) {
    // When a page button isn't hit, the expected animation is the one already current, so these
    // rows also prove that the page did not change. The point at column 1 hits visible tile 1 and
    // hidden tile 7 together, and only app1 may open.
    const PopupTap taps[] = {
        {"the cross closes", true, false, kCrossButton, "Empty", {}, true},
        {"next goes to page two", true, false, {155, 255}, "nextScreen", {}, false},
        {"back goes to page one", true, true, kBackButton, "showScreen", {}, false},
        {"a tile opens its app", true, false, tilePoint(3), "showScreen", {"market://app3"}, false},
        {"a page-two tile on page two",
         true,
         true,
         tilePoint(7),
         "nextScreen",
         {"market://app7"},
         false},
        {"a hidden tile in the same place opens nothing",
         true,
         false,
         {100 + 150 * 1, 200},
         "showScreen",
         {"market://app1"},
         false},
        {"next and a tile at once do both",
         true,
         false,
         kNextAndTile0,
         "nextScreen",
         {"market://app0"},
         false},
        {"not downloaded: tiles open nothing", false, false, tilePoint(3), "showScreen", {}, false},
        {"not downloaded: the page buttons still work",
         false,
         false,
         {155, 255},
         "nextScreen",
         {},
         false},
        {"not downloaded: the cross still works", false, false, kCrossButton, "Empty", {}, true},
        {"a tile without a link opens nothing", true, false, tilePoint(5), "showScreen", {}, false},
        {"a tile with a link of another kind opens nothing",
         true,
         false,
         tilePoint(4),
         "showScreen",
         {},
         false},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.name);
        auto& store = settings();
        keys::set(store, keys::downloadmoreapps, t.downloaded);
        // Every tile gets a link of its own, so an opened address tells which tile answered. The
        // two writes after the loop replace links 4 and 5 with one of another kind and an empty
        // one, so they have to come last.
        for (int i = 0; i < MoreAppPromotion::kTiles; ++i)
            keys::set(store, keys::moregamelinkget, std::to_string(i),
                      "market://app" + std::to_string(i));
        store.setString("moregamelinkget4", "intent://app4");
        store.setString("moregamelinkget5", "");
        MoreAppPromotion* popup = openMoreApps();
        // Page two is reached by a real tap on the next button. The frames after it let the
        // timeline apply the new visibility before the tap under test.
        if (t.secondPage) {
            env.tap({155, 255});
            env.frames(2);
        }
        env.frames(1);
        // Opening the popup has already sent a banner request, and the way to page two has
        // clicked. Without this, the check that a tap sends nothing would fail.
        env.clearEvents();
        env.tap(t.point);
        EXPECT_EQ(popup->timeline()->currentAnimation(), t.animation);
        EXPECT_EQ(opened(), t.opened);
        EXPECT_EQ(store.getBool(keys::MoreAppClick.name, false), t.closes);
        if (t.closes) {
            // Opening sets this flag and the cross takes it back. The default is true, so only a
            // stored false passes.
            EXPECT_FALSE(store.getBool(keys::hidetestbaanner.name, true));
            EXPECT_EQ(sent(),
                      (std::vector<std::string>{R"({"calling_method_name":"showAd"})",
                                                R"({"calling_method_name":"loadAdMobBanner"})"}));
        } else {
            EXPECT_TRUE(sent().empty());
        }
        popup->removeFromParent();
    }
}

// Shows how a tile picks its picture: it needs a stored path, a file that decodes and, except for
// tile 0, no flag set under its stored name.
TEST_F(Popups, TilesTakeTheDownloadedPicturesTileZeroAlways) {
    auto& store = settings();
    keys::set(store, keys::downloadmoreapps, true);
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        const std::string file = "moregameName" + std::to_string(i) + ".png";
        paths.push_back(downloadedPicture(keys::ImagePath.nameWith(file), file, 20 + i));
        keys::set(store, keys::moregameName, std::to_string(i), "App " + std::to_string(i));
        // Set for apps 0 and 1 but not for 2. Tile 0 must take its picture in spite of the flag,
        // tile 1 must refuse it, and tile 2 shows the normal case.
        store.setBool("downloadCompleteApp " + std::to_string(i), i < 2);
    }
    // Tile 3 has a picture that does not decode.
    const std::string broken = env.writableDir() + "moregameName3.png";
    std::ofstream(broken) << "not a picture";
    keys::set(store, keys::ImagePath, "moregameName3.png", broken);

    MoreAppPromotion* popup = openMoreApps();
    auto file = [popup](int i) {
        return dynamic_cast<Sprite*>(popup->tile(i))->fileName();
    };
    EXPECT_EQ(file(0), paths[0]) << "tile 0 ignores its flag";
    EXPECT_EQ(file(1), "pics/tile.png") << "tile 1's flag under its stored name is set";
    EXPECT_EQ(file(2), paths[2]);
    EXPECT_EQ(file(3), "pics/tile.png") << "a picture that does not decode is not shown";
    EXPECT_EQ(file(4), "pics/tile.png") << "no stored path";
    EXPECT_TRUE(env.eventsNamed("missing").empty());
}

TEST_F(Popups, PicturesStayTheDefaultOnesWhenNothingWasDownloaded) {
    auto& store = settings();
    keys::set(store, keys::downloadmoreapps, false);
    // The picture and its stored path are both good, so the batch flag alone keeps tile 0 on its
    // default.
    downloadedPicture(keys::ImagePath.nameWith("moregameName0.png"), "moregameName0.png", 20);
    MoreAppPromotion* popup = openMoreApps();
    EXPECT_EQ(dynamic_cast<Sprite&>(*popup->tile(0)).fileName(), "pics/tile.png");
}

// ---- Pictures that do not arrive

// Both documents on a loopback server, where two of the more-apps pictures and the banner's
// landscape do not arrive: picture 7 is not there (404), picture 1025 is wider than a feed
// picture may be.
class PopupsOnAFeed : public Popups {
protected:
    static constexpr int kApps = 11;
    // An index into the feed, not a picture number: app 4 asks for picture 7, which the server
    // doesn't have, and app 8 asks for picture 1025, which it does send.
    static constexpr int kNotThere = 4;
    static constexpr int kTooWide = 8;

    // The base SetUp() runs first, as it creates the scene and sets a feed address of its own. The
    // server's address has to replace that one at the end.
    void SetUp() override {
        Popups::SetUp();
        // Encoded here, so that the server's threads only read them.
        const std::string scratch = env.writableDir() + "../served";
        for (int i = 0; i < kApps; ++i)
            pictures[pictureWidth(i)] = pngBytes(scratch, pictureWidth(i));
        pictures[1025] = pngBytes(scratch, 1025);

        auto& http = server.server();
        // Counts every request before a route is chosen, so those that end in a 404 count too.
        // Returning Unhandled passes the request on to the routes below.
        http.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++requests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        http.Get("/feed/mobileGameAd2.xml",
                 [this](const httplib::Request&, httplib::Response& res) {
                     res.set_content(moreAppsDocument(), "text/xml");
                 });
        http.Get("/feed/mobileGameAd.xml", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(bannerDocument(), "text/xml");
        });
        // The number in the address is the key into `pictures`. find() doesn't insert, so an
        // unknown number leaves the map unchanged and gives a 404.
        http.Get(R"(/img/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            const auto it = pictures.find(std::stoi(req.matches[1].str()));
            if (it == pictures.end())
                res.status = 404;
            else
                res.set_content(it->second, "image/png");
        });
        // Started once the routes and the pictures are ready, because from here on the handlers
        // may run on other threads.
        server.start();
        Promotion::instance()->setFeedBase(server.url("/feed/"));
    }

    // About a tile's size, which is what a touch hits once the picture is in.
    static int pictureWidth(int app) { return 90 + app; }

    // The same text results on every call, so a test can compare the stored response with a fresh
    // copy. App 3 asks for picture 93, while 4 and 8 ask for the two that will not arrive.
    std::string moreAppsDocument() const {
        std::string doc = "<apps>\n";
        for (int i = 0; i < kApps; ++i) {
            const int width = i == kNotThere ? 7 : i == kTooWide ? 1025 : pictureWidth(i);
            doc += "<app><name>App " + std::to_string(i) + "</name><image>" +
                   server.url("/img/" + std::to_string(width) + ".png") +
                   "</image><link>market://app" + std::to_string(i) + "</link></app>\n";
        }
        return doc + "</apps>\n";
    }
    // The portrait is picture 90 and arrives, while the landscape is picture 7 and does not. The
    // landscape is the second of the batch, so the log calls it number 1.
    std::string bannerDocument() const {
        return "<apps><app><name>Sock Sorter</name><portrait>" +
               server.url("/img/" + std::to_string(pictureWidth(0)) + ".png") +
               "</portrait><landscape>" + server.url("/img/7.png") + "</landscape><link>" +
               kMarket + "</link></app></apps>\n";
    }

    // Writes a picture to disk and reads its bytes back. The stream is binary, since a text stream
    // may change line-end bytes on some platforms and spoil the PNG.
    static std::string pngBytes(const std::string& folder, int width) {
        const std::string path = folder + "/" + std::to_string(width) + ".png";
        writePictureBelow(folder, std::to_string(width) + ".png", width, 90, 50);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Frames until every transfer and report is done, at most 20 s of real time.
    bool settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            env.frames(1);
            // Both have to be empty at once: a transfer can be over while its report still waits
            // for the main thread, and the settings would not be complete yet.
            if (env.engine().network().idle() && env.engine().mainThread().empty())
                return true;
            // The transfers run in real time, not in engine time, so the loop yields briefly
            // instead of racing through frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    bool logged(const std::string& line) const {
        const auto lines = env.logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    testsupport::LoopbackServer server;
    std::map<int, std::string> pictures; // PNG files by width
    // Raised on the server's threads and read by the test, hence atomic.
    std::atomic<int> requests{0};
};

// Inside tile i and nothing else: tile 0's corner lies under the next button.
Vec2 tileOnlyPoint(int i) {
    // Tile 0 begins at x 50, y 150 and the next button at x 100, y 200, so (70, 170) touches the
    // tile alone. The point is also well inside the downloaded pictures, the smallest of which is
    // 90 by 90.
    return {70.0f + 150 * (i % 6), 170};
}

TEST_F(PopupsOnAFeed, TilesWhosePicturesDidNotArriveKeepTheirOwnAndStillOpenTheirApps) {
    auto& store = settings();
    // An earlier feed's picture, of another app, where the missing one would have gone.
    downloadedPicture(keys::ImagePath.nameWith("moregameName4.png"), "moregameName4.png", 60);
    openMoreApps()->removeFromParent(); // the first opening asks for the feed
    ASSERT_TRUE(settle()) << "transfers still running";

    EXPECT_TRUE(store.getBool(keys::downloadmoreapps.name, false));
    EXPECT_EQ(store.getString(keys::rulesloadMoreAppResponce.name, ""), moreAppsDocument());
    EXPECT_TRUE(logged("promotion batch moreappsimages: 2 of 11 pictures did not arrive (4, 8); "
                       "their places keep the default picture"));
    const int fetched = requests.load();
    // One document and eleven pictures make twelve. The missing one and the one that is too wide
    // were asked for too, and neither was tried twice.
    EXPECT_EQ(fetched, 1 + kApps) << "the document and its pictures";

    MoreAppPromotion* popup = openMoreApps();
    for (int i = 0; i < kApps; ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        auto* tile = dynamic_cast<Sprite*>(popup->tile(i));
        ASSERT_NE(tile, nullptr);
        if (i == kNotThere || i == kTooWide) {
            EXPECT_EQ(tile->fileName(), "pics/tile.png");
            continue;
        }
        EXPECT_EQ(tile->fileName(), env.writableDir() + Promotion::pictureFile(false, i));
        // Each app was served a picture of a different width, so the width on disk proves that
        // tile i got its own file: tile 3 must be 93 wide.
        const auto size = readPngSizeFile(tile->fileName());
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, pictureWidth(i));
    }

    env.frames(1);
    env.clearEvents();
    std::vector<std::string> expected;
    for (int i = 0; i < kApps; ++i) {
        // Tiles 6 to 10 are on page two. Without the change of page, a tap for tile 6 would land
        // on tile 0 in the same place.
        if (i == 6) {
            env.tap({155, 255}); // the next button, to page two
            env.frames(2);
        }
        env.tap(tileOnlyPoint(i));
        // Apps 4 and 8 are expected as well: a picture that did not arrive must not cost the tile
        // its link.
        expected.push_back("market://app" + std::to_string(i));
    }
    EXPECT_EQ(opened(), expected);
    EXPECT_TRUE(env.eventsNamed("missing").empty());

    popup->removeFromParent();
    openMoreApps();
    // Waits before counting, so that a request wrongly started by this opening would have been
    // seen.
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests.load(), fetched) << "later openings fetch nothing again";
}

TEST_F(PopupsOnAFeed, ABannerWhoseLandscapeDidNotArriveKeepsItsOwnAndStillOpensItsLink) {
    auto& store = settings();
    // A good landscape from an earlier feed under the same key. The banner must not show it once
    // the new feed's landscape has failed to arrive.
    downloadedPicture(keys::ImagePath.nameWith("gameName1.png"), "gameName1.png", 60);
    openBanner()->removeFromParent();
    ASSERT_TRUE(settle()) << "transfers still running";
    // The batch counts as downloaded even though one picture is missing, and this is what lets the
    // link open further down.
    EXPECT_TRUE(store.getBool(keys::downloadBigBanner.name, false));
    EXPECT_TRUE(logged("promotion batch portrait1: 1 of 2 pictures did not arrive (1); their "
                       "places keep the default picture"));
    const int fetched = requests.load();

    keys::set(store, keys::BigBannerload, true);
    BigBannerPromotion* banner = openBanner();
    auto* picture = dynamic_cast<Sprite*>(banner->picture());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->fileName(), "pics/white.png");
    ASSERT_TRUE(banner->touchEnabled());
    env.clearEvents();
    env.tap(kPictureOnly);
    EXPECT_EQ(opened(), std::vector<std::string>{kMarket});
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests.load(), fetched) << "the second opening fetches nothing again";
}

// ---- The demo content

TEST(PromotionContent, BothPopupsFindEveryNodeAnimationAndTheOfflineFeed) {
    // Uses the real content folder instead of the fixture's small files, so names that differ
    // between the scene files and the code show up here.
    TestEngine env(1.0 / 30, PT_CONTENT_DIR);
    bridge::NativeBridge::instance().clear();
    Promotion* promotion = Promotion::instance();
    promotion->reset();
    promotion->setFeedBase(Promotion::offlineFeedBase(PT_CONTENT_DIR));
    env.useGameSearchPaths();
    Scene* scene = Scene::create();
    Layer* host = Layer::create();
    scene->addChild(host);
    env.runScene(scene);

    // The offline feed brings both batches in.
    promotion->callforMoreApps();
    promotion->callForLinks();
    // Ends when no transfer runs and no report waits. After 2000 rounds, at least 4 s with these
    // sleeps, it gives up without an error of its own, and the expectations on the downloaded
    // flags below show what is missing.
    for (int i = 0;
         i < 2000 && !(env.engine().network().idle() && env.engine().mainThread().empty()); ++i) {
        env.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    auto& store = settings();
    EXPECT_TRUE(store.getBool(keys::downloadmoreapps.name, false));
    EXPECT_TRUE(store.getBool(keys::downloadBigBanner.name, false));
    EXPECT_EQ(store.getString("gameName0", ""), "Bubble Bath Buddies");
    EXPECT_EQ(store.getString("moregamelinkget2", ""),
              "market://details?id=com.plumtwiggle.windowwiper");

    keys::set(store, keys::BigBannerload, true);
    auto* banner = BigBannerPromotion::createBigBannerPromotion(nullptr, host);
    host->addChild(banner, 4);
    auto* popup = MoreAppPromotion::createMoreAppPromotion(nullptr, host);
    host->addChild(popup, 5);
    EXPECT_EQ(dynamic_cast<Sprite*>(banner->picture())->fileName(),
              env.writableDir() + "gameName1.png");
    // Tile 6 is the first on page two, so this also shows that the pictures of hidden tiles are
    // set when the popup is created.
    EXPECT_EQ(dynamic_cast<Sprite*>(popup->tile(6))->fileName(),
              env.writableDir() + "moregameName6.png");
    ASSERT_TRUE(popup->crossButton() && popup->nextButton() && popup->backButton());
    for (const char* name : {"ShowAdd", "Empty"})
        EXPECT_TRUE(banner->timeline()->hasAnimation(name)) << name;
    for (const char* name : {"showScreen", "nextScreen", "Empty"})
        EXPECT_TRUE(popup->timeline()->hasAnimation(name)) << name;
    env.advance(0.5);
    EXPECT_TRUE(popup->nextButton()->isVisible());
    EXPECT_FALSE(popup->backButton()->isVisible());
    EXPECT_TRUE(popup->tile(0)->isVisible());
    EXPECT_FALSE(popup->tile(6)->isVisible());

    // Played directly instead of through the crosses, so this checks the content alone: Empty must
    // hide the cross, the picture, every button and every tile. A node left visible could still
    // take touches.
    banner->timeline()->play("Empty", false);
    popup->timeline()->play("Empty", false);
    env.advance(0.5);
    for (Node* node : {banner->cross(), banner->picture()})
        EXPECT_FALSE(node->isVisible()) << node->name();
    for (Node* node : {popup->crossButton(), popup->nextButton(), popup->backButton()})
        EXPECT_FALSE(node->isVisible()) << node->name();
    for (int i = 0; i < MoreAppPromotion::kTiles; ++i)
        EXPECT_FALSE(popup->tile(i)->isVisible()) << i;
    for (const auto& e : env.eventsNamed("missing"))
        if (e.field("what") != "sound") // the sound files come with the sound pack
            ADD_FAILURE() << "missing " << e.field("what") << " " << e.field("name");

    // This test has no fixture to clean up after it, so it puts the shared promotion object and
    // the bridge back itself.
    promotion->reset();
    promotion->setFeedBase(Promotion::defaultFeedBase());
    bridge::NativeBridge::instance().clear();
}

} // namespace
