#include "rooms/Rooms.h"

#include "rooms/GamePlaySceneCleaning.h"

bool isRoomBuilt(int number) {
    return number == 1;
} // rooms 2 to 4 join as they are built

engine::Scene* createRoomScene(int number) {
    switch (number) {
    case 1:
        return GamePlaySceneCleaning::createScene();
    default:
        return nullptr; // rooms 2 to 4 join here as they are built
    }
}
