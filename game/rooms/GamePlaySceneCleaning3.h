// SPDX-License-Identifier: MIT
#pragma once
// Room 3, the bathroom: four loose items into a basket, the puddle, the dust, the tub and the
// mirror with one sponge, the spider, the crack on the toilet, then the sink and the toilet in
// close-up, each with the cleaner, the sponge and the rinse, and finally the decoration of the
// wall, the floor and the mirror.

#include "rooms/RoomLayer.h"

class GamePlaySceneCleaning3 : public TableRoom<GamePlaySceneCleaning3> {
public:
    // The room's table.
    static Layout layout();
};
