#pragma once
// Room 1, the kitchen: four loose items into a basket, the puddle, the dust, four fridge items
// into a second basket, the fridge, three hammer blows on the door, the crack, the cabinet,
// then the decoration of the wall, the fridge, the hood and the plant.

#include "rooms/RoomScene.h"

class GamePlaySceneCleaning : public RoomScene {
public:
    static engine::Scene* createScene();
    static GamePlaySceneCleaning* create(engine::PhysicsWorld* world);
    using RoomScene::init;
    bool init(engine::PhysicsWorld* world);
};
