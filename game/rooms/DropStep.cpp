// SPDX-License-Identifier: MIT
#include "rooms/DropStep.h"

#include "engine/Node.h"
#include "engine/Widgets.h"
#include "rooms/RoomLayer.h"

using namespace engine;

void DropStep::bindNodes() {
    RoomLayer& r = room();
    piece_ = r.require(id(), rules_.piece);
    place_ = r.require(id(), rules_.place);
    // All three sequences are checked here, so a wrong name in release is reported when the room
    // is built, not at the first failed drag.
    for (const Beats* b : {&rules_.pick, &rules_.dropped, &rules_.release})
        r.check(id(), *b);
}

RoomTask::Touch DropStep::touchBegan(Vec2 world) {
    if (!available_ || !RoomLayer::hits(piece_, world))
        return Touch::Next;
    RoomLayer& r = room();
    r.playEffect("sounds/selection.mp3", false);
    r.apply(rules_.pick);
    held_ = true;
    r.showHint(rules_.hint);
    return Touch::Next;
}

void DropStep::touchMoved(Vec2 world) {
    if (!held_ || !piece_ || !place_)
        return;
    RoomLayer& r = room();
    piece_->setPosition(RoomLayer::inParentOf(piece_, world));
    r.touchTrail()->stopSystem();
    if (!piece_->worldBoundingBox().intersectsRect(place_->worldBoundingBox()))
        return;
    // Both flags fall before the sequence runs: later moves of the same finger return at the top,
    // so it runs once, and touchEnded sends nothing home.
    held_ = false;
    available_ = false;
    r.hideHint();
    r.run(rules_.dropped);
}

void DropStep::touchEnded() {
    if (!held_)
        return;
    // available_ stays true, so the piece can be picked up again.
    held_ = false;
    room().letGo(rules_.piece, rules_.home, rules_.release);
}
