#include "TestEngine.h"
#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "rooms/GamePlaySceneCleaning.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestEngine;

namespace {

// The kitchen on the demo content, entered, with its loading screen over and its big banner
// closed, so that play can start.
class Kitchen : public ::testing::Test {
protected:
    Kitchen() : env(1.0 / 30, PT_CONTENT_DIR) {}
    void SetUp() override {
        bridge::NativeBridge::instance().clear();
        for (const char* path : {"Armatures", "misc", "scenes", "sounds", "promotion"})
            env.engine().files().addSearchPath(path);
        Scene* scene = GamePlaySceneCleaning::createScene();
        room = static_cast<GamePlaySceneCleaning*>(scene->children().front().get());
        env.runScene(scene);
        env.advance(6.5);
        settings().setBool(keys::BigBannerCross, true); // as the banner's cross does
        env.advance(2.1);
        ASSERT_FALSE(room->popupOpen());
        ASSERT_TRUE(room->isAvailable("btn1"));
    }
    void TearDown() override {
        for (const auto& e : env.eventsNamed("missing"))
            ADD_FAILURE() << "missing " << e.field("what") << " " << e.field("name");
        bridge::NativeBridge::instance().clear();
    }

    Node* find(const std::string& path) {
        Node* n = room->root();
        std::size_t start = 0;
        while (n && start <= path.size()) {
            const std::size_t slash = path.find('/', start);
            const std::string name = path.substr(start, slash - start);
            Node* next = nullptr;
            for (const auto& c : n->children())
                if (c->name() == name)
                    next = c.get();
            n = next;
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        return n;
    }
    Vec2 centre(const std::string& path) {
        Node* n = find(path);
        EXPECT_NE(n, nullptr) << path;
        return n ? n->worldBoundingBox().center() : Vec2{};
    }
    void tap(Vec2 p) {
        env.touch(TouchPhase::Began, p);
        env.frames(1);
        env.touch(TouchPhase::Ended, p);
    }
    void tap(const std::string& path) { tap(centre(path)); }
    // Down on `from`, `moves` moves around `to` (3 points either side), one frame each.
    void drag(const std::string& from, const std::string& to, int moves, bool release = true) {
        env.touch(TouchPhase::Began, centre(from));
        const Vec2 target = centre(to);
        for (int i = 0; i < moves; ++i) {
            env.touch(TouchPhase::Moved, {target.x + (i % 2 ? 3.0f : -3.0f), target.y});
            env.frames(1);
        }
        if (release)
            env.touch(TouchPhase::Ended, target);
    }
    int effects(const std::string& file) {
        int n = 0;
        for (const auto& e : env.eventsNamed("effect"))
            n += e.field("op") == "play" && e.field("file") == file;
        return n;
    }
    // Plays the first basket group through.
    void fillBasket() {
        tap("btns/btn1");
        env.advance(2.5);
        for (int k = 1; k <= 4; ++k) {
            drag("item" + std::to_string(k), "basket", 3);
            env.advance(1.2);
        }
        env.advance(2.5);
    }

    // One whole scrub: 251 moves from an empty fill, let go, and the completion sequence.
    void scrub(const std::string& from, const std::string& target, double after) {
        drag(from, target, 251);
        env.advance(after);
    }
    void fillFridgeBasket() {
        for (int k = 1; k <= 4; ++k) {
            drag("fItem" + std::to_string(k), "basket_0", 3);
            env.advance(1.2);
        }
        env.advance(3);
    }
    // Plays every task before the hammer.
    void playToTheHammer() {
        fillBasket();
        scrub("btns/btn2", "water", 2);
        scrub("btns/btn3", "dust", 4);
        fillFridgeBasket();
        scrub("btns/btn4", "dustFridge", 2);
        ASSERT_TRUE(room->isAvailable("btn5"));
    }
    void playToTheDecoration() {
        playToTheHammer();
        tap("btns/btn5");
        env.advance(2.5);
        for (int b = 1; b <= 3; ++b) {
            tap("hammer");
            env.advance(3.6);
        }
        env.advance(3.5);
        scrub("brush1", "dummyCrack", 2);
        scrub("btns/btn4", "dustCabnet", 3);
    }
    // The centre of the picture at `place` on the grid's current page.
    Vec2 picture(int place) {
        Node* grid = find("grid");
        int seen = 0;
        for (const auto& c : grid->children())
            if (c->isVisible() && c->tag() >= 0 && dynamic_cast<Sprite*>(c.get()) &&
                seen++ == place)
                return c->worldBoundingBox().center();
        ADD_FAILURE() << "no visible picture " << place;
        return {};
    }

    TestEngine env;
    GamePlaySceneCleaning* room = nullptr;
};

TEST_F(Kitchen, TheWiperCompletesOnThe251stMoveOverThePuddle) {
    fillBasket();
    ASSERT_TRUE(room->isAvailable("wiper"));
    Node* water = find("water");
    ASSERT_NE(water, nullptr);
    const int before = water->opacity();
    drag("btns/btn2", "water", 250, false);
    EXPECT_TRUE(room->isAvailable("wiper")) << "250 moves fill the bar but do not complete";
    EXPECT_GE(room->fill(), 1.0f);
    EXPECT_EQ(water->opacity(), before - 250);
    EXPECT_EQ(effects("sounds/completion.mp3"), 1) << "only the basket's";
    env.touch(TouchPhase::Moved, centre("water"));
    EXPECT_FALSE(room->isAvailable("wiper"));
    EXPECT_EQ(water->opacity(), 0);
    EXPECT_FLOAT_EQ(room->fill(), 0);
    EXPECT_FALSE(find("bar")->isVisible());
    EXPECT_EQ(effects("sounds/completion.mp3"), 2);
    env.touch(TouchPhase::Ended, centre("water"));
    env.advance(2);
    EXPECT_TRUE(room->isAvailable("brushDust"));
}

TEST_F(Kitchen, MovesAwayFromTheTargetChangeNothing) {
    fillBasket();
    env.touch(TouchPhase::Began, centre("btns/btn2"));
    for (int i = 0; i < 300; ++i)
        env.touch(TouchPhase::Moved, {480 + (i % 2 ? 1.0f : -1.0f), 600});
    EXPECT_FLOAT_EQ(room->fill(), 0);
    EXPECT_EQ(find("water")->opacity(), 255);
    EXPECT_EQ(effects("sounds/level1/colour-rubing.mp3"), 0);
    env.touch(TouchPhase::Ended, {480, 600});
}

TEST_F(Kitchen, AReleaseKeepsTheProgressAndTheNextDragContinuesWithItsOwnSound) {
    fillBasket();
    drag("btns/btn2", "water", 100);
    EXPECT_NEAR(room->fill(), 0.4f, 1e-4);
    EXPECT_FALSE(Animations::isSceneTouchEnable())
        << "the release closes the gate until the tool is home";
    env.advance(0.5);
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_FALSE(find("wiper")->isVisible());
    EXPECT_EQ(effects("sounds/level1/colour-rubing.mp3"), 1);
    drag("btns/btn2", "water", 151, false);
    EXPECT_EQ(effects("sounds/level1/colour-rubing.mp3"), 2)
        << "the sound restarts with the new drag";
    EXPECT_FALSE(room->isAvailable("wiper")) << "100 + 151 moves complete the step";
    env.touch(TouchPhase::Ended, centre("water"));
}

TEST_F(Kitchen, ACancelledTouchActsAsAnEnd) {
    fillBasket();
    drag("btns/btn2", "water", 10, false);
    env.touch(TouchPhase::Cancelled, centre("water"));
    EXPECT_FALSE(room->isHeld("wiper"));
    env.advance(0.5);
    EXPECT_EQ(find("wiper")->position(), (Vec2{48, 310}));
}

TEST_F(Kitchen, AnItemDroppedOutsideGoesHomeAndTheGroupCloses) {
    tap("btns/btn1");
    env.advance(2.5);
    Node* item = find("item1");
    const Vec2 home = item->position();
    env.touch(TouchPhase::Began, centre("item1"));
    env.touch(TouchPhase::Moved, {480, 600});
    env.touch(TouchPhase::Ended, {480, 600});
    env.advance(0.5);
    EXPECT_EQ(item->position(), home);
    EXPECT_EQ(room->isAvailable("wiper"), false);
    for (int k = 1; k <= 4; ++k) {
        drag("item" + std::to_string(k), "basket", 3);
        env.advance(1.2);
    }
    EXPECT_FALSE(room->isAvailable("wiper"));
    env.advance(2.5);
    EXPECT_TRUE(room->isAvailable("wiper")) << "basketGo, then the wiper's invitation";
}

TEST_F(Kitchen, CornerButtonsWaitForTheBannerPoll) {
    Scene* scene = GamePlaySceneCleaning::createScene();
    auto* fresh = static_cast<GamePlaySceneCleaning*>(scene->children().front().get());
    env.director().replaceScene(scene);
    env.advance(1);
    EXPECT_TRUE(fresh->popupOpen()) << "a new big banner is up";
    const int before = effects("sounds/selection.mp3");
    tap(Vec2{910, 40}); // more games
    EXPECT_EQ(effects("sounds/selection.mp3"), before);
    settings().setBool(keys::BigBannerCross, true);
    env.advance(2.1);
    EXPECT_FALSE(fresh->popupOpen());
    tap(Vec2{910, 290}); // where the camera sits at scale 0
    EXPECT_EQ(effects("sounds/camera.mp3"), 0);
}

TEST_F(Kitchen, TheHammerWaitsForItsButtonAndBetweenBlows) {
    playToTheHammer();
    const int before = effects("sounds/level1/press-button.mp3");
    tap("hammer");
    EXPECT_EQ(effects("sounds/level1/press-button.mp3"), before) << "nothing before btn5";
    tap("btns/btn5");
    env.advance(2.1);
    tap("hammer");
    EXPECT_EQ(effects("sounds/level1/press-button.mp3"), before + 1);
    env.advance(3.4);
    tap("hammer");
    EXPECT_EQ(effects("sounds/level1/press-button.mp3"), before + 1) << "nothing between blows";
    env.advance(0.2);
    tap("hammer");
    env.advance(3.6);
    tap("hammer");
    EXPECT_EQ(effects("sounds/level1/press-button.mp3"), before + 3);
    env.advance(3.5); // 2.5 s of hammering and 1 s more: "hammerDone" starts
    env.advance(2.9);
    EXPECT_FALSE(room->isAvailable("brush1"));
    env.advance(0.2);
    EXPECT_TRUE(room->isAvailable("brush1")) << "3 s after hammerDone";
}

TEST_F(Kitchen, TheDecorationGridPagesWrapAndItsControlsAreNotKept) {
    playToTheDecoration();
    tap("buttonGrid/btn2");
    EXPECT_TRUE(find("grid")->isVisible());
    const Vec2 first = picture(0);
    env.touch(TouchPhase::Began, centre("grid/down"));
    env.touch(TouchPhase::Ended, centre("grid/down"));
    Node* grid = find("grid");
    int pageTwoTags = 0;
    for (const auto& c : grid->children())
        if (c->isVisible() && c->tag() >= 3)
            ++pageTwoTags;
    EXPECT_EQ(pageTwoTags, 3) << "down on the first page wraps to the last";
    tap("grid/up");
    EXPECT_EQ(picture(0), first) << "up on the last page wraps to the first";
}

TEST_F(Kitchen, DecoratingAllFourShowsTheDoneButtonAndTheFridgeHidesTheDoor) {
    playToTheDecoration();
    const char* zones[] = {"rect1", "rect2", "rect3", "rect4"};
    for (int c = 0; c < 4; ++c) {
        tap("buttonGrid/btn" + std::to_string(c + 1));
        env.touch(TouchPhase::Began, picture(c % 3));
        const Vec2 zone = centre(zones[c]);
        env.touch(TouchPhase::Moved, zone);
        if (c == 1) {
            EXPECT_FALSE(find("door")->isVisible());
        }
        if (c < 3) {
            EXPECT_FALSE(find("doneBtn")->isVisible());
        }
        env.touch(TouchPhase::Ended, zone);
        env.advance(1);
    }
    EXPECT_TRUE(find("doneBtn")->isVisible());
    tap("doneBtn");
    env.advance(2.5);
    bool popup = false;
    for (const auto& c : room->children())
        popup = popup || std::string(className(*c)) == "LevelUp";
    EXPECT_TRUE(popup) << "the done button opens the level-up popup";
}

} // namespace
