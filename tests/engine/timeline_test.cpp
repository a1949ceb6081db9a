/*
 * Plays animations from a small scene file and checks how the box they move is posed. The fixture
 * writes the file, builds both the node tree and the timeline from it, and runs the timeline as an
 * action on the root, so game frames advance it. The tests then start a range by name, step a
 * counted number of frames and read the box's position, opacity or visibility.
 */
#include "TestEngine.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestEngine;

namespace {

// "box" slides from x 0 to 60 over frames 0..60 ("slide"), fades out at 100..120 ("fade"),
// and is hidden at frame 150 ("hide": 140..160). Timeline frames run at 60 a second, game
// frames at 30, so one game frame is two timeline frames.
const char* kScene = R"({
  "root": {"children": [{"name": "holder", "children": [{"name": "box", "size": [10, 10]}]}]},
  "timeline": {
    "duration": 160,
    "animations": [{"name": "slide", "start": 0, "end": 60}, {"name": "fade", "start": 100, "end": 120},
                   {"name": "hide", "start": 140, "end": 160}],
    "tracks": [
      {"node": "box", "property": "position", "keys": [{"frame": 0, "value": [0, 0]}, {"frame": 60, "value": [60, 0]}]},
      {"node": "box", "property": "opacity", "keys": [{"frame": 100, "value": 255}, {"frame": 120, "value": 0}]},
      {"node": "box", "property": "visible", "keys": [{"frame": 140, "value": true}, {"frame": 150, "value": false}]}
    ]}})";

class Timelines : public ::testing::Test {
protected:
    // The file has to exist before the content loader is asked for it, and the box can be looked
    // up only once the tree is built.
    void SetUp() override {
        env.writeFile("anim.csb", kScene);
        Scene* scene = Scene::create();
        root = env.engine().content().createNode("anim.csb");
        scene->addChild(root);
        timeline = env.engine().content().createTimeline("anim.csb");
        root->runAction(timeline);
        box = root->findDescendant("box");
        env.runScene(scene);
    }
    TestEngine env;
    Node* root = nullptr;
    Node* box = nullptr;
    Timeline* timeline = nullptr;
};

TEST_F(Timelines, PlayOnceStopsOnTheLastFrame) {
    timeline->play("slide", false);
    env.frames(15); // 30 timeline frames
    EXPECT_NEAR(box->position().x, 30, 1e-3);
    // Twenty more game frames would reach timeline frame 70; playback stops at 60 instead and
    // keeps the pose of the last key.
    env.frames(20);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_DOUBLE_EQ(timeline->currentFrame(), 60);
    EXPECT_NEAR(box->position().x, 60, 1e-3);
}

TEST_F(Timelines, PlayLoopedWrapsToTheStart) {
    timeline->play("slide", true);
    env.frames(35); // 70 timeline frames: 10 into the second round
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_NEAR(timeline->currentFrame(), 10, 1e-6);
    EXPECT_NEAR(box->position().x, 10, 1e-3);
}

TEST_F(Timelines, GotoFrameAndPausePosesAndHolds) {
    // No frame runs before the next check, so the pose must be applied by the call itself.
    timeline->gotoFrameAndPause(30);
    EXPECT_NEAR(box->position().x, 30, 1e-3);
    box->setPosition(500, 500); // code moves the node; a paused timeline leaves it alone
    env.frames(10);
    EXPECT_EQ(box->position(), (Vec2{500, 500}));
}

TEST_F(Timelines, TracksOutsideThePlayedRangeLeaveTheirNodeAlone) {
    box->setOpacity(77);
    timeline->play("slide", false);
    // This is 80 timeline frames, well past the end of the slide, yet still only the slide's range
    // is applied.
    env.frames(40);
    EXPECT_EQ(box->opacity(), 77) << "the fade track starts at frame 100";
    timeline->play("fade", false);
    // Ten timeline frames reach 110, halfway through the fade: 255 / 2 = 127.5, hence the
    // tolerance of 1.
    env.frames(5);
    EXPECT_NEAR(box->opacity(), 128, 1);
    timeline->play("hide", false);
    // Frame 148, just before the key that hides the box; two more game frames make it 152. A
    // boolean has no in-between values.
    env.frames(4);
    EXPECT_TRUE(box->isVisible());
    env.frames(2);
    EXPECT_FALSE(box->isVisible()) << "the step key at frame 150 was crossed";
}

TEST_F(Timelines, SeveralTimelinesRunOnOneNode) {
    // Made from the same file, but with a range and current frame of its own.
    Timeline* second = env.engine().content().createTimeline("anim.csb");
    root->runAction(second);
    timeline->play("slide", true);
    second->play("fade", false);
    env.frames(5);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    EXPECT_LT(box->opacity(), 255);
    EXPECT_GT(box->position().x, 0);
}

TEST_F(Timelines, AMissingAnimationIsReportedAndChangesNothing) {
    // A starting frame other than 0 shows that the failed play neither rewinds nor moves the
    // timeline.
    timeline->gotoFrameAndPause(30);
    timeline->play("nope", true);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_DOUBLE_EQ(timeline->currentFrame(), 30);
    ASSERT_EQ(env.eventsNamed("missing").size(), 1u);
    EXPECT_EQ(env.eventsNamed("missing")[0].field("name"), "anim.csb: nope");
}

} // namespace
