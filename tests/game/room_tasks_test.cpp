// SPDX-License-Identifier: MIT
#include "GameScreen.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"
#include "rooms/DropStep.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomLayer.h"
#include "rooms/RoomTables.h"
#include "rooms/TapStep.h"
#include "rooms/ToolStep.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using namespace beats;
using testing_support::GameContentTest;

namespace {

// A room made for these tests, from a small scene file: what the built rooms do not use yet
// (one tool in two steps, several layers a move, a computed hint, a piece dropped on its
// place, an ending without a done button) played on the same frame.
class FixtureRoom : public RoomLayer {
public:
    using RoomLayer::init;
    // The tasks in a layout are unique pointers, so it cannot be copied: it comes by pointer and
    // its contents are moved out. Do not use the caller's layout after this call.
    bool init(PhysicsWorld* world, Layout* layout) { return initRoom(world, std::move(*layout)); }
};

// The foam starts at opacity 0 because the first step raises it, while the dust starts opaque and
// is worn away. bar1 is anchored at its left edge with an x scale of 0, so it begins with no width
// and widens to the right.
constexpr const char* kScene = R"({"root": {"name": "fixture", "children": [
  {"name": "dust1", "kind": "sprite", "picture": "box.png", "position": [300, 300]},
  {"name": "dust2", "kind": "sprite", "picture": "box.png", "position": [600, 300]},
  {"name": "foam", "kind": "sprite", "picture": "box.png", "position": [300, 300], "opacity": 0},
  {"name": "fall", "kind": "particle", "file": "particles/moveParticle.plist",
   "position": [600, 350]},
  {"name": "piece", "kind": "sprite", "picture": "box.png", "position": [200, 100]},
  {"name": "place", "position": [700, 100], "size": [60, 60]},
  {"name": "sponge", "kind": "sprite", "picture": "box.png", "position": [900, 300],
   "visible": false},
  {"name": "bar", "kind": "sprite", "picture": "box.png", "position": [480, 600],
   "children": [{"name": "bar1", "kind": "sprite", "picture": "box.png", "anchor": [0, 0.5],
                 "scale": [0, 1]}]},
  {"name": "btns", "children": [
    {"name": "btn1", "kind": "sprite", "picture": "box.png", "position": [900, 550]},
    {"name": "btn2", "kind": "sprite", "picture": "box.png", "position": [900, 450],
     "children": [{"name": "item", "kind": "sprite", "picture": "box.png"}]}]}]},
 "timeline": {"duration": 100, "animations": [
   {"name": "btnsCome", "start": 0, "end": 10}, {"name": "btnAni1", "start": 10, "end": 20},
   {"name": "btnAni2", "start": 20, "end": 30}, {"name": "pieceMove", "start": 30, "end": 40}],
  "tracks": []}})";

class RoomTasks : public GameContentTest {
protected:
    void SetUp() override {
        env.writeFile("fixture_room.csb", kScene);
        env.writePicture("box.png", 40, 40);
    }
    void TearDown() override {
        for (const auto& e : env.eventsNamed("missing"))
            if (e.field("name").rfind("room 9", 0) == 0)
                ADD_FAILURE() << "missing " << e.field("what") << " " << e.field("name");
    }

    // The fixture room's table with `tasks`, the rooms' entry and an ending without a done
    // button.
    static RoomLayer::Layout layoutWith(std::vector<std::unique_ptr<RoomTask>> tasks,
                                        bool nextShown = false) {
        RoomLayer::Layout layout;
        layout.level = 9; // no room of the game, nor one after it: the fixture is a last room
        layout.sceneFile = layout.panelFile = "fixture_room.csb";
        layout.corners = {.moreGames = {40, 600},
                          .home = {110, 600},
                          .sound = {180, 600},
                          .next = {250, 600},
                          .camera = {320, 600},
                          .nextShown = nextShown};
        layout.entry = rooms::panelEntry();
        layout.levelEnd = std::make_unique<LevelEnd>(LevelEnd::Rules{.doneButton = false});
        layout.tasks = std::move(tasks);
        // The rooms' entry invites "btn1"; here it starts nothing.
        layout.tasks.push_back(
            std::make_unique<TapStep>(TapStep::Rules{.id = "btn1", .node = "btns/btn1"}));
        return layout;
    }
    // The room of `layout`, built and not entered.
    FixtureRoom* made(RoomLayer::Layout layout) {
        Scene* scene = Scene::createWithPhysics();
        room = createAutoreleased<FixtureRoom>(scene->physicsWorld(), &layout);
        EXPECT_NE(room, nullptr);
        if (room)
            scene->addChild(room);
        scene_ = scene;
        return room;
    }
    // Builds the room of `layout`, enters it and closes its big banner.
    void enter(RoomLayer::Layout layout) {
        ASSERT_NE(made(std::move(layout)), nullptr);
        env.runScene(scene_);
        env.advance(6.5);
        settings().setBool("BigBannerCross", true);
        env.advance(2.1);
        ASSERT_FALSE(room->popupOpen());
    }
    void build(std::vector<std::unique_ptr<RoomTask>> tasks, bool nextShown = false) {
        enter(layoutWith(std::move(tasks), nextShown));
    }
    Node* node(const std::string& name) { return room->node(name); }

    FixtureRoom* room = nullptr;

private:
    Scene* scene_ = nullptr;
};

// Two steps share the sponge and its button; only the available one scrubs, each move of the
// first changes three layers, the second changes only the bar, and the first contact of every
// drag turns the sponge.
TEST_F(RoomTasks, OneToolInTwoStepsScrubsOnlyTheAvailableOne) {
    std::vector<std::unique_ptr<RoomTask>> tasks;
    // perMove is left out for the two dust layers and gives -1: 50 moves take them from 255 to
    // 205, while foam with +1 goes from 0 to 50. Completion makes the second step available, which
    // is how the shared sponge passes from tub to mirror.
    tasks.push_back(std::make_unique<ToolStep>(ToolStep::Rules{
        .id = "tub",
        .tool = "sponge",
        .button = "btn2",
        .hint = {0, 20},
        .hintFrom = "dust1",
        .target = "dust1",
        .changes = {{.layer = "dust1"}, {.layer = "dust2"}, {.layer = "foam", .perMove = +1}},
        .firstContact = {rotate("sponge", 65)},
        .rest = {900, 300},
        .completion = {available("mirror")},
        .release = {rotate("sponge", 0)}}));
    tasks.push_back(std::make_unique<ToolStep>(
        ToolStep::Rules{.id = "mirror",
                        .tool = "sponge",
                        .button = "btn2",
                        .target = "dust2",
                        .firstContact = {restartParticle("fall")},
                        .completed = {stopParticle("fall"), scale("sponge", 0.4f)},
                        .released = {scale("sponge", 0.5f)},
                        .rest = {900, 300}}));
    build(std::move(tasks));
    room->task("tub")->makeAvailable();
    node("dust1")->setPosition(320, 310); // the hint follows the node, wherever it is now

    const Vec2 button = node("btns/btn2")->worldBoundingBox().center();
    env.touch(TouchPhase::Began, button);
    EXPECT_TRUE(room->isHeld("tub"));
    EXPECT_FALSE(room->isHeld("mirror"));
    // The hint is dust1's position at pick-up plus the offset: (320, 310) + (0, 20) = (320, 330).
    // A position remembered from the scene file would give (300, 320).
    EXPECT_NEAR(room->hintHand()->position().x, 320, 0.01);
    EXPECT_NEAR(room->hintHand()->position().y, 330, 0.01);
    env.wiggle({320, 310}, 50, 2);
    // 50 of 250 moves is 0.2; counting once for each of the three layers would give 0.6.
    EXPECT_NEAR(room->fill(), 0.2f, 1e-4) << "one step counts each move";
    EXPECT_EQ(node("dust1")->opacity(), 205);
    EXPECT_EQ(node("dust2")->opacity(), 205);
    EXPECT_EQ(node("foam")->opacity(), 50);
    EXPECT_FLOAT_EQ(node("sponge")->rotation(), 65);
    env.touch(TouchPhase::Ended, {320, 310});
    env.advance(0.5);
    EXPECT_FLOAT_EQ(node("sponge")->rotation(), 0);

    env.touch(TouchPhase::Began, button);
    // The 50 moves of the first drag still count, so 50 + 201 = 251 completes the step.
    env.wiggle({320, 310}, 201, 2);
    EXPECT_FLOAT_EQ(node("sponge")->rotation(), 65) << "every drag's first contact";
    EXPECT_FALSE(room->isAvailable("tub"));
    // One point a move would leave dust1 at 255 - 251 = 4 and foam at 251, so the expected 0 and
    // 255 also need completion to bring the layers to their end values.
    EXPECT_EQ(node("dust1")->opacity(), 0);
    EXPECT_EQ(node("foam")->opacity(), 255);
    env.touch(TouchPhase::Ended, {320, 310});
    env.advance(0.5);
    ASSERT_TRUE(room->isAvailable("mirror"));

    // The first step has already changed dust2, so its value is read here and not assumed to be
    // 255.
    const int dust2 = node("dust2")->opacity();
    env.touch(TouchPhase::Began, button);
    EXPECT_TRUE(room->isHeld("mirror"));
    env.wiggle({600, 300}, 10, 2);
    // The bar starts again from empty for this step: 10 / 250 = 0.04.
    EXPECT_NEAR(room->fill(), 0.04f, 1e-4);
    EXPECT_EQ(node("dust2")->opacity(), dust2) << "a step without layers changes only the bar";
    auto* fall = dynamic_cast<ParticleSystem*>(node("fall"));
    ASSERT_NE(fall, nullptr);
    EXPECT_TRUE(fall->isActive()) << "started at the first contact";
    env.touch(TouchPhase::Ended, {600, 300});
    // No time has passed since the touch ended, so this sees `released` acting at once; the turn
    // back of the first step is read after 0.5 s.
    EXPECT_FLOAT_EQ(node("sponge")->scaleX(), 0.5f) << "set before the tool goes home";
    env.advance(0.5);
    EXPECT_TRUE(fall->isActive()) << "a release leaves what the first contact started";

    env.touch(TouchPhase::Began, button);
    env.wiggle({600, 300}, 241, 2);
    EXPECT_FALSE(room->isAvailable("mirror"));
    EXPECT_FALSE(fall->isActive());
    EXPECT_FLOAT_EQ(node("sponge")->scaleX(), 0.4f) << "at completion, before the move to rest";
    env.touch(TouchPhase::Ended, {600, 300});
}

// The fixture is room 9, after which there is no room: a next button shown anyway does
// nothing, and the room plays on with its listeners and actions.
TEST_F(RoomTasks, ANextButtonWithoutItsRoomDoesNothing) {
    build({}, true);
    // The count from before the tap is the reference: listeners dropped or added by the tap would
    // show as a difference.
    const std::size_t listeners = env.engine().events().listenerCount();
    env.touch(TouchPhase::Began, {250, 600});
    env.touch(TouchPhase::Ended, {250, 600});
    env.advance(1.1);
    EXPECT_EQ(env.director().shownScene()->children().front().get(), room);
    EXPECT_EQ(env.engine().events().listenerCount(), listeners);
    EXPECT_GT(room->numberOfRunningActions(), 0u) << "its character loop still runs";
}

class DropSteps : public RoomTasks {
protected:
    void SetUp() override {
        RoomTasks::SetUp();
        std::vector<std::unique_ptr<RoomTask>> tasks;
        tasks.push_back(std::make_unique<DropStep>(
            DropStep::Rules{.id = "piece",
                            .piece = "piece",
                            .hint = {454, 185},
                            .place = "place",
                            .dropped = {mainPlays("pieceMove"), wait(1), endLevel()},
                            .home = {200, 100}}));
        RoomLayer::Layout layout = layoutWith(std::move(tasks));
        layout.levelEnd = std::make_unique<LevelEnd>(LevelEnd::Rules{.doneButton = false});
        enter(std::move(layout));
        room->task("piece")->makeAvailable();
    }
};

TEST_F(DropSteps, TheFirstOverlapEndsTheLevelWithoutScrubbing) {
    env.touch(TouchPhase::Began, {200, 100});
    EXPECT_TRUE(room->isHeld("piece"));
    // The picture is 40 wide and is held at its centre: at x 450 it spans 430 to 470 and misses
    // the place near 700, at 690 it spans 670 to 710 and overlaps.
    env.touch(TouchPhase::Moved, {450, 100});
    EXPECT_TRUE(room->isHeld("piece")) << "not there yet";
    env.touch(TouchPhase::Moved, {690, 100});
    // The finger is still down here: the overlap during a move completes the step, not the end of
    // the touch.
    EXPECT_FALSE(room->isHeld("piece"));
    EXPECT_FALSE(room->isAvailable("piece"));
    EXPECT_FLOAT_EQ(room->fill(), 0);
    env.touch(TouchPhase::Ended, {690, 100});
    env.advance(3.2);
    bool popup = false;
    for (const auto& c : room->children())
        popup = popup || className(*c) == "LevelUp";
    EXPECT_TRUE(popup) << "the ending needs no done button";
}

TEST_F(DropSteps, AReleasedPieceFliesHomeAndCanBeTakenAgain) {
    env.touch(TouchPhase::Began, {200, 100});
    env.touch(TouchPhase::Moved, {450, 200});
    env.touch(TouchPhase::Ended, {450, 200});
    // The touch gate is closed while the piece flies, so it cannot be grabbed on the way; 0.3 s
    // later it lies exactly on `home` and the gate is open again.
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    env.advance(0.3);
    EXPECT_EQ(node("piece")->position(), (Vec2{200, 100}));
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    env.touch(TouchPhase::Began, {200, 100});
    EXPECT_TRUE(room->isHeld("piece"));
    env.touch(TouchPhase::Ended, {200, 100});
}

// A task without nodes that holds something when told, and counts the level's endings it
// was told of.
class Bare final : public RoomTask {
public:
    explicit Bare(std::string id) : RoomTask(std::move(id)) {}
    void hold() { held_ = true; }
    void levelEnding() override { ++endings; }
    int endings = 0;

private:
    void bindNodes() override {}
};

// A frame whose invariants are broken, and what validate() says of it.
struct BrokenFrame {
    const char* name;
    std::vector<const char*> ids; // of Bare tasks, before the fixture's "btn1"
    std::vector<std::size_t> holding;
    bool levelEnd;
    const char* wrong; // after "room 9 (fixture_room.csb): "; "" for a sound frame
};

class FrameInvariants : public RoomTasks, public ::testing::WithParamInterface<BrokenFrame> {};

TEST_P(FrameInvariants, AreSaidWithTheRoomAndWhatIsWrong) {
    const BrokenFrame& f = GetParam();
    std::vector<std::unique_ptr<RoomTask>> tasks;
    std::vector<Bare*> bare;
    for (const char* id : f.ids) {
        tasks.push_back(std::make_unique<Bare>(id));
        bare.push_back(static_cast<Bare*>(tasks.back().get()));
    }
    RoomLayer::Layout layout = layoutWith(std::move(tasks));
    if (!f.levelEnd)
        layout.levelEnd.reset();
    ASSERT_NE(made(std::move(layout)), nullptr);
    for (std::size_t i : f.holding)
        bare[i]->hold();
    const std::string wrong = *f.wrong ? std::string("room 9 (fixture_room.csb): ") + f.wrong : "";
    EXPECT_EQ(room->validate(), wrong);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FrameInvariants,
    ::testing::Values(
        BrokenFrame{"OneTaskHolding", {"a", "b"}, {1}, true, ""},
        BrokenFrame{"TwoTasksHolding",
                    {"a", "b", "c"},
                    {0, 2},
                    true,
                    R"(only one task may hold something, and "a", "c" do)"},
        BrokenFrame{"DuplicateIds", {"a", "b", "a", "a"}, {}, true, R"(two tasks have the id "a")"},
        BrokenFrame{
            "ATaskNamedAsTheLevelEnd", {"done"}, {}, true, R"(two tasks have the id "done")"},
        BrokenFrame{"ATaskWithoutId", {""}, {}, true, "a task has no id"},
        BrokenFrame{"NoLevelEnd", {"a"}, {}, false, "it has no level end"},
        BrokenFrame{"AllAtOnce",
                    {"btn1", "a"},
                    {0, 1},
                    false,
                    R"(two tasks have the id "btn1"; only one task may hold something, and )"
                    R"("btn1", "a" do; it has no level end)"}),
    [](const ::testing::TestParamInfo<BrokenFrame>& param) { return param.param.name; });

// In a build without NDEBUG the room checks itself every frame: a frame broken while it plays
// stops the game at the next frame with what is wrong, which fails tests and the runner's runs.
TEST_F(RoomTasks, ABrokenFrameStopsADebugBuildAtTheNextFrame) {
#ifdef NDEBUG
    GTEST_SKIP() << "the room checks itself only in builds without NDEBUG";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::unique_ptr<RoomTask>> tasks;
    tasks.push_back(std::make_unique<Bare>("a"));
    tasks.push_back(std::make_unique<Bare>("b"));
    build(std::move(tasks));
    static_cast<Bare*>(room->task("a"))->hold();
    env.frames(1);
    static_cast<Bare*>(room->task("b"))->hold();
    EXPECT_DEATH(env.frames(1), "the room's frame is broken: room 9 .fixture_room.csb.: only one "
                                "task may hold something, and \"a\", \"b\" do");
#endif
}

// The level's end tells every task of the room, whatever its id or place.
TEST_F(RoomTasks, TheLevelsEndTellsEveryTask) {
    std::vector<std::unique_ptr<RoomTask>> tasks;
    tasks.push_back(std::make_unique<Bare>("first"));
    tasks.push_back(std::make_unique<Bare>("decoration"));
    tasks.push_back(std::make_unique<Bare>("last"));
    build(std::move(tasks));
    room->levelEnd()->finish();
    for (const char* id : {"first", "decoration", "last"})
        EXPECT_EQ(static_cast<Bare*>(room->task(id))->endings, 1) << id;
}

// What the frame takes from the table beyond its tasks: the entry's beats, which are checked
// like any row's, and the values set over the scene file once built.
TEST_F(RoomTasks, TheEntryAndTheNodeSettingsComeFromTheTable) {
    std::vector<std::unique_ptr<RoomTask>> tasks;
    tasks.push_back(std::make_unique<TapStep>(TapStep::Rules{.id = "piece", .node = "piece"}));
    RoomLayer::Layout layout = layoutWith(std::move(tasks));
    layout.entry = {panelPlays("btnAni2"), wait(1), available("piece"),
                    sound("sounds/fixture/first.mp3")};
    layout.nodeSettings = {
        {.node = "dust1", .position = Vec2{310, 320}, .scale = 0.5f, .opacity = 100, .zOrder = 3},
        {.node = "dust2", .opacity = 0},
        {.node = "nowhere", .scale = 2}};
    layout.keptNodes = {"place"};
    enter(std::move(layout));

    EXPECT_TRUE(room->isAvailable("piece"));
    EXPECT_FALSE(room->isAvailable("btn1")) << "the rooms' first task is the rooms' entry's";
    EXPECT_EQ(env.played("sounds/fixture/first.mp3"), 1);
    EXPECT_EQ(env.played("sounds/level1/speaking/dustBin.mp3"), 0);
    EXPECT_EQ(room->needs().panelAnimations, (std::set<std::string>{"btnAni2"}));
    EXPECT_EQ(node("dust1")->position(), (Vec2{310, 320}));
    EXPECT_FLOAT_EQ(node("dust1")->scaleX(), 0.5f);
    EXPECT_EQ(node("dust1")->opacity(), 100);
    EXPECT_EQ(node("dust1")->localZOrder(), 3);
    EXPECT_EQ(node("dust2")->opacity(), 0);
    EXPECT_FLOAT_EQ(node("dust2")->scaleX(), 1) << "only what its row says";
    EXPECT_EQ(room->needs().nodes.count("place"), 1u);
    EXPECT_EQ(room->needs().nodes.count("nowhere"), 0u) << "a setting is not a need";
}

// An entry naming what the room lacks is reported as its row, "entry", like any other.
TEST_F(RoomTasks, AnEntryNamingWhatIsNotThereIsReportedAsTheEntryRow) {
    RoomLayer::Layout layout = layoutWith({});
    layout.entry = {panelPlays("btnsGone"), available("nobody")};
    layout.keptNodes = {"gone"};
    made(std::move(layout));
    std::vector<std::string> reported;
    for (const auto& e : env.eventsNamed("missing"))
        reported.push_back(e.field("what") + " " + e.field("name"));
    env.clearEvents();
    EXPECT_EQ(reported,
              (std::vector<std::string>{"animation room 9 (fixture_room.csb), entry: btns btnsGone",
                                        "step room 9 (fixture_room.csb), entry: nobody",
                                        "node room 9 (fixture_room.csb), scene: gone"}));
}

} // namespace
