// SPDX-License-Identifier: MIT
#include "rooms/LevelEnd.h"

#include "app/Screens.h"
#include "engine/Timeline.h"
#include "rooms/RoomLayer.h"

using namespace engine;

// Ends a level in two stages: showDoneButton arms the button, and a touch on it, or a direct call,
// runs finish. finish first tells the room's tasks, then hides the button, starts the closing
// animation and queues the cheer and the popup. bindNodes must run earlier, as it finds the button
// and hides it.
void LevelEnd::bindNodes() {
    RoomLayer& r = room();
    if (rules_.doneButton) {
        done_ = r.require(id(), "doneBtn");
        if (done_)
            done_->setVisible(false);
    }
    if (!rules_.closingAnimation.empty())
        r.checkMainAnimation(id(), rules_.closingAnimation);
}

RoomTask::Touch LevelEnd::touchBegan(Vec2 world) {
    if (doneActive_ && RoomLayer::hits(done_, world)) {
        room().playEffect("sounds/selection.mp3", false);
        // Disarmed before finish, so a second touch cannot end the level again.
        doneActive_ = false;
        finish();
    }
    return Touch::Next;
}

void LevelEnd::showDoneButton() {
    doneActive_ = true;
    if (done_)
        done_->setVisible(true);
}

void LevelEnd::finish() {
    RoomLayer& r = room();
    for (const auto& task : r.tasks())
        task->levelEnding();
    if (done_) {
        done_->stopAllActions();
        done_->setVisible(false);
        done_->setScale(0);
    }
    if (!rules_.closingAnimation.empty())
        r.mainTimeline()->play(rules_.closingAnimation, false);
    using namespace beats;
    // With a done button the room cheers first; the last room's own ending already has.
    Beats sequence;
    // The waits of 0.5 and 1.5 put the popup about 2 s after the touch.
    if (rules_.doneButton)
        sequence = {wait(0.5), sound("sounds/completion.mp3"), burst(), wait(1.5)};
    sequence += {sound("sounds/star-particles-2.mp3"), call([this] {
                     RoomLayer& room = this->room();
                     screens::showLevelUp(&room, room.level(), RoomLayer::kLevelUpZOrder);
                     room.restartBurst();
                     room.hideCornersForLevelUp();
                 })};
    r.run(sequence);
}
