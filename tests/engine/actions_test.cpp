// SPDX-License-Identifier: MIT
#include "TestEngine.h"
#include "engine/Action.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestEngine;

namespace {

// A running scene with one node to run actions on; frames are 1/30 s.
class Actions : public ::testing::Test {
protected:
    // The scene is running with the node in it before a test starts an action, so an action counts
    // from the next frame. On a node outside the tree it would wait.
    void SetUp() override {
        scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        env.runScene(scene);
    }

    // Marks the frame on which a callback ran: 1 is the first frame after the action started.
    CallFunc* mark(const std::string& label) {
        // The label is copied because the callback runs frames later, after the argument may be
        // gone; the frame number is read through the fixture only when the callback runs.
        return CallFunc::create([this, label] { marks.emplace_back(label, frame); });
    }
    // The counter goes up before the engine steps, so a callback run in that step reads its own
    // frame's number. Stepping through env.frames directly leaves the counter behind and would put
    // wrong numbers in the marks.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            env.frames(1);
        }
    }

    TestEngine env;
    Scene* scene = nullptr;
    // A plain pointer that keeps nothing alive: a test that takes the node out of the scene must
    // not use it afterwards.
    Node* node = nullptr;
    int frame = 0;
    std::vector<std::pair<std::string, int>> marks;
};

using Marks = std::vector<std::pair<std::string, int>>;

// The running sum decides the frame: 1/30 + 0.02 is 0.0533 s, or 1.6 frames, so that mark lands on
// frame 2. The next delay tops the sum up to 0.5 s, frame 15, and the last one to 1 s, frame 30.
TEST_F(Actions, DelaysLandOnTheFirstFrameThatReachesThem) {
    // At 30 frames a second: a delay of d lands on frame ceil(d * 30); a zero delay and a bare
    // callback on the first frame; leftover time of one step flows into the next, so
    // 0.5 + 0.5 lands where 1.0 does and does not drift to frame 31.
    node->runAction(Sequence::create(
        {mark("start"), Delay::create(0), mark("zero"), Delay::create(1.0 / 30), mark("one frame"),
         Delay::create(0.02), mark("0.02 more"), Delay::create(0.5 - 1.0 / 30 - 0.02), mark("half"),
         Delay::create(0.5), mark("second")}));
    // Ten frames more than the last mark needs, so a late or repeated callback shows up in the
    // list.
    frames(40);
    EXPECT_EQ(marks, (Marks{{"start", 1},
                            {"zero", 1},
                            {"one frame", 1},
                            {"0.02 more", 2},
                            {"half", 15},
                            {"second", 30}}));
}

// 0.1 has no exact binary form, so thirty rounded steps could add up to slightly more than 3 s and
// push the mark from frame 90 to 91. The 95 frames leave room to see that.
TEST_F(Actions, ManyShortStepsDoNotDrift) {
    std::vector<FiniteTimeAction*> steps;
    for (int i = 0; i < 30; ++i)
        steps.push_back(Delay::create(0.1));
    steps.push_back(mark("3 s"));
    node->runAction(Sequence::create(steps));
    frames(95);
    EXPECT_EQ(marks, (Marks{{"3 s", 90}}));
}

// The ease reshapes the progress within the 1.2 s of the three repeats but not their length, so
// the step behind it still starts on time. The callback in the middle of each round must run once
// a round however unevenly the progress advances.
TEST_F(Actions, SequencesInsideRepeatsInsideEasesFinishExactlyOnce) {
    int ticks = 0;
    auto* inner =
        Sequence::create({MoveBy::create(0.2, {10, 0}), CallFunc::create([&] { ++ticks; }),
                          MoveBy::create(0.2, {-10, 5})});
    node->runAction(Sequence::create(
        {EaseExponentialInOut::create(Repeat::create(inner, 3)), mark("after repeats")}));
    frames(60);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(marks, (Marks{{"after repeats", 36}})); // 3 * 0.4 s = 36 frames
    // A round moves by (10, 0) and then (-10, 5), a net (0, 5); three rounds give (0, 15).
    EXPECT_FLOAT_EQ(node->position().x, 0);
    EXPECT_FLOAT_EQ(node->position().y, 15);
}

// The four parts last 1.2 s, or 36 frames. Frame 18 is the midpoint, about where the first scaling
// ends, and the 30 frames after it run 12 past the end.
TEST_F(Actions, BounceEasedSequenceEndsOnItsFinalState) {
    // The bounce curve moves progress back and forth; the end state must still be exact.
    node->runAction(EaseBounceInOut::create(
        Sequence::create({Delay::create(0.3), ScaleTo::create(0.3, 1.1f), Delay::create(0.3),
                          ScaleTo::create(0.3, 1.0f)})));
    frames(18);
    EXPECT_GT(node->scaleX(), 1.0f) << "halfway the node is scaled up";
    frames(30);
    EXPECT_FLOAT_EQ(node->scaleX(), 1.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// A round is three frames long. Were the time left over at the end of a round dropped, each later
// round would start late and the tenth would miss frame 30.
TEST_F(Actions, RepeatForeverCarriesLeftoverIntoTheNextRound) {
    int rounds = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({Delay::create(0.1), CallFunc::create([&] { ++rounds; })})));
    frames(30); // 1 s: ten rounds of 0.1 s, not nine
    EXPECT_EQ(rounds, 10);
}

// An action without length uses up no time, so a repeat that went on until the frame's time was
// spent would never return. One round a frame is the limit expected here.
TEST_F(Actions, ZeroLengthRepeatForeverRunsOncePerFrame) {
    int calls = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    frames(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(Actions, StoppingInTheMiddleFreezesTheState) {
    node->runAction(MoveTo::create(1.0, {300, 0}));
    frames(15);
    const float halfway = node->position().x;
    // 15 frames are 0.5 s of the 1 s move, so half of 300.
    EXPECT_NEAR(halfway, 150, 0.5);
    node->stopAllActions();
    frames(30);
    EXPECT_FLOAT_EQ(node->position().x, halfway);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// Nothing separates "b" from the stopping callback, so the sequence has to notice the stop within
// the same step. Left running, "c" would land on frame 3 and "other" on frame 6, both well inside
// the 20 frames.
TEST_F(Actions, ACallbackThatStopsItsOwnNodeEndsTheSequence) {
    node->runAction(
        Sequence::create({mark("a"), CallFunc::create([this] { node->stopAllActions(); }),
                          mark("b"), Delay::create(0.1), mark("c")}));
    node->runAction(Sequence::create({Delay::create(0.2), mark("other")}));
    frames(20);
    EXPECT_EQ(marks, (Marks{{"a", 1}})) << "the stop also stops the node's other actions";
}

// The callback still reads its captured pointer after stopping the action it belongs to, so that
// action must stay alive until the callback returns. The new sequence is added during frame 1 and
// its 0.1 s takes frames 2, 3 and 4.
TEST_F(Actions, ACallbackMayStartNewActionsAfterStoppingAll) {
    node->runAction(Sequence::create({CallFunc::create([this] {
        node->stopAllActions();
        node->runAction(Sequence::create({Delay::create(0.1), mark("restarted")}));
    })}));
    frames(10);
    EXPECT_EQ(marks, (Marks{{"restarted", 4}})) << "the new one starts counting on the next frame";
}

// The removal comes on frame 3 and the last callback would come on frame 6. After the run only the
// scene and the flag are looked at, since the node may be gone.
TEST_F(Actions, RemovingTheNodeMidSequenceStopsItAndFreesIt) {
    bool later = false;
    node->runAction(Sequence::create(
        {Delay::create(0.1), CallFunc::create([this] { node->removeFromParent(); }),
         Delay::create(0.1), CallFunc::create([&] { later = true; })}));
    frames(20);
    EXPECT_FALSE(later);
    EXPECT_TRUE(scene->children().empty()); // and ASan sees no leak and no use after free
}

TEST_F(Actions, ActionsOnANodeNotYetInTheTreeStartWhenItEnters) {
    RefPtr<Node> waiting(Node::create()); // outlives the frame's autorelease
    waiting->runAction(Sequence::create({Delay::create(0.1), mark("entered+0.1")}));
    frames(10);
    EXPECT_TRUE(marks.empty());
    scene->addChild(waiting.get());
    frames(10);
    // Ten frames pass outside the tree without counting; the 0.1 s then takes frames 11, 12 and
    // 13.
    EXPECT_EQ(marks, (Marks{{"entered+0.1", 13}}));
}

struct Tween {
    // Becomes the end of the test's name, where googletest takes only letters, digits and
    // underscores, with no name used twice.
    const char* name;
    // A function and not a finished action, because googletest builds the parameters before the
    // fixture and its engine exist.
    std::function<FiniteTimeAction*()> make;
    // Sets the state the tween starts from, so it has to run before the action does.
    std::function<void(Node*)> prepare;
    std::function<void(Node*)> checkEnd;
};

// The parameter comes in through WithParamInterface because Actions already is a googletest Test;
// TestWithParam would bring in a second one.
class Tweens : public Actions, public ::testing::WithParamInterface<Tween> {};

TEST_P(Tweens, ReachTheirTargetExactlyAtTheEnd) {
    const Tween& tween = GetParam();
    tween.prepare(node);
    node->runAction(tween.make());
    // Frame 14 is 0.467 s, so the action must still be running; the single frame after it must
    // finish it. Ending early fails as much as ending late.
    frames(14); // 0.5 s tweens end on frame 15
    EXPECT_NE(node->numberOfRunningActions(), 0u);
    frames(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    tween.checkEnd(node);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Tweens,
    ::testing::Values(
        Tween{"MoveTo",
              [] {
                  return MoveTo::create(0.5, {10, 20});
              },
              [](Node* n) { n->setPosition(100, 100); },
              [](Node* n) {
                  EXPECT_EQ(n->position(), (Vec2{10, 20}));
              }},
        Tween{"MoveBy",
              [] {
                  return MoveBy::create(0.5, {10, -20});
              },
              [](Node* n) { n->setPosition(100, 100); },
              [](Node* n) {
                  EXPECT_EQ(n->position(), (Vec2{110, 80}));
              }},
        Tween{"ScaleTo", [] { return ScaleTo::create(0.5, 2.0f, 0.5f); }, [](Node*) {},
              [](Node* n) {
                  EXPECT_FLOAT_EQ(n->scaleX(), 2.0f);
                  EXPECT_FLOAT_EQ(n->scaleY(), 0.5f);
              }},
        Tween{"RotateBy", [] { return RotateBy::create(0.5, 360); },
              [](Node* n) { n->setRotation(10); },
              [](Node* n) {
                  // 10 + 360 is kept as 370 and not wrapped back to 10.
                  EXPECT_FLOAT_EQ(n->rotation(), 370);
              }},
        Tween{"RotateToTheShortWay", [] { return RotateTo::create(0.5, -10); },
              [](Node* n) { n->setRotation(350); },
              [](Node* n) {
                  // -10 and 350 are the same direction, so the short way is no turn at all and the
                  // value stays 350.
                  EXPECT_FLOAT_EQ(n->rotation(), 350);
              }},
        Tween{"TintTo", [] { return TintTo::create(0.5, 10, 20, 30); }, [](Node*) {},
              [](Node* n) {
                  EXPECT_EQ(n->color(), (Color3B{10, 20, 30}));
              }},
        Tween{"FadeTo", [] { return FadeTo::create(0.5, 0); }, [](Node*) {},
              [](Node* n) {
                  EXPECT_EQ(n->opacity(), 0);
              }},
        Tween{"SpawnLastsAsLongAsItsLongest",
              [] {
                  // The move is done after 0.25 s, but the spawn must still be running on frame 14
                  // because the fade lasts 0.5 s.
                  return Spawn::create({MoveTo::create(0.25, {5, 5}), FadeTo::create(0.5, 100)});
              },
              [](Node*) {},
              [](Node* n) {
                  EXPECT_EQ(n->position(), (Vec2{5, 5}));
                  EXPECT_EQ(n->opacity(), 100);
              }}),
    [](const auto& tweenInfo) { return std::string(tweenInfo.param.name); });

// Relative actions add to whatever else changed the node while they ran, and side by side
// each adds its own part.
struct OutsideChange {
    const char* name;
    std::function<FiniteTimeAction*()> make;
    std::function<void(Node*)> change; // a third of the way through the 1 s action
    Vec2 endPosition;
    float endRotation;
};

// Googletest finds this by the argument's type and prints the case's name in its messages; without
// it they would show the struct's raw bytes.
void PrintTo(const OutsideChange& c, std::ostream* os) {
    *os << c.name;
}

class RelativeActions : public Actions, public ::testing::WithParamInterface<OutsideChange> {};

TEST_P(RelativeActions, KeepWhatElseChangedTheNode) {
    const OutsideChange& c = GetParam();
    node->runAction(c.make());
    frames(10);
    c.change(node);
    // 35 frames in all, five more than the 1 s action needs.
    frames(25);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_NEAR(node->position().x, c.endPosition.x, 1e-3);
    EXPECT_NEAR(node->position().y, c.endPosition.y, 1e-3);
    EXPECT_NEAR(node->rotation(), c.endRotation, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelativeActions,
    ::testing::Values(
        // Two thirds of the move are left when the node is put at (200, 100).
        OutsideChange{"MoveByAddsTheRestToASetPosition",
                      [] {
                          // The remaining (20, -40) added to (200, 100) gives (220, 60). The
                          // rotation case works the same way: 60 of the 90 degrees are left, and
                          // 180 + 60 is 240.
                          return MoveBy::create(1.0, {30, -60});
                      },
                      [](Node* n) { n->setPosition(200, 100); },
                      {220, 60},
                      0},
        OutsideChange{"RotateByAddsTheRestToASetRotation",
                      [] { return RotateBy::create(1.0, 90); },
                      [](Node* n) { n->setRotation(180); },
                      {0, 0},
                      240},
        OutsideChange{
            "MovesSideBySideAddUp",
            [] {
                // Both moves write the same position. If each wrote the start plus its own share,
                // the later one would wipe out the other and the node would end on only one of the
                // two offsets.
                return Spawn::create({MoveBy::create(1.0, {30, 0}), MoveBy::create(1.0, {0, -60})});
            },
            [](Node*) {},
            {30, -60},
            0},
        OutsideChange{
            "RotationsSideBySideAddUp",
            [] {
                // The shorter turn ends halfway and its -30 must stay in place while the longer
                // one goes on: 90 - 30 is 60.
                return Spawn::create({RotateBy::create(1.0, 90), RotateBy::create(0.5, -30)});
            },
            [](Node*) {},
            {0, 0},
            60}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Actions, AShakeFollowsAPositionSetWhileItRuns) {
    // The hint hand's shake: down 5 and back up, a round a second, forever.
    node->runAction(RepeatForever::create(EaseExponentialInOut::create(
        Sequence::create({MoveBy::create(0.5, {0, -5}), MoveBy::create(0.5, {0, 5})}))));
    frames(10); // part way down
    node->setPosition(200, 300);
    float low = 300, high = 300;
    // 30 frames are exactly one round, so the lowest and highest points are both passed and the
    // last frame is at the same phase as the moment the position was set.
    for (int i = 0; i < 30; ++i) {
        frames(1);
        EXPECT_EQ(node->position().x, 200) << "frame " << frame;
        low = std::min(low, node->position().y);
        high = std::max(high, node->position().y);
    }
    EXPECT_NEAR(node->position().y, 300, 1e-3) << "a round later it is back where it was set";
    EXPECT_NEAR(high - low, 5, 1e-3) << "and it swung the full 5 points";
    // The node was already a little way down when it was put at 300, so the top of the swing lies
    // that much above 300 and the bottom less than 5 below. The two bounds hold whatever the phase
    // was.
    EXPECT_GE(low, 295 - 1e-3);
    EXPECT_LE(high, 305 + 1e-3);
}

TEST_F(Actions, MovesInASequenceEndExactlyOnTheirOffsets) {
    // Steps that end between frames hand their leftover time on; each still ends exactly on
    // the last one's end plus its offset, not on a sum of per-frame steps.
    struct Step {
        double seconds;
        Vec2 delta;
        Vec2 end;
    };
    // The steps end at 0.35, 0.55, 0.6 and 1 s; the first two are 10.5 and 16.5 frames, so they
    // end between frames. All coordinates are multiples of a quarter, which a float holds exactly,
    // so the ends can be compared without a tolerance.
    const std::vector<Step> steps = {{0.35, {10, -20}, {110.25, 80}},
                                     {0.2, {-2.5, 7.25}, {107.75, 87.25}},
                                     {0.05, {0.75, 0}, {108.5, 87.25}},
                                     {0.4, {-8.5, 12.75}, {100, 100}}};
    std::vector<Vec2> ends;
    std::vector<FiniteTimeAction*> parts;
    for (const Step& step : steps) {
        parts.push_back(MoveBy::create(step.seconds, step.delta));
        // Runs between two moves, so it sees the position where one has ended and before the next
        // adds its leftover time within the same frame.
        parts.push_back(CallFunc::create([&] { ends.push_back(node->position()); }));
    }
    node->setPosition(100.25f, 100);
    node->runAction(Sequence::create(parts));
    frames(40);
    // Stops the test if a callback was missed, since the loop below would read past the end of the
    // list.
    ASSERT_EQ(ends.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(ends[i], steps[i].end) << "step " << i;
}

TEST_F(Actions, RotateToGoesTheShortWayRound) {
    node->setRotation(350);
    node->runAction(RotateTo::create(1.0, 10));
    frames(15);
    // The short way is 20 degrees up, so halfway is 360, and the value runs on past it without
    // wrapping. The long way would be at 180 here.
    EXPECT_NEAR(node->rotation(), 360, 0.5) << "from 350 to 10 through 0, not back through 180";
}

TEST_F(Actions, ProgressFromToDrivesABar) {
    // The picture has to exist before the sprite that loads it is created.
    env.writePicture("bar.png", 100, 10);
    auto* bar = ProgressBar::create(Sprite::create("bar.png"));
    scene->addChild(bar);
    bar->runAction(Sequence::create({Delay::create(1.0), ProgressFromTo::create(5, 0, 100)}));
    env.frames(30 + 75); // 1 s wait, then half of the 5 s fill
    EXPECT_NEAR(bar->percentage(), 50, 0.01);
    // The fill's other 2.5 s, so it ends on frame 180.
    env.frames(75);
    EXPECT_FLOAT_EQ(bar->percentage(), 100);
}

} // namespace
