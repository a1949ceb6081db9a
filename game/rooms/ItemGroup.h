// SPDX-License-Identifier: MIT
#pragma once
// Loose things dragged one by one into a container (basket rule).
//   The group starts when it is made available: the first thing's invitation plays and it can
//   be picked. A picked thing follows the finger while the main timeline holds its pose; when
//   its box meets the container's it drops in, and after 1 s the next thing is invited, or,
//   after the last, the group's closing sequence runs. Let go elsewhere, it flies home.

#include "rooms/Beats.h"
#include "rooms/RoomTask.h"

#include <string>
#include <vector>

class ItemGroup final : public RoomTask {
public:
    enum class PickUp {
        Show,   // the thing is shown
        RaiseZ, // the thing comes to local z-order 1
        None    // the paused main timeline alone poses it
    };
    struct Rules {
        std::string id{};
        std::string prefix{};           // "item": the things are "item1" to "itemN"
        std::vector<int> pauseFrames{}; // one per thing: the main timeline's pose while it is held
        PickUp pickUp = PickUp::Show;
        engine::Vec2 hint{};
        std::string container{};
        std::string drop{}; // "itemMove": thing k drops with "itemMove" + k
        std::string dropSound{};
        std::string invitation{}; // "itemAni": thing k is invited by "itemAni" + k
        bool firstInvitationLooped = true;
        Beats closing{}; // after the last drop's sound, burst and expression
    };

    explicit ItemGroup(Rules rules) : RoomTask(rules.id), rules_(std::move(rules)) {}

    // Starts the group.
    void makeAvailable() override;
    Touch touchBegan(engine::Vec2 world) override;
    void touchMoved(engine::Vec2 world) override;
    void touchEnded() override;

private:
    void bindNodes() override;
    std::string numbered(const std::string& prefix, std::size_t k) const;

    Rules rules_;
    std::vector<engine::Node*> things_;
    engine::Node* container_ = nullptr;
    std::vector<bool> pickable_;
    std::vector<engine::Vec2> homes_; // where the things lay when the group started
    int current_ = 0;
};
