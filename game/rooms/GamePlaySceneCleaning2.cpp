// SPDX-License-Identifier: MIT
#include "rooms/GamePlaySceneCleaning2.h"

#include "rooms/ItemGroup.h"
#include "rooms/LevelEnd.h"
#include "rooms/PillowChoice.h"
#include "rooms/RoomTables.h"
#include "rooms/TapStep.h"
#include "rooms/ToolStep.h"

using namespace engine;
using namespace beats;

namespace {
// Builds the bedroom as data: scene files, button places, particle names and an ordered list of
// tasks made from rule structs. Play moves along a chain of ids: the closing beats of one task
// make the next id available, from the clothes through the toys, the wiper and the pencils to the
// needle, so a renamed id has to change at both ends. The needle's sequence ends without such a
// beat, and the pillow choice after it carries no id. The chain sets the order of play; the list
// order decides which task tests a touch first.
constexpr const char* kRub = "sounds/level1/colour-rubing.mp3";
constexpr const char* kDust = "sounds/level1/dust-clean.mp3";
constexpr const char* kPiecesMove = "sounds/level1/pieces-move.mp3";

// Pencil k colours the painting's layer k; the main timeline poses the room while it is held.
ToolStep::Rules pencil(int k, int pauseFrame, Vec2 hint, Vec2 rest, Beats then) {
    // The number ties the names together: k = 2 gives the id and tool "pencil2", the hit area
    // "dummyColor2", the layer "paintng/color2" and the invitation "pencilAni2".
    const std::string n = std::to_string(k);
    Beats completion{wait(0.2), expression(), wait(1)};
    // The caller's beats go last, so the next pencil is offered after the waits of 0.2 and 1 s and
    // the expression between them.
    completion += then;
    // perMove = +1 builds the colour up, where the cleaning tools leave perMove at its default to
    // wear a layer away. The release plays the same animation that the task before used as the
    // invitation, so a pencil let go too early invites again.
    return {.id = "pencil" + n,
            .tool = "pencil" + n,
            .hint = hint,
            .target = "dummyColor" + n,
            .scrubSound = kRub,
            .particles = {"paintStar2"},
            .changes = {{.layer = "paintng/color" + n, .perMove = +1}},
            .pick = {mainPausedAt(pauseFrame)},
            .rest = rest,
            .completion = completion,
            .release = {mainPlays("pencilAni" + n, true)}};
}
} // namespace

RoomLayer::Layout GamePlaySceneCleaning2::layout() {
    Layout room;
    room.level = 2;
    room.sceneFile = "level2.csb";
    room.panelFile = "level2_Btns.csb";
    room.characters = {{"girl1", "level2_girl1.csb"}, {"girl2", "level2_girl2.csb"}};
    room.characterLoop = rooms::talkingPair();
    room.ambient = {{"curtains", "level2_curtains.csb", "curtainsAni"}};
    room.startPrompt = "sounds/level2/speaking/start.mp3";
    room.entry = rooms::panelEntry();
    room.corners = {.moreGames = {40, 40},
                    .home = {40, 110},
                    .sound = {40, 170},
                    .next = {40, 230},
                    .camera = {40, 290}};
    // The particles named by the four panel tools and by the pencils are listed here under the
    // same spelling, such as "bubblesCabnet" for the sponge. A tool given a new particle needs its
    // name added here as well.
    room.particles = {"bubblesWater", "bubblesCabnet", "dustParticle",
                      "paintStar",    "paintStar2",    "dustSpider"};

    // Counterpart of "gridPiloowCome", which the needle's sequence plays to bring the pillows in.
    // The two names are spelled differently and the compiler checks neither.
    room.levelEnd = std::make_unique<LevelEnd>(LevelEnd::Rules{.closingAnimation = "gridPillowGo"});

    // In the order a touch tests them, after the level end.
    auto& tasks = room.tasks;

    // Groups 1 to 3: things into "basket", clothes into "basket_0", toys into "box".
    tasks.push_back(std::make_unique<TapStep>(rooms::basketButton()));
    tasks.push_back(std::make_unique<ItemGroup>(
        rooms::looseItems({339, 172}, {wait(1), mainPlays("basketGo"), wait(1),
                                       mainPlays("basketCome2"), wait(1), available("clothes")})));
    // The first argument is the id that the loose items' last beat makes available; the second is
    // the prefix of the item names. This group's own last beat opens "toys" in the same way.
    tasks.push_back(std::make_unique<ItemGroup>(
        rooms::secondBasket("clothes", "cloth",
                            {wait(0.7), mainPlays("basketGo2"), wait(1), mainPlays("basketCome3"),
                             wait(1), available("toys")})));
    // Written out in full because the box differs from the baskets: no pick-up action, its own
    // container and its own drop sound. The pause frames hold one entry for each of the four toys,
    // 100 frames apart. The closing beats move the play from the main timeline to the panel, where
    // "btnAni2" invites the wiper.
    tasks.push_back(std::make_unique<ItemGroup>(
        ItemGroup::Rules{.id = "toys",
                         .prefix = "toy",
                         .pauseFrames = {1070, 1170, 1270, 1370},
                         .pickUp = ItemGroup::PickUp::None,
                         .hint = {349, 145},
                         .container = "box",
                         .drop = "toyMove",
                         .dropSound = kPiecesMove,
                         .invitation = "toyAni",
                         .closing = {wait(0.7), mainPlays("basketGo3"), wait(1),
                                     panelPlays("btnAni2", true), available("wiper")}}));

    // Tasks 4 to 7: the panel's four tools.
    ToolStep::Rules wiper =
        rooms::panelTool("wiper", "wiper", 2, {415, 95}, "water", kRub, "bubblesWater",
                         {.layer = "water"}, {878, 351},
                         {wait(0.2), showIcon("btn2"), hide("wiper"), wait(0.2), expression(),
                          wait(1), panelPlays("btnAni3", true), available("brushDust")});
    // The 3 belongs with "btn3", shown again at completion, and with "btnAni3", which the wiper's
    // completion starts. Moving a tool to another button means changing all three.
    ToolStep::Rules brushDust = rooms::panelTool(
        "brushDust", "brushDust", 3, {502, 143}, "dust", kDust, "dustParticle",
        {.layer = "dust", .hiddenWhenNearlyFull = true, .hiddenWhenDone = true}, {915, 294},
        {wait(0.2), showIcon("btn3"), hide("brushDust"), expression(), wait(1),
         panelPlays("btnAni4", true), available("sponge")});
    // "dustCabnet" serves twice, as the hit area and as the layer that wears away. The two are
    // separate arguments, so a layer can also be cleaned through a different hit area.
    ToolStep::Rules sponge =
        rooms::panelTool("sponge", "sponge", 4, {505, 444}, "dustCabnet", kRub, "bubblesCabnet",
                         {.layer = "dustCabnet"}, {900, 203},
                         {wait(0.2), showIcon("btn4"), hide("sponge"), wait(0.2), expression(),
                          wait(1), panelPlays("btnAni5", true), available("brushSpider")});
    // The panel clears away and the painting brush comes in.
    ToolStep::Rules brushSpider = rooms::panelTool(
        "brushSpider", "brushSpider", 5, {800, 474}, "spider", kDust, "dustSpider",
        {.layer = "spider", .hiddenWhenNearlyFull = true, .hiddenWhenDone = true}, {890, 120},
        Beats{wait(0.2), showIcon("btn5"), hide("brushSpider"), expression(), wait(1)} +
            rooms::paintBrushComesIn());
    // Pointers let the loop move the rules out of the named locals; a braced list of the rules
    // themselves would give const copies that cannot be moved from. The four locals must not be
    // read after this loop.
    for (ToolStep::Rules* t : {&wiper, &brushDust, &sponge, &brushSpider})
        tasks.push_back(std::make_unique<ToolStep>(std::move(*t)));

    // Task 8: the crack in the wall.
    tasks.push_back(std::make_unique<ToolStep>(
        rooms::paintBrush({507, 273}, "dummyCrack", {.layer = "bg/crack"},
                          {wait(0.2), expression(), wait(1), mainPlays("paintingCome"), wait(1),
                           mainPlays("pencilAni1", true), available("pencil1")})));

    // Tasks 9 to 11: the painting, one colour a pencil; then the torn pillow comes close.
    tasks.push_back(
        std::make_unique<ToolStep>(pencil(1, 1570, {471, 317}, {329.27f, 152.09f},
                                          {mainPlays("pencilAni2", true), available("pencil2")})));
    // The pencils step evenly: the pause frame grows by 50 (1570, 1620, 1670) and the resting
    // place moves about 90.6 points to the right at the same height.
    tasks.push_back(
        std::make_unique<ToolStep>(pencil(2, 1620, {456, 338}, {419.84f, 152.09f},
                                          {mainPlays("pencilAni3", true), available("pencil3")})));
    // The last pencil leads out of the painting instead of to another pencil: the pillow comes
    // close first, and then the needle is offered. In the needle's sequence, stopEffects() comes
    // right after wait(4) to end the sewing sound, so that wait and the length of "needleMove"
    // belong together.
    tasks.push_back(std::make_unique<ToolStep>(
        pencil(3, 1670, {443, 358}, {510.42f, 152.09f},
               {mainPlays("paintingDone"), wait(1), mainPlays("pillowZoomInCome"), wait(1),
                mainPlays("needleAni", true), available("needle")})));

    // Task 12: the needle sews the pillow by itself, in 4 s; then the pillows come.
    tasks.push_back(std::make_unique<TapStep>(TapStep::Rules{
        .id = "needle",
        .node = "needle",
        .sequence = {mainPlays("needleMove"), sound("sounds/level1/needle-sound.mp3", true),
                     wait(4), stopEffects(), sound("sounds/completion.mp3"), burst(), expression(),
                     wait(1), mainPlays("gridPiloowCome"), wait(1)}}));

    // Task 13: a new pillow for the bed.
    tasks.push_back(
        std::make_unique<PillowChoice>(PillowChoice::Rules{.folder = "level2/pillows/",
                                                           .hint = {430, 358},
                                                           .placed = {422, 242},
                                                           .parking = {880, 300},
                                                           .releasePoint = {870, 300}}));

    room.keptNodes = {"towel", "basketPart"};
    // The tasks are held by unique_ptr, so a Layout can be moved but not copied; returning the
    // local by name satisfies that.
    return room;
}
