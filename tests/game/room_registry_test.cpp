// SPDX-License-Identifier: MIT
// The room registry against what reads it: every row's room, script and playthrough exist and
// agree on its number.
#include "RoomPlay.h"
#include "app/RoomRegistry.h"
#include "rooms/RoomLayer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

using testing_support::playthrough;
using testing_support::RoomTest;

namespace {

TEST(RoomRegistry, NumbersRunFromOneWithoutGapsAndEveryNameIsItsOwn) {
    std::set<std::string> names, buttons, scripts;
    int expected = 1;
    for (const RoomEntry& r : roomRegistry()) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.number, expected++) << "the next button leads to number + 1";
        EXPECT_EQ(findRoom(r.number), &r);
        EXPECT_TRUE(names.insert(r.name).second);
        EXPECT_TRUE(buttons.insert(r.selectionButton).second);
        EXPECT_TRUE(scripts.insert(r.script).second);
    }
    EXPECT_EQ(findRoom(0), nullptr);
    EXPECT_EQ(findRoom(expected), nullptr);
    EXPECT_EQ(roomNumberRange(), "1 to " + std::to_string(expected - 1));
}

// A room's playthrough script opens the room it is written for.
TEST(RoomRegistry, EachScriptLaunchesIntoItsRoom) {
    for (const RoomEntry& r : roomRegistry()) {
        SCOPED_TRACE(r.script);
        std::ifstream in(std::string(PT_SOURCE_DIR) + "sim/scripts/" + r.script);
        ASSERT_TRUE(in) << "no such script";
        std::string line;
        bool declared = false;
        while (std::getline(in, line))
            if (line.rfind("# options:", 0) == 0)
                declared = line == "# options: --room " + std::to_string(r.number);
        EXPECT_TRUE(declared) << "its options line is \"# options: --room " << r.number << "\"";
    }
}

class RegisteredRoom : public RoomTest, public testing::WithParamInterface<RoomEntry> {};

// Each row makes the room of its number, and the tests know how to play it.
TEST_P(RegisteredRoom, IsBuiltWithItsNumberAndHasItsPlaythrough) {
    const RoomEntry& r = GetParam();
    EXPECT_FALSE(playthrough(r.number).empty()) << "tests/support/RoomPlay.cpp has its moves";
    enterRoom(r.number);
    EXPECT_EQ(room->level(), r.number);
}

INSTANTIATE_TEST_SUITE_P(Rooms, RegisteredRoom, testing::ValuesIn(roomRegistry()),
                         [](const testing::TestParamInfo<RoomEntry>& row) {
                             return "room" + std::to_string(row.param.number);
                         });

} // namespace
