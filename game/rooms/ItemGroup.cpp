// SPDX-License-Identifier: MIT
#include "rooms/ItemGroup.h"

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "rooms/RoomLayer.h"

using namespace engine;

namespace {
// Runs a drag-and-drop chain in which dropping one thing opens the next. bindNodes looks up nodes
// and checks animations; makeAvailable then opens thing 0, and the three touch methods carry it.
// They share current_, the thing last picked, held_, which marks a drag in progress, and
// pickable_, whose entries are opened one at a time. A drag ends either in touchMoved with a drop
// or in touchEnded with a flight home, and held_ keeps both from acting on the same drag.
constexpr double kHome = 0.2;
} // namespace

std::string ItemGroup::numbered(const std::string& prefix, std::size_t k) const {
    return prefix + std::to_string(k + 1);
}

void ItemGroup::bindNodes() {
    RoomLayer& r = room();
    const std::size_t n = rules_.pauseFrames.size();
    for (std::size_t k = 0; k < n; ++k) {
        // A missing thing is stored as null, so things_, pickable_ and homes_ keep the same
        // indexes; hits refuses null, so it cannot be picked.
        things_.push_back(r.require(id(), numbered(rules_.prefix, k)));
        r.checkMainAnimation(id(), numbered(rules_.drop, k));
        r.checkMainAnimation(id(), numbered(rules_.invitation, k));
        r.noteMainPause(rules_.pauseFrames[k]);
    }
    container_ = r.require(id(), rules_.container);
    r.check(id(), rules_.closing);
    pickable_.assign(n, false);
    homes_.assign(n, {});
}

void ItemGroup::makeAvailable() {
    available_ = true;
    room().mainTimeline()->play(numbered(rules_.invitation, 0), rules_.firstInvitationLooped);
    // The group must have at least one thing, because index 0 is used directly.
    pickable_[0] = true;
    current_ = 0;
    for (std::size_t k = 0; k < things_.size(); ++k)
        if (things_[k])
            homes_[k] = things_[k]->position();
}

RoomTask::Touch ItemGroup::touchBegan(Vec2 world) {
    RoomLayer& r = room();
    for (std::size_t k = 0; k < things_.size(); ++k) {
        Node* thing = things_[k];
        if (!pickable_[k] || !RoomLayer::hits(thing, world))
            continue;
        r.playEffect("sounds/selection.mp3", false);
        if (rules_.pickUp == PickUp::Show)
            thing->setVisible(true);
        else if (rules_.pickUp == PickUp::RaiseZ)
            thing->setLocalZOrder(1);
        r.mainTimeline()->gotoFrameAndPause(rules_.pauseFrames[k]);
        current_ = static_cast<int>(k);
        held_ = true;
        r.showHint(rules_.hint);
        return Touch::Claim;
    }
    return Touch::Next;
}

void ItemGroup::touchMoved(Vec2 world) {
    const auto k = static_cast<std::size_t>(current_);
    if (!held_ || !pickable_[k])
        return;
    Node* thing = things_[k];
    if (!thing || !container_)
        return;
    RoomLayer& r = room();
    thing->setPosition(RoomLayer::inParentOf(thing, world));
    r.touchTrail()->stopSystem();
    if (!thing->worldBoundingBox().intersectsRect(container_->worldBoundingBox()))
        return;
    r.hideHint();
    // Cleared before the drop plays, so later moves of this touch cannot drop the thing again and
    // touchEnded does not send it home.
    pickable_[k] = false;
    held_ = false;
    using namespace beats;
    Beats sequence{mainPlays(numbered(rules_.drop, k)), sound(rules_.dropSound), wait(1)};
    if (k + 1 < things_.size()) {
        // After thing 0 drops, index 1 opens and its invitation, numbered 2, loops.
        sequence += {expression(), burst(), call([this, k] { pickable_[k + 1] = true; }),
                     mainPlays(numbered(rules_.invitation, k + 1), true)};
    } else {
        available_ = false;
        sequence += {sound("sounds/completion.mp3"), burst(), expression()};
        sequence += rules_.closing;
    }
    r.run(sequence);
}

void ItemGroup::touchEnded() {
    if (!held_)
        return;
    RoomLayer& r = room();
    const auto k = static_cast<std::size_t>(current_);
    held_ = false;
    Animations::disableSceneTouch();
    r.hideHint();
    if (things_[k])
        things_[k]->runAction(MoveTo::create(kHome, homes_[k]));
    // The wait equals the flight time, so touch reopens only once the thing is home.
    r.run({beats::wait(kHome), beats::mainPlays(numbered(rules_.invitation, k), true),
           beats::call([] { Animations::enableSceneTouch(); })});
}
