// SPDX-License-Identifier: MIT
#include "rooms/GamePlaySceneCleaning3.h"

#include "rooms/DecorationGrid.h"
#include "rooms/ItemGroup.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomTables.h"
#include "rooms/TapStep.h"
#include "rooms/ToolStep.h"

using namespace engine;
using namespace beats;

namespace {
constexpr const char* kRub = "sounds/level1/colour-rubing.mp3";
constexpr const char* kDust = "sounds/level1/dust-clean.mp3";
constexpr const char* kSpray = "sounds/level1/drop.mp3";
// The bar has two places on the same height, 809.17 - 711.17 = 98 points apart. init sets the
// first, and the beats after the crack move it to the second before the sink is cleaned.
constexpr Vec2 kBarInRoom{711.17f, 505.8f};
constexpr Vec2 kBarOverSink{809.17f, 505.8f};

// Resting scales of the close-up tools, set again at completion and at release.
constexpr float kCleanerScale = 0.482f;
constexpr float kSpongeScale = 0.3842f;
constexpr float kBrushScale = 0.4395f;

// One close-up (the sink or the toilet) and its three steps: the cleaner sprays (only the bar
// moves), the sponge turns the two dirt layers into foam, the rinse washes the foam away with
// the tap running.
struct CloseUp {
    std::string name;    // "sink" or "toilet": the steps are name + "Cleaner", ...
    std::string surface; // the close-up's sprite, parent of its layers
    // Bare names, without the surface: addCloseUp joins "zoomIn/sink" and "dustSink1" to
    // "zoomIn/sink/dustSink1".
    std::string dirt[2]; // under `surface`
    // A full path, unlike dirt, because the two close-ups are built differently: the sink's
    // waterfall lies under "null", the toilet's directly under its surface.
    std::string fall;    // the waterfall particle
    std::string target;  // the hit area
    std::string bubbles; // the sponge's and the rinse's particle
    Vec2 hint;
    // Shares its index with rests: the k given to step picks the frame and the resting place of
    // the same tool.
    int pauseFrames[3]; // cleaner, sponge, rinse
    Vec2 rests[3];
    std::string suffix; // "" for the sink, "2" for the toilet: "cleanerAni" + suffix, ...
};

// Appends the cleaner, the sponge and the rinse in the order they are played. The sponge and the
// rinse are each opened by the step before, but nothing here opens the cleaner: earlier beats have
// to do it, as the crack does for "sinkCleaner" and the sink's last beats do for "toiletCleaner".
void addCloseUp(std::vector<std::unique_ptr<RoomTask>>& tasks, const CloseUp& c, Beats last) {
    const std::string foam1 = c.surface + "/foam1", foam2 = c.surface + "/foam2";
    const std::string cleanerAni = "cleanerAni" + c.suffix, spongeAni = "spongeAni" + c.suffix,
                      brushAni = "brushAni" + c.suffix;
    // Fills in what the three steps share. The tool goes to scale 1 when it is taken and back to
    // restScale both at completion and at release; if either were missing, it would come to rest
    // at full size. Both close-ups use the same three tool nodes, so a size left over from the
    // sink would still show at the toilet.
    auto step = [&](const char* which, std::string tool, int k, float restScale) {
        return ToolStep::Rules{.id = c.name + which,
                               .tool = tool,
                               .hint = c.hint,
                               .target = c.target,
                               .scrubSound = kRub,
                               .particles = {c.bubbles},
                               .pick = {mainPausedAt(c.pauseFrames[k]), scale(tool, 1)},
                               .completed = {scale(tool, restScale)},
                               .released = {scale(tool, restScale)},
                               .rest = c.rests[k]};
    };
    ToolStep::Rules cleaner = step("Cleaner", "cleaner", 0, kCleanerScale);
    cleaner.scrubSound = kSpray;
    cleaner.particles = {"cleaner/drop"};
    // The cleaner is turned to 65 at the first contact, not when it is picked up, and both ways
    // out turn it back. Those beats are added with += because a plain assignment would drop the
    // scale reset that step put there.
    cleaner.firstContact = {rotate("cleaner", 65)};
    cleaner.completed += {rotate("cleaner", 0.1f)};
    cleaner.released += {rotate("cleaner", 0.1f)};
    // The id is put together from the name and must match the one step gives the sponge: for
    // "toilet" this plays "spongeAni2" and opens "toiletSponge".
    cleaner.completion = {wait(0.2), expression(), wait(1), mainPlays(spongeAni, true),
                          available(c.name + "Sponge")};
    cleaner.release = {mainPlays(cleanerAni, true)};

    // The close-ups have a sponge node of their own; "sponge" is the panel's tool, used for the
    // tub and the mirror.
    ToolStep::Rules sponge = step("Sponge", "sponge2", 1, kSpongeScale);
    // Dirt and foam change under the same strokes. The foam layers go up by 1 a move from the
    // opacity 0 set in init, while the dirt layers keep the default change.
    sponge.changes = {{.layer = c.surface + "/" + c.dirt[0]},
                      {.layer = c.surface + "/" + c.dirt[1]},
                      {.layer = foam1, .perMove = +1},
                      {.layer = foam2, .perMove = +1}};
    sponge.completion = {wait(0.2), expression(), wait(1), mainPlays(brushAni, true),
                         available(c.name + "Rinse")};
    sponge.release = {mainPlays(spongeAni, true)};

    // The tap runs from the first contact until the foam is gone, across releases.
    ToolStep::Rules rinse = step("Rinse", "brush", 2, kBrushScale);
    // The foam layers come without the +1 here, so the rinse takes away what the sponge built up.
    rinse.changes = {{.layer = foam1}, {.layer = foam2}};
    rinse.firstContact = {restartParticle(c.fall)};
    rinse.completed += {stopParticle(c.fall)};
    rinse.completion = {wait(0.2), expression(), wait(1)};
    // Runs after the rinse's own 1.2 s of waiting, so the expression is seen before the close-up
    // makes way for what comes next.
    rinse.completion += last;
    rinse.release = {mainPlays(brushAni, true)};

    for (ToolStep::Rules* r : {&cleaner, &sponge, &rinse})
        tasks.push_back(std::make_unique<ToolStep>(std::move(*r)));
}
} // namespace

RoomLayer::Layout GamePlaySceneCleaning3::layout() {
    Layout room;
    room.level = 3;
    room.sceneFile = "level3.csb";
    room.panelFile = "level3_Btns.csb";
    room.characters = {{"girl1", "level3_girl1.csb"}, {"girl2", "level3_girl2.csb"}};
    room.characterLoop = rooms::talkingPair();
    room.startPrompt = "sounds/level3/speaking/start.mp3";
    room.entry = rooms::panelEntry();
    room.corners = {.moreGames = {40, 40},
                    .home = {820, 40},
                    .sound = {760, 40},
                    .next = {700, 40},
                    .camera = {640, 40}};
    room.particles = {"bubblesWater",
                      "bubblesTub",
                      "dustParticle",
                      "paintStar",
                      "paintStar2",
                      "dustSpider",
                      "bubblesMirror",
                      "bubblesSink",
                      "bubblesComode",
                      "cleaner/drop",
                      "zoomIn/sink/null/waterFall",
                      "zoomIn_0/comode/waterFall"};

    room.levelEnd = std::make_unique<LevelEnd>(LevelEnd::Rules{.closingAnimation = "btnsGo"});

    // In the order a touch tests them, after the level end.
    auto& tasks = room.tasks;

    // Task 14: the wall, the floor and the mirror, from two pages of three pictures.
    tasks.push_back(std::make_unique<DecorationGrid>(
        DecorationGrid::Rules{.categories = 3,
                              .pages = 2,
                              .perPage = 3,
                              .places = {{53.53f, 230.68f}, {53.53f, 149.36f}, {53.53f, 68.05f}},
                              .folderPrefix = "level3/item_",
                              .targets = {"wall", "floor", "mirror"},
                              .parking = {880, 300},
                              .releasePoint = {870, 300}}));

    // Task 1: the four loose items into the basket.
    tasks.push_back(std::make_unique<TapStep>(rooms::basketButton()));
    tasks.push_back(std::make_unique<ItemGroup>(
        rooms::looseItems({341, 199}, {wait(1), mainPlays("basketGo"), wait(1),
                                       panelPlays("btnAni2", true), available("wiper")})));

    // Tasks 2 to 6: the panel's tools; one sponge and one button serve the tub and the mirror.
    ToolStep::Rules wiper =
        rooms::panelTool("wiper", "wiper", 2, {450, 108}, "water", kRub, "bubblesWater",
                         {.layer = "water"}, {878, 351},
                         {wait(0.2), showIcon("btn2"), hide("wiper"), wait(0.2), expression(),
                          wait(1), panelPlays("btnAni3", true), available("brushDust")});
    ToolStep::Rules brushDust = rooms::panelTool(
        "brushDust", "brushDust", 3, {544, 157}, "dust", kDust, "dustParticle",
        {.layer = "dust", .hiddenWhenNearlyFull = true, .hiddenWhenDone = true}, {915, 294},
        {wait(0.2), showIcon("btn3"), hide("brushDust"), expression(), wait(1),
         panelPlays("btnAni4", true), available("tub")});
    ToolStep::Rules tub = rooms::panelTool("tub", "sponge", 4, {718, 279}, "dustTub", kRub,
                                           "bubblesTub", {.layer = "dustTub"}, {900, 203},
                                           {wait(0.2), showIcon("btn4"), hide("sponge"), wait(0.2),
                                            expression(), wait(1), mainPlays("girlMove"), wait(1),
                                            panelPlays("btnAni4", true), available("mirror")});
    ToolStep::Rules mirror =
        rooms::panelTool("mirror", "sponge", 4, {124, 429}, "mirror", kRub, "bubblesMirror",
                         {.layer = "mirror/dustMirror"}, {900, 203},
                         {wait(0.2), showIcon("btn4"), hide("sponge"), wait(0.2), expression(),
                          wait(1), panelPlays("btnAni5", true), available("brushSpider")});
    // The hand points 20 points above the spider, wherever it is when the brush is taken.
    ToolStep::Rules brushSpider = rooms::panelTool(
        "brushSpider", "brushSpider", 5, {0, 20}, "spider", kDust, "dustSpider",
        {.layer = "spider", .hiddenWhenNearlyFull = true, .hiddenWhenDone = true}, {890, 120},
        Beats{wait(0.2), showIcon("btn5"), hide("brushSpider"), expression(), wait(1),
              mainPlays("girlMove2"), wait(1)} +
            rooms::paintBrushComesIn());
    brushSpider.hintFrom = "spider";
    for (ToolStep::Rules* t : {&wiper, &brushDust, &tub, &mirror, &brushSpider})
        tasks.push_back(std::make_unique<ToolStep>(std::move(*t)));

    // Task 7: the crack on the toilet; then the sink comes close and the bar moves over it.
    tasks.push_back(std::make_unique<ToolStep>(rooms::paintBrush(
        {472, 389}, "dummyCrack", {.layer = "comode/crack"},
        {wait(0.2), expression(), wait(1), mainPlays("sinkZoomInCome"), wait(1),
         mainPlays("cleanerAni", true), available("sinkCleaner"), place("bar", kBarOverSink)})));

    // Tasks 8 to 13: the sink, then the toilet.
    addCloseUp(tasks,
               {.name = "sink",
                .surface = "zoomIn/sink",
                .dirt = {"dustSink1", "dustSink2"},
                .fall = "zoomIn/sink/null/waterFall",
                .target = "dummySink",
                .bubbles = "bubblesSink",
                .hint = {198, 327},
                .pauseFrames = {670, 720, 770},
                .rests = {{45.37f, 126.41f}, {118.17f, 123.16f}, {216.47f, 123.16f}},
                .suffix = ""},
               {mainPlays("sinkDone"), wait(1), mainPlays("comodeZoomInCome"), wait(2),
                mainPlays("cleanerAni2", true), available("toiletCleaner")});
    addCloseUp(tasks,
               {.name = "toilet",
                .surface = "zoomIn_0/comode",
                .dirt = {"dustcomode1", "dustcomode2"},
                .fall = "zoomIn_0/comode/waterFall",
                .target = "dummyComode",
                .bubbles = "bubblesComode",
                .hint = {430, 299},
                .pauseFrames = {920, 970, 1020},
                .rests = {{272.75f, 126.41f}, {345.55f, 123.16f}, {443.85f, 123.16f}},
                .suffix = "2"},
               {mainPlays("sinkDone2"), wait(1), mainPlays("girlGoBack"), wait(1),
                mainPlays("btnsCome"), wait(1)});

    // Set over the scene file once the room is built.
    room.nodeSettings = {{.node = "bar", .position = kBarInRoom},
                         {.node = "wall", .scale = 1},
                         {.node = "floor", .scale = 1},
                         {.node = "mirror", .scale = 1},
                         {.node = "zoomIn/sink/dustSink1", .opacity = 255},
                         {.node = "zoomIn/sink/dustSink2", .opacity = 255},
                         {.node = "zoomIn_0/comode/dustcomode1", .opacity = 255},
                         {.node = "zoomIn_0/comode/dustcomode2", .opacity = 255},
                         {.node = "zoomIn/sink/foam1", .opacity = 0},
                         {.node = "zoomIn/sink/foam2", .opacity = 0},
                         {.node = "zoomIn_0/comode/foam1", .opacity = 0},
                         {.node = "zoomIn_0/comode/foam2", .opacity = 0}};
    room.keptNodes = {"basket_0", "basketPart", "towel"};
    return room;
}
