// SPDX-License-Identifier: MIT
// The keys' and the controller's pointer: how fast it goes and where it stops, alone; then in
// the window, from SDL's own events: shown and hidden, its finger pressing and dragging (held,
// or sticky), the controller's back button, and controllers plugged in and out.

#include "GrownUpsGate.h"
#include "KeyPointer.h"
#include "SdlFixture.h"
#include "app/Screens.h"
#include "base/SettingsKeys.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "rooms/RoomLayer.h"
#include "rooms/RoomTask.h"

#include <SDL.h>
#include <cmath>
#include <vector>

using namespace engine;
using engine::sdl::KeyPointer;
using engine::sdl::PointerPush;

namespace desktop_tests {
namespace {

constexpr double kFrame = 1.0 / 30;

struct MoveCase {
    const char* what;
    Vec2 from;
    PointerPush push;
    int frames;
    Vec2 to;
};

// 150 points a second at first: 5 a frame; held, each frame's step grows by 15 points a second.
const MoveCase kMoves[] = {
    {"one frame right", {480, 320}, {1, 0}, 1, {485, 320}},
    {"one frame down", {480, 320}, {0, -1}, 1, {480, 315}},
    // 30 steps of (150 + 15 k) / 30 points, k from 0 to 29: 367.5 points.
    {"a second right, faster and faster", {100, 320}, {1, 0}, 30, {467.5f, 320}},
    {"a diagonal is no faster", {480, 320}, {1, 1}, 1, {483.5355f, 323.5355f}},
    {"half the stick, half the speed", {480, 320}, {0.5f, 0}, 1, {482.5f, 320}},
    {"keys and stick together, no faster", {480, 320}, {1.8f, 0}, 1, {485, 320}},
    {"into the left edge", {20, 320}, {-1, 0}, 30, {0, 320}},
    {"into the top edge", {480, 630}, {0, 1}, 10, {480, 640}},
    {"into the lower left corner", {10, 10}, {-1, -1}, 30, {0, 0}},
    {"into the right edge", {900, 320}, {1, 0}, 60, {960, 320}},
};

TEST(KeyPointerMotion, MovesAsFastAsThePushHasLastedAndStaysInTheGameArea) {
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.what);
        KeyPointer pointer;
        pointer.setArea({960, 640});
        pointer.show();
        pointer.moveTo(c.from);
        for (int i = 0; i < c.frames; ++i)
            pointer.step(c.push, kFrame);
        EXPECT_NEAR(pointer.position().x, c.to.x, 1e-3);
        EXPECT_NEAR(pointer.position().y, c.to.y, 1e-3);
    }
}

TEST(KeyPointerMotion, ReachesItsTopSpeedAndStartsSlowAgainAfterLettingGo) {
    KeyPointer pointer;
    pointer.setArea({960, 640});
    pointer.show();
    const auto stepRight = [&] {
        pointer.moveTo({10, 320});
        pointer.step({1, 0}, kFrame);
        return pointer.position().x - 10;
    };
    for (int i = 0; i < 150; ++i) // five seconds held
        pointer.step({1, 0}, kFrame);
    EXPECT_NEAR(stepRight(), KeyPointer::kTopSpeed * kFrame, 1e-3);
    pointer.step({}, kFrame); // let go
    EXPECT_EQ(pointer.pushedFor(), 0);
    EXPECT_NEAR(stepRight(), KeyPointer::kStartSpeed * kFrame, 1e-3);
}

TEST(KeyPointerMotion, AKeyTappedBetweenFramesStillNudgesOnce) {
    KeyPointer pointer;
    pointer.setArea({960, 640});
    pointer.show();
    pointer.nudge({-1, 0}); // pressed and released before the frame
    pointer.step({}, kFrame);
    EXPECT_NEAR(pointer.position().x, 475, 1e-3);
    pointer.step({}, kFrame);
    EXPECT_NEAR(pointer.position().x, 475, 1e-3) << "a nudge moves once";
}

TEST(KeyPointerMotion, TheStickHasADeadZoneThenFollowsItsTravel) {
    const struct {
        int axis;
        float push;
    } cases[] = {{0, 0},       {8000, 0},         {-8000, 0},         {32767, 1},
                 {-32768, -1}, {16384, 1.0f / 3}, {-16384, -1.0f / 3}};
    for (const auto& c : cases)
        EXPECT_NEAR(KeyPointer::stickPush(c.axis), c.push, 1e-3) << "axis " << c.axis;
}

TEST(KeyPointerMotion, FirstShownAtTheCentreThenWhereItWasLeft) {
    KeyPointer pointer;
    pointer.setArea({960, 640});
    EXPECT_FALSE(pointer.shown());
    pointer.show();
    EXPECT_EQ(pointer.position(), (Vec2{480, 320}));
    pointer.moveTo({100, 50});
    pointer.hide();
    pointer.show();
    EXPECT_EQ(pointer.position(), (Vec2{100, 50}));
}

void push(const SDL_Event& e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

void keyEvent(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    push(e);
}

void padButton(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
}

void padAxis(SDL_GameControllerAxis axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(value);
    push(e);
}

// Takes the back keys the game would get, to count them.
struct BackKeys final : engine::sdl::Overlay {
    int taken = 0;
    void update(double) override {}
    void draw(engine::sdl::Painter&) override {}
    bool press(Vec2) override { return false; }
    bool keyReleased(KeyCode key) override {
        taken += key == KeyCode::Back;
        return true;
    }
};

// How the pointer is moved and its finger pressed: by the keyboard or by a controller.
struct Hand {
    const char* what;
    void (*finger)(bool down);
    // Pushes towards (dx, dy) (each -1, 0 or 1), or stops pushing with (0, 0).
    void (*toward)(int dx, int dy);
};

int lastDx = 0, lastDy = 0;
const Hand kKeyboard{"keyboard", [](bool down) { keyEvent(SDLK_SPACE, down); },
                     [](int dx, int dy) {
                         if (dx != lastDx) {
                             if (lastDx != 0)
                                 keyEvent(lastDx < 0 ? SDLK_LEFT : SDLK_RIGHT, false);
                             if (dx != 0)
                                 keyEvent(dx < 0 ? SDLK_LEFT : SDLK_RIGHT, true);
                         }
                         if (dy != lastDy) {
                             if (lastDy != 0)
                                 keyEvent(lastDy < 0 ? SDLK_DOWN : SDLK_UP, false);
                             if (dy != 0)
                                 keyEvent(dy < 0 ? SDLK_DOWN : SDLK_UP, true);
                         }
                         lastDx = dx;
                         lastDy = dy;
                     }};
const Hand kController{"controller", [](bool down) { padButton(SDL_CONTROLLER_BUTTON_A, down); },
                       [](int dx, int dy) {
                           padAxis(SDL_CONTROLLER_AXIS_LEFTX, dx * 32767);
                           padAxis(SDL_CONTROLLER_AXIS_LEFTY, -dy * 32767);
                       }};

class PointerInTheWindow : public SdlFixture {
protected:
    void SetUp() override {
        lastDx = lastDy = 0;
        SdlFixture::SetUp();
        useGameSearchPaths();
    }
    void frame() {
        backend->pollEvents();
        frames(1);
    }
    Vec2 at() const { return backend->keyPointer().position(); }
    // Pushes the pointer until it is within a few points of `target`.
    void pointTo(const Hand& hand, Vec2 target) {
        for (int guard = 0; guard < 600; ++guard) {
            const Vec2 d{target.x - at().x, target.y - at().y};
            // Let go of an axis within a step of the mark; the last few points by nudges.
            const float near = KeyPointer::speedAfter(backend->keyPointer().pushedFor()) *
                                   static_cast<float>(kFrame) +
                               1;
            const int dx = std::abs(d.x) > near ? (d.x > 0 ? 1 : -1) : 0;
            const int dy = std::abs(d.y) > near ? (d.y > 0 ? 1 : -1) : 0;
            if (dx == 0 && dy == 0) {
                hand.toward(0, 0);
                frame();
                if (std::abs(d.x) <= 3 && std::abs(d.y) <= 3)
                    return;
                hand.toward(std::abs(d.x) > 3 ? (d.x > 0 ? 1 : -1) : 0,
                            std::abs(d.y) > 3 ? (d.y > 0 ? 1 : -1) : 0);
                frame();
                continue;
            }
            hand.toward(dx, dy);
            frame();
        }
        FAIL() << "the pointer never reached " << target.x << ", " << target.y;
    }
    RoomLayer* openKitchen() {
        keys::set(settings(), keys::soundState, true);
        Scene* scene = screens::room(1);
        auto* room = static_cast<RoomLayer*>(scene->children().front().get());
        engine->director().runWithScene(scene);
        frames(1);
        advanceTo(engine->director().totalTime() + 6.5);
        keys::set(settings(), keys::BigBannerCross, true); // as the big banner's cross does
        advanceTo(engine->director().totalTime() + 2.1);
        room->task("wiper")->makeAvailable(); // as the basket's end does
        return room;
    }
};

// The grown-ups' gate with no mouse: its keypad's keys pressed by the arrow keys' pointer and
// Space, as a grown-up at a keyboard would, and the address goes through.
TEST_F(PointerInTheWindow, TheGatesKeypadIsPressedWithTheArrowsAndSpace) {
    desktop::GrownUpsGate gate{5};
    backend->addOverlay(&gate);
    engine->director().runWithScene(Scene::create());
    int opened = 0;
    gate.ask("market://details?id=org.example.game", [&opened] { ++opened; });
    frame();
    ASSERT_TRUE(gate.shown());
    const std::string answer = std::to_string(gate.wanted());
    for (const char digit : answer) {
        SCOPED_TRACE(digit);
        pointTo(kKeyboard, gate.key(digit - '0').center());
        kKeyboard.finger(true);
        frame();
        kKeyboard.finger(false);
        frame();
        frame();
    }
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(gate.shown());
    backend->removeOverlay(&gate);
}

TEST_F(PointerInTheWindow, TheFirstKeyShowsItAtTheCentreTheMouseHidesIt) {
    engine->director().runWithScene(Scene::create());
    frame();
    EXPECT_FALSE(backend->keyPointer().shown());
    keyEvent(SDLK_RIGHT, true);
    frame();
    EXPECT_TRUE(backend->keyPointer().shown());
    EXPECT_EQ(at(), (Vec2{485, 320})) << "from the centre, one step";
    // Drawn: white at its hot spot, dark on its rim, over the dark empty scene.
    EXPECT_GT(pixel(485, 320).brightness(), 700);
    EXPECT_LT(pixel(485 + 29, 320).brightness(), 150);
    EXPECT_GT(pixel(485 + 25, 320).brightness(), 700);
    keyEvent(SDLK_RIGHT, false);
    mouse(TouchPhase::Moved, 10, 10);
    frame();
    EXPECT_FALSE(backend->keyPointer().shown());
    EXPECT_LT(pixel(485, 320).brightness(), 150) << "no longer drawn";
}

// A held finger: the tool comes out at the press, follows the pointer and goes home on the
// release, by the keyboard's Space and arrows as by the controller's A and stick.
TEST_F(PointerInTheWindow, AHeldFingerPicksUpCarriesAndLetsGo) {
    for (const Hand* hand : {&kKeyboard, &kController}) {
        SCOPED_TRACE(hand->what);
        TearDown();
        SetUp();
        RoomLayer* room = openKitchen();
        pointTo(*hand, room->node("btns/btn2")->worldBoundingBox().center());
        hand->finger(true);
        frame();
        frames(3);
        EXPECT_TRUE(room->isHeld("wiper")) << "the press picks the wiper up";
        pointTo(*hand, {400, 300});
        EXPECT_TRUE(room->node("wiper")->worldBoundingBox().containsPoint(at()))
            << "the wiper follows the pointer";
        hand->finger(false);
        frame();
        frames(2);
        EXPECT_FALSE(room->isHeld("wiper")) << "the release lets it go";
    }
}

TEST_F(PointerInTheWindow, UnderTheStickyDragOnePressPicksUpTheNextDrops) {
    TearDown();
    windowOptions.stickyDrag = true;
    SetUp();
    RoomLayer* room = openKitchen();
    pointTo(kKeyboard, room->node("btns/btn2")->worldBoundingBox().center());
    keyEvent(SDLK_RETURN, true);
    keyEvent(SDLK_RETURN, false);
    frame();
    frames(4);
    EXPECT_TRUE(room->isHeld("wiper")) << "one press picks it up and it stays held";
    pointTo(kKeyboard, {600, 200});
    EXPECT_TRUE(room->node("wiper")->worldBoundingBox().containsPoint(at()));
    keyEvent(SDLK_RETURN, true);
    keyEvent(SDLK_RETURN, false);
    frame();
    frames(2);
    EXPECT_FALSE(room->isHeld("wiper")) << "the next press drops it";
}

TEST_F(PointerInTheWindow, TheControllersBackButtonsAreTheBackKey) {
    BackKeys keys;
    backend->addOverlay(&keys);
    engine->director().runWithScene(Scene::create());
    for (const SDL_GameControllerButton button :
         {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_X}) {
        padButton(button, true);
        padButton(button, false);
        frame();
    }
    EXPECT_EQ(keys.taken, 2) << "B and BACK, not X";
    backend->removeOverlay(&keys);
}

// A virtual controller, as SDL makes one for tests: opened as it is plugged in, closed as it
// is pulled out.
TEST_F(PointerInTheWindow, AControllerPluggedInIsOpenedAndPulledOutClosed) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
        GTEST_SKIP() << "no game controller subsystem here";
    EXPECT_EQ(backend->controllersOpen(), 0u);
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    frame();
    EXPECT_EQ(backend->controllersOpen(), 1u);
    SDL_JoystickDetachVirtual(device);
    frame();
    EXPECT_EQ(backend->controllersOpen(), 0u);
}

} // namespace
} // namespace desktop_tests
