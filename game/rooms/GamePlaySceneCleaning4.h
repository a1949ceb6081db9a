// SPDX-License-Identifier: MIT
#pragma once
// Room 4, the dining room and the last: four loose items into a basket, four plates into a
// second basket, the puddle with the towel from the bowl, the dust, the table scrubbed and then
// painted, the spider, the mirror sprayed, three flowers into the vase and the last piece of a
// picture put in its place, which ends the game's rooms. The room can be photographed.

#include "rooms/RoomLayer.h"

class GamePlaySceneCleaning4 : public TableRoom<GamePlaySceneCleaning4> {
public:
    // The room's table.
    static Layout layout();
};
