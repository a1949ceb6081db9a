// SPDX-License-Identifier: MIT
#include "TestEngine.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

// The tracks acting within a range of frames are exactly those that act at some frame of it,
// keys on the range's edges, a hair inside or outside them, included.
TEST(TimelineTracks, ThoseActingWithinARangeAreThoseActingAtItsFrames) {
    constexpr double tol = Timeline::kFrameTolerance;
    auto track = [](std::vector<double> frames) {
        TimelineData::Track t;
        for (double frame : frames)
            t.keys.push_back({frame, {}, true, {}});
        return t;
    };
    TimelineData data;
    data.tracks = {
        track({0, 10 - 2 * tol}),  // 0: ends before 10
        track({0, 10 - tol / 2}),  // 1: ends a hair before 10
        track({0, 10}),            // 2: ends on 10
        track({20, 30}),           // 3: starts on 20
        track({20 + tol / 2, 30}), // 4: starts a hair after 20
        track({20 + 2 * tol, 30}), // 5: starts after 20
        track({0, 30}),            // 6: spans 10..20
        track({12, 13, 15}),       // 7: inside
        track({15}),               // 8: one key inside
        track({25}),               // 9: one key after
        track({}),                 // 10: no keys
        track({5, 9, 21, 40}),     // 11: keys either side, none inside
    };
    struct Case {
        double first, last;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {10, 20, {1, 2, 3, 4, 6, 7, 8, 11}},
        {15, 15, {6, 7, 8, 11}},
        {10 + 2 * tol, 20 - 2 * tol, {6, 7, 8, 11}},
        {20 + tol, 20 + tol, {3, 4, 5, 6, 11}},
        {0, 0, {0, 1, 2, 6}},
        {31, 39, {11}},
        {41, 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        const std::vector<std::uint32_t> acting = tracksActingWithin(data, c.first, c.last);
        EXPECT_EQ(acting, c.expected);
        // The frames where tracks begin and end to act, as far as they fall in the range.
        std::vector<double> frames = {c.first, c.last};
        for (const auto& t : data.tracks)
            for (const auto& key : t.keys)
                for (double frame : {key.frame - tol, key.frame, key.frame + tol})
                    frames.push_back(std::clamp(frame, c.first, c.last));
        std::vector<std::uint32_t> walked; // what a walk of every track touches there
        for (std::uint32_t i = 0; i < data.tracks.size(); ++i)
            if (std::any_of(frames.begin(), frames.end(),
                            [&](double frame) { return actsAt(data.tracks[i], frame); }))
                walked.push_back(i);
        EXPECT_EQ(acting, walked);
    }
}

// Playing an animation poses the tree as posing each of its frames by hand does: the tracks of
// the animation's range are the tracks of each of its frames. Keys lie on the animations'
// edges and a hair either side of them, and two tracks drive the same property.
TEST(TimelineTracks, PlayingPosesAsPosingEachFrameDoes) {
    const char* scene = R"({
  "root": {"children": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}, {"name": "e"}]},
  "timeline": {
    "duration": 60,
    "animations": [{"name": "first", "start": 0, "end": 20}, {"name": "second", "start": 20, "end": 40},
                   {"name": "late", "start": 41, "end": 60}, {"name": "still", "start": 30, "end": 30}],
    "tracks": [
      {"node": "a", "property": "position", "keys": [{"frame": 0, "value": [0, 0]}, {"frame": 20, "value": [40, 10]}]},
      {"node": "a", "property": "position", "keys": [{"frame": 15, "value": [5, 5]}, {"frame": 25, "value": [9, 1]}]},
      {"node": "b", "property": "opacity", "keys": [{"frame": 20.0000005, "value": 255}, {"frame": 40, "value": 3}]},
      {"node": "c", "property": "rotation", "keys": [{"frame": 5, "value": 0}, {"frame": 19.9999995, "value": 90}]},
      {"node": "c", "property": "scale", "keys": [{"frame": 10, "value": 1}, {"frame": 30, "value": [2, 3]}, {"frame": 50, "value": 0.5}]},
      {"node": "d", "property": "visible", "keys": [{"frame": 40.0000005, "value": false}, {"frame": 45, "value": true}]},
      {"node": "e", "property": "position", "keys": [{"frame": 41, "value": [1, 2]}, {"frame": 60.0000009, "value": [7, 8]}]},
      {"node": "e", "property": "opacity", "keys": [{"frame": 30, "value": 100}]}
    ]}})";
    TestEngine env;
    env.writeFile("poses.csb", scene);
    Scene* root = Scene::create();
    Node* played = env.engine().content().createNode("poses.csb");
    Node* posed = env.engine().content().createNode("poses.csb");
    root->addChild(played);
    root->addChild(posed);
    Timeline* player = env.engine().content().createTimeline("poses.csb");
    Timeline* poser = env.engine().content().createTimeline("poses.csb");
    played->runAction(player);
    posed->runAction(poser);
    env.runScene(root);
    auto expectSamePose = [&](const std::string& when) {
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            SCOPED_TRACE(when + ", node " + name);
            const Node* p = played->findDescendant(name);
            const Node* q = posed->findDescendant(name);
            EXPECT_EQ(p->position(), q->position());
            EXPECT_EQ(p->scaleX(), q->scaleX());
            EXPECT_EQ(p->scaleY(), q->scaleY());
            EXPECT_EQ(p->rotation(), q->rotation());
            EXPECT_EQ(p->opacity(), q->opacity());
            EXPECT_EQ(p->isVisible(), q->isVisible());
        }
    };
    for (const char* animation : {"first", "second", "late", "still"}) {
        for (const bool loop : {false, true}) {
            player->play(animation, loop);
            poser->gotoFrameAndPause(player->currentFrame());
            expectSamePose(std::string(animation) + " at its start");
            for (int frame = 1; frame <= 14; ++frame) {
                env.frames(1);
                poser->gotoFrameAndPause(player->currentFrame());
                expectSamePose(std::string(animation) + (loop ? " looped" : "") + " after " +
                               std::to_string(frame) + " frames");
            }
        }
    }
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
