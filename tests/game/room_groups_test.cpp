// SPDX-License-Identifier: MIT
#include "RoomPlay.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "rooms/RoomLayer.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;
using testing_support::animates;
using testing_support::RoomTest;

namespace {

// How a picked thing comes up: shown, brought to the front (local z-order 1), or posed by the
// paused main timeline alone.
enum class PickUp { Shown, Raised, Posed };

// Every group of things dragged one by one into a container, in every built room: the frame
// the main timeline pauses at while each thing is held, how it comes up, where the hint hand
// points, the container, the main timeline's animations of thing k (`animations` + "Move" + k
// drops it, `animations` + "Ani" + k invites it) and the sound of a drop.
struct Group {
    int level;
    const char* group;
    const char* prefix; // the things are prefix + 1, prefix + 2, ...
    std::vector<int> pauseFrames;
    PickUp pickUp;
    Vec2 hint;
    const char* container;
    const char* animations;
    const char* dropSound;
    bool firstInvitationLoops = true;
};

void PrintTo(const Group& g, std::ostream* os) {
    *os << "room " << g.level << " " << g.group;
}

constexpr PickUp kShown = PickUp::Shown, kRaised = PickUp::Raised, kPosed = PickUp::Posed;
// The frames the main timeline pauses at, thing by thing.
const std::vector<int> kLoose{70, 170, 270, 370}, kFridge{620, 720, 820, 920},
    kClothes{570, 670, 770, 870}, kToys{1070, 1170, 1270, 1370}, kPlates{570, 670, 770, 870},
    kFlowers{1420, 1520, 1620};
constexpr const char* kInBasket = "sounds/level1/put-in-basket.mp3";
constexpr const char* kPieces = "sounds/level1/pieces-move.mp3";

const Group kGroups[] = {
    {1, "items", "item", kLoose, kShown, {253, 172}, "basket", "item", kInBasket},
    {1, "fridgeItems", "fItem", kFridge, kRaised, {253, 172}, "basket_0", "fitem", kPieces},
    {2, "items", "item", kLoose, kShown, {339, 172}, "basket", "item", kInBasket},
    {2, "clothes", "cloth", kClothes, kPosed, {381, 135}, "basket_0", "cloth", kPieces},
    {2, "toys", "toy", kToys, kPosed, {349, 145}, "box", "toy", kPieces},
    {3, "items", "item", kLoose, kShown, {341, 199}, "basket", "item", kInBasket},
    {4, "items", "item", kLoose, kShown, {339, 172}, "basket", "item", kInBasket},
    // The first plate is invited once.
    {4, "plates", "plate", kPlates, kPosed, {381, 135}, "basket_0", "plate", kPieces, false},
    {4, "flowers", "flower", kFlowers, kPosed, {494, 255}, "dummyFlower", "flower", kPieces},
};

class Groups : public RoomTest, public ::testing::WithParamInterface<Group> {
protected:
    void SetUp() override {
        enterRoom(GetParam().level);
        playUntilAvailable(GetParam().group);
    }
    std::string thing(std::size_t k) const { return GetParam().prefix + std::to_string(k + 1); }
    // The main timeline's animation that drops ("Move") or invites ("Ani") thing k.
    std::string animation(const char* what, std::size_t k) const {
        return GetParam().animations + std::string(what) + std::to_string(k + 1);
    }
};

// Each thing in turn: invited, picked up in its pose with the hint hand on the group's point,
// dropped by its first touch of the container; the next one can be taken a second later.
TEST_P(Groups, TakeEachThingInItsPoseIntoItsContainer) {
    const Group& g = GetParam();
    Timeline* main = room->mainTimeline();
    expectInvited(animates(animation("Ani", 0).c_str(), g.firstInvitationLoops));
    for (std::size_t k = 0; k < g.pauseFrames.size(); ++k) {
        SCOPED_TRACE(thing(k));
        Node* n = find(thing(k));
        ASSERT_NE(n, nullptr);
        n->setVisible(false);
        n->setLocalZOrder(0);
        const Vec2 at = centre(thing(k));
        env.touch(TouchPhase::Began, at);
        ASSERT_TRUE(room->isHeld(g.group));
        EXPECT_EQ(n->isVisible(), g.pickUp == PickUp::Shown);
        EXPECT_EQ(n->localZOrder(), g.pickUp == PickUp::Raised ? 1 : 0);
        EXPECT_FALSE(main->isPlaying());
        EXPECT_DOUBLE_EQ(main->currentFrame(), g.pauseFrames[k]);
        Sprite* hand = room->hintHand();
        EXPECT_TRUE(hand->isVisible());
        EXPECT_NEAR(hand->position().x, g.hint.x, 0.01);
        EXPECT_NEAR(hand->position().y, g.hint.y, 5.01);
        n->setVisible(true);

        const int drops = effects(g.dropSound);
        env.touch(TouchPhase::Moved, centre(g.container));
        EXPECT_FALSE(room->isHeld(g.group)) << "dropped at its first touch of " << g.container;
        env.touch(TouchPhase::Ended, centre(g.container));
        env.frames(1);
        EXPECT_EQ(main->currentAnimation(), animation("Move", k));
        EXPECT_EQ(effects(g.dropSound), drops + 1);
        if (k + 1 == g.pauseFrames.size())
            break;
        env.advance(0.85);
        env.touch(TouchPhase::Began, centre(thing(k + 1)));
        EXPECT_FALSE(room->isHeld(g.group)) << "the next one waits a second";
        env.touch(TouchPhase::Ended, centre(thing(k + 1)));
        env.advance(0.2);
        expectInvited(animates(animation("Ani", k + 1).c_str()));
    }
    EXPECT_FALSE(room->isAvailable(g.group));
}

// A thing let go away from the container flies back to where it lay and is invited again,
// looped.
TEST_P(Groups, AThingLetGoElsewhereFliesHomeAndIsInvitedAgain) {
    const Group& g = GetParam();
    Node* n = find(thing(0));
    ASSERT_NE(n, nullptr);
    const Vec2 home = n->position();
    env.touch(TouchPhase::Began, centre(thing(0)));
    env.touch(TouchPhase::Moved, {480, 600});
    ASSERT_TRUE(room->isHeld(g.group)) << "the container is elsewhere";
    env.touch(TouchPhase::Ended, {480, 600});
    EXPECT_FALSE(room->hintHand()->isVisible());
    env.advance(0.3);
    EXPECT_EQ(n->position(), home);
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    expectInvited(animates(animation("Ani", 0).c_str()));
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, Groups, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<Group>& param) {
                             return "Room" + std::to_string(param.param.level) + "_" +
                                    param.param.group;
                         });

} // namespace
