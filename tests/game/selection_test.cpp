// SPDX-License-Identifier: MIT
#include "GameScreen.h"
#include "app/RoomRegistry.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "menus/GamePlayScenceSelection.h"
#include "rooms/RoomLayer.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using testing_support::GameContentTest;

namespace {

// The room selection on the demo content, just entered, with its big banner still open.
class Selection : public GameContentTest {
protected:
    // The tests share one order: the scene is built, then run, then the clock is read. Every later
    // time is given as an offset from `entered`, so this must stay the last step.
    void SetUp() override {
        scene = GamePlayScenceSelection::createScene();
        // The cast is unchecked: it relies on createScene() putting the selection itself first
        // among the scene's children. The pointer does not own the screen.
        screen = static_cast<GamePlayScenceSelection*>(scene->children().front().get());
        env.runScene(scene);
        entered = env.now();
    }
    // Skipped once leaving() has run, since that has already made the check and later events
    // belong to the next screen.
    void TearDown() override {
        if (!left)
            expectNoMissingContent();
    }
    // Fails once per missing item, without stopping the test. Only nodes can be excused: something
    // else that is missing fails even if its name is in `leftOut`.
    void expectNoMissingContent() {
        for (const auto& e : env.eventsNamed("missing"))
            if (e.field("what") != "node" || !leftOut.contains(e.field("name")))
                ADD_FAILURE() << "missing " << e.field("what") << " " << e.field("name");
    }
    // Before a button leaves: the next screen's content is that screen's business.
    void leaving() {
        // The check has to come before the tap that leaves, while the events are still this
        // screen's.
        expectNoMissingContent();
        left = true;
    }

    // The centre of a room's button in world coordinates, ready to be touched. Without a button it
    // records a failure and gives a default point, so the caller does not follow a null pointer.
    Vec2 room(int n) {
        Node* button = screen->roomButton(n);
        EXPECT_NE(button, nullptr) << n;
        return button ? button->worldBoundingBox().center() : Vec2{};
    }
    int clicks() { return env.played("sounds/selection.mp3"); }
    // Moves the clock on by 1.1 before looking, so a test that goes on afterwards must count that
    // time too.
    std::string shownAfterTheFade() {
        env.advance(1.1);
        return env.director().shownScene()->layerClassName();
    }
    // Past the entry animation with the banner closed: the screen takes touches.
    void ready() {
        // The key is set before the clock moves, so the polls on the way find the banner closed.
        // Setting it after 4.1 would leave the screen busy until a later poll.
        keys::set(settings(), keys::BigBannerCross, true);
        env.advanceTo(entered + 4.1);
        ASSERT_FALSE(screen->busy());
    }

    Scene* scene = nullptr;
    GamePlayScenceSelection* screen = nullptr;
    // The clock just after the scene started to run.
    double entered = 0;
    bool left = false;
    std::set<std::string> leftOut; // nodes a test's scene file does without
};

TEST_F(Selection, BuildsItsButtonsCharactersAndBarFromTheSceneFiles) {
    for (const RoomEntry& r : roomRegistry())
        EXPECT_NE(screen->roomButton(r.number), nullptr) << r.name;
    // These nodes are looked up by name under the root, so renaming one in the scene file breaks
    // this.
    for (const char* name : {"btns", "clouds", "char1", "char2"})
        EXPECT_NE(screen->root()->getChildByName(name), nullptr) << name;
    EXPECT_TRUE(screen->busy()) << "busy from construction";
    EXPECT_FALSE(screen->touchTrail()->isActive());
    EXPECT_EQ(screen->moreGamesButton()->position(), Vec2(340, 40));
    EXPECT_EQ(screen->homeButton()->position(), Vec2(410, 40));
    env.advanceTo(entered + 3.6);
    const auto played = env.eventsNamed("effect");
    // Stops here when nothing was played, because front() on an empty list is undefined.
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front().field("file"), "sounds/start.mp3");
}

// When the big banner's cross is pressed (never: -1), when the touch comes, and whether the
// screen takes it.
struct EntryTouch {
    // Both times count from `entered`. Any negative value here means the banner stays open.
    double bannerClosedAt;
    double touchAt;
    bool taken;
};

class SelectionEntry : public Selection, public ::testing::WithParamInterface<EntryTouch> {};

// The trail becoming active is the sign that the screen took the touch. A refused touch is
// followed by a tap on a room's button, which must neither click nor change the screen.
TEST_P(SelectionEntry, TouchesWaitForTheEntryAnimationOrTheClosedBanner) {
    const EntryTouch& t = GetParam();
    if (t.bannerClosedAt >= 0) {
        env.advanceTo(entered + t.bannerClosedAt);
        keys::set(settings(), keys::BigBannerCross, true);
    }
    env.advanceTo(entered + t.touchAt);
    env.touch(TouchPhase::Began, {480, 600});
    EXPECT_EQ(screen->touchTrail()->isActive(), t.taken);
    // Ends the touch in both cases, so the tap below starts as a new one.
    env.touch(TouchPhase::Ended, {480, 600});
    if (!t.taken) {
        env.tap(room(1), 1);
        EXPECT_EQ(clicks(), 0) << "no button either";
        EXPECT_EQ(shownAfterTheFade(), "GamePlayScenceSelection");
    }
}

// The rows sit on both sides of the moments when the state changes. With the banner open, 3.4 is
// too early, 3.6 is taken and 4.2 is refused again. A banner closed at 1.0 frees the screen
// between 1.9 and 2.1; one closed at 2.5 has to wait until after 4.
INSTANTIATE_TEST_SUITE_P(
    Entry, SelectionEntry,
    ::testing::Values(EntryTouch{-1, 0.5, false}, EntryTouch{-1, 3.4, false},
                      EntryTouch{-1, 3.6, true},
                      // each poll while the banner is open makes the screen busy again
                      EntryTouch{-1, 4.2, false}, EntryTouch{1.0, 1.9, false},
                      EntryTouch{1.0, 2.1, true}, EntryTouch{2.5, 3.4, false},
                      EntryTouch{2.5, 4.1, true}));

TEST_F(Selection, TheMoreAppsPopupHoldsTouchesUntilAPollSeesItClosed) {
    ready();
    env.tap(screen->moreGamesButton()->position(), 1);
    EXPECT_TRUE(screen->busy());
    // The default is true, so this passes only if the tap really stored false.
    EXPECT_FALSE(settings().getBool(keys::MoreAppClick.name, true));
    bool hidden = false;
    for (const auto& e : env.eventsNamed("bridge-out"))
        hidden = hidden || e.field("json").find("hideAd") != std::string::npos;
    EXPECT_TRUE(hidden);
    // The polls are timed from the opening: the key changes at 3, the screen is still busy at 3.9
    // and is free at 4.1.
    const double opened = env.now();
    env.advanceTo(opened + 3);
    env.touch(TouchPhase::Began, room(1));
    EXPECT_FALSE(screen->touchTrail()->isActive()) << "the touch is not taken";
    env.touch(TouchPhase::Ended, room(1));
    keys::set(settings(), keys::MoreAppClick, true); // as the popup's cross does
    env.advanceTo(opened + 3.9);
    EXPECT_TRUE(screen->busy()) << "until the next poll";
    env.advanceTo(opened + 4.1);
    EXPECT_FALSE(screen->busy());
    leaving();
    env.tap(room(1), 1);
    EXPECT_EQ(shownAfterTheFade(), "GamePlaySceneCleaning");
}

// Each room of the registry has its button on the selection, and it opens that room.
class SelectionButtons : public Selection, public testing::WithParamInterface<int> {};

// Runs once per registered room. The click is counted before the clock moves on, and the level of
// the opened layer proves that the right room came, not just any room.
TEST_P(SelectionButtons, OpenTheirRoom) {
    const int number = GetParam();
    ready();
    leaving();
    env.tap(room(number), 1);
    EXPECT_EQ(clicks(), 1);
    env.advance(1.1);
    const auto& shown = env.director().shownScene()->children();
    // An empty scene or a layer that is no room both give null, which the assertion below reports.
    auto* opened = shown.empty() ? nullptr : dynamic_cast<RoomLayer*>(shown.front().get());
    ASSERT_NE(opened, nullptr) << "a room is shown";
    EXPECT_EQ(opened->level(), number);
}

// Called while the list of tests is put together, before any fixture exists, so it may use only
// the registry.
std::vector<int> registeredRooms() {
    std::vector<int> numbers;
    for (const RoomEntry& r : roomRegistry())
        numbers.push_back(r.number);
    return numbers;
}

INSTANTIATE_TEST_SUITE_P(Rooms, SelectionButtons, testing::ValuesIn(registeredRooms()));

TEST_F(Selection, TheTrailFollowsADragEvenWhileBusy) {
    ready();
    // The same touch starts the trail and makes the screen busy, so the moves below arrive in the
    // busy state.
    env.touch(TouchPhase::Began, screen->moreGamesButton()->position());
    ASSERT_TRUE(screen->busy()) << "the more-games button makes the screen busy";
    EXPECT_TRUE(screen->touchTrail()->isActive());
    for (Vec2 p : {Vec2{200, 300}, Vec2{640, 120}}) {
        env.touch(TouchPhase::Moved, p);
        EXPECT_EQ(screen->touchTrail()->position(), p);
    }
    env.touch(TouchPhase::Ended, {640, 120});
    EXPECT_FALSE(screen->touchTrail()->isActive());
}

TEST_F(Selection, HomeGoesToTheMainMenu) {
    ready();
    leaving();
    env.tap(screen->homeButton()->position(), 1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(shownAfterTheFade(), "MainMenu");
}

// The selection on a scene file with only a background: no room buttons, clouds or characters,
// so their timelines have nothing to run on. The rest of the content is the demo's.
class SelectionWithoutItsNodes : public Selection {
protected:
    // The base SetUp() comes last: it builds the scene, so the file, the search path and the
    // excused names must be in place before it.
    void SetUp() override {
        env.writeFile("Selection.csb", R"({
            "root": {"name": "Selection", "children": [{"name": "bg"}]},
            "timeline": {"duration": 240,
                         "animations": [{"name": "selectionAni", "start": 0, "end": 240}],
                         "tracks": []}})");
        std::vector<std::string> paths = env.engine().files().searchPaths();
        paths.insert(paths.begin(), env.contentDir()); // ahead of the demo's Selection.csb
        env.engine().files().setSearchPaths(paths);
        // The names as the "missing" events give them: the scene's name, a slash, the node's.
        leftOut = {"Selection/btns", "Selection/clouds", "Selection/char1", "Selection/char2"};
        Selection::SetUp();
    }
};

TEST_F(SelectionWithoutItsNodes, PlaysItsEntryAndStaysUsable) {
    std::set<std::string> reported;
    // A set, so a node reported twice counts once. The comparison is exact: a node the screen did
    // not look for fails it as well as an unexpected one.
    for (const auto& e : env.eventsNamed("missing"))
        reported.insert(e.field("name"));
    ASSERT_EQ(reported, leftOut) << "the screen looked for them in this file";
    ready();          // past the buttons' and clouds' animations and the characters' first gestures
    env.advance(3.5); // and their second
    env.touch(TouchPhase::Began, {480, 600});
    EXPECT_TRUE(screen->touchTrail()->isActive()) << "the touch is taken";
    env.touch(TouchPhase::Ended, {480, 600});
    leaving();
    env.tap(screen->homeButton()->position(), 1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(shownAfterTheFade(), "MainMenu");
}

} // namespace
