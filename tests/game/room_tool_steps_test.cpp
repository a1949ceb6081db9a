// SPDX-License-Identifier: MIT
#include "RoomPlay.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "rooms/RoomLayer.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;
using testing_support::animates;
using testing_support::Invitation;
using testing_support::pulses;
using testing_support::RoomTest;

namespace {

// Every tool step of every built room: what picks the tool up, the tool itself, what it
// scrubs, where the hint hand points once it is held.
struct ToolRow {
    int level;
    const char* step;
    // The node the child touches to take the tool. For a panel step it is a button such as
    // btns/btn2, while a loose tool such as brush1 is named both here and in `tool`.
    const char* pickedBy;
    const char* tool;
    // The node whose centre the tests scrub over. It need not be the one that is seen to change:
    // brush1 in room 1 scrubs dummyCrack, while kCompletions watches door/crack.
    const char* target;
    Vec2 hint;
    const char* hintFrom = nullptr; // the hint is this node's position at pick-up + `hint`
};

// A row is found by its level and step together, so a step name must be unique within its room but
// may come back in another. The tool does not identify the step: in room 3 the sponge serves both
// tub and mirror, and the cleaner both sinkCleaner and toiletCleaner.
const ToolRow kToolSteps[] = {
    {1, "wiper", "btns/btn2", "wiper", "water", {362, 82}},
    {1, "brushDust", "btns/btn3", "brushDust", "dust", {480, 124}},
    {1, "towel", "btns/btn4", "towel", "dustFridge", {838, 365}},
    {1, "brush1", "brush1", "brush1", "dummyCrack", {874, 340}},
    {1, "sponge", "btns/btn4", "sponge", "dustCabnet", {635, 475}},
    {2, "wiper", "btns/btn2", "wiper", "water", {415, 95}},
    {2, "brushDust", "btns/btn3", "brushDust", "dust", {502, 143}},
    {2, "sponge", "btns/btn4", "sponge", "dustCabnet", {505, 444}},
    {2, "brushSpider", "btns/btn5", "brushSpider", "spider", {800, 474}},
    {2, "brush1", "brush1", "brush1", "dummyCrack", {507, 273}},
    {2, "pencil1", "pencil1", "pencil1", "dummyColor1", {471, 317}},
    {2, "pencil2", "pencil2", "pencil2", "dummyColor2", {456, 338}},
    {2, "pencil3", "pencil3", "pencil3", "dummyColor3", {443, 358}},
    {3, "wiper", "btns/btn2", "wiper", "water", {450, 108}},
    {3, "brushDust", "btns/btn3", "brushDust", "dust", {544, 157}},
    {3, "tub", "btns/btn4", "sponge", "dustTub", {718, 279}},
    {3, "mirror", "btns/btn4", "sponge", "mirror", {124, 429}},
    {3, "brushSpider", "btns/btn5", "brushSpider", "spider", {0, 20}, "spider"},
    {3, "brush1", "brush1", "brush1", "dummyCrack", {472, 389}},
    {3, "sinkCleaner", "cleaner", "cleaner", "dummySink", {198, 327}},
    {3, "sinkSponge", "sponge2", "sponge2", "dummySink", {198, 327}},
    {3, "sinkRinse", "brush", "brush", "dummySink", {198, 327}},
    {3, "toiletCleaner", "cleaner", "cleaner", "dummyComode", {430, 299}},
    {3, "toiletSponge", "sponge2", "sponge2", "dummyComode", {430, 299}},
    {3, "toiletRinse", "brush", "brush", "dummyComode", {430, 299}},
    {4, "towel", "towel", "towel", "water", {407, 188}},
    {4, "brushDust", "btns/btn3", "brushDust", "dust", {411, 140}},
    {4, "sponge", "btns/btn4", "sponge", "dummyTable", {584, 249}},
    {4, "brushSpider", "btns/btn5", "brushSpider", "spider", {445, 475}},
    {4, "brush1", "brush1", "brush1", "dummyTable", {600, 255}},
    {4, "shower", "shower", "shower", "mirror", {104, 453}},
};

// Every table's rows print as their room and step.
template <typename Row>
requires requires(const Row& r) {
    // Only types with both members match, so other parameter types are left to GoogleTest's own
    // printing.
    r.level;
    r.step;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << "room " << row.level << " " << row.step;
}

// Searches the table in order and returns a reference into it, which stays valid because the table
// is a constant of static lifetime. An unknown pair marks the test failed without stopping it, and
// the first row is handed back so that the caller still has a valid reference.
const ToolRow& toolStep(int level, const std::string& step) {
    for (const ToolRow& row : kToolSteps)
        if (row.level == level && row.step == step)
            return row;
    ADD_FAILURE() << "no tool step " << step << " in room " << level;
    return kToolSteps[0];
}

// GoogleTest accepts only letters, digits and underscores in parameter names and needs them unique
// within a suite, so step names must keep to those characters. Level 3 and "tub" give Room3_tub.
std::string rowName(int level, const std::string& step) {
    return "Room" + std::to_string(level) + "_" + step;
}

// A tool's pose as the child sees it, where the room sets one: its scale and its turn.
struct Pose {
    // An empty member means the row makes no claim and expectPose skips it. {0.3842f} gives a
    // scale alone, while {0.482f, 0.1f} gives a scale and then a rotation.
    std::optional<float> scale{}, rotation{};
};

void expectPose(Node* tool, const Pose& pose, const char* when) {
    // Asks whether a value is present, not whether it is non-zero, so a wanted scale of 0 would
    // still be compared. Only the x scale is looked at.
    if (pose.scale) {
        EXPECT_NEAR(tool->scaleX(), *pose.scale, 1e-5) << when;
    }
    if (pose.rotation) {
        EXPECT_NEAR(tool->rotation(), *pose.rotation, 1e-5) << when;
    }
}

// Each TEST_P on this fixture runs once for every row of kToolSteps, with the row read through
// GetParam.
class ToolSteps : public RoomTest, public ::testing::WithParamInterface<ToolRow> {};

// The bar counts moves, not distance or time: from empty, 250 overlapping moves fill it and
// the 251st completes the step, however the moves are split between drags.
TEST_P(ToolSteps, CompleteOnThe251stOverlappingMoveAcrossARelease) {
    const ToolRow& row = GetParam();
    enterRoom(row.level);
    playUntilAvailable(row.step);
    // The fractions checked below hold only if the bar starts empty.
    ASSERT_FLOAT_EQ(room->fill(), 0);
    // Playing up to this step may already have completed others, so the sound is counted from here
    // and only the difference matters.
    const int completions = effects("sounds/completion.mp3");

    drag(row.pickedBy, row.target, 100);
    EXPECT_TRUE(room->isAvailable(row.step));
    // 100 of 250 moves is 0.4. The tolerance leaves room for float rounding.
    EXPECT_NEAR(room->fill(), 0.4f, 1e-4);
    // Time for the released tool to get home. The assertion then stops the test if the touch gate
    // is still closed, since a second drag would prove nothing.
    env.advance(0.5);
    ASSERT_TRUE(Animations::isSceneTouchEnable()) << "the tool is home again";

    // Passing false leaves the finger down after the last move, so the single Moved below still
    // belongs to this drag. With the first drag this makes 100 + 150 = 250 moves.
    drag(row.pickedBy, row.target, 150, false);
    EXPECT_TRUE(room->isAvailable(row.step)) << "250 moves fill the bar but do not complete";
    // At least 1 rather than exactly 1, so the check does not depend on how the float rounds at a
    // full bar.
    EXPECT_GE(room->fill(), 1.0f);
    EXPECT_EQ(effects("sounds/completion.mp3"), completions);

    env.touch(TouchPhase::Moved, centre(row.target));
    EXPECT_FALSE(room->isAvailable(row.step)) << "the 251st move completes";
    EXPECT_FALSE(room->isHeld(row.step));
    EXPECT_FLOAT_EQ(room->fill(), 0);
    EXPECT_FALSE(find("bar")->isVisible());
    EXPECT_EQ(effects("sounds/completion.mp3"), completions + 1);
    // Ends the touch that the second drag left open. By now the step is complete, so this release
    // is not what completes it.
    env.touch(TouchPhase::Ended, centre(row.target));
}

// While the tool is held the hand stands at the step's hint point, give or take its 5-point
// shake (set mid-shake, the shake goes on from there).
TEST_P(ToolSteps, TheHintHandPointsAtTheStepWhileItsToolIsHeld) {
    const ToolRow& row = GetParam();
    enterRoom(row.level);
    playUntilAvailable(row.step);
    // Read before the touch, because a relative hint counts from where the node stands at pick-up.
    // For brushSpider in room 3, a spider at (x, y) gives (x, y + 20); a row without `hintFrom`
    // gives the point outright.
    const Vec2 hint = row.hintFrom ? find(row.hintFrom)->position() + row.hint : row.hint;
    env.touch(TouchPhase::Began, centre(row.pickedBy));
    env.advance(0.3);
    ASSERT_TRUE(room->isHeld(row.step));
    Sprite* hand = room->hintHand();
    EXPECT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->position().x, hint.x, 0.01);
    // The shake runs along y, so x is held to 0.01 while y is allowed the 5 points plus the same
    // 0.01.
    EXPECT_NEAR(hand->position().y, hint.y, 5.01);
    env.touch(TouchPhase::Ended, centre(row.pickedBy));
}

// Adding a row to kToolSteps adds a case to both tests above, and the row's name appears at the
// end of the test's full name.
INSTANTIATE_TEST_SUITE_P(EveryRoom, ToolSteps, ::testing::ValuesIn(kToolSteps),
                         [](const ::testing::TestParamInfo<ToolRow>& param) {
                             return rowName(param.param.level, param.param.step);
                         });

// Each table below has a row for every step of kToolSteps, and the test plays that step.
template <typename Row>
class EachToolStep : public RoomTest, public ::testing::WithParamInterface<Row> {
protected:
    // Goes from the table's own row to its ToolRow, so the tables below need not repeat what is
    // touched or scrubbed. The `this->` is required because GetParam comes from a base class that
    // depends on Row.
    const ToolRow& step() { return toolStep(this->GetParam().level, this->GetParam().step); }
    // Has to run before anything is looked up or touched: it enters the step's room and plays on
    // until the step can be taken.
    void enterTheStep() {
        enterRoom(step().level);
        playUntilAvailable(step().step);
    }
    // Looks up the tool itself, not what it is picked up by, so for a panel step this is the node
    // that scrubs and not its button.
    Node* tool() { return find(step().tool); }
};

template <typename Row> std::string stepName(const ::testing::TestParamInfo<Row>& info) {
    return rowName(info.param.level, info.param.step);
}

// These paths are matched against the effects that were played, so they must equal the paths the
// rooms use.
constexpr const char* kRub = "sounds/level1/colour-rubing.mp3";
constexpr const char* kDust = "sounds/level1/dust-clean.mp3";
constexpr const char* kSpray = "sounds/level1/drop.mp3";
constexpr const char* kShower = "sounds/level1/spray-sound.mp3";

// Held and scrubbing: the particles that run (each stopped when the tool is let go), the sound that
// starts at the first contact, the tool's pose, and the pose of the room, the main timeline paused
// on the step's frame.
struct Held {
    int level;
    const char* step;
    std::vector<const char*> particles;
    // Rows that stop after their particles expect the rubbing sound.
    const char* sound = kRub;
    Pose pose{};
    // Frames count from 0, so a negative value can stand for "not checked".
    int pauseFrame = -1; // none: the main timeline is left as it was
};

// The fields are positional, so a row that needs a later one must spell out those before it:
// pencil1 writes kRub and an empty pose only to reach its frame, 1570. Two particle names in one
// row mean that both must run together.
const Held kHeld[] = {
    {1, "wiper", {"bubblesWater"}},
    {1, "brushDust", {"dustParticle"}, kDust},
    {1, "towel", {"bubblesFridge"}},
    {1, "brush1", {"paintStar"}, kRub, {.scale = 1}},
    {1, "sponge", {"bubblesCabnet"}},
    {2, "wiper", {"bubblesWater"}},
    {2, "brushDust", {"dustParticle"}, kDust},
    {2, "sponge", {"bubblesCabnet"}},
    {2, "brushSpider", {"dustSpider"}, kDust},
    {2, "brush1", {"paintStar"}, kRub, {.scale = 0.83f}},
    {2, "pencil1", {"paintStar2"}, kRub, {}, 1570},
    {2, "pencil2", {"paintStar2"}, kRub, {}, 1620},
    {2, "pencil3", {"paintStar2"}, kRub, {}, 1670},
    {3, "wiper", {"bubblesWater"}},
    {3, "brushDust", {"dustParticle"}, kDust},
    {3, "tub", {"bubblesTub"}},
    {3, "mirror", {"bubblesMirror"}},
    {3, "brushSpider", {"dustSpider"}, kDust},
    {3, "brush1", {"paintStar"}, kRub, {.scale = 0.83f}},
    {3, "sinkCleaner", {"cleaner/drop"}, kSpray, {.scale = 1, .rotation = 65}, 670},
    {3, "sinkSponge", {"bubblesSink"}, kRub, {.scale = 1}, 720},
    {3, "sinkRinse", {"bubblesSink"}, kRub, {.scale = 1}, 770},
    {3, "toiletCleaner", {"cleaner/drop"}, kSpray, {.scale = 1, .rotation = 65}, 920},
    {3, "toiletSponge", {"bubblesComode"}, kRub, {.scale = 1}, 970},
    {3, "toiletRinse", {"bubblesComode"}, kRub, {.scale = 1}, 1020},
    {4, "towel", {"bubblesWater", "towel/towelDrops"}, kRub, {}, 1070},
    {4, "brushDust", {"dustParticle"}, kDust},
    {4, "sponge", {"bubblesTable"}},
    {4, "brushSpider", {"dustSpider"}, kDust},
    {4, "brush1", {"paintStar"}, kRub, {.scale = 0.83f}},
    {4, "shower", {"bubblesMirror", "shower/showerDrops"}, kShower, {}, 1270},
};

using HeldTools = EachToolStep<Held>;

TEST_P(HeldTools, ScrubInTheirPoseWithTheirSoundAndParticles) {
    // Brush1 in room 1 pulses between 1.0 and 1.1 and is held at 1, so a touch at the wrong moment
    // would find the right scale already there. The loop below waits for another value, up to 60
    // frames, so that the pose check shows the pick-up setting it.
    const Held& row = GetParam();
    enterTheStep();
    // Taken while what invites it has its scale away from the held one, where it has.
    for (int i = 0; i < 60 && row.pose.scale && tool()->scaleX() == *row.pose.scale; ++i)
        env.frames(1);
    // Taken before the touch. Ten scrubbing moves follow, yet the count may rise by only one,
    // which shows that the sound is started once and not again at each move.
    const int sounds = effects(row.sound);
    std::vector<ParticleSystem*> particles;
    for (const char* name : row.particles) {
        // The cast gives null when the named node is not a particle system, and the assertion
        // stops the test before the pointer is used.
        particles.push_back(dynamic_cast<ParticleSystem*>(find(name)));
        ASSERT_NE(particles.back(), nullptr) << name;
        EXPECT_FALSE(particles.back()->isActive()) << name;
    }
    env.touch(TouchPhase::Began, centre(step().pickedBy));
    env.wiggle(centre(step().target), 10);
    ASSERT_TRUE(room->isHeld(row.step));
    EXPECT_TRUE(tool()->isVisible());
    EXPECT_EQ(effects(row.sound), sounds + 1) << "from the first contact";
    for (ParticleSystem* p : particles)
        EXPECT_TRUE(p->isActive()) << p->name();
    expectPose(tool(), row.pose, "held");
    // Rows without a frame say nothing about the main timeline, so neither its state nor its
    // position is checked for them.
    if (row.pauseFrame >= 0) {
        EXPECT_FALSE(room->mainTimeline()->isPlaying());
        EXPECT_DOUBLE_EQ(room->mainTimeline()->currentFrame(), row.pauseFrame);
    }
    env.touch(TouchPhase::Ended, centre(step().target));
    for (ParticleSystem* p : particles)
        EXPECT_FALSE(p->isActive()) << p->name() << " stopped when let go";
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, HeldTools, ::testing::ValuesIn(kHeld), stepName<Held>);

// Let go: the tool's pose at once, where it flies, whether it is still seen there (a panel
// tool goes back into its button) and what invites the child to take it again.
struct Release {
    int level;
    const char* step;
    // Where the tool stands 0.3 s after it is let go, to within a thousandth of a point on each
    // axis.
    Vec2 home;
    bool shownAtHome;
    Invitation invitation;
    Pose pose{};
};

// The poses are those of the tool at rest, not in the hand: sinkCleaner is held at scale 1 and
// rotation 65 in kHeld, and must be back at 0.482 and 0.1 here. Towel in room 4 is the exception
// among the tools without a button, as it is not seen at home.
const Release kReleases[] = {
    {1, "wiper", {48, 310}, false, pulses("btns/btn2")},
    {1, "brushDust", {56, 376}, false, pulses("btns/btn3")},
    {1, "towel", {50, 223}, false, pulses("btns/btn4")},
    {1, "brush1", {663, 85}, true, pulses("brush1", 1.0f, 1.1f)},
    {1, "sponge", {50, 223}, false, pulses("btns/btn4")},
    {2, "wiper", {878, 351}, false, pulses("btns/btn2")},
    {2, "brushDust", {915, 294}, false, pulses("btns/btn3")},
    {2, "sponge", {900, 203}, false, pulses("btns/btn4")},
    {2, "brushSpider", {890, 120}, false, pulses("btns/btn5")},
    {2, "brush1", {360, 71}, true, pulses("brush1", 0.83f, 0.93f)},
    {2, "pencil1", {329.27f, 152.09f}, true, animates("pencilAni1")},
    {2, "pencil2", {419.84f, 152.09f}, true, animates("pencilAni2")},
    {2, "pencil3", {510.42f, 152.09f}, true, animates("pencilAni3")},
    {3, "wiper", {878, 351}, false, pulses("btns/btn2")},
    {3, "brushDust", {915, 294}, false, pulses("btns/btn3")},
    {3, "tub", {900, 203}, false, pulses("btns/btn4")},
    {3, "mirror", {900, 203}, false, pulses("btns/btn4")},
    {3, "brushSpider", {890, 120}, false, pulses("btns/btn5")},
    {3, "brush1", {360, 71}, true, pulses("brush1", 0.83f, 0.93f)},
    {3, "sinkCleaner", {45.37f, 126.41f}, true, animates("cleanerAni"), {0.482f, 0.1f}},
    {3, "sinkSponge", {118.17f, 123.16f}, true, animates("spongeAni"), {0.3842f}},
    {3, "sinkRinse", {216.47f, 123.16f}, true, animates("brushAni"), {0.4395f}},
    {3, "toiletCleaner", {272.75f, 126.41f}, true, animates("cleanerAni2"), {0.482f, 0.1f}},
    {3, "toiletSponge", {345.55f, 123.16f}, true, animates("spongeAni2"), {0.3842f}},
    {3, "toiletRinse", {443.85f, 123.16f}, true, animates("brushAni2"), {0.4395f}},
    {4, "towel", {428, 107}, false, animates("towelAni")},
    {4, "brushDust", {915, 294}, false, pulses("btns/btn3")},
    {4, "sponge", {900, 203}, false, pulses("btns/btn4")},
    {4, "brushSpider", {890, 120}, false, pulses("btns/btn5")},
    {4, "brush1", {360, 71}, true, pulses("brush1", 0.83f, 0.93f)},
    {4, "shower", {157, 94}, true, animates("showerAni")},
};

using ReleasedTools = EachToolStep<Release>;

TEST_P(ReleasedTools, GoHomeAndAreInvitedAgain) {
    const Release& row = GetParam();
    enterTheStep();
    env.touch(TouchPhase::Began, centre(step().pickedBy));
    // Ten moves are far below the 250 that fill the bar, so the release leaves the step unfinished
    // and it has to be offered again.
    env.wiggle(centre(step().target), 10);
    env.touch(TouchPhase::Ended, centre(step().target));
    // Checked before any time passes, so the pose must be set by the release itself and not by the
    // flight home.
    expectPose(tool(), row.pose, "let go");
    env.advance(0.3);
    EXPECT_NEAR(tool()->position().x, row.home.x, 1e-3);
    EXPECT_NEAR(tool()->position().y, row.home.y, 1e-3);
    // Position is checked at 0.3 s but visibility only at 0.5 s, so a panel tool may still be seen
    // for a moment after it arrives.
    env.advance(0.2);
    EXPECT_EQ(tool()->isVisible(), row.shownAtHome);
    EXPECT_TRUE(room->isAvailable(row.step));
    expectInvited(row.invitation);
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, ReleasedTools, ::testing::ValuesIn(kReleases),
                         stepName<Release>);

// What becomes of the step's first layer as the bar fills (none: the step has no layer): it
// stays, goes at completion, or goes once the bar passes four fifths.
enum class Layer { Stays, GoesWhenDone, GoesAtFourFifths };

// Completed: the layer, the tool's pose at once, where it rests and whether it is seen there.
struct Completion {
    int level;
    const char* step;
    // Null for the two cleaner steps of room 3, whose layer checks are then skipped.
    const char* layer;
    Layer fate;
    Vec2 rest;
    // The node's visible flag, not whether it is within the screen: brush1 rests at a negative y
    // and still counts as shown.
    bool shownAtRest;
    Pose pose{};
};

// Short names that keep each row of the table on one line.
constexpr Layer kStays = Layer::Stays, kGoes = Layer::GoesAtFourFifths;

// Compare `rest` with `home` in kReleases. Panel tools, pencils and the sink and toilet tools end
// where a release takes them, but brush1 and the shower leave: brush1 in room 1 goes home to y 85
// and rests at y -285 once its step is done.
const Completion kCompletions[] = {
    {1, "wiper", "water", kStays, {48, 310}, false},
    {1, "brushDust", "dust", kGoes, {56, 376}, false},
    {1, "towel", "dustFridge", kStays, {50, 223}, false},
    {1, "brush1", "door/crack", kStays, {663, -285}, true},
    {1, "sponge", "dustCabnet", kStays, {50, 223}, false},
    {2, "wiper", "water", kStays, {878, 351}, false},
    {2, "brushDust", "dust", kGoes, {915, 294}, false},
    {2, "sponge", "dustCabnet", kStays, {900, 203}, false},
    {2, "brushSpider", "spider", kGoes, {890, 120}, false},
    {2, "brush1", "bg/crack", kStays, {360, -285}, true},
    {2, "pencil1", "paintng/color1", kStays, {329.27f, 152.09f}, true},
    {2, "pencil2", "paintng/color2", kStays, {419.84f, 152.09f}, true},
    {2, "pencil3", "paintng/color3", kStays, {510.42f, 152.09f}, true},
    {3, "wiper", "water", kStays, {878, 351}, false},
    {3, "brushDust", "dust", kGoes, {915, 294}, false},
    {3, "tub", "dustTub", kStays, {900, 203}, false},
    {3, "mirror", "mirror/dustMirror", kStays, {900, 203}, false},
    {3, "brushSpider", "spider", kGoes, {890, 120}, false},
    {3, "brush1", "comode/crack", kStays, {360, -285}, true},
    {3, "sinkCleaner", nullptr, kStays, {45.37f, 126.41f}, true, {0.482f, 0.1f}},
    {3, "sinkSponge", "zoomIn/sink/dustSink1", kStays, {118.17f, 123.16f}, true, {0.3842f}},
    {3, "sinkRinse", "zoomIn/sink/foam1", kStays, {216.47f, 123.16f}, true, {0.4395f}},
    {3, "toiletCleaner", nullptr, kStays, {272.75f, 126.41f}, true, {0.482f, 0.1f}},
    {3, "toiletSponge", "zoomIn_0/comode/dustcomode1", kStays, {345.55f, 123.16f}, true, {0.3842f}},
    {3, "toiletRinse", "zoomIn_0/comode/foam1", kStays, {443.85f, 123.16f}, true, {0.4395f}},
    {4, "towel", "water", kStays, {428, 107}, false},
    {4, "brushDust", "dust", kGoes, {915, 294}, false},
    {4, "sponge", "table/dustTable", kStays, {900, 203}, false},
    {4, "brushSpider", "spider", kGoes, {890, 120}, false},
    {4, "brush1", "table/color", kStays, {360, -285}, true},
    {4, "shower", "mirror/dustMirror", kStays, {157, -294}, true},
};

using CompletedTools = EachToolStep<Completion>;

TEST_P(CompletedTools, LeaveTheirLayerAsTheRoomSaysAndRest) {
    const Completion& row = GetParam();
    enterTheStep();
    Node* layer = row.layer ? find(row.layer) : nullptr;
    // Remembered before the first touch. A layer that is hidden from the start is expected to stay
    // hidden at each check, whatever its fate.
    const bool shown = layer && layer->isVisible();
    // Expects the layer as it was at the start unless `goes` is set. The fill is printed on
    // failure to show how far the bar had come.
    const auto expectLayer = [&](bool goes, const char* when) {
        if (layer) {
            EXPECT_EQ(layer->isVisible(), shown && !goes) << when << ", at " << room->fill();
        }
    };
    env.touch(TouchPhase::Began, centre(step().pickedBy));
    // 199 of 250 moves is 0.796, just short of four fifths.
    env.wiggle(centre(step().target), 199);
    expectLayer(false, "below four fifths");
    // Three more make 202 moves, or 0.808. This steps clear over move 200, where the fill is 0.8
    // and rounding could decide the result.
    env.wiggle(centre(step().target), 3);
    expectLayer(row.fate == Layer::GoesAtFourFifths, "past four fifths");
    // 202 + 48 = 250 moves fill the bar, and the Moved that follows is the 251st, which completes
    // the step.
    env.wiggle(centre(step().target), 48);
    env.touch(TouchPhase::Moved, centre(step().target));
    ASSERT_FALSE(room->isAvailable(row.step));
    // Both of the other fates have the layer gone by now, so only Stays expects it unchanged.
    expectLayer(row.fate != Layer::Stays, "done");
    expectPose(tool(), row.pose, "done");
    env.touch(TouchPhase::Ended, centre(step().target));
    // The position is checked 0.25 s after the finger lifts and visibility 0.5 s later, so hiding
    // may follow the arrival.
    env.advance(0.25);
    EXPECT_NEAR(tool()->position().x, row.rest.x, 1e-3);
    EXPECT_NEAR(tool()->position().y, row.rest.y, 1e-3);
    env.advance(0.5);
    EXPECT_EQ(tool()->isVisible(), row.shownAtRest);
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, CompletedTools, ::testing::ValuesIn(kCompletions),
                         stepName<Completion>);

} // namespace
