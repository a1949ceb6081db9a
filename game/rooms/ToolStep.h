// SPDX-License-Identifier: MIT
#pragma once
// A tool dragged over a target.
//   Pick-up: touching the tool's button (or the tool lying in the room) while the step is
//   available holds the tool; the hint hand points at the target.
//   Scrub rule: every move with the tool's box over the target's box changes the target's
//   layers by one and adds 0.004 to the progress bar; the move that finds the bar full (the
//   251st from empty) completes the step instead, and the tool goes to its rest position.
//   Release rule: letting go carries the tool home; the progress and the layers stay, so the
//   next drag goes on from there.

#include "rooms/Beats.h"
#include "rooms/RoomTask.h"

#include <optional>
#include <string>
#include <vector>

class ToolStep final : public RoomTask {
public:
    // A layer the tool changes: by `perMove` opacity each counted move (-1 erases, +1 paints),
    // to 0 or 255 at completion.
    struct Change {
        std::string layer{};
        int perMove = -1;
        bool hiddenWhenNearlyFull = false; // hidden once the bar's fill passes 0.8
        bool hiddenWhenDone = false;
    };
    struct Rules {
        std::string id{};
        std::string tool{};       // the node dragged
        std::string button{};     // its tool button in "btns"; "" for a tool lying in the room
        engine::Vec2 hint{};      // where the hint hand points; an offset from `hintFrom` if set
        std::string hintFrom{};   // a node whose position at pick-up the hint is taken from
        std::string target{};     // the node the tool's box must meet
        std::string scrubSound{}; // looped while scrubbing
        std::vector<std::string> particles{}; // run while scrubbing
        std::vector<Change> changes{};
        Beats pick{};         // a tool lying in the room: what picking it changes
        Beats firstContact{}; // at each drag's first contact with the target
        Beats completed{};    // at completion, at once (the tool's pose, particles of its own)
        Beats released{};     // at a release, at once, before the tool goes home
        engine::Vec2 rest{};  // where it goes at completion
        std::optional<engine::Vec2> releaseRest{}; // where it goes when let go, if elsewhere
        Beats completion{};                        // after the move to rest
        Beats release{};                           // after the move home and 0.2 s
    };

    explicit ToolStep(Rules rules) : RoomTask(rules.id), rules_(std::move(rules)) {}

    Touch touchBegan(engine::Vec2 world) override;
    void touchMoved(engine::Vec2 world) override;
    void touchEnded() override;

private:
    void bindNodes() override;
    void scrub(engine::Vec2 world);
    void complete();
    void stopParticles();

    Rules rules_;
    engine::Node* tool_ = nullptr;
    engine::Node* pickedBy_ = nullptr; // the button, or the tool itself
    engine::Node* target_ = nullptr;
    engine::Node* hintFrom_ = nullptr;
    std::vector<engine::Node*> layers_; // one per change
};
