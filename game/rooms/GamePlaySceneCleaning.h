// SPDX-License-Identifier: MIT
#pragma once
// Room 1, the kitchen: four loose items into a basket, the puddle, the dust, four fridge items
// into a second basket, the fridge, three hammer blows on the door, the crack, the cabinet,
// then the decoration of the wall, the fridge, the hood and the plant.

#include "rooms/RoomLayer.h"

class GamePlaySceneCleaning : public TableRoom<GamePlaySceneCleaning> {
public:
    // The room's table.
    static Layout layout();
};
