// SPDX-License-Identifier: MIT
#include "RoomPlay.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomLayer.h"

#include <gtest/gtest.h>
#include <string>

using namespace engine;
using testing_support::RoomTest;

namespace {

class Bedroom : public RoomTest {
protected:
    void SetUp() override { enterRoom(2); }
    // A node that is missing or is no Sprite gives an empty string, so the comparison fails
    // instead of the test crashing.
    std::string picture(const std::string& node) {
        auto* s = dynamic_cast<Sprite*>(find(node));
        return s ? s->fileName() : std::string();
    }
};

// The painting's layers grow from whatever the scene file gives them, one step a move, and
// are fully coloured at completion.
TEST_F(Bedroom, PencilsRaiseTheirLayerFromTheContentsValueAndEndAt255) {
    playUntilAvailable("pencil1");
    Node* layer = find("paintng/color1");
    ASSERT_NE(layer, nullptr);
    // With 40 as the start, 100 moves must give 140; a layer that was reset first would read 100.
    layer->setOpacity(40);
    drag("pencil1", "dummyColor1", 100);
    EXPECT_EQ(layer->opacity(), 140);
    env.advance(0.5);
    // Counted by moves the layer would reach 140 + 151 = 291, but opacity ends at 255.
    drag("pencil1", "dummyColor1", 151);
    EXPECT_EQ(layer->opacity(), 255);
    EXPECT_FALSE(room->isAvailable("pencil1"));
}

// The needle has no drag: its tap alone sews the pillow, in 4 s, and the bar never moves.
TEST_F(Bedroom, TheNeedleCompletes4SecondsAfterItsTap) {
    playUntilAvailable("needle");
    // Steps played on the way here may have made this sound already, so only the increase counts.
    const int before = effects("sounds/completion.mp3");
    tap("needle");
    EXPECT_FALSE(room->isAvailable("needle"));
    EXPECT_EQ(effects("sounds/level1/needle-sound.mp3"), 1);
    // The checks at 3.9 s and 4.1 s enclose the moment of completion.
    env.advance(3.9);
    EXPECT_EQ(effects("sounds/completion.mp3"), before);
    EXPECT_FLOAT_EQ(room->fill(), 0);
    EXPECT_FALSE(find("bar")->isVisible());
    env.advance(0.2);
    EXPECT_EQ(effects("sounds/completion.mp3"), before + 1);
    env.advance(1);
    EXPECT_EQ(room->mainTimeline()->currentAnimation(), "gridPiloowCome");
}

TEST_F(Bedroom, AnotherPillowReplacesThePlacedOneAndIsParked) {
    playAll(); // the last move puts the third pillow on the bed
    ASSERT_TRUE(room->levelEnd()->isDoneActive());
    EXPECT_TRUE(find("doneBtn")->isVisible());
    EXPECT_EQ(picture("pillow1"), "level2/pillows/3.png");
    EXPECT_TRUE(find("pillow1")->isVisible());
    EXPECT_FALSE(find("pillow")->isVisible());
    EXPECT_EQ(find("selecItem")->position(), (Vec2{880, 300})) << "a placed pillow is parked";

    // The number in the grid is also that of the picture: pillow5 puts 5.png on pillow1, in place
    // of 3.png.
    drag("grid_Pillow/pillow5", "pillow", 3);
    env.advance(1);
    EXPECT_EQ(picture("pillow1"), "level2/pillows/5.png");
    EXPECT_TRUE(find("doneBtn")->isVisible());
}

// A chosen pillow shows the hint hand on the bed and, dropped there, flies to its place on it
// (found from its flight: three frames of a 0.4 s straight flight cover a quarter of it).
TEST_F(Bedroom, AChosenPillowIsHintedAndFliesOntoTheBed) {
    playUntil([this] { return played + 1 == testing_support::playthrough(2).size(); },
              "the pillow choice");
    env.touch(TouchPhase::Began, centre("grid_Pillow/pillow2"));
    Sprite* hand = room->hintHand();
    EXPECT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->position().x, 430, 0.01);
    EXPECT_NEAR(hand->position().y, 358, 5.01);
    env.touch(TouchPhase::Moved, centre("pillow"));
    EXPECT_FALSE(hand->isVisible()) << "placed";
    env.touch(TouchPhase::Ended, centre("pillow"));
    Node* selected = find("selecItem");
    env.frames(3);
    const Vec2 early = selected->position();
    env.frames(3);
    const Vec2 later = selected->position();
    EXPECT_NEAR(early.x + 4 * (later.x - early.x), 422, 0.5);
    EXPECT_NEAR(early.y + 4 * (later.y - early.y), 242, 0.5);
}

TEST_F(Bedroom, AReleasedPillowFliesAwayAndTouchComesBack) {
    // Stops with exactly one move left, the one that would place a pillow.
    playUntil([this] { return played + 1 == testing_support::playthrough(2).size(); },
              "the pillow choice");
    env.touch(TouchPhase::Began, centre("grid_Pillow/pillow2"));
    env.touch(TouchPhase::Moved, {600, 500});
    env.touch(TouchPhase::Ended, {600, 500});
    // Touch is off for the whole scene while the pillow flies, and is back within the 0.3 s that
    // follow.
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    env.advance(0.3);
    EXPECT_EQ(find("selecItem")->position(), (Vec2{870, 300}));
    EXPECT_FALSE(find("selecItem")->isVisible());
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_FALSE(room->levelEnd()->isDoneActive());
}

TEST_F(Bedroom, TheDoneButtonEndsTheLevelWithTheLevelUpPopup) {
    playAll();
    tap("doneBtn");
    EXPECT_EQ(room->mainTimeline()->currentAnimation(), "gridPillowGo");
    env.advance(2.1);
    EXPECT_TRUE(levelUpShown());
}

} // namespace
