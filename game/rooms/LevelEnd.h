// SPDX-License-Identifier: MIT
#pragma once
// The end of a level. Rooms 1 to 3 end with the done button, shown once their last task is
// done; touching it plays the room's closing animation, cheers and, 2 s later, puts up the
// level-up popup. The last room has no done button: its last task cheers and ends the level
// itself (the end-of-level beat), and the popup comes at once, in its last-room form: the
// form of a room that no room follows in the registry.

#include "rooms/RoomTask.h"

#include <string>

class LevelEnd final : public RoomTask {
public:
    struct Rules {
        std::string closingAnimation{}; // on the main timeline; "" for none
        bool doneButton = true;         // "doneBtn"
    };

    explicit LevelEnd(Rules rules) : RoomTask("done"), rules_(std::move(rules)) {}

    Touch touchBegan(engine::Vec2 world) override;
    // Shows the done button and lets it take its touch.
    void showDoneButton();
    // Closes the level: the closing animation, the cheers and the level-up popup.
    void finish();
    bool isDoneActive() const { return doneActive_; }

private:
    void bindNodes() override;

    Rules rules_;
    engine::Node* done_ = nullptr;
    bool doneActive_ = false;
};
