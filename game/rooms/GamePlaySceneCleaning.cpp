// SPDX-License-Identifier: MIT
#include "rooms/GamePlaySceneCleaning.h"

#include "rooms/DecorationGrid.h"
#include "rooms/ItemGroup.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomTables.h"
#include "rooms/TapStep.h"
#include "rooms/ToolStep.h"

using namespace engine;
using namespace beats;

namespace {
// Colour-rubbing and dust-cleaning: the two scrub sounds of the kitchen.
constexpr const char* kRub = "sounds/level1/colour-rubing.mp3";
constexpr const char* kDust = "sounds/level1/dust-clean.mp3";

// Blow b of three on the door; after the last, the painting brush comes in.
Beats blow(int b) {
    // The hammer sound loops, so stopEffects has to end it after 2.5 s, and it must come before
    // the completion sound, which it could otherwise cut off. With the last wait, 3.5 s pass
    // before the branch below adds its part.
    Beats sequence{mainPlays("hammerMove" + std::to_string(b)),
                   sound("sounds/level1/hammer.mp3", true),
                   wait(2.5),
                   stopEffects(),
                   sound("sounds/completion.mp3"),
                   burst(),
                   expression(),
                   wait(1)};
    // Blow 1 plays "hammerAni2" and opens "blow2", blow 2 does the same for "blow3"; a third time
    // would name "blow4", which no task has. The last blow instead hands over to a sequence on
    // "brush1" itself, which takes 1.5 + 0.5 + 1 = 3 s before the step opens. The pulse runs
    // forever but only starts there, so it does not hold back the beat after it. The point {663,
    // 85} is also the releaseRest of the "brush1" step below; change them together.
    if (b < 3)
        sequence += {mainPlays("hammerAni" + std::to_string(b + 1)),
                     available("blow" + std::to_string(b + 1))};
    else
        sequence.push_back(
            on("brush1", {mainPlays("hammerDone"), wait(1.5), moveTo("brush1", {663, 85}, 0.5),
                          wait(1), pulse("brush1", 0.3, 1.1f, 1.0f), available("brush1")}));
    return sequence;
}
} // namespace

// Describes the whole room as data. The order of play is not the order of the table but a chain of
// ids: each closing sequence opens the next step with available(...), from "wiper" over
// "brushDust", "fridgeItems", "towel", "btn5" and the three blows to "brush1" and "sponge".
// Renaming an id means changing the beat that opens it too, or the chain stops there. The
// decoration grid is outside the chain: no beat here opens it.
RoomLayer::Layout GamePlaySceneCleaning::layout() {
    Layout room;
    room.level = 1;
    room.sceneFile = "level1.csb";
    room.panelFile = "level1_Btns.csb";
    room.characters = {{"girl", "level1_girl.csb"}};
    // Playing a gesture takes no time in the sequence, so the second wait is what leaves room for
    // it; one pass lasts 2 + 3.333 = 5.333 s.
    room.characterLoop = {wait(2), characterPlays(0, "ani1"), wait(3.333)};
    room.startPrompt = "sounds/level1/speaking/start.mp3";
    room.entry = rooms::panelEntry();
    room.corners = {.moreGames = {910, 40},
                    .home = {910, 110},
                    .sound = {910, 170},
                    .next = {910, 230},
                    .camera = {910, 290}};
    // Each name is used again by one tool step below, odd spelling included: "bubblesCabnet"
    // belongs to the sponge, "paintStar" to "brush1".
    room.particles = {"bubblesWater", "dustParticle", "bubblesFridge", "paintStar",
                      "bubblesCabnet"};

    // The decoration grid asks this object for the done button once its last category is placed;
    // without it the button would not be shown from there.
    room.levelEnd = std::make_unique<LevelEnd>(LevelEnd::Rules{.closingAnimation = "btnsGo1"});

    // In the order a touch tests them, after the level end.
    auto& tasks = room.tasks;

    // Task 9: the wall, the fridge, the hood and the plant, from two pages of three pictures;
    // a fridge decoration covers the door.
    tasks.push_back(std::make_unique<DecorationGrid>(
        DecorationGrid::Rules{.categories = 4,
                              .pages = 2,
                              .perPage = 3,
                              .places = {{45, 347}, {45, 220}, {45, 93}},
                              .folderPrefix = "level1/item_",
                              .targets = {"wall", "fridge", "hood", "plant"},
                              .parking = {150, 300},
                              .releasePoint = {150, 300},
                              .onPlaced = {{}, {hide("door")}, {}, {}}}));

    // Task 1: the four loose items into "basket".
    tasks.push_back(std::make_unique<TapStep>(rooms::basketButton()));
    // The closing sequence opens the wiper after 1 + 1 = 2 s. The second wait gives "basketGo" a
    // second of its own before the panel animation starts, because a play beat does not wait for
    // its animation.
    tasks.push_back(std::make_unique<ItemGroup>(
        rooms::looseItems({253, 172}, {wait(1), mainPlays("basketGo"), wait(1),
                                       panelPlays("btnAni2", true), available("wiper")})));

    // Tasks 2 and 3: the puddle and the dust.
    tasks.push_back(std::make_unique<ToolStep>(
        rooms::panelTool("wiper", "wiper", 2, {362, 82}, "water", kRub, "bubblesWater",
                         {.layer = "water"}, {48, 310},
                         {wait(0.2), showIcon("btn2"), hide("wiper"), wait(0.2), expression(),
                          wait(1), panelPlays("btnAni3", true), available("brushDust")})));
    // The waits add up to 0.2 + 1 + 1 + 1 = 3.2 s before the fridge items open. "fridgeOpen" and
    // "baksetCome2" run on the same main timeline, so the wait between them is the time the first
    // has before the second takes over. The animation names must match the scene file letter for
    // letter; the room's check of the beats looks them up.
    tasks.push_back(std::make_unique<ToolStep>(rooms::panelTool(
        "brushDust", "brushDust", 3, {480, 124}, "dust", kDust, "dustParticle",
        {.layer = "dust", .hiddenWhenNearlyFull = true, .hiddenWhenDone = true}, {56, 376},
        {wait(0.2), showIcon("btn3"), hide("brushDust"), expression(), wait(1),
         mainPlays("fridgeOpen"), wait(1), mainPlays("baksetCome2"), wait(1),
         available("fridgeItems")})));

    // Task 4: the fridge items into "basket_0".
    tasks.push_back(std::make_unique<ItemGroup>(
        ItemGroup::Rules{.id = "fridgeItems",
                         .prefix = "fItem",
                         .pauseFrames = {620, 720, 820, 920},
                         .pickUp = ItemGroup::PickUp::RaiseZ,
                         .hint = {253, 172},
                         .container = "basket_0",
                         .drop = "fitemMove",
                         .dropSound = "sounds/level1/pieces-move.mp3",
                         .invitation = "fitemAni",
                         .closing = {wait(0.7), mainPlays("basketGo2"), wait(1),
                                     panelPlays("btnAni4", true), available("towel"), wait(1)}}));

    // Task 5: the fridge.
    tasks.push_back(std::make_unique<ToolStep>(
        rooms::panelTool("towel", "towel", 4, {838, 365}, "dustFridge", kRub, "bubblesFridge",
                         {.layer = "dustFridge"}, {50, 223},
                         {wait(0.2), showIcon("btn4"), hide("towel"), expression(), wait(1),
                          panelPlays("btnAni5", true), available("btn5")})));

    // Task 6: "btn5" brings the hammer; three blows on the door.
    tasks.push_back(std::make_unique<TapStep>(
        TapStep::Rules{.id = "btn5",
                       .node = "btns/btn5",
                       .pausesPanel = true,
                       .sequence = {mainPlays("doorClose"), wait(2), mainPlays("hammerAni1", true),
                                    available("blow1")}}));
    // The three steps share the node "hammer" and differ by id and sequence. "btn5" opens the
    // first and each blow opens the next, so they have to stay separate tasks: one id could not
    // tell which blow is due.
    for (int b = 1; b <= 3; ++b)
        tasks.push_back(
            std::make_unique<TapStep>(TapStep::Rules{.id = "blow" + std::to_string(b),
                                                     .node = "hammer",
                                                     .sound = "sounds/level1/press-button.mp3",
                                                     .sequence = blow(b)}));

    // Tasks 7 and 8: the crack, the cabinet.
    tasks.push_back(std::make_unique<ToolStep>(
        ToolStep::Rules{.id = "brush1",
                        .tool = "brush1",
                        .hint = {874, 340},
                        .target = "dummyCrack",
                        .scrubSound = kRub,
                        .particles = {"paintStar"},
                        .changes = {{.layer = "door/crack"}},
                        .pick = {reset("brush1")},
                        .rest = {663, -285},
                        .releaseRest = Vec2{663, 85},
                        .completion = {wait(0.2), expression(), wait(1),
                                       panelPlays("btnAni4", true), available("sponge")},
                        .release = {pulse("brush1", 0.3, 1.1f, 1.0f)}}));
    // The sponge takes over panel slot 4 from the towel, with the same button and the same last
    // point {50, 223}; that is why "brush1" plays "btnAni4" a second time before opening it. By
    // then the towel's completion has already shown the icon of "btn4" once, and this one shows it
    // again. The sequence opens no further step: after 0.2 + 0.2 + 1 = 1.4 s it plays "btnsCome"
    // and the chain of steps ends.
    tasks.push_back(std::make_unique<ToolStep>(
        rooms::panelTool("sponge", "sponge", 4, {635, 475}, "dustCabnet", kRub, "bubblesCabnet",
                         {.layer = "dustCabnet"}, {50, 223},
                         {wait(0.2), showIcon("btn4"), hide("sponge"), wait(0.2), panelPausedAt(0),
                          expression(), wait(1), mainPlays("btnsCome")})));

    // Set over the scene file once the room is built.
    room.nodeSettings = {{.node = "basket_0", .zOrder = 2},
                         {.node = "basketPart_0", .zOrder = 0},
                         {.node = "fridge", .scale = 1},
                         {.node = "hood", .scale = 1},
                         {.node = "plant", .scale = 1}};
    return room;
}
