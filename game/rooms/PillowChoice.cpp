// SPDX-License-Identifier: MIT
#include "rooms/PillowChoice.h"

#include "engine/Sprite.h"
#include "engine/Widgets.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomLayer.h"

using namespace engine;

// Lets a picture be chosen from a grid, dragged and dropped on a target. touchBegan records the
// choice and grabs the picture, touchMoved follows the finger and hands a hit to placePicture, and
// touchEnded hands a miss to dropPicture. selectedFlag_ says a choice is made and held_ that it is
// being dragged; both are cleared when the drag ends, whichever way.
std::string PillowChoice::picture(int number) const {
    return rules_.folder + std::to_string(number) + ".png";
}

void PillowChoice::bindNodes() {
    RoomLayer& r = room();
    for (int i = 1; i <= rules_.choices; ++i)
        choices_.push_back(r.require(id(), rules_.grid + "/pillow" + std::to_string(i)));
    selected_ = r.require(id(), "selecItem");
    if (selected_)
        selected_->setVisible(false);
    target_ = r.require(id(), rules_.target);
    shown_ = r.require(id(), rules_.shown);
    if (shown_)
        shown_->setVisible(false);
}

RoomTask::Touch PillowChoice::touchBegan(Vec2 world) {
    RoomLayer& r = room();
    for (std::size_t i = 0; i < choices_.size(); ++i) {
        if (!RoomLayer::hits(choices_[i], world))
            continue;
        r.playEffect("sounds/selection.mp3", false);
        selectedFlag_ = true;
        if (auto* sel = dynamic_cast<Sprite*>(selected_)) {
            sel->setTexture(picture(static_cast<int>(i) + 1));
            // Moved under the finger before the hit test below, so the same touch that chooses the
            // picture can also grab it.
            sel->setPosition(RoomLayer::inParentOf(sel, world));
            sel->setVisible(true);
        }
        chosen_ = static_cast<int>(i);
        r.showHint(rules_.hint);
    }
    if (selectedFlag_ && RoomLayer::hits(selected_, world)) {
        r.playEffect("sounds/selection.mp3", false);
        selected_->setVisible(true);
        held_ = true;
        return Touch::Claim;
    }
    return Touch::Next;
}

void PillowChoice::touchMoved(Vec2 world) {
    if (!selectedFlag_ || !held_ || !selected_ || !target_)
        return;
    RoomLayer& r = room();
    selected_->setPosition(RoomLayer::inParentOf(selected_, world));
    r.touchTrail()->stopSystem();
    if (!selected_->worldBoundingBox().intersectsRect(target_->worldBoundingBox()))
        return;
    if (LevelEnd* end = r.levelEnd())
        end->showDoneButton();
    // Cleared before the flight starts, so touchEnded does not also send the picture to the
    // release point.
    held_ = false;
    selectedFlag_ = false;
    r.hideHint();
    // chosen_ counts from 0 and the files from 1: index 2 gives "3.png" in the folder.
    const std::string chosen = picture(chosen_ + 1);
    r.placePicture(selected_, rules_.placed, shown_, chosen, rules_.parking,
                   [target = target_] { target->setVisible(false); });
}

void PillowChoice::touchEnded() {
    if (!held_)
        return;
    held_ = false;
    selectedFlag_ = false;
    room().hideHint();
    room().dropPicture(selected_, rules_.releasePoint);
}
