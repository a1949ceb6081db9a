// SPDX-License-Identifier: MIT
// The banner's own band below the game area: while it is shown the game keeps all of its area,
// for presses read from the window, for drawing and for captures; the interstitial still covers
// the whole window.

#include "JavaPartStandIn.h"
#include "SdlFixture.h"
#include "app/Screens.h"
#include "base/SettingsKeys.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"
#include "menus/GamePlayScenceSelection.h"
#include "rooms/RoomLayer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

using namespace engine;
using desktop::JavaPartStandIn;
using engine::sdl::PixelRect;

namespace desktop_tests {
namespace {

TEST(GameArea, FitsTheOutputWithTheBandBelowIt) {
    struct Case {
        int w, h;
        float band;
        PixelRect area;
        bool keepShape = false;
    };
    const Case cases[] = {
        {960, 640, 0, {0, 0, 960, 640}},
        {1280, 720, 0, {0, 0, 1280, 720}}, // no band: exact fit, stretched
        // Kept in shape (a web page): 3:2 in any window, centred.
        {1280, 720, 0, {100, 0, 1080, 720}, true},
        {960, 700, 0, {0, 30, 960, 640}, true},
        {960, 640, 0, {0, 0, 960, 640}, true},
        {1400, 700, 60, {220, 0, 960, 640}, true}, // the band as without it
        // 640 + 60 points in 640 pixels: 878 x 585 with 55 pixels of band, bars either side.
        {960, 640, 60, {41, 0, 878, 585}},
        {1400, 700, 60, {220, 0, 960, 640}},
        {960, 1000, 60, {0, 150, 960, 640}}, // the game and the band centred together
        {1920, 1080, 60, {219, 0, 1481, 987}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " band " +
                     std::to_string(c.band) + (c.keepShape ? " kept in shape" : ""));
        const PixelRect got = engine::sdl::fitGameArea(c.w, c.h, 960, 640, c.band, c.keepShape);
        EXPECT_EQ(got.x, c.area.x);
        EXPECT_EQ(got.y, c.area.y);
        EXPECT_EQ(got.w, c.area.w);
        EXPECT_EQ(got.h, c.area.h);
    }
}

bool isBandColour(Pixel p) {
    return p.r == 70 && p.g == 70 && p.b == 80;
}
bool isInterstitialBackground(Pixel p) {
    return p.r == 30 && p.g == 30 && p.b == 45;
}
bool isRed(Pixel p) {
    return p.r > 180 && p.g < 60 && p.b < 60;
}

// The stand-in on the fixture's 960 x 640 window, its banner shown: the game area is then
// kArea and its band the 55 pixels below it.
class Band : public SdlFixture {
protected:
    static constexpr PixelRect kArea{41, 0, 878, 585};

    void SetUp() override {
        SdlFixture::SetUp();
        backend->addOverlay(&standIn);
    }
    void deliver(const char* name) {
        standIn.deliver(bridge::NativeBridge::serialise(name, nullptr));
    }
    void showBanner() {
        deliver("loadAdMobBanner");
        frames(1);
        const PixelRect area = backend->gameArea();
        ASSERT_TRUE(area == kArea) << area.x << " " << area.y << " " << area.w << " " << area.h;
    }
    // Where a design point of the game area is in the window.
    static int windowX(float x) {
        return kArea.x + static_cast<int>(std::lround(x * kArea.w / 960));
    }
    static int windowY(float y) {
        return kArea.y + static_cast<int>(std::lround((640 - y) * kArea.h / 640));
    }
    void press(Vec2 p) { mouse(TouchPhase::Began, windowX(p.x), windowY(p.y)); }
    void release(Vec2 p) { mouse(TouchPhase::Ended, windowX(p.x), windowY(p.y)); }
    // A solid picture larger than the design area all round, and a listener that keeps where
    // the game's touches land.
    void runRedScene() {
        Image image{1100, 800, {}};
        for (int i = 0; i < image.width * image.height; ++i)
            image.rgba.insert(image.rgba.end(), {200, 0, 0, 255});
        const std::string path = picturesDir() + "red.png";
        ASSERT_TRUE(writePngFile(path, image));
        Layer* layer = Layer::create();
        Sprite* s = Sprite::create(path);
        s->setAnchorPoint({0, 0});
        s->setPosition(-70, -80);
        layer->addChild(s);
        TouchListener* listener = TouchListener::create();
        listener->onTouchBegan = [this](const Touch& t) {
            landed.push_back(t.location);
            return true;
        };
        listener->onTouchMoved = [this](const Touch& t) {
            landed.push_back(t.location);
        };
        listener->onTouchEnded = [this](const Touch& t) {
            landed.push_back(t.location);
        };
        engine->events().addListenerWithSceneGraphPriority(listener, layer);
        Scene* scene = Scene::create();
        scene->addChild(layer);
        engine->director().runWithScene(scene);
        frames(1);
    }

    void expectLanded(const std::vector<Vec2>& points) {
        ASSERT_EQ(landed.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(landed[i].x, points[i].x, 1) << i;
            EXPECT_NEAR(landed[i].y, points[i].y, 1) << i;
        }
        landed.clear();
    }

    JavaPartStandIn standIn{JavaPartStandIn::Ads::Placeholders};
    std::vector<Vec2> landed;
};

// The selection's bottom strip, once under the banner: the ground, the sound button and the
// home button at y 40. Presses on the band and on the bars beside it reach nothing of the game.
TEST_F(Band, TheSelectionsBottomButtonsTakeTheirPressesWhileTheBannerShows) {
    useGameSearchPaths();
    keys::set(settings(), keys::soundState, true);
    Scene* scene = GamePlayScenceSelection::createScene();
    auto* screen = static_cast<GamePlayScenceSelection*>(scene->children().front().get());
    engine->director().runWithScene(scene);
    frames(1);
    keys::set(settings(), keys::BigBannerCross, true); // as the big banner's cross does
    advanceTo(engine->director().totalTime() + 4.1);
    ASSERT_FALSE(screen->busy());
    showBanner();
    ParticleSystem* trail = screen->touchTrail();

    struct Outside {
        const char* what;
        int x, y;
    };
    for (const Outside& o :
         {Outside{"the banner", 480, 620}, Outside{"the band beside it", 50, 600},
          Outside{"the bar on the left", 20, 300}, Outside{"the bar on the right", 950, 30}}) {
        SCOPED_TRACE(o.what);
        mouse(TouchPhase::Began, o.x, o.y);
        frames(1);
        EXPECT_FALSE(trail->isActive());
        mouse(TouchPhase::Ended, o.x, o.y);
        frames(2);
    }
    EXPECT_TRUE(settings().getBool(keys::soundState.name, false));

    // Where the banner was: the selection's own trail follows the press.
    const Vec2 ground{600, 20};
    press(ground);
    frames(1);
    EXPECT_TRUE(trail->isActive());
    EXPECT_NEAR(trail->position().x, ground.x, 1.5);
    EXPECT_NEAR(trail->position().y, ground.y, 1.5);
    release(ground);
    frames(2);

    const Vec2 sound{480, 40};
    press(sound);
    frames(1);
    release(sound);
    frames(2);
    EXPECT_FALSE(settings().getBool(keys::soundState.name, true)) << "the sound button was pressed";

    const Vec2 home = screen->homeButton()->position();
    press(home);
    frames(1);
    release(home);
    advanceTo(engine->director().totalTime() + 1.5);
    EXPECT_EQ(engine->director().shownScene()->layerClassName(), "MainMenu")
        << "the home button leads to the main menu";
}

// A room's bottom 60 points: the kitchen's puddle and brush, the corner buttons at y 40.
// Every press on the room lands where it was made, and a corner button there takes its press
// (its click sound).
struct RoomStrip {
    int room;
    Vec2 cornerButton;
};

class BandInARoom : public Band, public ::testing::WithParamInterface<RoomStrip> {};

TEST_P(BandInARoom, PressesInTheBottomStripReachTheRoom) {
    const RoomStrip& c = GetParam();
    useGameSearchPaths();
    keys::set(settings(), keys::soundState, true);
    Scene* scene = screens::room(c.room);
    ASSERT_NE(scene, nullptr);
    auto* room = static_cast<RoomLayer*>(scene->children().front().get());
    engine->director().runWithScene(scene);
    frames(1);
    advanceTo(engine->director().totalTime() + 6.5);
    keys::set(settings(), keys::BigBannerCross, true); // as the big banner's cross does
    advanceTo(engine->director().totalTime() + 2.1);
    ASSERT_FALSE(room->popupOpen());
    showBanner();
    for (const Vec2 p : {Vec2{480, 30}, Vec2{120, 5}, Vec2{300, 1}, Vec2{580, 58}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        press(p);
        frames(1);
        EXPECT_TRUE(room->touchTrail()->isActive());
        EXPECT_NEAR(room->touchTrail()->position().x, p.x, 1.5);
        EXPECT_NEAR(room->touchTrail()->position().y, p.y, 1.5);
        release(p);
        frames(2);
    }
    const auto clicks = [&] {
        const auto files = traced("effect", "file");
        return std::count(files.begin(), files.end(), "sounds/selection.mp3");
    };
    const auto before = clicks();
    press(c.cornerButton);
    frames(1);
    release(c.cornerButton);
    frames(2);
    EXPECT_GT(clicks(), before);
}

// The kitchen's more-games button, the bathroom's home button.
INSTANTIATE_TEST_SUITE_P(Rooms, BandInARoom,
                         ::testing::Values(RoomStrip{1, {910, 40}}, RoomStrip{3, {820, 40}}));

// A capture is the game area's pixels alone: its size, and nothing of the band; pictures
// reaching past the design area stay out of the band and the bars.
TEST_F(Band, ACaptureIsTheGameAreaOnly) {
    keepWindow = true;
    runRedScene();
    struct Case {
        bool banner;
        int w, h;
    };
    for (const Case c : {Case{false, 960, 640}, Case{true, kArea.w, kArea.h}}) {
        SCOPED_TRACE(c.banner ? "banner shown" : "no banner");
        if (c.banner)
            showBanner();
        bool ok = false;
        engine->captureScreen([&](bool success, const std::string&) { ok = success; }, "shot.png");
        frames(2);
        ASSERT_TRUE(ok);
        const auto image = decodePngFile(engine->files().writablePath() + "shot.png");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        int notRed = 0;
        for (std::size_t i = 0; i + 3 < image->rgba.size(); i += 4)
            notRed += !isRed({image->rgba[i], image->rgba[i + 1], image->rgba[i + 2]});
        EXPECT_EQ(notRed, 0);
    }
    EXPECT_TRUE(isRed(windowPixel(kArea.x, kArea.h - 1)));
    EXPECT_TRUE(isBandColour(windowPixel(kArea.x + 5, kArea.h + 3))) << "the band, below";
    EXPECT_EQ(windowPixel(kArea.x - 2, 300).brightness(), 0) << "the bar on the left";
    EXPECT_EQ(windowPixel(kArea.x + kArea.w + 1, 300).brightness(), 0) << "the bar on the right";
}

// The interstitial is over everything: the game area, the band and the bars; it takes every
// press until its close button, which is where scripts tap it.
TEST_F(Band, TheInterstitialCoversTheWholeWindow) {
    keepWindow = true;
    runRedScene();
    showBanner();
    deliver("requestAdMobInterstitial");
    deliver("loadAdMobInterstitial");
    frames(1);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{959, 639}, std::pair{480, 620},
                               std::pair{20, 300}, std::pair{kArea.x + 5, 5}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(isInterstitialBackground(windowPixel(x, y)));
    }
    advanceTo(engine->director().totalTime() + JavaPartStandIn::kCloseDelay + 0.1);
    const Vec2 close = JavaPartStandIn::kCloseButton.center();
    press(close);
    frames(1);
    EXPECT_FALSE(standIn.interstitialShown());
    release(close);
    frames(1);
    EXPECT_TRUE(isRed(windowPixel(kArea.x + 5, 5)));
}

// A size change lays the game area out again before the next frame, so the presses that
// follow it land right; fullscreen and back returns the picture whole and unscaled. A drag
// from the game area into the band stays at the area's edge.
TEST_F(Band, SizeChangesAndFullscreenLayTheGameAreaOutAgain) {
    keepWindow = true;
    runRedScene();
    showBanner();
    press({100, 100});
    mouse(TouchPhase::Moved, windowX(100), 620);
    mouse(TouchPhase::Ended, windowX(100), 630);
    frames(3);
    expectLanded({{100, 100}, {100, 0}, {100, 0}});
    // The game area's last pixel row is the game's, the band's first is not.
    for (const int row : {kArea.h - 1, kArea.h}) {
        mouse(TouchPhase::Began, windowX(100), row);
        mouse(TouchPhase::Ended, windowX(100), row);
        frames(3);
    }
    expectLanded({{100, 0.5f}, {100, 0.5f}});

    SDL_Window* shown = backend->sdlWindow();
    SDL_SetWindowSize(shown, 1400, 700);
    backend->pollEvents();
    EXPECT_TRUE((backend->gameArea() == PixelRect{220, 0, 960, 640}));
    mouse(TouchPhase::Began, 220 + 100, 640 - 10);
    mouse(TouchPhase::Ended, 220 + 100, 640 - 10);
    frames(3);
    expectLanded({{100, 10}, {100, 10}});

    // Fullscreen and back, the banner shown and then not: each time the game area is what
    // the output's size makes it, and the picture fills it to its corners.
    auto expectWhole = [&](bool banner) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(backend->renderer(), &w, &h);
        const PixelRect area = engine::sdl::fitGameArea(w, h, 960, 640, banner ? 60 : 0);
        EXPECT_TRUE(backend->gameArea() == area) << w << "x" << h;
        for (const auto& [x, y] :
             {std::pair{area.x, area.y}, std::pair{area.x + area.w - 1, area.y},
              std::pair{area.x, area.y + area.h - 1},
              std::pair{area.x + area.w - 1, area.y + area.h - 1}})
            EXPECT_TRUE(isRed(windowPixel(x, y))) << x << ", " << y;
        if (banner) {
            EXPECT_TRUE(isBandColour(windowPixel(area.x + 2, area.y + area.h + 2)));
        }
    };
    for (const bool banner : {true, false}) {
        SCOPED_TRACE(banner ? "banner shown" : "no banner");
        deliver(banner ? "showAd" : "hideAd");
        backend->toggleFullscreen();
        backend->pollEvents();
        frames(1);
        expectWhole(banner);
        backend->toggleFullscreen();
        backend->pollEvents();
        frames(1);
        expectWhole(banner);
    }
    SDL_SetWindowSize(shown, 960, 640);
    backend->pollEvents();
    frames(1);
    EXPECT_TRUE((backend->gameArea() == PixelRect{0, 0, 960, 640}));
    mouse(TouchPhase::Began, 960 - 1, 640 - 1);
    mouse(TouchPhase::Ended, 960 - 1, 640 - 1);
    frames(3);
    expectLanded({{959, 1}, {959, 1}});
}

} // namespace
} // namespace desktop_tests
