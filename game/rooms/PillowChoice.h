// SPDX-License-Identifier: MIT
#pragma once
// The bedroom's pillow choice. Touching one of the pillows of "grid_Pillow" puts its picture
// under the finger ("selecItem"); dragged onto the bed's "pillow" it flies there and becomes
// the bed's new pillow (the root's "pillow1"), and the done button shows. Another pillow can be
// chosen later and replaces it. Let go elsewhere, the picture flies away.

#include "rooms/RoomTask.h"

#include <string>
#include <vector>

class PillowChoice final : public RoomTask {
public:
    struct Rules {
        std::string grid = "grid_Pillow";
        int choices = 6;               // "pillow1" to "pillow6" inside the grid
        std::string folder{};          // + number + ".png": the pictures
        engine::Vec2 hint{};           // where the hint hand points while a pillow is chosen
        std::string target = "pillow"; // the bed's pillow the choice is dropped on
        std::string shown = "pillow1"; // the root's node that shows the chosen pillow
        engine::Vec2 placed{};         // where a dropped pillow flies
        engine::Vec2 parking{};        // where "selecItem" waits after a placement
        engine::Vec2 releasePoint{};   // where a released pillow flies
    };

    explicit PillowChoice(Rules rules) : RoomTask("pillows"), rules_(std::move(rules)) {}

    Touch touchBegan(engine::Vec2 world) override;
    void touchMoved(engine::Vec2 world) override;
    void touchEnded() override;

private:
    void bindNodes() override;
    std::string picture(int number) const;

    Rules rules_;
    std::vector<engine::Node*> choices_;
    engine::Node* selected_ = nullptr; // "selecItem"
    engine::Node* target_ = nullptr;
    engine::Node* shown_ = nullptr;
    bool selectedFlag_ = false;
    int chosen_ = 0; // 0-based
};
