// SPDX-License-Identifier: MIT
#pragma once
// The one way between screens. Rooms and menus ask here for the screen they go to, so that
// neither includes the other; the scenes are made here and run by the screen that asked.

namespace engine {
class Node;
class Scene;
} // namespace engine

namespace screens {

engine::Scene* mainMenu();
engine::Scene* roomSelection();
// A new scene of room `number`, or nullptr when no room has that number.
engine::Scene* room(int number);
bool hasRoom(int number);
// Puts the level-up popup of room `level` on `room` at `zOrder` and starts its show; in the last
// room's form (its second caption, no next button) when no room follows it.
void showLevelUp(engine::Node* room, int level, int zOrder);

} // namespace screens
