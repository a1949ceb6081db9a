/*
 * Plays rooms through touches and simulated time, then checks which layer the director shows and
 * what is reported as missing. The next-button cases are rows of a table: each enters a room, taps
 * its button and compares the class name of the layer on show with the row. The missing-node case
 * builds its own engine and a cut-down scene file instead, drags across the one node it has and
 * counts the reports by their text.
 */
#include "RoomPlay.h"
#include "engine/Scene.h"
#include "engine/Timeline.h"
#include "rooms/RoomLayer.h"
#include "rooms/Rooms.h"

#include <gtest/gtest.h>
#include <string>

using namespace engine;
using testing_support::RoomTest;
using testing_support::TestEngine;

namespace {

class RoomFrame : public RoomTest {
protected:
    // An empty string stands for no scene or a scene without children, so such a case ends as a
    // failed comparison and not as a null access.
    std::string shownLayer() {
        Scene* shown = env.director().shownScene();
        return shown && !shown->children().empty() ? className(*shown->children().front())
                                                   : std::string();
    }
};

struct NextButton {
    int room;
    Vec2 at;
    const char* leadsTo;
};

class NextButtons : public RoomFrame, public ::testing::WithParamInterface<NextButton> {};

TEST_P(NextButtons, LeadToTheFollowingRoom) {
    const NextButton& row = GetParam();
    // The button does nothing when the following room is not built, so without this check the case
    // would fail later with a less telling class name.
    ASSERT_TRUE(isRoomBuilt(row.room + 1));
    enterRoom(row.room);
    tap(row.at);
    env.advance(1.1);
    EXPECT_EQ(shownLayer(), row.leadsTo);
}

INSTANTIATE_TEST_SUITE_P(Rooms, NextButtons,
                         ::testing::Values(NextButton{1, {910, 230}, "GamePlaySceneCleaning2"},
                                           NextButton{2, {40, 230}, "GamePlaySceneCleaning3"},
                                           NextButton{3, {700, 40}, "GamePlaySceneCleaning4"}),
                         [](const ::testing::TestParamInfo<NextButton>& param) {
                             return "Room" + std::to_string(param.param.room);
                         });

// A scene file that lacks the room's nodes: every missing name is reported once, with the room
// and the row of its table, and the room plays its entry without touching freed memory (the
// tool panel's timeline has no node to run on, so none is made).
TEST(RoomContent, MissingNodesAreReportedWithTheRoomAndTheRow) {
    TestEngine env;
    env.writeFile("level1.csb", R"({"root": {"name": "level1", "children": [
        {"name": "water", "kind": "sprite", "picture": "water.png", "position": [300, 100]}]}})");
    env.writePicture("water.png", 40, 20);
    Scene* scene = createRoomLayer(1);
    auto* room = static_cast<RoomLayer*>(scene->children().front().get());
    env.runScene(scene);
    env.advance(12);
    env.touch(TouchPhase::Began, {300, 100});
    env.touch(TouchPhase::Moved, {310, 100});
    env.touch(TouchPhase::Ended, {310, 100});
    env.advance(1);

    int panel = 0, wiper = 0, waterAsked = 0;
    for (const auto& e : env.eventsNamed("missing")) {
        const std::string name = e.field("name");
        // Adding the comparison result counts the matches, so a name reported twice gives 2 and
        // fails, where a flag would still pass.
        panel += name == "room 1 (level1.csb), tool panel: btns";
        wiper += name == "room 1 (level1.csb), wiper: wiper";
        waterAsked += name.find(": water") != std::string::npos;
    }
    EXPECT_EQ(panel, 1);
    EXPECT_EQ(wiper, 1) << "reported once, however often the row names it";
    EXPECT_EQ(waterAsked, 0) << "the node that is there";
    EXPECT_FALSE(room->isAvailable("btn1") && room->isHeld("btn1"));
}

} // namespace
