// SPDX-License-Identifier: MIT
#include "app/Screens.h"

#include "app/RoomRegistry.h"
#include "menus/GamePlayScenceSelection.h"
#include "menus/LevelUp.h"
#include "menus/MainMenu.h"

namespace screens {

// Builds a screen on request and returns it without running it; room numbers are resolved through
// findRoom(), so an unknown number gives nullptr.
engine::Scene* mainMenu() {
    return MainMenu::createScene();
}

engine::Scene* roomSelection() {
    return GamePlayScenceSelection::createScene();
}

engine::Scene* room(int number) {
    const RoomEntry* entry = findRoom(number);
    return entry ? entry->createScene() : nullptr;
}

bool hasRoom(int number) {
    return findRoom(number) != nullptr;
}

void showLevelUp(engine::Node* room, int level, int zOrder) {
    LevelUp* popup = LevelUp::createLevelUp(nullptr, room, level);
    if (!popup)
        return;
    room->addChild(popup, zOrder);
    popup->showLevel();
    // After level 4 there is no room 5, so the popup takes its last-room form once showLevel() has
    // run.
    if (!hasRoom(level + 1))
        popup->returncapture();
}

} // namespace screens
