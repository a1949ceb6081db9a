// SPDX-License-Identifier: MIT
#pragma once
// The rooms of this build, in one table: the selection's buttons, the next buttons, the
// level-up popup, the hosts' --room option and help, the random player and the tests all read
// it. Adding a room is a row here, its class and its content (docs/rooms.md).

#include <span>
#include <string>

namespace engine {
class Scene;
}

struct RoomEntry {
    int number;                      // 1, 2, ...: the order of play; "next" is number + 1
    const char* name;                // what people call it: "kitchen"
    engine::Scene* (*createScene)(); // a new scene of the room
    const char* selectionButton;     // its button under the selection's "btns"
    const char* script;              // its strict playthrough in sim/scripts/
};

// Every room, by number from 1 up without gaps.
std::span<const RoomEntry> roomRegistry();
// The row of room `number`, or nullptr for a number no room has.
const RoomEntry* findRoom(int number);
// The numbers as the hosts' messages say them: "1 to 4".
std::string roomNumberRange();
