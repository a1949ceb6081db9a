#include "RoomPlay.h"
#include "engine/Sprite.h"
#include "rooms/RoomLayer.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace engine;
using testing_support::RoomTest;

namespace {

// Every tool step of every built room: what picks the tool up, what it scrubs, where the hint
// hand points once it is held.
struct ToolRow {
    int level;
    const char* step;
    const char* pickedBy;
    const char* target;
    Vec2 hint;
    const char* hintFrom = nullptr; // the hint is this node's position at pick-up + `hint`
};

const ToolRow kToolSteps[] = {
    {1, "wiper", "btns/btn2", "water", {362, 82}},
    {1, "brushDust", "btns/btn3", "dust", {480, 124}},
    {1, "towel", "btns/btn4", "dustFridge", {838, 365}},
    {1, "brush1", "brush1", "dummyCrack", {874, 340}},
    {1, "sponge", "btns/btn4", "dustCabnet", {635, 475}},
    {2, "wiper", "btns/btn2", "water", {415, 95}},
    {2, "brushDust", "btns/btn3", "dust", {502, 143}},
    {2, "sponge", "btns/btn4", "dustCabnet", {505, 444}},
    {2, "brushSpider", "btns/btn5", "spider", {800, 474}},
    {2, "brush1", "brush1", "dummyCrack", {507, 273}},
    {2, "pencil1", "pencil1", "dummyColor1", {471, 317}},
    {2, "pencil2", "pencil2", "dummyColor2", {456, 338}},
    {2, "pencil3", "pencil3", "dummyColor3", {443, 358}},
    {3, "wiper", "btns/btn2", "water", {450, 108}},
    {3, "brushDust", "btns/btn3", "dust", {544, 157}},
    {3, "tub", "btns/btn4", "dustTub", {718, 279}},
    {3, "mirror", "btns/btn4", "mirror", {124, 429}},
    {3, "brushSpider", "btns/btn5", "spider", {0, 20}, "spider"},
    {3, "brush1", "brush1", "dummyCrack", {472, 389}},
    {3, "sinkCleaner", "cleaner", "dummySink", {198, 327}},
    {3, "sinkSponge", "sponge2", "dummySink", {198, 327}},
    {3, "sinkRinse", "brush", "dummySink", {198, 327}},
    {3, "toiletCleaner", "cleaner", "dummyComode", {430, 299}},
    {3, "toiletSponge", "sponge2", "dummyComode", {430, 299}},
    {3, "toiletRinse", "brush", "dummyComode", {430, 299}},
    {4, "towel", "towel", "water", {407, 188}},
    {4, "brushDust", "btns/btn3", "dust", {411, 140}},
    {4, "sponge", "btns/btn4", "dummyTable", {584, 249}},
    {4, "brushSpider", "btns/btn5", "spider", {445, 475}},
    {4, "brush1", "brush1", "dummyTable", {600, 255}},
    {4, "shower", "shower", "mirror", {104, 453}},
};

void PrintTo(const ToolRow& row, std::ostream* os) {
    *os << "room " << row.level << " " << row.step;
}

class ToolSteps : public RoomTest, public ::testing::WithParamInterface<ToolRow> {};

// The bar counts moves, not distance or time: from empty, 250 overlapping moves fill it and
// the 251st completes the step, however the moves are split between drags.
TEST_P(ToolSteps, CompleteOnThe251stOverlappingMoveAcrossARelease) {
    const ToolRow& row = GetParam();
    enterRoom(row.level);
    playUntilAvailable(row.step);
    ASSERT_FLOAT_EQ(room->fill(), 0);
    const int completions = effects("sounds/completion.mp3");

    drag(row.pickedBy, row.target, 100);
    EXPECT_TRUE(room->isAvailable(row.step));
    EXPECT_NEAR(room->fill(), 0.4f, 1e-4);
    env.advance(0.5);
    ASSERT_TRUE(Animations::isSceneTouchEnable()) << "the tool is home again";

    drag(row.pickedBy, row.target, 150, false);
    EXPECT_TRUE(room->isAvailable(row.step)) << "250 moves fill the bar but do not complete";
    EXPECT_GE(room->fill(), 1.0f);
    EXPECT_EQ(effects("sounds/completion.mp3"), completions);

    env.touch(TouchPhase::Moved, centre(row.target));
    EXPECT_FALSE(room->isAvailable(row.step)) << "the 251st move completes";
    EXPECT_FALSE(room->isHeld(row.step));
    EXPECT_FLOAT_EQ(room->fill(), 0);
    EXPECT_FALSE(find("bar")->isVisible());
    EXPECT_EQ(effects("sounds/completion.mp3"), completions + 1);
    env.touch(TouchPhase::Ended, centre(row.target));
}

// While the tool is held the hand stands at the step's hint point, give or take its 5-point
// shake (set mid-shake, the shake goes on from there).
TEST_P(ToolSteps, TheHintHandPointsAtTheStepWhileItsToolIsHeld) {
    const ToolRow& row = GetParam();
    enterRoom(row.level);
    playUntilAvailable(row.step);
    const Vec2 hint = row.hintFrom ? find(row.hintFrom)->position() + row.hint : row.hint;
    env.touch(TouchPhase::Began, centre(row.pickedBy));
    env.advance(0.3);
    ASSERT_TRUE(room->isHeld(row.step));
    Sprite* hand = room->hintHand();
    EXPECT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->position().x, hint.x, 0.01);
    EXPECT_NEAR(hand->position().y, hint.y, 5.01);
    env.touch(TouchPhase::Ended, centre(row.pickedBy));
}

std::string rowName(const ::testing::TestParamInfo<ToolRow>& info) {
    return "Room" + std::to_string(info.param.level) + "_" + info.param.step;
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, ToolSteps, ::testing::ValuesIn(kToolSteps), rowName);

} // namespace
