// SPDX-License-Identifier: MIT
#pragma once
// Room 2, the bedroom: three groups of four (things into a basket, clothes into a second
// basket, toys into a box), the puddle, the dust, the cabinet, the spider's web, the crack in
// the wall, a painting coloured with three pencils, the torn pillow sewn with the needle, and a
// new pillow chosen for the bed.

#include "rooms/RoomLayer.h"

class GamePlaySceneCleaning2 : public TableRoom<GamePlaySceneCleaning2> {
public:
    // The room's table.
    static Layout layout();
};
