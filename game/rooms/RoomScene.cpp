/*
 * Runs one playable room from a Layout: the scene nodes, timelines, tools, item groups and
 * decoration grid are data, and the code here supplies the rules. initRoom must succeed first,
 * because it builds the nodes and state vectors that the touch handlers index without further
 * checks. A touch passes through the corner buttons, then the decoration grid, then the tests in
 * order_. Those tests mark things as held, touchMoved drags whatever is held, and touchEnded sends
 * back what did not reach its goal. Progress is told as lists of beats, which run() turns into
 * action sequences, and beats in turn open the next steps through available_ and the groups'
 * pickable flags.
 */
#include "rooms/RoomScene.h"

#include "app/SettingsKeys.h"
#include "crosspromo/BigBannerPromotion.h"
#include "crosspromo/MoreAppPromotion.h"
#include "crosspromo/exitMenu.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "menus/GamePlayScenceSelection.h"
#include "menus/LevelUp.h"

#include <cstdlib>

using namespace engine;

namespace {
constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kCompletion = "sounds/completion.mp3";
// Frame at which the panel timeline is parked when one of its buttons is taken, which also ends a
// looping button animation.
constexpr int kPanelRest = 50;
// Seconds for a dragged thing to glide home. The waits that follow such a glide use the same
// value, so what comes next does not start early.
constexpr double kToRest = 0.2;

// Builds scene names such as "handArrow2" from "handArrow" and 2. Scene names count from 1 while
// the vectors count from 0, so callers add 1 to an index before passing it.
std::string numbered(const std::string& prefix, int n) {
    return prefix + std::to_string(n);
}
} // namespace

// ---- Building

bool RoomScene::initRoom(PhysicsWorld* world, Layout layout) {
    // On failure nothing of the room has been built yet, so the caller must not use it.
    if (!loadAd::init())
        return false;
    // The texture purge comes before the room's own sprites are created, so it cannot drop their
    // pictures.
    textures().removeAllTextures();
    layout_ = std::move(layout);
    // groupState_ runs parallel to layout_.groups, and its inner vectors run parallel to that
    // group's pauseFrames. The group methods use the same index in both, so the sizes have to
    // agree.
    groupState_.assign(layout_.groups.size(), {});
    for (std::size_t g = 0; g < layout_.groups.size(); ++g) {
        const std::size_t n = layout_.groups[g].pauseFrames.size();
        groupState_[g].pickable.assign(n, false);
        groupState_[g].held.assign(n, false);
        groupState_[g].homes.assign(n, {});
    }

    addTopCover();
    setPhyWorld(world);
    listenToScreenEvents([this](const Touch& t) { return touchBegan(t); },
                         [this](const Touch& t) { touchMoved(t); },
                         [this](const Touch& t) { touchEnded(t); }, [](const Acceleration&) {});

    // The root must exist before the first node() lookup, since node() remembers failures too and
    // would keep answering null for that name.
    root_ = content().createNode(layout_.sceneFile);
    addChild(root_, 0);
    burst_ = ParticleSystem::create("particles/explosion.plist");
    burst_->setPosition(480, 320);
    burst_->setScale(2.9f);
    // Both emitters are built stopped. resetSystem() starts them later: the burst for rewards, the
    // trail for a touch.
    burst_->stopSystem();
    addChild(burst_, 5);
    trail_ = ParticleSystem::create("particles/moveParticle.plist");
    trail_->setPosition(480, 320);
    trail_->stopSystem();
    addChild(trail_, 6);
    // A listed name that is absent or is not a particle system is skipped by the cast.
    for (const auto& name : layout_.particles)
        if (auto* p = dynamic_cast<ParticleSystem*>(node(name)))
            p->stopSystem();

    main_ = content().createTimeline(layout_.sceneFile);
    root_->runAction(main_);
    main_->gotoFrameAndPause(0);
    for (const auto& [name, file] : layout_.characters) {
        Node* character = node(name);
        if (!character)
            continue;
        // Two timelines from the same file run on one character, so the endless breathing loop
        // keeps its own playback while one-off gestures are played on the other. Only the gesture
        // timeline is stored, for CharacterPlay beats to find by index. That index counts
        // characters actually found: if the second of three is absent, the third gets index 1.
        Timeline* gestures = content().createTimeline(file);
        Timeline* breathing = content().createTimeline(file);
        character->runAction(gestures);
        character->runAction(breathing);
        breathing->play("breathing", true);
        actionTimelines_.push_back(gestures);
    }
    // The bar is optional. Without it barFill_ stays null, and scrub() then never reaches its
    // completion branch.
    bar_ = node("bar");
    barFill_ = bar_ ? bar_->getChildByName("bar1") : nullptr;
    if (bar_)
        bar_->setVisible(false);
    panelNode_ = node("btns");
    // Created even when the scene has no "btns" node, because beats and button tests call panel_
    // without a null check.
    panel_ = content().createTimeline(layout_.panelFile);
    if (panelNode_) {
        panelNode_->runAction(panel_);
        panel_->gotoFrameAndPause(0);
    }

    const Corners& c = layout_.corners;
    // Corner sprites are direct children of the scene, which lets cornerButtons compare their
    // bounding boxes with a point in scene coordinates without converting it.
    auto corner = [this](const char* picture, Vec2 at, int z) {
        Sprite* s = Sprite::create(picture);
        s->setPosition(at);
        addChild(s, z);
        return s;
    };
    moreGames_ = corner("moreGames.png", c.moreGames, 1);
    home_ = corner("home.png", c.home, 1);
    addSoundButton(c.sound, this);
    next_ = corner("next.png", c.next, 1);
    // Scale 0 rather than invisibility: cornerButtons tests only bounding boxes, so an invisible
    // button of full size would still react. It also survives onScreenShot, which makes the
    // buttons visible again but leaves their scale alone.
    if (!c.nextShown)
        next_->setScale(0);
    camera_ = corner("camera.png", c.camera, 3);
    if (!c.cameraShown)
        camera_->setScale(0);

    if (layout_.hasDoneButton)
        if (Node* done = node("doneBtn"))
            done->setVisible(false);
    if (layout_.hasDoneButton)
        if (Node* selected = node("selecItem"))
            selected->setVisible(false);
    if (layout_.decoration) {
        const Decoration& d = *layout_.decoration;
        // True means the category still waits for a picture. The done button appears once no entry
        // is true.
        deco_.toPlace.assign(d.categories, true);
        for (int i = 1; i <= d.categories; ++i) {
            Node* pointer = node(numbered("handArrow", i));
            // The pointer's position doubles as the spot where a dropped picture glides to. A
            // missing pointer still adds an entry, so that index i - 1 keeps matching its
            // category.
            deco_.pointerHomes.push_back(pointer ? pointer->position() : Vec2{});
            if (pointer)
                pointer->setVisible(false);
        }
        Node* grid = node("grid");
        if (grid)
            grid->setVisible(false);
        deco_.pictures.assign(d.categories, {});
        for (int cat = 0; cat < d.categories; ++cat) {
            deco_.pictures[cat].assign(d.pages, std::vector<Sprite*>(d.perPage, nullptr));
            for (int page = 0; page < d.pages; ++page)
                for (int place = 0; place < d.perPage; ++place) {
                    // Picture numbers run on across pages. With 6 per page, page 2 and place 3
                    // give 2 * 6 + 3 + 1 = 16, so the file is 16.png and the tag is 15.
                    const int n = page * d.perPage + place + 1;
                    Sprite* picture = Sprite::create(d.folderPrefix + std::to_string(cat) +
                                                     "/small/" + std::to_string(n) + ".png");
                    // Pages share the same places and lie on top of each other, which is why
                    // gridFun shows just one of them at a time.
                    picture->setPosition(d.places[static_cast<std::size_t>(place)]);
                    picture->setTag(n - 1);
                    picture->setVisible(false);
                    if (grid)
                        grid->addChild(picture, 3);
                    deco_.pictures[cat][page][place] = picture;
                }
        }
    }
    return true;
}

void RoomScene::setPhyWorld(PhysicsWorld* world) {
    world_ = world;
    addScreenEdgeBox();
}

// Finds a scene node by name or slash path and caches the answer. "btns/btn1/item" is resolved by
// first asking for "btns/btn1", which asks for "btns", so the parents are cached on the way.
// Misses are cached as null, and entries are not refreshed here: a named node has to be in the
// tree before its first lookup and stay there.
Node* RoomScene::node(const std::string& name) {
    if (auto it = nodes_.find(name); it != nodes_.end())
        return it->second;
    Node* found = nullptr;
    if (const auto slash = name.rfind('/'); slash != std::string::npos) {
        Node* parent = node(name.substr(0, slash));
        found = parent ? parent->getChildByName(name.substr(slash + 1)) : nullptr;
    } else if (root_) {
        found = root_->getChildByName(name);
    }
    nodes_[name] = found;
    return found;
}

// Caches the parent only; the child is searched for on each call. Null means that the parent or
// the child was not found.
Node* RoomScene::child(const std::string& parent, const std::string& name) {
    Node* p = node(parent);
    return p ? p->getChildByName(name) : nullptr;
}

// ---- Entering

void RoomScene::onEnter() {
    loadAd::onEnter();
    loadInterAd(this, nullptr);
    if (auto* banner = BigBannerPromotion::createBigBannerPromotion(nullptr, this))
        addChild(banner, 4);
    // Blocks touches from here on, until the poll finds its setting.
    loadBigBanner();
    hand_ = Sprite::create("hand-XS.png");
    addChild(hand_, 7);
    hand_->setVisible(false);
    shakeNodeEase(hand_, 0, -5, 0.5f);
    if (auto* exit = exitMenu::createExitMenu(nullptr, this)) {
        exit->setGlobalZOrder(10);
        addChild(exit, 30);
    }
}

void RoomScene::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    stopAllEffect();
    // The inner lambda runs once, right here, to turn the beats into actions. The resulting
    // sequence is then repeated for as long as the scene's actions run.
    runAction(RepeatForever::create(Sequence::create([this] {
        std::vector<FiniteTimeAction*> steps;
        for (const Beat& b : layout_.characterLoop)
            steps.push_back(action(b));
        return steps;
    }())));
    // Sound and play beats take no time of their own, so the 1.3 second wait is what separates the
    // panel's arrival from its looping animation. "btn1" reacts to touches only after that wait.
    run({sound(layout_.startPrompt), panelPlays("btnsCome"), wait(1.3), panelPlays("btnAni1", true),
         available("btn1"), sound("sounds/level1/speaking/dustBin.mp3")});
}

// ---- Polls

void RoomScene::loadBigBanner() {
    // Polls a setting every 2 seconds by scheduling itself again. While popupOpen_ is true,
    // touchBegan turns down touches, so the room stays inert until the setting becomes true.
    popupOpen_ = true;
    if (settings().getBool(keys::BigBannerCross, false)) {
        popupOpen_ = false;
        return;
    }
    runAction(Sequence::create({Delay::create(2), CallFunc::create([this] { loadBigBanner(); })}));
}

// Same polling as loadBigBanner, but it does not raise popupOpen_ itself; the caller has to do so
// first.
void RoomScene::moreappCheck() {
    if (settings().getBool(keys::MoreAppClick, false)) {
        popupOpen_ = false;
        return;
    }
    runAction(Sequence::create({Delay::create(2), CallFunc::create([this] { moreappCheck(); })}));
}

// ---- Beats

FiniteTimeAction* RoomScene::action(const Beat& b) {
    using K = Beat::Kind;
    if (b.kind == K::Wait)
        return Delay::create(b.seconds);
    if (b.kind == K::MoveTo) // the node moves while the sequence waits for it
        return Sequence::create({CallFunc::create([this, b] {
                                     // The node is looked up when the beat fires. If it is
                                     // missing, the delay still passes and the later beats keep
                                     // their timing.
                                     if (Node* n = node(b.name))
                                         n->runAction(MoveTo::create(b.seconds, b.point));
                                 }),
                                 Delay::create(b.seconds)});
    // The beat is captured by copy, because the action fires long after the caller's list is gone.
    // The seconds field has a different meaning by kind: a frame number for the two pauses, a
    // group index for StartGroup, a timeline index for CharacterPlay and a duration for Pulse.
    return CallFunc::create([this, b] {
        switch (b.kind) {
        case K::Wait:
            break;
        case K::MainPlay:
            main_->play(b.name, b.loop);
            break;
        case K::MainPause:
            main_->gotoFrameAndPause(b.seconds);
            break;
        case K::PanelPlay:
            panel_->play(b.name, b.loop);
            break;
        case K::PanelPause:
            panel_->gotoFrameAndPause(b.seconds);
            break;
        case K::Show:
        case K::Hide:
            if (Node* n = node(b.name))
                n->setVisible(b.kind == K::Show);
            break;
        case K::ShowIcon:
            if (Node* icon =
                    child("btns", b.name) ? child("btns", b.name)->getChildByName("item") : nullptr)
                icon->setVisible(true);
            break;
        case K::Available:
            available_[b.name] = true;
            break;
        case K::StartGroup:
            startItemGroup(static_cast<int>(b.seconds));
            break;
        case K::MoveTo:
            break;
        case K::Pulse:
            scaleUpDown(node(b.name), static_cast<float>(b.seconds), b.a, b.b);
            break;
        case K::Sound:
            playEffect(b.name, b.loop);
            break;
        case K::StopEffects:
            stopAllEffect();
            break;
        case K::Expression:
            randomExpression();
            break;
        case K::Burst:
            restartBurst();
            break;
        case K::CharacterPlay:
            // An index beyond the characters that were found is ignored.
            if (const auto i = static_cast<std::size_t>(b.seconds); i < actionTimelines_.size())
                actionTimelines_[i]->play(b.name, false);
            break;
        case K::Call:
            if (b.call)
                b.call();
            break;
        }
    });
}

// Turns the beats into one sequence and returns at once, so code after a call runs before the
// beats do. Several sequences may overlap. With a null target the scene runs the sequence; on
// another node it is not ended by the scene's stopAllActions().
void RoomScene::run(const Beats& beats, Node* target) {
    std::vector<FiniteTimeAction*> steps;
    for (const Beat& b : beats)
        steps.push_back(action(b));
    (target ? target : this)->runAction(Sequence::create(steps));
}

void RoomScene::randomExpression() {
    // The remainder gives 0 to 8, and the files are numbered from 0.
    playEffect("sounds/expressions/" + std::to_string(lrand48() % 9) + ".mp3", false);
}

void RoomScene::randomDressUpVoice() {
    // The remainder 0 to 4 is shifted to 1 to 5, as these files are numbered from 1.
    playEffect("sounds/DressUp/speaking/" + std::to_string(lrand48() % 5 + 1) + ".mp3", false);
}

void RoomScene::restartBurst() {
    burst_->resetSystem();
}

// ---- Touch

Vec2 RoomScene::inParentOf(Node* n, Vec2 world) const {
    // A node's position is relative to its parent, so a finger's world point has to be converted
    // before it is assigned.
    return n->parent() ? n->parent()->convertToNodeSpace(world) : world;
}

// Tests the world point against the bounding box, which is expressed in the parent's space. Null
// counts as a miss, so lookup results can be passed straight in. Visibility is not considered;
// callers that care must check it themselves.
bool RoomScene::hits(Node* n, Vec2 world) {
    if (!n)
        return false;
    const Vec2 local = n->parent() ? n->parent()->convertToNodeSpace(world) : world;
    return n->boundingBox().containsPoint(local);
}

// A step that was never mentioned counts as unavailable. Using find keeps the question from adding
// an entry to the map.
bool RoomScene::isAvailable(const std::string& step) const {
    auto it = available_.find(step);
    return it != available_.end() && it->second;
}

bool RoomScene::isHeld(const std::string& step) const {
    auto it = held_.find(step);
    return it != held_.end() && it->second;
}

float RoomScene::fill() const {
    return barFill_ ? barFill_->scaleX() : 0;
}

bool RoomScene::touchBegan(const Touch& touch) {
    if (!isSceneTouchEnable())
        return false;
    const Vec2 world = touch.location;
    const Vec2 point = convertToNodeSpace(world);
    // Refuses the touch before any button is tested, so nothing in the room reacts under an open
    // popup.
    if (popupOpen_)
        return false;
    trail_->setPosition(point);
    trail_->resetSystem();
    if (!cornerButtons(point))
        return false;
    trail_->setPosition(point);
    trail_->resetSystem();
    // An empty result means the touch was not settled there and goes on to the tests; a value is
    // returned as the final answer.
    if (auto decided = doneAndDecoration(point, world))
        return *decided;
    // The order of the tests matters. Claim or Decline ends the search, so a group item that is
    // hit hides later tests from the touch, whereas tool and start button tests answer Next even
    // after acting and let later ones see it too.
    for (auto& test : order_) {
        switch (test(world)) {
        case TouchResult::Next:
            continue;
        case TouchResult::Claim:
            return true;
        case TouchResult::Decline:
            return false;
        }
    }
    // Accepted although no test claimed it: a tool picked up by toolTest comes through here and
    // still has to be dragged.
    return true;
}

// Returns false when the touch is used up and true when touchBegan should continue with the rest
// of the room.
bool RoomScene::cornerButtons(Vec2 point) {
    if (home_->boundingBox().containsPoint(point)) {
        disableSceneTouch();
        stopAllActions();
        // Effects are stopped before the selection sound starts; the other way round the click
        // would be cut off as well.
        stopAllEffect();
        playEffect(kSelection, false);
        settings().setInt(keys::HandPointerPosition, 1);
        events().removeAllEventListeners();
        runWithInterScene(GamePlayScenceSelection::createScene());
    }
    if (next_->boundingBox().containsPoint(point)) {
        // Listeners and actions go first, so that neither a further touch nor a pending beat acts
        // on the room while it is being left.
        events().removeAllEventListeners();
        stopAllActions();
        stopAllEffect();
        playEffect(kSelection, false);
        if (layout_.nextRoom)
            runScene(layout_.nextRoom());
        return false;
    }
    if (moreGames_->boundingBox().containsPoint(point)) {
        popupOpen_ = true;
        stopAllEffect();
        playEffect(kSelection, false);
        bridge::SendMessageWithParams("hideAd");
        // The flag is cleared before the first check, since a true left from an earlier popup
        // would unblock touches at once.
        settings().setBool(keys::MoreAppClick, false);
        moreappCheck();
        if (auto* popup = MoreAppPromotion::createMoreAppPromotion(nullptr, this))
            addChild(popup, 3);
    }
    if (camera_->boundingBox().containsPoint(point)) {
        disableSceneTouch();
        playEffect("sounds/camera.mp3", false);
        // The controls are hidden to keep them out of the captured picture; onScreenShot brings
        // them back.
        home_->setVisible(false);
        camera_->setVisible(false);
        next_->setVisible(false);
        hideSoundBtn();
        setScale(1, 1);
        textures().removeAllTextures();
        // The callback holds a weak reference because the capture may finish after the room is
        // gone, in which case it does nothing.
        Engine::current().captureScreen(
            [self = WeakRef<RoomScene>(this)](bool ok, const std::string& path) {
                if (RoomScene* room = self.get())
                    room->onScreenShot(ok, path);
            },
            "GalleryImageName.png");
    }
    return true;
}

// Touch and controls are restored whether or not the capture worked; only the saving depends on
// success.
void RoomScene::onScreenShot(bool succeeded, const std::string&) {
    enableSceneTouch();
    home_->setVisible(true);
    camera_->setVisible(true);
    next_->setVisible(true);
    showSoundBtn();
    if (succeeded)
        bridge::SendMessageWithParams("savePhoto");
}

// ---- Tool steps: pick-up, scrub, release

RoomScene::ToolStep* RoomScene::tool(const std::string& step) {
    // The returned pointer refers into layout_.tools, so that vector must not grow or shrink while
    // it is in use.
    for (auto& t : layout_.tools)
        if (t.step == step)
            return &t;
    return nullptr;
}

// Builds a test that starts a sequence when an available panel button is touched. The button and
// beats are captured by copy, so the test can be stored and used later.
RoomScene::TouchTest RoomScene::startButtonTest(std::string button, Beats sequence) {
    return [this, button, sequence](Vec2 world) {
        Node* b = child("btns", button);
        if (!isAvailable(button) || !hits(b, world))
            return TouchResult::Next;
        playEffect(kSelection, false);
        panel_->gotoFrameAndPause(kPanelRest);
        hand_->setVisible(false);
        // Closed before the sequence starts, so a second touch cannot launch it again. Another
        // Available beat is needed to reopen the button.
        available_[button] = false;
        run(sequence);
        return TouchResult::Next;
    };
}

// Builds the pick-up test for a tool. A tool without a button lies in the scene and is touched
// directly, with an optional pick callback; otherwise its panel button is touched, the icon there
// disappears and the tool node appears in its place. The test only marks the tool as held; scrub()
// does the moving.
RoomScene::TouchTest RoomScene::toolTest(std::string step) {
    return [this, step](Vec2 world) {
        ToolStep* t = tool(step);
        if (!t || !isAvailable(step))
            return TouchResult::Next;
        Node* picked = t->button.empty() ? node(t->step) : child("btns", t->button);
        if (!hits(picked, world))
            return TouchResult::Next;
        playEffect(kSelection, false);
        if (t->button.empty()) {
            if (t->pick)
                t->pick();
        } else {
            panel_->gotoFrameAndPause(kPanelRest);
            if (Node* icon = picked->getChildByName("item"))
                icon->setVisible(false);
            if (Node* toolNode = node(t->step))
                toolNode->setVisible(true);
        }
        held_[step] = true;
        hand_->setPosition(t->hint);
        hand_->setVisible(true);
        return TouchResult::Next;
    };
}

// Handles one finger movement with a held tool. The tool follows the finger everywhere, but
// progress counts only while its box overlaps the target's. Progress lives in the bar's horizontal
// scale: each overlapping move adds 0.004, so from 0 it takes about 250 of them to fill.
void RoomScene::scrub(ToolStep& t, Vec2 world) {
    Node* toolNode = node(t.step);
    Node* target = node(t.target);
    if (!toolNode || !target)
        return;
    toolNode->setPosition(inParentOf(toolNode, world));
    trail_->stopSystem();
    if (!toolNode->worldBoundingBox().intersectsRect(target->worldBoundingBox()))
        return;
    hand_->setVisible(false);
    // Moves arrive in quick succession; the flag starts the looping sound once instead of once per
    // move.
    if (!scrubSound_) {
        scrubSound_ = true;
        playEffect(t.scrubSound, true);
    }
    auto* particle = dynamic_cast<ParticleSystem*>(node(t.particle));
    if (particle && !particle->isActive())
        particle->resetSystem();
    Node* layer = node(t.layer);
    // Checked before this move's increment, so the step completes on the overlapping move after
    // the one that filled the bar. The bar is emptied here for the next tool, which shares it.
    if (barFill_ && barFill_->scaleX() >= 1.0f) {
        stopAllEffect();
        barFill_->setScaleX(0);
        bar_->setVisible(false);
        scrubSound_ = false;
        if (layer) {
            // The sign of perMove tells the direction: a layer being wiped off ends fully
            // transparent, one being applied ends fully opaque.
            layer->setOpacity(t.perMove < 0 ? 0 : 255);
            if (t.hiddenWhenDone)
                layer->setVisible(false);
        }
        if (particle)
            particle->stopSystem();
        playEffect(kCompletion, false);
        restartBurst();
        // Clearing both flags keeps further moves of the same touch out of scrub() and stops
        // touchEnded from treating the finished tool as dropped.
        available_[t.step] = false;
        held_[t.step] = false;
        Beats sequence{moveTo(t.step, t.rest, kToRest)};
        sequence.insert(sequence.end(), t.completion.begin(), t.completion.end());
        run(sequence, toolNode);
        return;
    }
    // The fade is only approximate on the way. With perMove at -1, about 250 moves take an opacity
    // of 255 down to about 5, and the completion branch then sets the exact end value.
    if (layer)
        layer->setOpacity(static_cast<std::uint8_t>(layer->opacity() + t.perMove));
    if (barFill_) {
        // Steps marked hiddenAbove08 drop their layer early, after about 200 overlapping moves
        // from an empty bar.
        barFill_->setScaleX(static_cast<float>(static_cast<double>(barFill_->scaleX()) + 0.004));
        if (t.hiddenAbove08 && layer && barFill_->scaleX() > 0.8f)
            layer->setVisible(false);
    }
    if (bar_)
        bar_->setVisible(true);
}

// Sends an unfinished tool home. The bar and the step's availability are left alone, so picking
// the tool up again continues from the progress reached.
void RoomScene::releaseTool(ToolStep& t) {
    disableSceneTouch();
    held_[t.step] = false;
    stopAllEffect();
    scrubSound_ = false;
    hand_->setVisible(false);
    if (auto* particle = dynamic_cast<ParticleSystem*>(node(t.particle)))
        particle->stopSystem();
    // The move beat already waits for its own duration, so the extra wait makes it 0.2 + 0.2 = 0.4
    // seconds before the release beats. Touch was disabled above and returns only with the last
    // beat, so that one must stay at the end.
    Beats sequence{moveTo(t.step, t.releaseRest.value_or(t.rest), kToRest), wait(kToRest)};
    sequence.insert(sequence.end(), t.release.begin(), t.release.end());
    sequence.push_back(call([] { enableSceneTouch(); }));
    run(sequence, node(t.step));
}

// ---- Item groups: the basket rule

void RoomScene::startItemGroup(int g) {
    const ItemGroup& group = layout_.groups[static_cast<std::size_t>(g)];
    GroupState& state = groupState_[static_cast<std::size_t>(g)];
    // Opens the group with its first item only; dragItem unlocks the others one by one.
    main_->play(numbered(group.invitation, 1), true);
    state.pickable[0] = true;
    state.current = 0;
    // Home positions are taken when the group starts, and releaseItem returns a dropped item to
    // them.
    for (std::size_t k = 0; k < group.pauseFrames.size(); ++k)
        if (Node* item = node(numbered(group.prefix, static_cast<int>(k) + 1)))
            state.homes[k] = item->position();
}

RoomScene::TouchTest RoomScene::groupTest(int g) {
    return [this, g](Vec2 world) {
        const ItemGroup& group = layout_.groups[static_cast<std::size_t>(g)];
        GroupState& state = groupState_[static_cast<std::size_t>(g)];
        for (std::size_t k = 0; k < group.pauseFrames.size(); ++k) {
            Node* item = node(numbered(group.prefix, static_cast<int>(k) + 1));
            if (!state.pickable[k] || !hits(item, world))
                continue;
            playEffect(kSelection, false);
            if (group.pickUp == ItemGroup::PickUp::Show)
                item->setVisible(true);
            else
                item->setLocalZOrder(1);
            // Ends the looping invitation on the frame listed for this item before the drag
            // begins.
            main_->gotoFrameAndPause(group.pauseFrames[k]);
            state.current = static_cast<int>(k);
            state.held[k] = true;
            hand_->setPosition(group.hint);
            hand_->setVisible(true);
            // Claims the touch, so just one item is picked up even where several overlap.
            return TouchResult::Claim;
        }
        return TouchResult::Next;
    };
}

// Moves the current item with the finger until its box meets the container's, then counts it as
// delivered. In a group of three, delivering item 1 plays drop animation 1, waits a second,
// unlocks item 2 and loops invitation 2; delivering item 3 plays the closing beats instead.
void RoomScene::dragItem(int g, Vec2 world) {
    const ItemGroup& group = layout_.groups[static_cast<std::size_t>(g)];
    GroupState& state = groupState_[static_cast<std::size_t>(g)];
    const auto k = static_cast<std::size_t>(state.current);
    Node* item = node(numbered(group.prefix, state.current + 1));
    Node* container = node(group.container);
    if (!item || !container)
        return;
    item->setPosition(inParentOf(item, world));
    trail_->stopSystem();
    if (!item->worldBoundingBox().intersectsRect(container->worldBoundingBox()))
        return;
    hand_->setVisible(false);
    // Both flags fall at the first overlap, so the delivery happens once and touchEnded does not
    // carry the item back home.
    state.pickable[k] = false;
    state.held[k] = false;
    const int number = state.current + 1;
    const bool last = k + 1 == group.pauseFrames.size();
    Beats sequence{mainPlays(numbered(group.drop, number)), sound(group.dropSound), wait(1)};
    if (!last) {
        sequence.push_back(expression());
        sequence.push_back(burst());
        // Unlocking is a beat of its own, so the next item cannot be picked up during the drop
        // animation's one-second wait.
        sequence.push_back(call(
            [this, g, k] { groupState_[static_cast<std::size_t>(g)].pickable[k + 1] = true; }));
        sequence.push_back(mainPlays(numbered(group.invitation, number + 1), true));
    } else {
        sequence.push_back(sound(kCompletion));
        sequence.push_back(burst());
        sequence.push_back(expression());
        sequence.insert(sequence.end(), group.closing.begin(), group.closing.end());
    }
    run(sequence);
}

// Returns an undelivered item. It stays pickable, and after the glide its invitation loops again,
// so the player can retry.
void RoomScene::releaseItem(int g) {
    const ItemGroup& group = layout_.groups[static_cast<std::size_t>(g)];
    GroupState& state = groupState_[static_cast<std::size_t>(g)];
    const auto k = static_cast<std::size_t>(state.current);
    state.held[k] = false;
    disableSceneTouch();
    hand_->setVisible(false);
    if (Node* item = node(numbered(group.prefix, state.current + 1)))
        item->runAction(MoveTo::create(kToRest, state.homes[k]));
    run({wait(kToRest), mainPlays(numbered(group.invitation, state.current + 1), true),
         call([] { enableSceneTouch(); })});
}

// ---- Moves and ends

void RoomScene::touchMoved(const Touch& touch) {
    const Vec2 world = touch.location;
    trail_->setPosition(convertToNodeSpace(world));
    // Both flags are required: scrub() clears them on completion, and the remaining moves of that
    // touch then have no effect on the tool.
    for (auto& t : layout_.tools)
        if (isAvailable(t.step) && isHeld(t.step))
            scrub(t, world);
    for (std::size_t g = 0; g < groupState_.size(); ++g) {
        // The current item serves as an index without a size check, so every group needs at least
        // one pause frame.
        const auto k = static_cast<std::size_t>(groupState_[g].current);
        if (groupState_[g].pickable[k] && groupState_[g].held[k])
            dragItem(static_cast<int>(g), world);
    }
    if (deco_.selected && deco_.held)
        dragPicture(world);
}

void RoomScene::touchEnded(const Touch&) {
    trail_->stopSystem();
    // Tools completed during the drag are no longer held, so only unfinished ones are sent back.
    for (auto& t : layout_.tools)
        if (isHeld(t.step))
            releaseTool(t);
    for (std::size_t g = 0; g < groupState_.size(); ++g) {
        const auto k = static_cast<std::size_t>(groupState_[g].current);
        if (groupState_[g].held[k])
            releaseItem(static_cast<int>(g));
    }
    if (deco_.held)
        releasePicture();
}

// ---- Decoration grid and the end of the level

void RoomScene::gridFun() {
    if (!layout_.decoration)
        return;
    // Hides every picture before showing the chosen page, since the previous choice may have been
    // in another category or page.
    for (auto& category : deco_.pictures)
        for (auto& page : category)
            for (Sprite* s : page)
                s->setVisible(false);
    for (Sprite* s : deco_.pictures[deco_.category][deco_.page])
        s->setVisible(true);
}

void RoomScene::gridFunOut() {
    if (!layout_.decoration)
        return;
    // The pictures are hidden along with the grid and stay so until gridFun selects a page again.
    for (auto& category : deco_.pictures)
        for (auto& page : category)
            for (Sprite* s : page)
                s->setVisible(false);
    if (Node* grid = node("grid"))
        grid->setVisible(false);
}

std::optional<bool> RoomScene::doneAndDecoration(Vec2 point, Vec2 world) {
    (void)point;
    Node* done = layout_.hasDoneButton ? node("doneBtn") : nullptr;
    if (done && deco_.doneActive && hits(done, world)) {
        playEffect(kSelection, false);
        // Cleared first, so that a second touch cannot end the level twice.
        deco_.doneActive = false;
        endLevel();
    }
    if (!layout_.decoration)
        return std::nullopt;
    const Decoration& d = *layout_.decoration;
    Node* grid = node("grid");
    for (int i = 0; i < d.categories; ++i) {
        if (!hits(child("buttonGrid", numbered("btn", i + 1)), world))
            continue;
        playEffect(kSelection, false);
        for (int p = 1; p <= d.categories; ++p)
            if (Node* pointer = node(numbered("handArrow", p)))
                pointer->setVisible(false);
        // The page number is not reset, so a newly chosen category opens on the page last viewed.
        deco_.category = i;
        if (grid)
            grid->setVisible(true);
        gridFun();
        return false;
    }
    if (!grid)
        return std::nullopt;
    Node* up = grid->getChildByName("up");
    Node* down = grid->getChildByName("down");
    // "up" and "down" count as visible only while the grid itself is: a hidden grid's arrows
    // must not take the touches meant for what lies below them.
    const auto shown = [](Node* n) {
        for (; n; n = n->parent())
            if (!n->isVisible())
                return false;
        return true;
    };
    if (shown(up) && hits(up, world)) {
        // Pages wrap around: with 4 pages, "up" on page 3 leads to page 0, and "down" on page 0
        // leads to page 3.
        deco_.page = (deco_.page + 1) % d.pages;
        gridFun();
        return false;
    }
    if (shown(down) && hits(down, world)) {
        deco_.page = deco_.page == 0 ? d.pages - 1 : deco_.page - 1;
        gridFun();
        return false;
    }
    if (!grid->isVisible())
        return std::nullopt;
    // All pages of the category are scanned, but the visibility test leaves only the page on
    // display.
    for (int page = 0; page < d.pages; ++page)
        for (int place = 0; place < d.perPage; ++place) {
            Sprite* picture = deco_.pictures[deco_.category][page][place];
            if (!picture->isVisible() || !hits(picture, world))
                continue;
            const int n = picture->tag() + 1;
            deco_.selected = true;
            auto* selected = dynamic_cast<Sprite*>(node("selecItem"));
            if (selected) {
                // The grid picture itself stays put. "selecItem" takes on its small image, jumps
                // to the finger and is what gets dragged.
                selected->setTexture(d.folderPrefix + std::to_string(deco_.category) + "/small/" +
                                     std::to_string(n) + ".png");
                selected->setPosition(inParentOf(selected, world));
                selected->setVisible(true);
            }
            deco_.selectedIndex = n - 1;
            deco_.selectedCategory = deco_.category;
            if (Node* pointer = node(numbered("handArrow", deco_.category + 1)))
                pointer->setVisible(true);
            playEffect(kSelection, false);
            deco_.held = true;
            randomDressUpVoice();
            gridFunOut();
            // No value is returned although the touch was used: false would refuse it, and the
            // picked picture still has to follow the finger.
            return std::nullopt;
        }
    return std::nullopt;
}

// Drags the chosen picture until it meets its category's zone, "rect1" for category 0, then places
// it. Needs a layout with decoration, which holds whenever a picture has been picked.
void RoomScene::dragPicture(Vec2 world) {
    const Decoration& d = *layout_.decoration;
    auto* selected = dynamic_cast<Sprite*>(node("selecItem"));
    Node* zone = node(numbered("rect", deco_.selectedCategory + 1));
    if (!selected || !zone)
        return;
    selected->setPosition(inParentOf(selected, world));
    trail_->stopSystem();
    if (!selected->worldBoundingBox().intersectsRect(zone->worldBoundingBox()))
        return;
    const int category = deco_.selectedCategory;
    // Placing another picture in the same category later leaves the entry false, so the done
    // button depends on each category being filled at least once, not on how many pictures were
    // placed.
    deco_.toPlace[static_cast<std::size_t>(category)] = false;
    if (std::none_of(deco_.toPlace.begin(), deco_.toPlace.end(), [](bool b) { return b; })) {
        deco_.doneActive = true;
        if (Node* done = node("doneBtn"))
            done->setVisible(true);
    }
    // Ends the drag now, so that lifting the finger does not call releasePicture and pull the
    // picture away from its glide.
    deco_.held = false;
    deco_.selected = false;
    if (Node* pointer = node(numbered("handArrow", category + 1)))
        pointer->setVisible(false);
    // The placed image comes from the category folder itself, not from its "small" subfolder:
    // index 15 in category 2 gives the prefix followed by "2/16.png".
    const std::string picture = d.folderPrefix + std::to_string(category) + "/" +
                                std::to_string(deco_.selectedIndex + 1) + ".png";
    const std::string target = d.targets[static_cast<std::size_t>(category)];
    if (d.placed)
        d.placed(category);
    // The small picture glides for 0.4 seconds, and only then does the target node take the full
    // image while the dragged one is hidden and parked. The reward follows half a second later.
    selected->runAction(Sequence::create(
        {MoveTo::create(0.4, deco_.pointerHomes[static_cast<std::size_t>(category)]),
         CallFunc::create([this, picture, target, d] {
             if (auto* s = dynamic_cast<Sprite*>(node(target))) {
                 s->setTexture(picture);
                 s->setVisible(true);
             }
             if (Node* sel = node("selecItem")) {
                 sel->setVisible(false);
                 sel->setPosition(d.parking);
             }
         }),
         Delay::create(0.5), CallFunc::create([this] {
             playEffect(kCompletion, false);
             restartBurst();
             randomExpression();
         })}));
}

// Drops a picture that missed its zone. Its category still counts as it did before, and touch
// stays off for the 0.25 seconds of the glide, until the picture is hidden.
void RoomScene::releasePicture() {
    disableSceneTouch();
    scrubSound_ = false;
    stopAllEffect();
    deco_.held = false;
    deco_.selected = false;
    for (int p = 1; p <= layout_.decoration->categories; ++p)
        if (Node* pointer = node(numbered("handArrow", p)))
            pointer->setVisible(false);
    if (Node* selected = node("selecItem"))
        selected->runAction(MoveTo::create(0.25, layout_.decoration->releasePoint));
    run({wait(0.25), hide("selecItem"), call([] { enableSceneTouch(); })});
}

void RoomScene::endLevel() {
    gridFunOut();
    if (Node* done = node("doneBtn")) {
        // Running actions are stopped before the scale is set, since a pulse still in progress
        // could enlarge the button again.
        done->stopAllActions();
        done->setVisible(false);
        done->setScale(0);
    }
    main_->play(layout_.closingAnimation, false);
    // The waits add up to 2 seconds before the popup appears, with the completion sound and burst
    // after the first half second.
    run({wait(0.5), sound(kCompletion), burst(), wait(1.5), sound("sounds/star-particles-2.mp3"),
         call([this] {
             if (auto* popup = LevelUp::createLevelUp(nullptr, this, layout_.level)) {
                 addChild(popup, 20);
                 popup->showLevel();
                 if (layout_.level == 4)
                     popup->returncapture();
             }
             restartBurst();
             // Scale 0 also takes these buttons out of the touch test, which looks at bounding
             // boxes and not at visibility.
             next_->setScale(0);
             home_->setScale(0);
             hideSoundBtn();
             camera_->setScale(0);
         })});
}
