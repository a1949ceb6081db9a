// SPDX-License-Identifier: MIT
#pragma once
// A node touched once while its step is available starts a timed sequence: a start button of
// the tool panel, a hammer blow, the needle. The touch plays the step's sound, hides the hint
// hand and ends the step; nothing is dragged and no progress is counted.

#include "rooms/Beats.h"
#include "rooms/RoomTask.h"

#include <string>

class TapStep final : public RoomTask {
public:
    struct Rules {
        std::string id{};
        std::string node; // the node touched, a name or a path ("btns/btn1")
        std::string sound = "sounds/selection.mp3";
        bool pausesPanel = false; // a tool-panel button: the panel holds its resting pose
        Beats sequence{};         // run on the room's layer
    };

    explicit TapStep(Rules rules) : RoomTask(rules.id), rules_(std::move(rules)) {}

    Touch touchBegan(engine::Vec2 world) override;

private:
    void bindNodes() override;

    Rules rules_;
    engine::Node* node_ = nullptr;
};
