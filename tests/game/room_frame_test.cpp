// SPDX-License-Identifier: MIT
#include "RoomPlay.h"
#include "app/Screens.h"
#include "base/SettingsKeys.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "rooms/RoomLayer.h"

#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <vector>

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

// The corner buttons of every room, where its table puts them; the next button and the camera
// are there but at scale 0 where a room has no use for them. Next leads to the following room.
struct Corners {
    int room;
    Vec2 moreGames, home, sound, next, camera;
    bool nextShown, cameraShown;
    const char* nextLeadsTo; // none: the last room
};

void PrintTo(const Corners& c, std::ostream* os) {
    *os << "room " << c.room;
}

const Corners kCorners[] = {
    {1,
     {910, 40},
     {910, 110},
     {910, 170},
     {910, 230},
     {910, 290},
     true,
     false,
     "GamePlaySceneCleaning2"},
    {2,
     {40, 40},
     {40, 110},
     {40, 170},
     {40, 230},
     {40, 290},
     true,
     false,
     "GamePlaySceneCleaning3"},
    {3,
     {40, 40},
     {820, 40},
     {760, 40},
     {700, 40},
     {640, 40},
     true,
     false,
     "GamePlaySceneCleaning4"},
    {4, {40, 40}, {40, 110}, {40, 180}, {40, 230}, {40, 250}, false, true, nullptr},
};

class CornerButtons : public RoomFrame, public ::testing::WithParamInterface<Corners> {
protected:
    void SetUp() override { enterRoom(GetParam().room); }
    // The room's corner button showing `picture`.
    Node* button(const std::string& picture) {
        for (const auto& c : room->children())
            if (auto* s = dynamic_cast<Sprite*>(c.get()); s && s->fileName() == picture)
                return s;
        ADD_FAILURE() << "no " << picture;
        return room;
    }
    Node* soundButton() {
        for (const auto& c : room->children())
            if (dynamic_cast<Menu*>(c.get()))
                for (const auto& item : c->children())
                    if (auto* i = dynamic_cast<MenuItemImage*>(item.get()))
                        return i;
        ADD_FAILURE() << "no sound button";
        return room;
    }
    // Whether the effects were stopped and then the click played, in the events since the
    // last clearEvents (the big banner, closed by its setting, clicks at every touch too).
    bool stoppedThenClicked() const {
        bool stopped = false;
        for (const auto& e : env.eventsNamed("effect")) {
            stopped = stopped || e.field("op") == "stop-all";
            if (stopped && e.field("op") == "play" && e.field("file") == "sounds/selection.mp3")
                return true;
        }
        return false;
    }
    // Presses a corner button that leaves the room: at once the room drops its listeners (the
    // next screen, just made, has fewer than the entered room), stops its sequences and its
    // sounds, and clicks; it takes no touch while the fade runs.
    void leaveBy(Vec2 button) {
        const std::size_t listeners = env.engine().events().listenerCount();
        env.clearEvents();
        env.touch(TouchPhase::Began, button);
        EXPECT_LT(env.engine().events().listenerCount(), listeners) << "the room's listeners go";
        EXPECT_EQ(room->numberOfRunningActions(), 0u) << "the room's sequences stop";
        EXPECT_TRUE(stoppedThenClicked());
        env.touch(TouchPhase::Ended, button);
        env.frames(3);
        ASSERT_TRUE(room->isAvailable("btn1"));
        tap("btns/btn1");
        EXPECT_TRUE(room->isAvailable("btn1")) << "no touch while the fade runs";
    }
};

TEST_P(CornerButtons, StandWhereTheRoomPutsThem) {
    const Corners& c = GetParam();
    EXPECT_EQ(button("moreGames.png")->position(), c.moreGames);
    EXPECT_EQ(button("home.png")->position(), c.home);
    EXPECT_EQ(button("next.png")->position(), c.next);
    EXPECT_EQ(button("camera.png")->position(), c.camera);
    EXPECT_EQ(button("next.png")->scaleX(), c.nextShown ? 1 : 0);
    EXPECT_EQ(button("camera.png")->scaleX(), c.cameraShown ? 1 : 0);
    EXPECT_EQ(soundButton()->position(), c.sound);
}

// Home stops the room, marks the hand pointer's place for the selection and leads there.
TEST_P(CornerButtons, HomeLeadsToTheRoomSelection) {
    keys::set(settings(), keys::HandPointerPosition, 3);
    leaveBy(GetParam().home);
    EXPECT_EQ(keys::get(settings(), keys::HandPointerPosition), 1);
    env.advance(1.1);
    EXPECT_EQ(shownLayer(), "GamePlayScenceSelection");
}

// More games hides the banner ad and opens the more-apps popup, which holds the room's touches
// until a poll sees that its cross was pressed.
TEST_P(CornerButtons, MoreGamesOpensItsPopupUntilItsCrossIsSeen) {
    keys::set(settings(), keys::MoreAppClick, true);
    env.clearEvents();
    tap(GetParam().moreGames);
    EXPECT_TRUE(room->popupOpen());
    EXPECT_FALSE(keys::get(settings(), keys::MoreAppClick));
    EXPECT_TRUE(stoppedThenClicked());
    bool hidden = false;
    for (const auto& e : env.eventsNamed("bridge-out"))
        hidden = hidden || e.field("json").find("\"hideAd\"") != std::string::npos;
    EXPECT_TRUE(hidden);
    int popups = 0;
    for (const auto& child : room->children())
        popups += className(*child) == "MoreAppPromotion";
    EXPECT_EQ(popups, 1);
    tap("btns/btn1");
    EXPECT_TRUE(room->isAvailable("btn1")) << "the popup holds the touch";
    keys::set(settings(), keys::MoreAppClick, true); // as its cross does
    env.advance(2.1);
    EXPECT_FALSE(room->popupOpen());
    tap("btns/btn1");
    EXPECT_FALSE(room->isAvailable("btn1"));
}

std::string cornersName(const ::testing::TestParamInfo<Corners>& param) {
    return "Room" + std::to_string(param.param.room);
}

INSTANTIATE_TEST_SUITE_P(Rooms, CornerButtons, ::testing::ValuesIn(kCorners), cornersName);

// The rooms that have a next room (the last room's next button is at scale 0: the dining
// room's tests).
std::vector<Corners> withNextRoom() {
    std::vector<Corners> rows;
    for (const Corners& c : kCorners)
        if (c.nextLeadsTo)
            rows.push_back(c);
    return rows;
}

using NextButtons = CornerButtons;

TEST_P(NextButtons, LeadToTheFollowingRoom) {
    const Corners& c = GetParam();
    ASSERT_TRUE(screens::hasRoom(c.room + 1));
    leaveBy(c.next);
    env.advance(1.1);
    EXPECT_EQ(shownLayer(), c.nextLeadsTo);
}

INSTANTIATE_TEST_SUITE_P(Rooms, NextButtons, ::testing::ValuesIn(withNextRoom()), cornersName);

// What a room does by itself from its entry on: its start prompt, said once, and its
// characters, who talk by turns, all of them at once, forever: the seconds between one talk
// and the next, as the child sees their mouths start moving after a rest.
struct Entry {
    int room;
    const char* prompt;
    std::vector<const char*> characters;
    double between;
};

void PrintTo(const Entry& e, std::ostream* os) {
    *os << "room " << e.room;
}

class RoomEntries : public RoomFrame, public ::testing::WithParamInterface<Entry> {};

TEST_P(RoomEntries, SayTheStartPromptOnceAndThenTheBinsPrompt) {
    enterRoom(GetParam().room);
    std::vector<std::string> spoken;
    for (const auto& e : env.eventsNamed("effect"))
        if (e.field("file").find("/speaking/") != std::string::npos)
            spoken.push_back(e.field("file"));
    EXPECT_EQ(spoken,
              (std::vector<std::string>{GetParam().prompt, "sounds/level1/speaking/dustBin.mp3"}));
}

TEST_P(RoomEntries, HaveTheirCharactersTalkByTurns) {
    const Entry& t = GetParam();
    enterRoom(t.room);
    std::vector<Node*> mouths;
    for (const char* c : t.characters) {
        mouths.push_back(find(c)->findDescendant("mouth"));
        ASSERT_NE(mouths.back(), nullptr) << c;
    }
    // When each mouth starts moving after at least a sixth of a second still.
    std::vector<std::vector<double>> starts(mouths.size());
    std::vector<float> last;
    std::vector<int> still(mouths.size(), 0);
    for (Node* m : mouths)
        last.push_back(m->scaleY());
    for (double end = env.now() + 16; env.now() < end;) {
        env.frames(1);
        for (std::size_t k = 0; k < mouths.size(); ++k) {
            const float s = mouths[k]->scaleY();
            if (s != last[k] && still[k] >= 5)
                starts[k].push_back(env.now());
            still[k] = s == last[k] ? still[k] + 1 : 0;
            last[k] = s;
        }
    }
    ASSERT_GE(starts[0].size(), 3u);
    for (std::size_t i = 1; i < starts[0].size(); ++i)
        EXPECT_NEAR(starts[0][i] - starts[0][i - 1], t.between, 0.05) << "talk " << i;
    for (std::size_t k = 1; k < starts.size(); ++k)
        EXPECT_EQ(starts[k], starts[0]) << t.characters[k] << " talks with " << t.characters[0];
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, RoomEntries,
    ::testing::Values(Entry{1, "sounds/level1/speaking/start.mp3", {"girl"}, 5.333},
                      Entry{2, "sounds/level2/speaking/start.mp3", {"girl1", "girl2"}, 3.333},
                      Entry{3, "sounds/level3/speaking/start.mp3", {"girl1", "girl2"}, 3.333},
                      Entry{4, "sounds/level4/speaking/start.mp3", {"girl1", "girl2"}, 3.333}),
    [](const ::testing::TestParamInfo<Entry>& param) {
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
    Scene* scene = screens::room(1);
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
    Scene* scene = screens::room(1);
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
