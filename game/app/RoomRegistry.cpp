// SPDX-License-Identifier: MIT
#include "app/RoomRegistry.h"

#include "rooms/GamePlaySceneCleaning.h"
#include "rooms/GamePlaySceneCleaning2.h"
#include "rooms/GamePlaySceneCleaning3.h"
#include "rooms/GamePlaySceneCleaning4.h"

namespace {
// Keeps the rooms in one constant table that findRoom() scans by number and roomNumberRange()
// merely counts, so the numbers must run from 1 without gaps for the two to agree.
constexpr RoomEntry kRooms[] = {
    {1, "kitchen", GamePlaySceneCleaning::createScene, "btn1", "kitchen.txt"},
    {2, "bedroom", GamePlaySceneCleaning2::createScene, "btn2", "bedroom.txt"},
    {3, "bathroom", GamePlaySceneCleaning3::createScene, "btn3", "bathroom.txt"},
    {4, "dining room", GamePlaySceneCleaning4::createScene, "btn4", "diningroom.txt"},
};
} // namespace

std::span<const RoomEntry> roomRegistry() {
    return kRooms;
}

// Returns a pointer into the static table, which the caller must not free.
const RoomEntry* findRoom(int number) {
    for (const RoomEntry& room : kRooms)
        if (room.number == number)
            return &room;
    return nullptr;
}

std::string roomNumberRange() {
    return "1 to " + std::to_string(std::size(kRooms));
}
