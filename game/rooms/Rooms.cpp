#include "rooms/Rooms.h"

#include "rooms/GamePlaySceneCleaning.h"
#include "rooms/GamePlaySceneCleaning2.h"
#include "rooms/GamePlaySceneCleaning3.h"

bool isRoomBuilt(int number) {
    return number >= 1 && number <= 3;
} // room 4 joins as it is built

engine::Scene* createRoomScene(int number) {
    switch (number) {
    case 1:
        return GamePlaySceneCleaning::createScene();
    case 2:
        return GamePlaySceneCleaning2::createScene();
    case 3:
        return GamePlaySceneCleaning3::createScene();
    default:
        return nullptr; // room 4 joins here as it is built
    }
}
