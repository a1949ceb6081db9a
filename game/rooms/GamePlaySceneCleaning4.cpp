// SPDX-License-Identifier: MIT
#include "rooms/GamePlaySceneCleaning4.h"

#include "rooms/DropStep.h"
#include "rooms/ItemGroup.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomTables.h"
#include "rooms/TapStep.h"
#include "rooms/ToolStep.h"

using namespace engine;
using namespace beats;

namespace {
// Builds the fourth room as data: its scene files, button places, particle names and an ordered
// list of tasks. Closing beats pass the play on by making the next id available: plates, the bowl
// button, the towel, the panel's brushes and sponge, the shower, the flowers and at last the
// picture's piece. The list order is a different thing, the order in which tasks test a touch, so
// the flowers stand near its top although they are played next to last. An id has to be spelled
// the same in its task and in the beat that opens it.
constexpr const char* kRub = "sounds/level1/colour-rubing.mp3";
constexpr const char* kDust = "sounds/level1/dust-clean.mp3";
constexpr const char* kPiecesMove = "sounds/level1/pieces-move.mp3";

} // namespace

// With the done button switched off, the end of the level comes from the beats of the last piece:
// they finish with endLevel(), after waits of 1 + 1 + 1 + 1.8 = 4.8 s. Dropping that beat would
// leave this table with no written step that ends the level.
RoomLayer::Layout GamePlaySceneCleaning4::layout() {
    Layout room;
    room.level = 4;
    room.sceneFile = "level4.csb";
    room.panelFile = "level4_Btns.csb";
    room.characters = {{"girl1", "level4_girl1.csb"}, {"girl2", "level4_girl2.csb"}};
    room.atEntry = {turnForever("clock/needle1", 20, 0.1f), turnForever("clock/needle2", 30, 0.1f)};
    room.characterLoop = rooms::talkingPair();
    room.ambient = {{"curtains", "level4_curtains.csb", "curtainsAni"}};
    room.startPrompt = "sounds/level4/speaking/start.mp3";
    room.entry = rooms::panelEntry();
    room.corners = {.moreGames = {40, 40},
                    .home = {40, 110},
                    .sound = {40, 180},
                    .next = {40, 230},
                    .camera = {40, 250},
                    .cameraShown = true};
    // A name with a slash is a path to a node under another one: "shower/showerDrops" and
    // "towel/towelDrops" hang under their tools and so move with them. The towel's and the
    // shower's rules repeat these paths in full.
    room.particles = {"bubblesWater",  "bubblesTable",       "dustParticle",
                      "paintStar",     "paintStar2",         "dustSpider",
                      "bubblesMirror", "shower/showerDrops", "towel/towelDrops"};

    // The level ends with the last piece, without a done button.
    room.levelEnd = std::make_unique<LevelEnd>(LevelEnd::Rules{.doneButton = false});

    // In the order a touch tests them, after the level end.
    auto& tasks = room.tasks;

    // Tasks 1 and 2: the loose items into "basket", the plates into "basket_0".
    tasks.push_back(std::make_unique<TapStep>(rooms::basketButton()));
    // The same helper as in the other rooms, with this room's hint point and closing beats: the
    // first basket leaves, "basket_0" comes, and after another second the plates can be taken.
    tasks.push_back(std::make_unique<ItemGroup>(
        rooms::looseItems({339, 172}, {wait(1), mainPlays("basketGo"), wait(1),
                                       mainPlays("basketCome2"), wait(1), available("plates")})));
    // The first plate is invited once; after a release its invitation loops like the others.
    ItemGroup::Rules plates =
        rooms::secondBasket("plates", "plate",
                            {wait(0.7), mainPlays("basketGo2"), wait(1),
                             panelPlays("btnAni2", true), available("btn2"), wait(1)});
    plates.firstInvitationLooped = false;
    // The override above has to come before this move, since plates must not be read afterwards.
    // The group's closing beats open "btn2", a button to tap, and not a tool: the tap brings the
    // bowl from which the towel is taken.
    tasks.push_back(std::make_unique<ItemGroup>(std::move(plates)));
    tasks.push_back(std::make_unique<ItemGroup>(ItemGroup::Rules{
        .id = "flowers",
        .prefix = "flower",
        .pauseFrames = {1420, 1520, 1620},
        .pickUp = ItemGroup::PickUp::None,
        .hint = {494, 255},
        .container = "dummyFlower",
        .drop = "flowerMove",
        .dropSound = kPiecesMove,
        .invitation = "flowerAni",
        .closing = {wait(0.7), mainPlays("flowerDone"), wait(1), mainPlays("cellScreenCome"),
                    wait(1), mainPlays("celleAni", true), available("cell"), wait(1)}}));

    // Task 3: "btn2" brings the bowl; the towel taken from it wipes the puddle, dripping.
    tasks.push_back(std::make_unique<TapStep>(
        TapStep::Rules{.id = "btn2",
                       .node = "btns/btn2",
                       .pausesPanel = true,
                       .sequence = {mainPlays("bowlCome"), wait(1), mainPlays("towelAni", true),
                                    available("towel")}}));
    // One towel is drawn by two nodes, "bowl/towel1" lying in the bowl and "towel" in the hand.
    // The pick swaps them, and both ways out, completion and release, must swap them back, or the
    // towel would show twice or not at all. At completion the swap comes before "bowlGo", so the
    // bowl leaves with its towel. A release also replays "towelAni", the invitation first started
    // by the tap on "btn2".
    tasks.push_back(std::make_unique<ToolStep>(ToolStep::Rules{
        .id = "towel",
        .tool = "towel",
        .hint = {407, 188},
        .target = "water",
        .scrubSound = kRub,
        .particles = {"bubblesWater", "towel/towelDrops"},
        .changes = {{.layer = "water"}},
        .pick = {mainPausedAt(1070), hide("bowl/towel1"), show("towel"),
                 restartParticle("towel/towelDrops")},
        .rest = {428, 107},
        .completion = {wait(0.2), show("bowl/towel1"), hide("towel"), wait(0.2), expression(),
                       wait(1), mainPlays("bowlGo"), wait(1), panelPlays("btnAni3", true),
                       available("brushDust")},
        .release = {show("bowl/towel1"), hide("towel"), mainPlays("towelAni", true)}}));

    // Tasks 4 to 6: the panel's tools; the sponge and the paint brush share the table's area.
    ToolStep::Rules brushDust = rooms::panelTool(
        "brushDust", "brushDust", 3, {411, 140}, "dust", kDust, "dustParticle",
        {.layer = "dust", .hiddenWhenNearlyFull = true, .hiddenWhenDone = true}, {915, 294},
        {wait(0.2), showIcon("btn3"), hide("brushDust"), expression(), wait(1),
         panelPlays("btnAni4", true), available("sponge")});
    // The hit area "dummyTable" is separate from the layer, because the paint brush uses the same
    // area later. The sponge wears "table/dustTable" away; the brush then builds up "table/color"
    // with perMove = +1, which is why that layer is set to opacity 0 at the end of this table.
    ToolStep::Rules sponge =
        rooms::panelTool("sponge", "sponge", 4, {584, 249}, "dummyTable", kRub, "bubblesTable",
                         {.layer = "table/dustTable"}, {900, 203},
                         {wait(0.2), showIcon("btn4"), hide("sponge"), wait(0.2), expression(),
                          wait(1), panelPlays("btnAni5", true), available("brushSpider")});
    // The type name Beats is needed here: a bare braced list cannot stand to the left of +. The
    // joined beats put the brush's icon back on the panel first and bring in the paint brush for
    // the table after that.
    ToolStep::Rules brushSpider = rooms::panelTool(
        "brushSpider", "brushSpider", 5, {445, 475}, "spider", kDust, "dustSpider",
        {.layer = "spider", .hiddenWhenNearlyFull = true, .hiddenWhenDone = true}, {890, 120},
        Beats{wait(0.2), showIcon("btn5"), hide("brushSpider"), expression(), wait(1)} +
            rooms::paintBrushComesIn());
    // Three tools and not four, since the towel wipes the puddle in this room; the panel numbers
    // therefore start at 3, and button 2 belongs to the tap that brings the bowl. The loop moves
    // the rules out, so the locals are spent after it.
    for (ToolStep::Rules* t : {&brushDust, &sponge, &brushSpider})
        tasks.push_back(std::make_unique<ToolStep>(std::move(*t)));

    // Task 7: the table painted; task 8: the mirror sprayed, the shower dripping.
    tasks.push_back(std::make_unique<ToolStep>(rooms::paintBrush(
        {600, 255}, "dummyTable", {.layer = "table/color", .perMove = +1},
        {wait(0.2), expression(), wait(1), mainPlays("girlMove"), wait(1), mainPlays("showerCome"),
         wait(1), mainPlays("showerAni", true), available("shower")})));
    // The shower has two resting places. Let go too early, it returns to y = 94, within reach, and
    // "showerAni" invites again; once the mirror is done it goes to y = -294, 388 points lower and
    // out of the way. Its completion brings the vase close before it opens "flowers", the group
    // added near the top of the list.
    tasks.push_back(std::make_unique<ToolStep>(ToolStep::Rules{
        .id = "shower",
        .tool = "shower",
        .hint = {104, 453},
        .target = "mirror",
        .scrubSound = "sounds/level1/spray-sound.mp3",
        .particles = {"bubblesMirror", "shower/showerDrops"},
        .changes = {{.layer = "mirror/dustMirror"}},
        .pick = {mainPausedAt(1270)},
        .rest = {157, -294},
        .releaseRest = Vec2{157, 94},
        .completion = {wait(0.2), expression(), wait(1), mainPlays("girlMoveBack"), wait(1),
                       mainPlays("vaseZoomInCome"), wait(1), available("flowers")},
        .release = {mainPlays("showerAni", true)}}));

    // Task 10: the picture's last piece; its first touch of its place ends the level.
    tasks.push_back(std::make_unique<DropStep>(DropStep::Rules{
        .id = "cell",
        .piece = "cell",
        .pick = {mainPausedAt(1820)},
        .hint = {454, 185},
        .place = "dummyCell",
        .dropped = {mainPlays("cellMove"), wait(1), expression(), burst(),
                    sound("sounds/completion.mp3"), wait(1), mainPlays("cellDone"), wait(1),
                    burst(), sound("sounds/when-finalized.mp3"), wait(1.8), endLevel()},
        .home = {415, 57},
        .release = {mainPlays("celleAni", true)}}));

    // Set over the scene file once the room is built.
    room.nodeSettings = {{.node = "table/color", .opacity = 0}};
    // No step written out in this table uses "wiper", as the towel does its work here.
    room.keptNodes = {"basketPart", "wiper"};
    // The tasks are held by unique_ptr, so the layout leaves by move and cannot be copied.
    return room;
}
