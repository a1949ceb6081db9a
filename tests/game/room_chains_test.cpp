// SPDX-License-Identifier: MIT
#include "RoomPlay.h"
#include "engine/Timeline.h"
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

// Every link of every room's chain: when a task ends (a tool's bar full, a group's last thing
// dropped, a button or the hammer tapped), how long the room takes before the next task can be
// played, and what invites the child to it. The last link of a room starts an animation
// instead (the decoration's buttons, the pillows).
struct Link {
    int level;
    const char* done;
    const char* next; // the task that becomes available; null for `animation`
    double after;     // seconds from the touch that ended `done`
    Invitation invitation{};
    const char* animation = nullptr; // on the main timeline, at `after`, for the last link
    std::optional<Vec2> brushLies{}; // where the brush that comes in lies when it is due
    bool panelGoes = false;          // the tool panel leaves the screen meanwhile
};

void PrintTo(const Link& link, std::ostream* os) {
    *os << "room " << link.level << " " << link.done;
}

const Link kLinks[] = {
    {1, "btn1", "items", 1.0, animates("itemAni1")},
    {1, "items", "wiper", 3.0, pulses("btns/btn2")},
    {1, "wiper", "brushDust", 1.6, pulses("btns/btn3")},
    {1, "brushDust", "fridgeItems", 3.4, animates("fitemAni1")},
    {1, "fridgeItems", "towel", 2.7, pulses("btns/btn4")},
    {1, "towel", "btn5", 1.4, pulses("btns/btn5")},
    {1, "btn5", "blow1", 2.0, animates("hammerAni1")},
    // The hammer's first invitation loops; the next two play once.
    {1, "blow1", "blow2", 3.5, animates("hammerAni2", false)},
    {1, "blow2", "blow3", 3.5, animates("hammerAni3", false)},
    {1, "blow3", "brush1", 6.5, pulses("brush1", 1.0f, 1.1f), nullptr, Vec2{663, 85}},
    {1, "brush1", "sponge", 1.4, pulses("btns/btn4")},
    {1, "sponge", nullptr, 1.6, {}, "btnsCome", {}, true},

    {2, "btn1", "items", 1.0, animates("itemAni1")},
    {2, "items", "clothes", 4.0, animates("clothAni1")},
    {2, "clothes", "toys", 3.7, animates("toyAni1")},
    {2, "toys", "wiper", 2.7, pulses("btns/btn2")},
    {2, "wiper", "brushDust", 1.6, pulses("btns/btn3")},
    {2, "brushDust", "sponge", 1.4, pulses("btns/btn4")},
    {2, "sponge", "brushSpider", 1.6, pulses("btns/btn5")},
    {2, "brushSpider", "brush1", 2.9, pulses("brush1", 0.83f, 0.93f), nullptr, Vec2{360, 71}, true},
    {2, "brush1", "pencil1", 2.4, animates("pencilAni1")},
    {2, "pencil1", "pencil2", 1.4, animates("pencilAni2")},
    {2, "pencil2", "pencil3", 1.4, animates("pencilAni3")},
    {2, "pencil3", "needle", 3.4, animates("needleAni")},
    {2, "needle", nullptr, 5.0, {}, "gridPiloowCome"},

    {3, "btn1", "items", 1.0, animates("itemAni1")},
    {3, "items", "wiper", 3.0, pulses("btns/btn2")},
    {3, "wiper", "brushDust", 1.6, pulses("btns/btn3")},
    {3, "brushDust", "tub", 1.4, pulses("btns/btn4")},
    {3, "tub", "mirror", 2.6, pulses("btns/btn4")},
    {3, "mirror", "brushSpider", 1.6, pulses("btns/btn5")},
    {3, "brushSpider", "brush1", 3.9, pulses("brush1", 0.83f, 0.93f), nullptr, Vec2{360, 71}, true},
    {3, "brush1", "sinkCleaner", 2.4, animates("cleanerAni")},
    {3, "sinkCleaner", "sinkSponge", 1.4, animates("spongeAni")},
    {3, "sinkSponge", "sinkRinse", 1.4, animates("brushAni")},
    {3, "sinkRinse", "toiletCleaner", 4.4, animates("cleanerAni2")},
    {3, "toiletCleaner", "toiletSponge", 1.4, animates("spongeAni2")},
    {3, "toiletSponge", "toiletRinse", 1.4, animates("brushAni2")},
    {3, "toiletRinse", nullptr, 3.4, {}, "btnsCome"},

    {4, "btn1", "items", 1.0, animates("itemAni1")},
    {4, "items", "plates", 4.0, animates("plateAni1", false)},
    {4, "plates", "btn2", 2.7, pulses("btns/btn2")},
    {4, "btn2", "towel", 1.0, animates("towelAni")},
    {4, "towel", "brushDust", 2.6, pulses("btns/btn3")},
    {4, "brushDust", "sponge", 1.4, pulses("btns/btn4")},
    {4, "sponge", "brushSpider", 1.6, pulses("btns/btn5")},
    {4, "brushSpider", "brush1", 2.9, pulses("brush1", 0.83f, 0.93f), nullptr, Vec2{360, 71}, true},
    {4, "brush1", "shower", 3.4, animates("showerAni")},
    {4, "shower", "flowers", 3.4, animates("flowerAni1")},
    {4, "flowers", "cell", 3.7, animates("celleAni")},
};

class RoomChains : public RoomTest, public ::testing::WithParamInterface<Link> {};

// Checked a twentieth of a second either side of the moment, on the game clock.
TEST_P(RoomChains, TheNextTaskComesWhenTheRoomSaysAndIsInvited) {
    const Link& link = GetParam();
    enterRoom(link.level);
    const double ended = playUntilItEnds(link.done);
    Timeline* main = room->mainTimeline();
    env.advanceTo(ended + link.after - 0.05);
    if (link.next) {
        EXPECT_FALSE(room->isAvailable(link.next)) << "too early";
    } else {
        EXPECT_NE(main->currentAnimation(), link.animation) << "too early";
    }
    env.advanceTo(ended + link.after + 0.05);
    if (link.panelGoes) {
        EXPECT_FALSE(find("btns")->worldBoundingBox().intersectsRect({0, 0, 960, 640}))
            << "the tool panel has left the screen";
    }
    if (!link.next) {
        EXPECT_EQ(main->currentAnimation(), link.animation);
        return;
    }
    ASSERT_TRUE(room->isAvailable(link.next)) << "in time";
    if (link.brushLies) {
        EXPECT_EQ(find("brush1")->position(), *link.brushLies);
    }
    expectInvited(link.invitation);
}

std::string linkName(const ::testing::TestParamInfo<Link>& info) {
    return "Room" + std::to_string(info.param.level) + "_" + info.param.done;
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, RoomChains, ::testing::ValuesIn(kLinks), linkName);

// The panel's start buttons (the links whose task is a button "btns/btnN"): tapped, the button
// stops inviting and the panel holds the pose it came in with.
std::vector<Link> panelButtons() {
    std::vector<Link> buttons;
    for (const Link& link : kLinks)
        if (std::string(link.done).starts_with("btn"))
            buttons.push_back(link);
    return buttons;
}

class PanelButtons : public RoomTest, public ::testing::WithParamInterface<Link> {};

TEST_P(PanelButtons, StopInvitingAndHoldThePanelWhereItStands) {
    const Link& link = GetParam();
    enterRoom(link.level);
    playUntilAvailable(link.done);
    const std::string button = std::string("btns/") + link.done;
    Node* panel = find("btns");
    const Vec2 standing = panel->position();
    tap(button);
    ASSERT_FALSE(room->isAvailable(link.done));
    const float scale = find(button)->scaleX();
    for (int i = 0; i < 30; ++i) {
        env.frames(1);
        ASSERT_FLOAT_EQ(find(button)->scaleX(), scale) << "still pulsing after " << i << " frames";
    }
    EXPECT_EQ(panel->position(), standing);
}

INSTANTIATE_TEST_SUITE_P(EveryRoom, PanelButtons, ::testing::ValuesIn(panelButtons()), linkName);

} // namespace
