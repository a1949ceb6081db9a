#include "RoomPlay.h"
#include "engine/Scene.h"
#include "engine/Timeline.h"
#include "rooms/RoomLayer.h"
#include "rooms/Rooms.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using testing_support::RoomTest;
using testing_support::TestEngine;

namespace {

class RoomFrame : public RoomTest {
protected:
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
        panel += name == "room 1 (level1.csb), tool panel: btns";
        wiper += name == "room 1 (level1.csb), wiper: wiper";
        waterAsked += name.find(": water") != std::string::npos;
    }
    EXPECT_EQ(panel, 1);
    EXPECT_EQ(wiper, 1) << "reported once, however often the row names it";
    EXPECT_EQ(waterAsked, 0) << "the node that is there";
    EXPECT_FALSE(room->isAvailable("btn1") && room->isHeld("btn1"));
}

// What the room's creation checks beyond a node being there: the gestures its beats play exist
// in the character's own file, and the rows that use a particle system (every row that names
// one) name one: a sprite and an absent node alike are reported. The room's needs list
// every name it checked, for the content tools.
TEST(RoomContent, GesturesAndParticleNodesAreCheckedAndListedAsNeeds) {
    TestEngine env;
    env.writeFile("level1.csb", R"({"root": {"name": "level1", "children": [
        {"name": "girl"},
        {"name": "bubblesWater", "kind": "sprite", "picture": "water.png"},
        {"name": "dustParticle", "kind": "particle", "file": "dust.plist"}]}})");
    env.writePicture("water.png", 40, 20);
    env.writeFile("dust.plist", "{}");
    env.writeFile("level1_girl.csb", R"({"root": {"name": "girl"}, "timeline": {"duration": 60,
        "animations": [{"name": "breathing", "start": 0, "end": 60}], "tracks": []}})");
    Scene* scene = createRoomLayer(1);
    ASSERT_NE(scene, nullptr);
    const RoomLayer::Needs& needs =
        static_cast<RoomLayer*>(scene->children().front().get())->needs();

    std::vector<std::string> reported;
    for (const auto& e : env.eventsNamed("missing"))
        if (e.field("what") == "particle" || e.field("name").find("girl.csb") != std::string::npos)
            reported.push_back(e.field("what") + " " + e.field("name"));
    EXPECT_EQ(reported,
              (std::vector<std::string>{
                  "particle room 1 (level1.csb), particles: bubblesWater",
                  "particle room 1 (level1.csb), particles: bubblesFridge",
                  "particle room 1 (level1.csb), particles: paintStar",
                  "particle room 1 (level1.csb), particles: bubblesCabnet",
                  "particle room 1 (level1.csb), wiper: bubblesWater",
                  "particle room 1 (level1.csb), towel: bubblesFridge",
                  "particle room 1 (level1.csb), brush1: paintStar",
                  "particle room 1 (level1.csb), sponge: bubblesCabnet",
                  "animation room 1 (level1.csb), character loop: level1_girl.csb ani1"}));

    EXPECT_EQ(needs.sceneFile, "level1.csb");
    EXPECT_EQ(needs.panelFile, "level1_Btns.csb");
    for (const char* name : {"girl", "bubblesWater", "dustParticle", "bar/bar1", "btns",
                             "btns/btn2/item", "door/crack"})
        EXPECT_EQ(needs.nodes.count(name), 1u) << name;
    EXPECT_EQ(needs.particles.count("bubblesWater"), 1u);
    EXPECT_EQ(needs.particles.count("girl"), 0u);
    for (const char* name : {"basketCome", "btnsGo1"})
        EXPECT_EQ(needs.animations.count(name), 1u) << name;
    for (const char* name : {"btnsCome", "btnAni1", "btnAni2"})
        EXPECT_EQ(needs.panelAnimations.count(name), 1u) << name;
    // The loose things' and the fridge's things' pauses (the kitchen's tools pause nothing).
    EXPECT_EQ(needs.pauseFrames, (std::set<int>{70, 170, 270, 370, 620, 720, 820, 920}));
    ASSERT_EQ(needs.characters.size(), 1u);
    EXPECT_EQ(needs.characters[0].node, "girl");
    EXPECT_EQ(needs.characters[0].file, "level1_girl.csb");
    EXPECT_EQ(needs.characters[0].animations, (std::set<std::string>{"ani1", "breathing"}));
}

} // namespace
