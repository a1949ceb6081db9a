// SPDX-License-Identifier: MIT
// The sticky drag on the game itself (--sticky-drag): a button is one click, a tool is picked
// by a click, follows the pointer with no button held and is dropped by the next click.

#include "SdlFixture.h"
#include "app/Screens.h"
#include "base/SettingsKeys.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "menus/MainMenu.h"
#include "rooms/RoomLayer.h"
#include "rooms/RoomTask.h"

#include <cmath>

using namespace engine;

namespace desktop_tests {
namespace {

class StickyDrag : public SdlFixture {
protected:
    void SetUp() override {
        windowOptions.stickyDrag = true;
        SdlFixture::SetUp();
        useGameSearchPaths();
    }
    // A click at a design point of the 960 x 640 window: down and up at once, as a mouse
    // gives them.
    void click(Vec2 at) {
        const int x = static_cast<int>(std::lround(at.x)),
                  y = 640 - static_cast<int>(std::lround(at.y));
        mouse(TouchPhase::Began, x, y);
        mouse(TouchPhase::Ended, x, y);
    }
    void pointTo(Vec2 at) {
        mouse(TouchPhase::Moved, static_cast<int>(std::lround(at.x)),
              640 - static_cast<int>(std::lround(at.y)));
    }
};

// The sound button is a menu item, which acts on the touch's release: each click toggles it.
TEST_F(StickyDrag, AMenuButtonActsOnOneClick) {
    keys::set(settings(), keys::soundState, true);
    keys::set(settings(), keys::cookiesShow, true); // the first run's notice would cover it
    engine->director().runWithScene(MainMenu::createScene());
    frames(2);
    for (const bool soundOn : {false, true}) {
        SCOPED_TRACE(soundOn ? "second click" : "first click");
        click({50, 40});
        frames(3);
        EXPECT_EQ(settings().getBool(keys::soundState.name, !soundOn), soundOn);
    }
}

TEST_F(StickyDrag, AToolIsPickedByAClickCarriedAndDroppedByTheNext) {
    keys::set(settings(), keys::soundState, true);
    Scene* scene = screens::room(1);
    ASSERT_NE(scene, nullptr);
    auto* room = static_cast<RoomLayer*>(scene->children().front().get());
    engine->director().runWithScene(scene);
    frames(1);
    advanceTo(engine->director().totalTime() + 6.5);
    keys::set(settings(), keys::BigBannerCross, true); // as the big banner's cross does
    advanceTo(engine->director().totalTime() + 2.1);
    ASSERT_FALSE(room->popupOpen());
    RoomTask* wiper = room->task("wiper");
    ASSERT_NE(wiper, nullptr);
    wiper->makeAvailable(); // as the basket's end does

    click(room->node("btns/btn2")->worldBoundingBox().center());
    frames(5);
    EXPECT_TRUE(room->isHeld("wiper")) << "the click picks the wiper up and it stays held";
    for (const Vec2 to : {Vec2{400, 300}, Vec2{600, 200}}) {
        pointTo(to);
        frames(1);
        EXPECT_TRUE(room->node("wiper")->worldBoundingBox().containsPoint(to))
            << "the wiper follows the pointer to " << to.x << ", " << to.y;
    }
    click({600, 200});
    frames(2);
    EXPECT_FALSE(room->isHeld("wiper")) << "the next click drops it";
}

} // namespace
} // namespace desktop_tests
