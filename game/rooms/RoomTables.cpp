// SPDX-License-Identifier: MIT
#include "rooms/RoomTables.h"

using namespace beats;

namespace rooms {

namespace {
// Both the entry move and the let-go flight end here, so the brush waits in one place however it
// got there.
constexpr engine::Vec2 kBrushWaits{360, 71};
constexpr engine::Vec2 kBrushAway{360, -285};

// The 0.83 is also the scale that picking the brush sets, so the two values go together.
Beat brushPulse() {
    return pulse("brush1", 0.5, 0.93f, 0.83f);
}
} // namespace

// The available beat finds its task by id, so a table that uses this entry needs a task called
// "btn1", such as basketButton().
Beats panelEntry() {
    return {panelPlays("btnsCome"), wait(1.3), panelPlays("btnAni1", true), available("btn1"),
            sound("sounds/level1/speaking/dustBin.mp3")};
}

TapStep::Rules basketButton() {
    return {.id = "btn1",
            .node = "btns/btn1",
            .pausesPanel = true,
            .sequence = {mainPlays("basketCome"), wait(1), available("items")}};
}

ItemGroup::Rules looseItems(engine::Vec2 hint, Beats closing) {
    // One pause frame for each thing, in order. The room's needs keep the frames, so they must
    // suit the scene file's timeline.
    return {.id = "items",
            .prefix = "item",
            .pauseFrames = {70, 170, 270, 370},
            .pickUp = ItemGroup::PickUp::Show,
            .hint = hint,
            .container = "basket",
            .drop = "itemMove",
            .dropSound = "sounds/level1/put-in-basket.mp3",
            .invitation = "itemAni",
            .closing = std::move(closing)};
}

ItemGroup::Rules secondBasket(std::string id, const std::string& prefix, Beats closing) {
    // With the prefix "toy", the group takes toy1 to toy4 and uses "toyMove" and "toyAni". The id
    // is separate, and it is the one an available beat must name.
    return {.id = std::move(id),
            .prefix = prefix,
            .pauseFrames = {570, 670, 770, 870},
            .pickUp = ItemGroup::PickUp::None,
            .hint = {381, 135},
            .container = "basket_0",
            .drop = prefix + "Move",
            .dropSound = "sounds/level1/pieces-move.mp3",
            .invitation = prefix + "Ani",
            .closing = std::move(closing)};
}

ToolStep::Rules panelTool(std::string id, std::string tool, int button, engine::Vec2 hint,
                          std::string target, std::string scrubSound, std::string particle,
                          ToolStep::Change change, engine::Vec2 rest, Beats completion) {
    const std::string b = "btn" + std::to_string(button);
    // The tool name and b are copied, not moved, because the release beats at the end read them
    // again. Button 3 gives "btn3" and "btnAni3".
    return {
        .id = std::move(id),
        .tool = tool,
        .button = b,
        .hint = hint,
        .target = std::move(target),
        .scrubSound = std::move(scrubSound),
        .particles = {std::move(particle)},
        .changes = {std::move(change)},
        .rest = rest,
        .completion = std::move(completion),
        .release = {showIcon(b), hide(tool), panelPlays("btnAni" + std::to_string(button), true)}};
}

ToolStep::Rules paintBrush(engine::Vec2 hint, std::string target, ToolStep::Change change,
                           Beats completion) {
    // The pulse is stopped before the scale is set, or it could go on changing the scale.
    // Completion sends the brush to kBrushAway; only an early release uses releaseRest.
    return {.id = "brush1",
            .tool = "brush1",
            .hint = hint,
            .target = std::move(target),
            .scrubSound = "sounds/level1/colour-rubing.mp3",
            .particles = {"paintStar"},
            .changes = {std::move(change)},
            .pick = {stopActions("brush1"), scale("brush1", 0.83f)},
            .rest = kBrushAway,
            .releaseRest = kBrushWaits,
            .completion = std::move(completion),
            .release = {brushPulse()}};
}

Beats paintBrushComesIn() {
    // Availability comes last, and the 1 s wait alone outlasts the 0.5 s move, so the brush cannot
    // be taken while still coming in.
    return {panelPausedAt(0), moveTo("brush1", kBrushWaits, 0.5), wait(1), brushPulse(),
            available("brush1")};
}

Beats talkingPair() {
    // When looped, the last 2.333 s and the first 1 s add up to 3.333 s, so both turns last
    // equally long in a cycle of 6.666 s.
    return {wait(1),     characterPlays(0, "ani1"), characterPlays(1, "ani2"),
            wait(3.333), characterPlays(0, "ani2"), characterPlays(1, "ani1"),
            wait(2.333)};
}

} // namespace rooms
