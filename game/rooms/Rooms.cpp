#include "rooms/Rooms.h"

#include "rooms/GamePlaySceneCleaning.h"
#include "rooms/GamePlaySceneCleaning2.h"

bool isRoomBuilt(int number) {
    return number >= 1 && number <= 2;
} // rooms 3 and 4 join as they are built

engine::Scene* createRoomScene(int number) {
    switch (number) {
    case 1:
        return GamePlaySceneCleaning::createScene();
    case 2:
        return GamePlaySceneCleaning2::createScene();
    default:
        return nullptr; // rooms 3 and 4 join here as they are built
    }
}
