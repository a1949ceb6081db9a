#include "rooms/GamePlaySceneCleaning.h"

#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Timeline.h"

using namespace engine;

namespace {
// Colour-rubbing and dust-cleaning: the two scrub sounds of the kitchen.
constexpr const char* kRub = "sounds/level1/colour-rubing.mp3";
constexpr const char* kDust = "sounds/level1/dust-clean.mp3";
} // namespace

Scene* GamePlaySceneCleaning::createScene() {
    Scene* scene = Scene::createWithPhysics();
    scene->addChild(create(scene->physicsWorld()));
    return scene;
}

GamePlaySceneCleaning* GamePlaySceneCleaning::create(PhysicsWorld* world) {
    return createAutoreleased<GamePlaySceneCleaning>(world);
}

bool GamePlaySceneCleaning::init(PhysicsWorld* world) {
    Layout room;
    room.level = 1;
    room.sceneFile = "level1.csb";
    room.panelFile = "level1_Btns.csb";
    room.characters = {{"girl", "level1_girl.csb"}};
    room.characterLoop = {wait(2), characterPlays(0, "ani1"), wait(3.333)};
    room.startPrompt = "sounds/level1/speaking/start.mp3";
    room.corners = {.moreGames = {910, 40},
                    .home = {910, 110},
                    .sound = {910, 170},
                    .next = {910, 230},
                    .camera = {910, 290}};
    room.nextRoom = nullptr; // room 2 connects here once it is built
    room.particles = {"bubblesWater", "dustParticle", "bubblesFridge", "paintStar",
                      "bubblesCabnet"};
    room.closingAnimation = "btnsGo1";

    // Tasks 1 and 4: the loose items into "basket", the fridge items into "basket_0".
    room.groups = {
        {.prefix = "item",
         .pauseFrames = {70, 170, 270, 370},
         .pickUp = ItemGroup::PickUp::Show,
         .hint = {253, 172},
         .container = "basket",
         .drop = "itemMove",
         .dropSound = "sounds/level1/put-in-basket.mp3",
         .invitation = "itemAni",
         .closing = {wait(1), mainPlays("basketGo"), wait(1), panelPlays("btnAni2", true),
                     available("wiper")}},
        {.prefix = "fItem",
         .pauseFrames = {620, 720, 820, 920},
         .pickUp = ItemGroup::PickUp::RaiseZ,
         .hint = {253, 172},
         .container = "basket_0",
         .drop = "fitemMove",
         .dropSound = "sounds/level1/pieces-move.mp3",
         .invitation = "fitemAni",
         .closing = {wait(0.7), mainPlays("basketGo2"), wait(1), panelPlays("btnAni4", true),
                     available("towel"), wait(1)}},
    };

    // Tasks 2, 3, 5, 7 and 8: step, button, hint, target, scrub sound, particle, layer, change,
    // rest; then what follows the move to rest, and what a release does.
    auto step = [](const char* tool, const char* button, Vec2 hint, const char* target,
                   const char* scrub, const char* particle, const char* layer, Vec2 rest) {
        ToolStep t;
        t.step = tool, t.button = button, t.hint = hint, t.target = target, t.scrubSound = scrub;
        t.particle = particle, t.layer = layer, t.rest = rest;
        return t;
    };
    ToolStep wiper =
        step("wiper", "btn2", {362, 82}, "water", kRub, "bubblesWater", "water", {48, 310});
    wiper.completion = {wait(0.2),
                        showIcon("btn2"),
                        hide("wiper"),
                        wait(0.2),
                        expression(),
                        wait(1),
                        panelPlays("btnAni3", true),
                        available("brushDust")};
    wiper.release = {showIcon("btn2"), hide("wiper"), panelPlays("btnAni2", true)};

    ToolStep brushDust =
        step("brushDust", "btn3", {480, 124}, "dust", kDust, "dustParticle", "dust", {56, 376});
    brushDust.hiddenAbove08 = true;
    brushDust.hiddenWhenDone = true;
    brushDust.completion = {wait(0.2),         showIcon("btn3"),
                            hide("brushDust"), expression(),
                            wait(1),           mainPlays("fridgeOpen"),
                            wait(1),           mainPlays("baksetCome2"),
                            wait(1),           startGroup(1)};
    brushDust.release = {showIcon("btn3"), hide("brushDust"), panelPlays("btnAni3", true)};

    ToolStep towel = step("towel", "btn4", {838, 365}, "dustFridge", kRub, "bubblesFridge",
                          "dustFridge", {50, 223});
    towel.completion = {wait(0.2),        showIcon("btn4"), hide("towel"),
                        expression(),     wait(1),          panelPlays("btnAni5", true),
                        available("btn5")};
    towel.release = {showIcon("btn4"), hide("towel"), panelPlays("btnAni4", true)};

    ToolStep brush1 =
        step("brush1", "", {874, 340}, "dummyCrack", kRub, "paintStar", "door/crack", {663, -285});
    brush1.releaseRest = Vec2{663, 85};
    brush1.pick = [this] {
        reSetNode(node("brush1"));
    };
    brush1.completion = {wait(0.2), expression(), wait(1), panelPlays("btnAni4", true),
                         available("sponge")};
    brush1.release = {pulse("brush1", 0.3, 1.1f, 1.0f)};

    ToolStep sponge = step("sponge", "btn4", {635, 475}, "dustCabnet", kRub, "bubblesCabnet",
                           "dustCabnet", {50, 223});
    sponge.completion = {wait(0.2),        showIcon("btn4"), hide("sponge"), wait(0.2),
                         panelPausedAt(0), expression(),     wait(1),        mainPlays("btnsCome")};
    sponge.release = {showIcon("btn4"), hide("sponge"), panelPlays("btnAni4", true)};
    room.tools = {wiper, brushDust, towel, brush1, sponge};

    // Task 9: the wall, the fridge, the hood and the plant, from two pages of three pictures.
    room.decoration = Decoration{.categories = 4,
                                 .pages = 2,
                                 .perPage = 3,
                                 .places = {{45, 347}, {45, 220}, {45, 93}},
                                 .folderPrefix = "level1/item_",
                                 .targets = {"wall", "fridge", "hood", "plant"},
                                 .parking = {150, 300},
                                 .releasePoint = {150, 300},
                                 .placed = [this](int category) {
                                     if (category == 1) // a fridge decoration covers the door
                                         if (Node* door = node("door"))
                                             door->setVisible(false);
                                 }};

    if (!initRoom(world, std::move(room)))
        return false;
    if (Node* basket = node("basket_0"))
        basket->setLocalZOrder(2);
    if (Node* part = node("basketPart_0"))
        part->setLocalZOrder(0);
    for (const char* target : {"fridge", "hood", "plant"})
        if (Node* n = node(target))
            n->setScale(1);

    setTouchOrder({
        startButtonTest("btn1", {mainPlays("basketCome"), wait(1), startGroup(0), wait(1.3)}),
        groupTest(0),
        toolTest("wiper"),
        toolTest("brushDust"),
        groupTest(1),
        toolTest("towel"),
        [this](Vec2 at) { return hammerTouch(at); },
        toolTest("brush1"),
        toolTest("sponge"),
    });
    return true;
}

RoomScene::TouchResult GamePlaySceneCleaning::hammerTouch(Vec2 world) {
    if (isAvailable("btn5") && hits(child("btns", "btn5"), world)) {
        playEffect("sounds/selection.mp3", false);
        panelTimeline()->gotoFrameAndPause(50);
        hintHand()->setVisible(false);
        setAvailable("btn5", false);
        run({mainPlays("doorClose"), wait(2), mainPlays("hammerAni1", true), available("blow1")});
    }
    for (int b = 1; b <= 3; ++b)
        if (isAvailable("blow" + std::to_string(b)) && hits(node("hammer"), world))
            blow(b);
    return TouchResult::Next;
}

void GamePlaySceneCleaning::blow(int b) {
    playEffect("sounds/level1/press-button.mp3", false);
    setAvailable("blow" + std::to_string(b), false);
    hintHand()->setVisible(false);
    lastBlow_ = b - 1;
    Beats sequence{mainPlays("hammerMove" + std::to_string(b)),
                   sound("sounds/level1/hammer.mp3", true),
                   wait(2.5),
                   stopEffects(),
                   sound("sounds/completion.mp3"),
                   burst(),
                   expression(),
                   wait(1)};
    if (b < 3) {
        sequence.push_back(mainPlays("hammerAni" + std::to_string(b + 1)));
        sequence.push_back(available("blow" + std::to_string(b + 1)));
    } else {
        // After the last blow, on "brush1": the door settles and the painting brush comes in.
        sequence.push_back(call([this] {
            run({mainPlays("hammerDone"), wait(1.5), moveTo("brush1", {663, 85}, 0.5), wait(1),
                 pulse("brush1", 0.3, 1.1f, 1.0f), available("brush1")},
                node("brush1"));
        }));
    }
    run(sequence);
}
