// SPDX-License-Identifier: MIT
#include "crosspromo/ExitPanel.h"

#include "base/ScreenParts.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Timeline.h"

using namespace engine;

namespace {
constexpr const char* kPanelFile = "exitMenu.csb";
constexpr const char* kDimFile = "Armatures/black.csb";
constexpr int kKeyPriority = 3;
} // namespace

ExitPanel::~ExitPanel() {
    if (keys_ && keys_->isRegistered() && Engine::exists())
        events().removeListener(keys_.get());
}

void ExitPanel::build(Node* owner, float panelZ, std::function<void()> onBack) {
    keys_ = KeyboardListener::create();
    WeakRef<Node> alive(owner);
    // A panel without its "no" could not be closed by a touch, and its dim would keep every
    // touch from the screen: the back key leaves such a screen as it is (the missing nodes are
    // reported below, while the panel is built).
    keys_->onKeyReleased = [this, alive, onBack = std::move(onBack)](KeyCode key) {
        if (alive.get() && no_ && (key == KeyCode::Back || key == KeyCode::Backspace))
            onBack();
    };
    events().addListenerWithFixedPriority(keys_.get(), kKeyPriority);

    dim_ = screen::centred(kDimFile);
    dim_->setGlobalZOrder(2);
    owner->addChild(dim_, 0);
    dim_->setVisible(false);

    node_ = screen::centred(kPanelFile);
    node_->setGlobalZOrder(panelZ);
    owner->addChild(node_, 0);
    timeline_ = screen::heldTimeline(node_, kPanelFile);
    panel_ = node_->getChildByName("text");
    yes_ = screen::child(panel_, "yes");
    no_ = screen::child(panel_, "no");
}

ExitPanel::Hit ExitPanel::hit(Vec2 location) const {
    if (!panel_)
        return Hit::None;
    const Vec2 point = panel_->convertToNodeSpace(location);
    if (no_ && no_->boundingBox().containsPoint(point))
        return Hit::No;
    if (yes_ && yes_->boundingBox().containsPoint(point))
        return Hit::Yes;
    return Hit::None;
}

void ExitPanel::show(bool shown) {
    screen::play(timeline_, shown ? "exitIn" : "exitOut", false);
    if (dim_)
        dim_->setVisible(shown);
}
