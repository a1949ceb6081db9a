// SPDX-License-Identifier: MIT
// The window's own keys and pointer: the player's F12 screenshots and F11 fullscreen and back,
// and the sticky drag that turns click, carry, click into the game's touch down, moves and up.

#include "LocalTime.h"
#include "PlayerWindow.h"
#include "SdlFixture.h"
#include "engine/Director.h"
#include "engine/Scene.h"

#include <SDL.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

using namespace engine;

namespace desktop_tests {
namespace {

namespace fs = std::filesystem;

// desktop::savedFileStem's form, with the counter of more shots in the same second.
const std::regex kSavedFileName(R"(plumtwiggle-\d{4}-\d{2}-\d{2}-\d{6}(-\d+)?\.png)");

void releaseKey(SDL_Window* window, SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class WindowKeys : public SdlFixture {
protected:
    void runEmptyScene() {
        engine->director().runWithScene(Scene::create());
        frames(1);
    }
};

// Three presses in the same frame, so within one second: three files, none overwritten.
TEST_F(WindowKeys, F12PressedSeveralTimesInOneSecondGivesSeveralFiles) {
    desktop::PlayerWindow furniture(*backend);
    runEmptyScene();
    for (int i = 0; i < 3; ++i)
        releaseKey(backend->sdlWindow(), SDLK_F12);
    backend->pollEvents();
    frames(3);
    std::vector<std::string> shots;
    for (const auto& entry : fs::directory_iterator(engine->files().writablePath()))
        if (std::regex_match(entry.path().filename().string(), kSavedFileName))
            shots.push_back(entry.path().filename().string());
    EXPECT_EQ(shots.size(), 3u);
    const auto captures = traced("capture", "file");
    ASSERT_EQ(captures.size(), 3u);
    EXPECT_NE(captures[0], captures[1]);
    EXPECT_NE(captures[1], captures[2]);
}

// Files of the same names already in the folder (a photo, an earlier run's shots) are kept: the
// shot takes the next free name. They are laid out for the seconds the press may fall in.
TEST_F(WindowKeys, F12KeepsTheFilesAlreadyThere) {
    desktop::PlayerWindow furniture(*backend);
    runEmptyScene();
    const fs::path folder = engine->files().writablePath();
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> earlier;
    for (std::time_t second = now; second < now + 5; ++second) {
        std::tm local{};
        localtime_r(&second, &local);
        const std::string stem = desktop::savedFileStem(local);
        for (const std::string& name : {stem + ".png", stem + "-2.png"}) {
            earlier.push_back(folder / name);
            std::ofstream(earlier.back()) << "earlier";
        }
    }
    releaseKey(backend->sdlWindow(), SDLK_F12);
    backend->pollEvents();
    frames(3);
    for (const fs::path& file : earlier) {
        std::ifstream in(file);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "earlier") << file << " was written over";
    }
    const auto captures = traced("capture", "file");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_TRUE(std::regex_match(captures[0], kSavedFileName)) << captures[0];
    EXPECT_TRUE(fs::file_size(folder / captures[0]) > std::string("earlier").size());
}

TEST_F(WindowKeys, F11TwiceReturnsTheWindowAsItWas) {
    desktop::PlayerWindow furniture(*backend);
    runEmptyScene();
    SDL_Window* shown = backend->sdlWindow();
    SDL_SetWindowSize(shown, 1000, 700);
    backend->pollEvents();
    frames(1);
    const engine::sdl::PixelRect before = backend->gameArea();
    for (int press = 1; press <= 2; ++press) {
        releaseKey(shown, SDLK_F11);
        backend->pollEvents();
        frames(1);
        EXPECT_EQ((SDL_GetWindowFlags(shown) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, press == 1);
        // The game area follows the output's size at every step, fullscreen or not.
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(backend->renderer(), &w, &h);
        EXPECT_TRUE(backend->gameArea() == engine::sdl::fitGameArea(w, h, 960, 640, 0))
            << press << ": " << w << "x" << h;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(shown, &w, &h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 700);
    EXPECT_TRUE(backend->gameArea() == before);
}

// What one listener that claims every touch got, in order.
using TouchesSeen = std::vector<std::pair<TouchPhase, Vec2>>;

// A scene whose one listener claims every touch and writes down what it gets.
TouchListener* listenToEveryTouch(engine::Engine& engine, TouchesSeen& got) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    TouchListener* listener = TouchListener::create();
    listener->onTouchBegan = [&got](const Touch& t) {
        got.emplace_back(TouchPhase::Began, t.location);
        return true;
    };
    listener->onTouchMoved = [&got](const Touch& t) {
        got.emplace_back(TouchPhase::Moved, t.location);
    };
    listener->onTouchEnded = [&got](const Touch& t) {
        got.emplace_back(TouchPhase::Ended, t.location);
    };
    engine.events().addListenerWithSceneGraphPriority(listener, layer);
    engine.director().runWithScene(scene);
    return listener;
}

void expectTouches(const TouchesSeen& got, const TouchesSeen& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].first, expected[i].first);
        EXPECT_NEAR(got[i].second.x, expected[i].second.x, 1);
        EXPECT_NEAR(got[i].second.y, expected[i].second.y, 1);
    }
}

// What the game's listener gets from the same mouse, with and without the sticky drag.
struct PointerCase {
    bool sticky;
    bool carries; // the listener says its touch carries something
    std::vector<std::pair<TouchPhase, Vec2>> expected;
};

class Pointer : public SdlFixture, public ::testing::WithParamInterface<PointerCase> {
protected:
    void SetUp() override {
        windowOptions.stickyDrag = GetParam().sticky;
        SdlFixture::SetUp();
    }
};

TEST_P(Pointer, ClickCarryClick) {
    TouchesSeen got;
    TouchListener* listener = listenToEveryTouch(*engine, got);
    listener->carrying = [carries = GetParam().carries] {
        return carries;
    };
    frames(1);
    // Window pixels: y down from the top of the 960 x 640 window.
    mouse(TouchPhase::Began, 100, 540);
    mouse(TouchPhase::Ended, 100, 540);
    frames(2);
    mouse(TouchPhase::Moved, 300, 440);
    frames(1);
    mouse(TouchPhase::Moved, 500, 340);
    frames(1);
    mouse(TouchPhase::Began, 500, 340);
    mouse(TouchPhase::Ended, 500, 340);
    frames(3);
    expectTouches(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Drag, Pointer,
    ::testing::Values(
        // Held-button dragging: two taps, and the moves between them carry nothing.
        PointerCase{false,
                    true,
                    {{TouchPhase::Began, {100, 100}},
                     {TouchPhase::Ended, {100, 100}},
                     {TouchPhase::Began, {500, 300}},
                     {TouchPhase::Ended, {500, 300}}}},
        // Sticky, carrying: the first click picks up, the moves carry, the second click drops.
        PointerCase{true,
                    true,
                    {{TouchPhase::Began, {100, 100}},
                     {TouchPhase::Moved, {300, 200}},
                     {TouchPhase::Moved, {500, 300}},
                     {TouchPhase::Ended, {500, 300}}}},
        // Sticky, a tap: each click is a whole tap, and the moves between them carry nothing.
        PointerCase{true,
                    false,
                    {{TouchPhase::Began, {100, 100}},
                     {TouchPhase::Ended, {100, 100}},
                     {TouchPhase::Began, {500, 300}},
                     {TouchPhase::Ended, {500, 300}}}}),
    [](const ::testing::TestParamInfo<PointerCase>& param) {
        return !param.param.sticky   ? std::string("Held")
               : param.param.carries ? std::string("StickyCarrying")
                                     : std::string("StickyTap");
    });

// Several fingers on a touch screen: the first one down is the touch until it lifts, as on a
// phone; a second finger's down, moves and up reach nobody.
TEST_F(WindowKeys, TheFirstFingerDownIsTheTouchUntilItLifts) {
    TouchesSeen got;
    listenToEveryTouch(*engine, got);
    frames(1);
    // Fingers in fractions of the 960 x 640 window, y down.
    const auto finger = [this](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = SDL_GetWindowID(backend->sdlWindow());
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x / 960;
        e.tfinger.y = y / 640;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        backend->pollEvents();
    };
    finger(SDL_FINGERDOWN, 7, 100, 540);
    frames(1);
    finger(SDL_FINGERDOWN, 8, 800, 100);
    finger(SDL_FINGERMOTION, 8, 810, 100);
    finger(SDL_FINGERMOTION, 7, 300, 440);
    frames(1);
    finger(SDL_FINGERUP, 8, 810, 100);
    finger(SDL_FINGERUP, 7, 300, 440);
    frames(1);
    // The first has lifted: the next finger down is the touch.
    finger(SDL_FINGERDOWN, 8, 500, 340);
    finger(SDL_FINGERUP, 8, 500, 340);
    frames(2);
    expectTouches(got, {{TouchPhase::Began, {100, 100}},
                        {TouchPhase::Moved, {300, 200}},
                        {TouchPhase::Ended, {300, 200}},
                        {TouchPhase::Began, {500, 300}},
                        {TouchPhase::Ended, {500, 300}}});
}

} // namespace
} // namespace desktop_tests
