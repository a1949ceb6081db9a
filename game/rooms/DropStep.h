// SPDX-License-Identifier: MIT
#pragma once
// A piece dragged onto its place. Touching the piece while the step is available holds it;
// its first overlap with the place ends the step (nothing is scrubbed, the progress bar takes
// no part) and runs the step's sequence; let go before, it flies back to its home point.

#include "rooms/Beats.h"
#include "rooms/RoomTask.h"

#include <string>

class DropStep final : public RoomTask {
public:
    struct Rules {
        std::string id{};
        std::string piece{}; // the node dragged
        Beats pick{};        // what picking it changes (a pose of the main timeline)
        engine::Vec2 hint{};
        std::string place{}; // the node the piece's box must meet
        Beats dropped{};     // run on the room's layer at the first overlap
        engine::Vec2 home{}; // where a released piece flies
        Beats release{};     // after the flight home
    };

    explicit DropStep(Rules rules) : RoomTask(rules.id), rules_(std::move(rules)) {}

    Touch touchBegan(engine::Vec2 world) override;
    void touchMoved(engine::Vec2 world) override;
    void touchEnded() override;

private:
    void bindNodes() override;

    Rules rules_;
    engine::Node* piece_ = nullptr;
    engine::Node* place_ = nullptr;
};
