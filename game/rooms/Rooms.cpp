/*
 * Maps a room number to the class that creates its scene.
 */
#include "rooms/Rooms.h"

#include "rooms/GamePlaySceneCleaning.h"
#include "rooms/GamePlaySceneCleaning2.h"
#include "rooms/GamePlaySceneCleaning3.h"
#include "rooms/GamePlaySceneCleaning4.h"

bool isRoomBuilt(int number) {
    // The switch in createRoomLayer holds the same range separately, so both must change together:
    // 5 gives false here and nullptr there.
    return number >= 1 && number <= 4;
}

engine::Scene* createRoomLayer(int number) {
    switch (number) {
    case 1:
        return GamePlaySceneCleaning::createScene();
    case 2:
        return GamePlaySceneCleaning2::createScene();
    case 3:
        return GamePlaySceneCleaning3::createScene();
    case 4:
        return GamePlaySceneCleaning4::createScene();
    default:
        return nullptr;
    }
}
