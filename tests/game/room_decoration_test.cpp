// SPDX-License-Identifier: MIT
#include "RoomPlay.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomLayer.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;
using testing_support::RoomTest;

namespace {

// The decoration grid of each room that has one: the part each category decorates, where the
// three pictures of a page lie in the grid, the pictures' folder, where the picture under the
// finger waits after a placement and where it flies when let go elsewhere, and what placing a
// category also hides in the room.
struct Decoration {
    int level;
    std::vector<const char*> targets; // one per category, "buttonGrid/btn" + (c + 1)
    std::vector<Vec2> places;
    const char* folder; // + category + "/small/" + n + ".png" in the grid, without "small/" placed
    Vec2 parking;
    Vec2 releasePoint;
    std::vector<const char*> hides{}; // per category; null: nothing
};

void PrintTo(const Decoration& d, std::ostream* os) {
    *os << "room " << d.level;
}

const Decoration kDecorations[] = {
    {1,
     {"wall", "fridge", "hood", "plant"},
     {{45, 347}, {45, 220}, {45, 93}},
     "level1/item_",
     {150, 300},
     {150, 300},
     {nullptr, "door", nullptr, nullptr}},
    {3,
     {"wall", "floor", "mirror"},
     {{53.53f, 230.68f}, {53.53f, 149.36f}, {53.53f, 68.05f}},
     "level3/item_",
     {880, 300},
     {870, 300}},
};

class Decorations : public RoomTest, public ::testing::WithParamInterface<Decoration> {
protected:
    void SetUp() override {
        enterRoom(GetParam().level);
        playAll();
    }
    std::string category(int c) { return "buttonGrid/btn" + std::to_string(c + 1); }
    std::string picture(int c, int n, bool small) {
        return GetParam().folder + std::to_string(c) + (small ? "/small/" : "/") +
               std::to_string(n) + ".png";
    }
    // The pictures the grid shows, in its order.
    std::vector<Sprite*> shownPictures() {
        std::vector<Sprite*> shown;
        for (const auto& c : find("grid")->children())
            if (auto* s = dynamic_cast<Sprite*>(c.get()); s && s->isVisible() && s->tag() >= 0)
                shown.push_back(s);
        return shown;
    }
    // The grid shows category c's page p (0-based), each picture at its place.
    void expectPage(int c, int p) {
        const std::vector<Sprite*> shown = shownPictures();
        ASSERT_EQ(shown.size(), GetParam().places.size());
        for (std::size_t s = 0; s < shown.size(); ++s) {
            const int n = p * static_cast<int>(shown.size()) + static_cast<int>(s) + 1;
            EXPECT_EQ(shown[s]->fileName(), picture(c, n, true));
            EXPECT_EQ(shown[s]->position(), GetParam().places[s]);
        }
    }
    // Takes picture `s` of the page shown for category c and drops it on c's zone.
    void place(int c, int s) {
        tap(category(c));
        const Vec2 zone = centre("rect" + std::to_string(c + 1));
        env.touch(TouchPhase::Began, gridPicture(s));
        env.touch(TouchPhase::Moved, zone);
        env.touch(TouchPhase::Ended, zone);
        env.advance(1);
    }
};

// The page stays where it was when another category opens.
TEST_P(Decorations, TheGridKeepsItsPageAcrossACategoryChange) {
    tap(category(0));
    EXPECT_TRUE(find("grid")->isVisible());
    expectPage(0, 0);
    tap("grid/up");
    expectPage(0, 1);
    tap(category(1));
    expectPage(1, 1);
    tap("grid/up"); // on the last page: wraps to the first
    expectPage(1, 0);
}

// A category placed again changes its picture but counts once: the done button waits for every
// category. Each placement puts the full picture on the category's part of the room, at full
// size, parks the picture under the finger and does the room's own change, if any.
TEST_P(Decorations, OnlyACategorysFirstPlacementCounts) {
    const Decoration& d = GetParam();
    const int categories = static_cast<int>(d.targets.size());
    std::vector<bool> placed(d.targets.size(), false);
    const auto placeAndCheck = [&](int c, int s) {
        SCOPED_TRACE("category " + std::to_string(c));
        place(c, s);
        placed[static_cast<std::size_t>(c)] = true;
        auto* target = dynamic_cast<Sprite*>(find(d.targets[static_cast<std::size_t>(c)]));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->fileName(), picture(c, s + 1, false));
        EXPECT_TRUE(target->isVisible());
        EXPECT_FLOAT_EQ(target->scaleX(), 1);
        Node* selected = find("selecItem");
        EXPECT_FALSE(selected->isVisible());
        EXPECT_EQ(selected->position(), d.parking);
        for (std::size_t h = 0; h < d.hides.size(); ++h)
            if (d.hides[h]) {
                EXPECT_EQ(find(d.hides[h])->isVisible(), !placed[h]) << d.hides[h];
            }
    };
    for (const char* hidden : d.hides)
        if (hidden) {
            ASSERT_TRUE(find(hidden)->isVisible()) << hidden;
        }
    placeAndCheck(0, 0);
    placeAndCheck(0, 1);
    for (int c = 1; c + 1 < categories; ++c)
        placeAndCheck(c, 0);
    EXPECT_FALSE(room->levelEnd()->isDoneActive()) << "one category is left";
    EXPECT_FALSE(find("doneBtn")->isVisible());
    placeAndCheck(categories - 1, 2);
    EXPECT_TRUE(room->levelEnd()->isDoneActive());
    EXPECT_TRUE(find("doneBtn")->isVisible());
}

// A picture let go away from its zone flies to the room's release point and goes; nothing is
// placed.
TEST_P(Decorations, APictureLetGoElsewhereFliesToTheReleasePoint) {
    tap(category(0));
    const Vec2 at = gridPicture(0);
    env.touch(TouchPhase::Began, at);
    Node* selected = find("selecItem");
    EXPECT_TRUE(selected->isVisible()) << "under the finger";
    env.touch(TouchPhase::Ended, at);
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    env.advance(0.3);
    EXPECT_EQ(selected->position(), GetParam().releasePoint);
    EXPECT_FALSE(selected->isVisible());
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_FALSE(room->levelEnd()->isDoneActive());
}

INSTANTIATE_TEST_SUITE_P(Rooms, Decorations, ::testing::ValuesIn(kDecorations),
                         [](const ::testing::TestParamInfo<Decoration>& param) {
                             return "Room" + std::to_string(param.param.level);
                         });

// The grid is hidden until its category buttons are used, and its arrows lie over tool
// buttons of the panel: a touch on such a button is the button's, not the hidden arrow's.
struct Overlap {
    int level;
    const char* arrow;
    const char* button;
    const char* step; // the button's step: a tap step ends, a tool step holds its tool
};

void PrintTo(const Overlap& o, std::ostream* os) {
    *os << "room " << o.level << " " << o.arrow;
}

class HiddenArrows : public RoomTest, public ::testing::WithParamInterface<Overlap> {};

TEST_P(HiddenArrows, LeaveTheButtonsUnderThemTheirTouch) {
    const Overlap& o = GetParam();
    enterRoom(o.level);
    playUntilAvailable(o.step);
    ASSERT_FALSE(find("grid")->isVisible());
    const Vec2 at = centre(o.button);
    ASSERT_TRUE(find(o.arrow)->worldBoundingBox().containsPoint(at)) << "the arrow is over it";
    env.touch(TouchPhase::Began, at);
    EXPECT_TRUE(room->isHeld(o.step) || !room->isAvailable(o.step)) << "the button took it";
    env.touch(TouchPhase::Ended, at);
}

INSTANTIATE_TEST_SUITE_P(Rooms, HiddenArrows,
                         ::testing::Values(Overlap{1, "grid/up", "btns/btn1", "btn1"},
                                           Overlap{1, "grid/down", "btns/btn5", "btn5"},
                                           Overlap{3, "grid/up", "btns/btn1", "btn1"},
                                           Overlap{3, "grid/down", "btns/btn5", "brushSpider"}),
                         [](const ::testing::TestParamInfo<Overlap>& param) {
                             return "Room" + std::to_string(param.param.level) + "_" +
                                    std::string(param.param.arrow).substr(5);
                         });

} // namespace
