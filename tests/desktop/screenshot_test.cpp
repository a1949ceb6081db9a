// SPDX-License-Identifier: MIT
// What a person sees in the window, at pixels they can name: the SDL2 backend drawing real
// content on the offscreen driver.

#include "PlayerWindow.h"
#include "SdlFixture.h"
#include "base/SettingsKeys.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"
#include "menus/MainMenu.h"

#include <cmath>

using namespace engine;

namespace desktop_tests {
namespace {

bool isGreenBar(Pixel p) {
    return p.g > 150 && p.r < 200 && p.b < 200 && p.g > p.r + 30;
}
bool isWhite(Pixel p) {
    return p.r > 230 && p.g > 230 && p.b > 230;
}
bool isRed(Pixel p) {
    return p.r > 180 && p.g < 100 && p.b < 100;
}

// A picture of one colour, written into the test's folder.
std::string solidPicture(const std::string& dir, const std::string& name, int w, int h, Color4B c) {
    const std::string path = dir + name;
    EXPECT_TRUE(writePngFile(path, filled(w, h, c)));
    return path;
}

class Screenshot : public SdlFixture {
protected:
    Scene* runScene(Layer* layer) {
        Scene* scene = Scene::create();
        scene->addChild(layer);
        engine->director().runWithScene(scene);
        frames(1);
        return scene;
    }
};

// The interstitial's loading bar: one second of waiting, then 0 to 100 % over five seconds,
// growing from the left. The fill's right edge is found where green turns to the strip's white.
TEST_F(Screenshot, LoadingBarFillsFromTheLeftAsTimePasses) {
    useGameSearchPaths();
    keys::set(settings(), keys::soundState, true);
    keys::set(settings(), keys::cookiesShow, true); // the first run's notice would cover the button
    MainMenu* screen = MainMenu::create();
    runScene(screen);
    screen->loadInterAd(screen, nullptr);
    // The bar is 520 points wide, centred at x 480, at y 640/2 - 640*34/100.
    const float left = 480 - 260, y = 320 - 640 * 34 / 100.0f;
    struct Case {
        double time;
        double filled; // share of the bar
    };
    for (const Case c : {Case{0.9, 0.0}, Case{2.0, 0.2}, Case{3.5, 0.5}, Case{5.0, 0.8}}) {
        SCOPED_TRACE("at " + std::to_string(c.time) + " s");
        advanceTo(c.time);
        if (c.filled > 0.1) {
            EXPECT_TRUE(isGreenBar(pixel(left + 520 * static_cast<float>(c.filled - 0.08), y)));
        }
        EXPECT_TRUE(isWhite(pixel(left + 520 * static_cast<float>(c.filled + 0.08), y)));
    }
}

// The sound button at (50, 40): the "off" picture has a red cross where "on" has white waves.
// The press and release come in one frame; the window spreads them over two.
TEST_F(Screenshot, SoundButtonShowsItsPictureAfterEachToggle) {
    useGameSearchPaths();
    keys::set(settings(), keys::soundState, true);
    keys::set(settings(), keys::cookiesShow, true); // the first run's notice would cover the button
    runScene(MainMenu::create());
    // The cross's centre: picture point (52, 36) from the top left of the 72-point button.
    const float x = 50 - 36 + 52, y = 40 + 36 - 36;
    EXPECT_FALSE(isRed(pixel(x, y)));
    for (bool soundOff : {true, false}) {
        backend->queueTouch(TouchPhase::Began, {50, 40});
        backend->queueTouch(TouchPhase::Ended, {50, 40});
        frames(1);
        EXPECT_TRUE(backend->hasPendingInput()) << "the release waits for the next frame";
        frames(2);
        EXPECT_EQ(isRed(pixel(x, y)), soundOff);
        EXPECT_EQ(settings().getBool(keys::soundState.name, true), !soundOff);
    }
}

// The house-ad overlay keeps a privacy node that nothing acts on when pressed: nothing is drawn
// there to look pressable, on the menu or over the privacy popup that the menu's shield opens
// (the overlay stands above the popup).
TEST_F(Screenshot, HouseAdShowsNothingPressableOnTheMenuOrOverThePrivacyPopup) {
    useGameSearchPaths();
    keys::set(settings(), keys::cookiesShow, true); // the first run's notice would cover the menu
    runScene(MainMenu::create());
    advanceTo(5); // past the house ad's touch block
    auto isGrass = [](Pixel p) {
        return p.g > 150 && p.g > p.r + 60 && p.g > p.b + 60;
    };
    // The node's place: a 64-point picture at (70, 480); its green ring ...
    const Vec2 node{70, 480};
    for (const Vec2 offset : {Vec2{-20, 0}, Vec2{20, 0}, Vec2{0, -20}, Vec2{0, 20}}) {
        SCOPED_TRACE("at (" + std::to_string(node.x + offset.x) + ", " +
                     std::to_string(node.y + offset.y) + ")");
        EXPECT_FALSE(isGrass(pixel(node.x + offset.x, node.y + offset.y)));
    }
    // ... and, with the privacy popup up, its middle on the popup's panel, coloured like the
    // panel's left side below it.
    const Vec2 shield{70, 585};
    backend->queueTouch(TouchPhase::Began, shield);
    backend->queueTouch(TouchPhase::Ended, shield);
    frames(3);
    const Pixel panel = pixel(node.x, 420), there = pixel(node.x, node.y);
    EXPECT_GT(panel.b, panel.g + 40) << "the privacy popup's panel is up";
    EXPECT_NEAR(there.r, panel.r, 8);
    EXPECT_NEAR(there.g, panel.g, 8);
    EXPECT_NEAR(there.b, panel.b, 8);
}

// A half-second fade to black: darker than before it at a quarter, black in the middle,
// the new scene fully bright at the end.
TEST_F(Screenshot, FadeDarkensTowardsTheMiddleOfTheTransition) {
    const std::string picture =
        solidPicture(picturesDir(), "white.png", 960, 640, {240, 240, 240, 255});
    auto screenWith = [&](Color3B tint) {
        Layer* layer = Layer::create();
        Sprite* s = Sprite::create(picture);
        s->setAnchorPoint({0, 0});
        s->setColor(tint);
        layer->addChild(s);
        return layer;
    };
    runScene(screenWith({255, 255, 255}));
    const int before = pixel(480, 320).brightness();
    Scene* next = Scene::create();
    next->addChild(screenWith({255, 255, 0}));
    engine->director().replaceScene(TransitionFade::create(1.0, next));
    frames(1);
    const double start = engine->director().totalTime();
    advanceTo(start + 0.25);
    const int quarter = pixel(480, 320).brightness();
    advanceTo(start + 0.5);
    const int middle = pixel(480, 320).brightness();
    advanceTo(start + 1.2);
    const Pixel after = pixel(480, 320);
    EXPECT_LT(quarter, before * 3 / 4);
    EXPECT_GT(quarter, 60);
    EXPECT_LT(middle, 30);
    EXPECT_GT(after.r, 200);
    EXPECT_LT(after.b, 40) << "the incoming scene is the one shown after the fade";
}

// Placement of one 40 x 20 sprite: where its picture lands for each geometry, checked at a
// point that must be covered and one that must not.
TEST_F(Screenshot, SpritesLandWhereTheirGeometrySays) {
    const std::string picture =
        solidPicture(picturesDir(), "block.png", 40, 20, {250, 250, 250, 255});
    struct Case {
        const char* name;
        Vec2 anchor;
        float scale, rotation;
        Vec2 covered, uncovered;
    };
    const Case cases[] = {
        // Anchor (0, 0): from (100, 100) to (140, 120).
        {"lower-left anchor", {0, 0}, 1, 0, {138, 118}, {142, 110}},
        // Centred: from (80, 90) to (120, 110).
        {"centred anchor", {0.5f, 0.5f}, 1, 0, {82, 92}, {122, 100}},
        // Twice as large from the lower left: to (180, 140).
        {"scaled", {0, 0}, 2, 0, {178, 138}, {182, 130}},
        // A quarter turn clockwise about the lower-left corner: x 100..120, y 60..100.
        {"rotated", {0, 0}, 1, 90, {118, 62}, {130, 110}},
        // 30 degrees clockwise: the picture's point (35, 5) lands at (132.8, 86.8); turned the
        // other way it would land at (127.8, 121.8).
        {"turned 30 degrees", {0, 0}, 1, 30, {132, 87}, {128, 122}},
        // Half a turn: x 60..100, y 80..100.
        {"upside down", {0, 0}, 1, 180, {62, 82}, {110, 110}},
    };
    Layer* layer = Layer::create();
    runScene(layer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = Sprite::create(picture);
        s->setAnchorPoint(c.anchor);
        s->setPosition(100, 100);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        layer->addChild(s);
        frames(1);
        EXPECT_TRUE(isWhite(pixel(c.covered.x, c.covered.y)));
        EXPECT_EQ(pixel(c.uncovered.x, c.uncovered.y).brightness(), 0);
        s->removeFromParent();
    }
}

// A picture drawn larger or turned is filtered, not stepped: where two columns of colour meet,
// the window shows their mix. Stepped, the characters' round outlines would show stairs.
TEST_F(Screenshot, ScaledAndTurnedPicturesBlendWhereTheirColoursMeet) {
    // 4 x 2 points: two red columns, then two blue ones.
    Image image{4, 2, {}};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.rgba.insert(image.rgba.end(), {std::uint8_t(x < 2 ? 250 : 0), 0,
                                                 std::uint8_t(x < 2 ? 0 : 250), 255});
    const std::string path = picturesDir() + "two-colours.png";
    ASSERT_TRUE(writePngFile(path, image));
    struct Case {
        const char* name;
        Vec2 position;
        float rotation;
        Vec2 seam, red; // where the colours meet; well inside the red half
    };
    // Scaled 40 times from the lower-left corner: 160 x 80 points.
    const Case cases[] = {
        // x 100..260, y 100..180: the seam is upright at x 180.
        {"scaled", {100, 100}, 0, {180, 140}, {110, 140}},
        // A quarter turn clockwise: x 100..180, y 240..400, the picture's x running down the
        // window: the seam lies across at y 320.
        {"scaled and turned", {100, 400}, 90, {140, 320}, {140, 390}},
    };
    Layer* layer = Layer::create();
    runScene(layer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = Sprite::create(path);
        s->setAnchorPoint({0, 0});
        s->setPosition(c.position);
        s->setScale(40);
        s->setRotation(c.rotation);
        layer->addChild(s);
        frames(1);
        const Pixel seam = pixel(c.seam.x, c.seam.y);
        EXPECT_GT(seam.r, 80) << "the seam is " << seam.r << ", " << seam.g << ", " << seam.b;
        EXPECT_GT(seam.b, 80) << "the seam is " << seam.r << ", " << seam.g << ", " << seam.b;
        EXPECT_TRUE(isRed(pixel(c.red.x, c.red.y)));
        s->removeFromParent();
    }
}

// A picture larger than the screen can show is drawn from fewer pixels than it has points, over
// the whole of its size in points; shown past the window's edges, its part in the window lands
// where its position says.
TEST_F(Screenshot, PicturesLargerThanTheScreenShowWhereTheirPointsSay) {
    // 4000 x 2000 points in upright stripes 200 points wide, red and blue in turn.
    Image image{4000, 2000, {}};
    std::vector<std::uint8_t> row;
    for (int x = 0; x < image.width; ++x)
        row.insert(row.end(), {std::uint8_t(x / 200 % 2 ? 0 : 250), 0,
                               std::uint8_t(x / 200 % 2 ? 250 : 0), 255});
    for (int y = 0; y < image.height; ++y)
        image.rgba.insert(image.rgba.end(), row.begin(), row.end());
    const std::string path = picturesDir() + "stripes.png";
    ASSERT_TRUE(writePngFile(path, image));
    auto stripeAt = [](float pictureX) {
        return static_cast<int>(pictureX) / 200 % 2;
    };
    auto isBlue = [](Pixel p) {
        return p.b > 180 && p.r < 100 && p.g < 100;
    };
    struct Case {
        const char* name;
        Vec2 position;
        float scale;
    };
    const Case cases[] = {
        {"scaled into the window", {0, 0}, 0.24f}, // 960 x 480 points
        {"past every edge", {-1100, -700}, 1},
        {"past the left and bottom edges", {-3500, -1700}, 1},
    };
    Layer* layer = Layer::create();
    runScene(layer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = Sprite::create(path);
        ASSERT_TRUE(s->texture());
        EXPECT_LT(s->texture()->pixelSize.width, 4000);
        s->setAnchorPoint({0, 0});
        s->setPosition(c.position);
        s->setScale(c.scale);
        layer->addChild(s);
        frames(1);
        const Rect shown = s->boundingBox();
        // The middle of each stripe in the window, and a row near the top and the bottom.
        for (int stripe = 0; stripe < 20; ++stripe) {
            const float pictureX = stripe * 200 + 100.0f;
            const float x = c.position.x + pictureX * c.scale;
            if (x < 0 || x >= 960)
                continue;
            for (const float y : {5.0f, 475.0f, 635.0f}) {
                SCOPED_TRACE("at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
                const Pixel p = pixel(x, y);
                if (!shown.containsPoint({x, y}))
                    EXPECT_EQ(p.brightness(), 0);
                else if (stripeAt(pictureX))
                    EXPECT_TRUE(isBlue(p));
                else
                    EXPECT_TRUE(isRed(p));
            }
        }
        s->removeFromParent();
    }
}

// Colour and order: tint, opacity (also a faded parent's), local then global z-order.
TEST_F(Screenshot, TintOpacityAndDrawingOrderShow) {
    const std::string white = solidPicture(picturesDir(), "w.png", 50, 50, {255, 255, 255, 255});
    Layer* layer = Layer::create();
    runScene(layer);
    auto add = [&](Node* parent, Vec2 at, Color3B tint, int z) {
        Sprite* s = Sprite::create(white);
        s->setAnchorPoint({0, 0});
        s->setPosition(at);
        s->setColor(tint);
        parent->addChild(s, z);
        return s;
    };
    add(layer, {0, 0}, {255, 0, 0}, 0);                      // red
    Sprite* half = add(layer, {100, 0}, {255, 255, 255}, 0); // half opacity
    half->setOpacity(128);
    Node* faded = Node::create(); // a faded parent
    faded->setOpacity(128);
    layer->addChild(faded);
    add(faded, {200, 0}, {255, 255, 255}, 0);
    add(layer, {300, 0}, {0, 0, 255}, 2);                     // blue above
    add(layer, {300, 0}, {0, 255, 0}, 1);                     // green below, added later
    Sprite* front = add(layer, {400, 0}, {0, 0, 255}, 2);     // blue with the higher local z
    add(layer, {400, 0}, {0, 255, 0}, 1)->setGlobalZOrder(1); // ... but green's global z wins
    (void)front;
    frames(1);
    const Pixel red = pixel(25, 25), halfPx = pixel(125, 25), parentPx = pixel(225, 25);
    EXPECT_TRUE(red.r > 240 && red.g < 10 && red.b < 10);
    EXPECT_NEAR(halfPx.r, 128, 4);
    EXPECT_NEAR(parentPx.r, 128, 4);
    EXPECT_GT(pixel(325, 25).b, 240);
    EXPECT_GT(pixel(425, 25).g, 240);
}

// A particle file's emitter shows its coloured particles near the emitter and nothing far off.
TEST_F(Screenshot, ParticlesShowAroundTheirEmitter) {
    ParticleConfig config;
    config.emissionRate = 60;
    config.life = 2;
    config.speed = 20;
    config.angleVar = 360;
    config.startColor = {255, 0, 0, 255};
    config.endColor = {255, 0, 0, 255};
    config.startSize = config.endSize = 12;
    Layer* layer = Layer::create();
    runScene(layer);
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    system->setPosition(480, 320);
    layer->addChild(system);
    advanceTo(engine->director().totalTime() + 0.5);
    int red = 0;
    for (int y = 280; y < 360; y += 2)
        for (int x = 440; x < 520; x += 2)
            red += isRed(pixel(static_cast<float>(x), static_cast<float>(y)));
    EXPECT_GT(red, 10);
    EXPECT_EQ(pixel(100, 600).brightness(), 0);
}

// The web view is a framed panel; a press inside it opens its address instead of reaching
// the game.
TEST_F(Screenshot, WebViewIsAPanelThatOpensItsAddress) {
    desktop::PlayerWindow furniture(*backend);
    Layer* layer = Layer::create();
    runScene(layer);
    WebView* web = WebView::create();
    web->setContentSize({600, 400});
    web->setPosition(480, 320);
    web->loadURL("market://details?id=some.game");
    layer->addChild(web);
    frames(1);
    EXPECT_TRUE(isWhite(pixel(480, 200)));
    EXPECT_LT(pixel(182, 320).brightness(), 400) << "the frame around the panel";
    backend->queueTouch(TouchPhase::Began, {480, 320});
    frames(1);
    EXPECT_EQ(traced("open-url", "url"), std::vector<std::string>{"market://details?id=some.game"});
    EXPECT_NE(furniture.notice().find("app store"), std::string::npos) << furniture.notice();
}

// F12's screenshot and the game's captures: the next drawn frame, as PNG, in the writable
// directory, completed on the main thread.
TEST_F(Screenshot, CaptureSavesTheNextDrawnFrame) {
    const std::string red = solidPicture(picturesDir(), "r.png", 960, 640, {200, 0, 0, 255});
    Layer* layer = Layer::create();
    Sprite* s = Sprite::create(red);
    s->setAnchorPoint({0, 0});
    layer->addChild(s);
    runScene(layer);
    bool done = false, ok = false;
    std::string where;
    engine->captureScreen(
        [&](bool success, const std::string& path) {
            done = true;
            ok = success;
            where = path;
        },
        "shot.png");
    frames(1);
    EXPECT_FALSE(done) << "the completion comes with the next frame";
    frames(1);
    ASSERT_TRUE(done);
    EXPECT_TRUE(ok);
    EXPECT_EQ(where, engine->files().writablePath() + "shot.png");
    const auto image = decodePngFile(where);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 960);
    EXPECT_EQ(image->rgba[0], 200);
}

} // namespace
} // namespace desktop_tests
