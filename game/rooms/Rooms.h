#pragma once
// The rooms by number, for the level-up popup, the selection and the hosts' --room option.

namespace engine {
class Scene;
}

// Whether room `number` (1 to 4) is part of this build.
bool isRoomBuilt(int number);
// A new scene of room `number`, or nullptr for a room that is not built.
engine::Scene* createRoomLayer(int number);
