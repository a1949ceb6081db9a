// SPDX-License-Identifier: MIT
#pragma once
// One task of a room's chain: a tool step, an item group, a tap step, a drop step, the
// decoration grid, the pillow choice or the level's end. A room is a table of tasks in the
// order its touches test them; each task owns its available and held state and looks up its
// nodes once, when the room is built.

#include "engine/Types.h"

#include <string>

class RoomLayer;
namespace engine {
class Node;
}

class RoomTask {
public:
    // What a task makes of a touch that begins: let the next task test it, claim it (its moves
    // and end are delivered) or decline it (they are not), with no later test either way.
    enum class Touch { Next, Claim, Decline };

    explicit RoomTask(std::string id) : id_(std::move(id)) {}
    virtual ~RoomTask() = default;
    RoomTask(const RoomTask&) = delete;
    RoomTask& operator=(const RoomTask&) = delete;

    // The name beats and tests know the task by; unique in its room.
    const std::string& id() const { return id_; }

    // Looks up and checks the task's nodes; called once while the room is built.
    void bind(RoomLayer& room) {
        room_ = &room;
        bindNodes();
    }

    virtual Touch touchBegan(engine::Vec2 world) {
        (void)world;
        return Touch::Next;
    }
    virtual void touchMoved(engine::Vec2 world) { (void)world; }
    virtual void touchEnded() {}
    // What the "available" beat does: the step accepts its touch, a group starts.
    virtual void makeAvailable() { available_ = true; }
    // The level is ending (its closing starts): what the task still shows of itself goes.
    virtual void levelEnding() {}

    bool isAvailable() const { return available_; }
    bool isHeld() const { return held_; }

protected:
    virtual void bindNodes() = 0;
    RoomLayer& room() const { return *room_; }

    bool available_ = false;
    bool held_ = false;

private:
    std::string id_;
    RoomLayer* room_ = nullptr; // the room owns its tasks
};
