// SPDX-License-Identifier: MIT
#include "RoomPlay.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomLayer.h"

#include <gtest/gtest.h>
#include <string>

using namespace engine;
using testing_support::RoomTest;

namespace {

class Bathroom : public RoomTest {
protected:
    void SetUp() override { enterRoom(3); }
};

// One sponge, one button, two steps: while the tub is due, the sponge over the mirror counts
// nothing and the mirror stays dirty; the same button then serves the mirror.
TEST_F(Bathroom, TheMirrorWaitsForTheTubThoughTheyShareTheSponge) {
    playUntilAvailable("tub");
    EXPECT_FALSE(room->isAvailable("mirror"));
    Node* dirt = find("mirror/dustMirror");
    env.touch(TouchPhase::Began, centre("btns/btn4"));
    env.wiggle(centre("mirror"), 50);
    EXPECT_FLOAT_EQ(room->fill(), 0);
    EXPECT_EQ(dirt->opacity(), 255);
    env.wiggle(centre("dustTub"), 50);
    EXPECT_NEAR(room->fill(), 0.2f, 1e-4) << "the tub's moves only";
    env.touch(TouchPhase::Ended, centre("dustTub"));
    env.advance(0.5);
    playUntilAvailable("mirror");
    EXPECT_FALSE(room->isAvailable("tub"));
    drag("btns/btn4", "mirror", 20);
    EXPECT_EQ(dirt->opacity(), 235);
}

// The cleaner changes no layer; it turns to 65 degrees at its first contact and, let go, takes
// its resting pose before it flies back.
TEST_F(Bathroom, TheCleanerTurnsAtFirstContactAndIsResetWhenLetGo) {
    playUntilAvailable("sinkCleaner");
    Node* cleaner = find("cleaner");
    env.touch(TouchPhase::Began, centre("cleaner"));
    EXPECT_FLOAT_EQ(cleaner->scaleX(), 1);
    env.wiggle(centre("dummySink"), 10);
    EXPECT_FLOAT_EQ(cleaner->rotation(), 65);
    EXPECT_EQ(find("zoomIn/sink/dustSink1")->opacity(), 255);
    EXPECT_NEAR(room->fill(), 0.04f, 1e-4);
    env.touch(TouchPhase::Ended, centre("dummySink"));
    EXPECT_NEAR(cleaner->scaleX(), 0.482f, 1e-5);
    EXPECT_NEAR(cleaner->rotation(), 0.1f, 1e-5);
    env.advance(0.5);
    EXPECT_NEAR(cleaner->position().x, 45.37f, 1e-3);
    EXPECT_NEAR(cleaner->position().y, 126.41f, 1e-3);
}

// Each move of the sponge lowers both dirt layers and raises both foams.
TEST_F(Bathroom, TheSpongeTurnsTwoDirtLayersIntoTwoFoams) {
    playUntilAvailable("sinkSponge");
    drag("sponge2", "dummySink", 30);
    for (const char* dirt : {"zoomIn/sink/dustSink1", "zoomIn/sink/dustSink2"})
        EXPECT_EQ(find(dirt)->opacity(), 225) << dirt;
    for (const char* foam : {"zoomIn/sink/foam1", "zoomIn/sink/foam2"})
        EXPECT_EQ(find(foam)->opacity(), 30) << foam;
    EXPECT_NEAR(find("sponge2")->scaleX(), 0.3842f, 1e-5) << "reset when let go";
}

// The tap runs from the rinse's first contact, through a release, until the foam is gone.
TEST_F(Bathroom, TheWaterfallRunsAcrossAReleaseUntilTheRinseIsDone) {
    playUntilAvailable("sinkRinse");
    auto* fall = dynamic_cast<ParticleSystem*>(find("zoomIn/sink/null/waterFall"));
    ASSERT_NE(fall, nullptr);
    EXPECT_FALSE(fall->isActive());
    drag("brush", "dummySink", 100);
    env.advance(0.5);
    EXPECT_TRUE(fall->isActive()) << "kept across the release";
    drag("brush", "dummySink", 151, false);
    EXPECT_FALSE(room->isAvailable("sinkRinse"));
    EXPECT_FALSE(fall->isActive());
    for (const char* foam : {"zoomIn/sink/foam1", "zoomIn/sink/foam2"})
        EXPECT_EQ(find(foam)->opacity(), 0) << foam;
    env.touch(TouchPhase::Ended, centre("dummySink"));
}

TEST_F(Bathroom, TheBarMovesOverTheSinkWithTheCloseUp) {
    EXPECT_EQ(find("bar")->position(), (Vec2{711.17f, 505.8f}));
    playUntilAvailable("sinkCleaner");
    EXPECT_EQ(find("bar")->position(), (Vec2{809.17f, 505.8f}));
}

// Three categories, two pages each; every category decorated shows the done button, which
// ends the level.
TEST_F(Bathroom, DecoratingTheWallTheFloorAndTheMirrorEndsTheLevel) {
    playAll();
    tap("buttonGrid/btn1");
    const Vec2 first = gridPicture(0);
    tap("grid/down");
    tap("grid/down");
    EXPECT_EQ(gridPicture(0), first) << "down twice on two pages comes back to the first";
    const char* targets[] = {"wall", "floor", "mirror"};
    for (int c = 0; c < 3; ++c) {
        tap("buttonGrid/btn" + std::to_string(c + 1));
        EXPECT_FALSE(room->levelEnd()->isDoneActive());
        env.touch(TouchPhase::Began, gridPicture(c));
        env.touch(TouchPhase::Moved, centre("rect" + std::to_string(c + 1)));
        env.touch(TouchPhase::Ended, centre("rect" + std::to_string(c + 1)));
        env.advance(1);
        auto* target = dynamic_cast<Sprite*>(find(targets[c]));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->fileName().rfind("level3/item_" + std::to_string(c) + "/", 0), 0u)
            << target->fileName();
    }
    EXPECT_TRUE(room->levelEnd()->isDoneActive());
    tap("doneBtn");
    EXPECT_EQ(room->mainTimeline()->currentAnimation(), "btnsGo");
    env.advance(2.1);
    EXPECT_TRUE(levelUpShown());
}

} // namespace
