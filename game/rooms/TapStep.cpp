// SPDX-License-Identifier: MIT
#include "rooms/TapStep.h"

#include "rooms/RoomLayer.h"

void TapStep::bindNodes() {
    node_ = room().require(id(), rules_.node);
    room().check(id(), rules_.sequence);
}

RoomTask::Touch TapStep::touchBegan(engine::Vec2 world) {
    if (!available_ || !RoomLayer::hits(node_, world))
        return Touch::Next;
    RoomLayer& r = room();
    r.playEffect(rules_.sound, false);
    if (rules_.pausesPanel)
        r.pausePanelAtRest();
    r.hideHint();
    // Cleared before the sequence runs, so a further touch fails the test at the top and cannot
    // play the sound or start the sequence a second time.
    available_ = false;
    r.run(rules_.sequence);
    return Touch::Next;
}
