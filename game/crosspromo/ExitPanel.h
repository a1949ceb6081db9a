// SPDX-License-Identifier: MIT
#pragma once
// The leave-the-app confirmation that the exit popup and the house ad both show: the panel of
// "exitMenu.csb" ("text" with "yes" and "no") over a dimmed screen, and the back key that
// toggles it.

#include "engine/Events.h"
#include "engine/Ref.h"
#include "engine/Types.h"

#include <functional>

namespace engine {
class Node;
class Timeline;
} // namespace engine

class ExitPanel {
public:
    enum class Hit { None, Yes, No };

    ExitPanel() = default;
    ExitPanel(const ExitPanel&) = delete;
    ExitPanel& operator=(const ExitPanel&) = delete;
    // The key listener has a fixed priority, so it is not dropped with the owner's node.
    ~ExitPanel();

    // Adds the dim (hidden, drawn at global z 2) and the panel (held at its first frame, at
    // `panelZ`) to `owner`, and listens at fixed priority 3 for the back key and backspace,
    // which call `onBack` while `owner` lives and the panel has its "no".
    void build(engine::Node* owner, float panelZ, std::function<void()> onBack);

    // Which button a touch at `location` (world space) lands on.
    Hit hit(engine::Vec2 location) const;
    // Plays the panel's "exitIn" or "exitOut" and shows or hides the dim with it.
    void show(bool shown);

    engine::Node* dim() const { return dim_; }
    engine::Node* node() const { return node_; }
    engine::Node* panel() const { return panel_; }
    engine::Node* yes() const { return yes_; }
    engine::Node* no() const { return no_; }
    engine::Timeline* timeline() const { return timeline_; }

private:
    engine::RefPtr<engine::KeyboardListener> keys_;
    engine::Node* dim_ = nullptr; // children of the owner
    engine::Node* node_ = nullptr;
    engine::Timeline* timeline_ = nullptr; // held by the panel node that runs it
    engine::Node* panel_ = nullptr;        // "text" in the panel's scene file
    engine::Node* yes_ = nullptr;
    engine::Node* no_ = nullptr;
};
