// SPDX-License-Identifier: MIT
#include "rooms/RoomLayer.h"

#include "app/Screens.h"
#include "base/ScreenParts.h"
#include "base/SettingsKeys.h"
#include "crosspromo/BigBannerPromotion.h"
#include "crosspromo/MoreAppPromotion.h"
#include "crosspromo/exitMenu.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "engine/Trace.h"
#include "engine/Widgets.h"
#include "rooms/LevelEnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace engine;

namespace {
// Builds a room from its layout table, then runs its entry, touches, popups and photo. initRoom
// creates the nodes and timelines, binds the tasks and checks names, noting them in needs_;
// onEnter adds the banner and the hint hand, and the end of the transition starts the character
// loop and the entry beats. A touch passes the scene gate and popupOpen_, then the corner buttons,
// then the tasks in list order. Tasks call back into the room for hints, sounds and picture
// flights, many of which close the gate while they run.
constexpr const char* kSelection = "sounds/selection.mp3";

// A child by name, without the engine's missing-node report: the room reports its own, with
// the row of its table that asked.
Node* childNamed(Node* parent, const std::string& name) {
    // A null parent is accepted so that a path whose first part is missing simply ends in null.
    if (!parent)
        return nullptr;
    for (const auto& c : parent->children())
        if (c->name() == name)
            return c.get();
    return nullptr;
}
} // namespace

// ---- Building

bool RoomLayer::initRoom(PhysicsWorld* world, Layout layout) {
    if (!loadAd::init())
        return false;
    textures().removeAllTextures();
    level_ = layout.level;
    characterLoop_ = std::move(layout.characterLoop);
    atEntry_ = std::move(layout.atEntry);
    startPrompt_ = std::move(layout.startPrompt);
    entry_ = std::move(layout.entry);

    addTopCover();
    setPhyWorld(world);
    TouchListener* touches = listenToScreenEvents(
        [this](const Touch& t) { return touchBegan(t); }, [this](const Touch& t) { touchMoved(t); },
        [this](const Touch& t) { touchEnded(t); }, [](const Acceleration&) {});
    // A touch carries something while a task holds a tool, an item or a picture; any other is
    // a tap, the buttons' included.
    touches->carrying = [this] {
        return std::any_of(tasks_.begin(), tasks_.end(),
                           [](const auto& task) { return task->isHeld(); });
    };

    sceneFile_ = layout.sceneFile;
    needs_.sceneFile = layout.sceneFile;
    needs_.panelFile = layout.panelFile;
    needs_.ambient = layout.ambient;
    root_ = content().createNode(sceneFile_);
    addChild(root_, 0);
    burst_ = ParticleSystem::create("particles/explosion.plist");
    burst_->setPosition(480, 320);
    burst_->setScale(2.9f);
    // Stopped at once; the burst waits for restartBurst.
    burst_->stopSystem();
    addChild(burst_, 5);
    trail_ = ParticleSystem::create("particles/moveParticle.plist");
    trail_->setPosition(480, 320);
    trail_->stopSystem();
    addChild(trail_, 6);
    for (const auto& name : layout.particles)
        if (ParticleSystem* p = requireParticle("particles", name))
            p->stopSystem();

    main_ = screen::heldTimeline(root_, layout.sceneFile);
    // A missing character keeps its index: the others' gestures stay theirs.
    for (const auto& c : layout.characters) {
        // gestures_ and needs_.characters grow together, so one index serves both; checkGesture
        // relies on that.
        gestures_.push_back(screen::animateCharacter(require("characters", c.node), c.file));
        needs_.characters.push_back({c.node, c.file, {"breathing"}});
    }
    for (const auto& a : layout.ambient)
        screen::play(screen::heldTimeline(require("ambient", a.node), a.file), a.animation, true);
    bar_ = require("progress bar", "bar");
    barFill_ = require("progress bar", "bar/bar1");
    if (bar_)
        bar_->setVisible(false);
    // A timeline that has no node to run on would be freed with the pool: none is made.
    panel_ = screen::heldTimeline(require("tool panel", "btns"), layout.panelFile);

    const Corners& c = layout.corners;
    auto corner = [this](const char* picture, Vec2 at, int z) {
        return screen::addSprite(this, picture, at, z);
    };
    moreGames_ = corner("moreGames.png", c.moreGames, 1);
    home_ = corner("home.png", c.home, 1);
    addSoundButton(c.sound, this);
    next_ = corner("next.png", c.next, 1);
    // Scaled to 0 rather than hidden, because the corner touch test looks at the bounding box and
    // not at visibility. It also keeps the button unseen when the photo code makes it visible
    // again.
    if (!c.nextShown.value_or(screens::hasRoom(level_ + 1)))
        next_->setScale(0);
    camera_ = corner("camera.png", c.camera, 3);
    if (!c.cameraShown)
        camera_->setScale(0);

    // The raw pointer is taken before the move below empties layout.levelEnd. The level end goes
    // in first, so it is offered each touch ahead of the other tasks.
    levelEnd_ = layout.levelEnd.get();
    if (layout.levelEnd)
        tasks_.push_back(std::move(layout.levelEnd));
    for (auto& t : layout.tasks)
        tasks_.push_back(std::move(t));
    // Binding comes after the timelines are made, since a task's checks use main_ without a null
    // test.
    for (auto& t : tasks_)
        t->bind(*this);
    check("entry", entry_);
    check("character loop", characterLoop_);
    check("entry", atEntry_);
    settle(layout);
#ifndef NDEBUG
    // Debug builds validate the room on every frame.
    scheduleUpdate();
#endif
    return true;
}

void RoomLayer::settle(const Layout& layout) {
    for (const NodeSetting& s : layout.nodeSettings) {
        // Uses node and not require, so a setting for a missing node is skipped without a report.
        Node* n = node(s.node);
        if (!n)
            continue;
        if (s.position)
            n->setPosition(*s.position);
        if (s.scale)
            n->setScale(*s.scale);
        if (s.opacity)
            n->setOpacity(*s.opacity);
        if (s.zOrder)
            n->setLocalZOrder(*s.zOrder);
    }
    // Nothing is done with these nodes here; asking for them records the names in needs_ and
    // reports the missing ones.
    for (const auto& name : layout.keptNodes)
        require("scene", name);
}

void RoomLayer::setPhyWorld(PhysicsWorld* world) {
    world_ = world;
    addScreenEdgeBox();
}

std::string RoomLayer::roomName() const {
    return "room " + std::to_string(level_) + " (" + sceneFile_ + ")";
}

Node* RoomLayer::node(const std::string& name) {
    // Misses are cached as null too, so a child added under that name after a failed lookup is not
    // found here.
    if (auto it = nodes_.find(name); it != nodes_.end())
        return it->second;
    Node* found = nullptr;
    // A path is resolved from its parent down: "bar/bar1" first finds "bar" under the root, then
    // "bar1" among its children. Each parent is cached on the way.
    if (const auto slash = name.rfind('/'); slash != std::string::npos)
        found = childNamed(node(name.substr(0, slash)), name.substr(slash + 1));
    else
        found = childNamed(root_, name);
    nodes_[name] = found;
    return found;
}

Node* RoomLayer::require(const std::string& row, const std::string& name) {
    // An empty name means the row wants no node, so it is neither recorded nor reported.
    if (name.empty())
        return nullptr;
    needs_.nodes.insert(name);
    Node* n = node(name);
    if (!n)
        reportOnce("node", row, name);
    return n;
}

ParticleSystem* RoomLayer::requireParticle(const std::string& row, const std::string& name) {
    if (name.empty())
        return nullptr;
    needs_.nodes.insert(name);
    needs_.particles.insert(name);
    // A node that exists but is not a particle system is reported just like a missing one.
    auto* p = dynamic_cast<ParticleSystem*>(node(name));
    if (!p)
        reportOnce("particle", row, name);
    return p;
}

void RoomLayer::reportOnce(const std::string& what, const std::string& row,
                           const std::string& name) {
    std::string text = roomName() + ", " + row + ": " + name;
    // The key holds the kind, the row and the name, so a repeat from the same row stays silent
    // while another row asking for the same name gets its own report.
    if (reported_.insert(what + " " + text).second)
        reportMissing(what, text);
}

void RoomLayer::checkMainAnimation(const std::string& row, const std::string& animation) {
    needs_.animations.insert(animation);
    if (!main_->hasAnimation(animation))
        reportOnce("animation", row, animation);
}

void RoomLayer::checkPanelAnimation(const std::string& row, const std::string& animation) {
    needs_.panelAnimations.insert(animation);
    // Without a panel only the need is recorded; the missing "btns" node has its own report.
    if (panel_ && !panel_->hasAnimation(animation))
        reportOnce("animation", row, "btns " + animation);
}

void RoomLayer::checkGesture(const std::string& row, std::size_t character,
                             const std::string& gesture) {
    // Characters count from 0 in the code and from 1 in the report: index 2 is reported as 3.
    if (character >= needs_.characters.size()) {
        reportOnce("character", row, std::to_string(character + 1));
        return;
    }
    auto& c = needs_.characters[character];
    // Recorded before the check, so needs_ lists the gesture even when the character or the
    // animation is missing.
    c.animations.insert(gesture);
    if (gestures_[character] && !gestures_[character]->hasAnimation(gesture))
        reportOnce("animation", row, c.file + " " + gesture);
}

void RoomLayer::reportMissingStep(const std::string& row, const std::string& id) {
    reportOnce("step", row, id);
}

RoomTask* RoomLayer::task(const std::string& id) const {
    for (const auto& t : tasks_)
        if (t->id() == id)
            return t.get();
    return nullptr;
}

bool RoomLayer::isAvailable(const std::string& id) const {
    const RoomTask* t = task(id);
    // An unknown id counts as not available.
    return t && t->isAvailable();
}

bool RoomLayer::isHeld(const std::string& id) const {
    const RoomTask* t = task(id);
    return t && t->isHeld();
}

float RoomLayer::fill() const {
    // The bar's horizontal scale is the progress itself; without a bar it reads 0.
    return barFill_ ? barFill_->scaleX() : 0;
}

// ---- Invariants

std::string RoomLayer::validate() const {
    // Collects every broken rule into one text; an empty result means the room is in order.
    std::vector<std::string> wrong;
    std::set<std::string> ids, twice;
    std::string holding;
    int held = 0;
    for (const auto& t : tasks_) {
        const std::string quoted = '"' + t->id() + '"';
        if (t->id().empty())
            wrong.push_back("a task has no id");
        else if (!ids.insert(t->id()).second && twice.insert(t->id()).second)
            wrong.push_back("two tasks have the id " + quoted);
        if (t->isHeld())
            holding += (held++ ? ", " : "") + quoted;
    }
    if (held > 1)
        wrong.push_back("only one task may hold something, and " + holding + " do");
    if (!levelEnd_)
        wrong.push_back("it has no level end");
    std::string text;
    for (const auto& w : wrong)
        text += (text.empty() ? roomName() + ": " : "; ") + w;
    return text;
}

void RoomLayer::update(float) {
    if (const std::string wrong = validate(); !wrong.empty()) {
        std::fprintf(stderr, "plumtwiggle: the room's frame is broken: %s\n", wrong.c_str());
        // Stops the program after printing, so a broken rule cannot go unnoticed in a debug run.
        std::abort();
    }
}

// ---- Entering

void RoomLayer::onEnter() {
    loadAd::onEnter();
    loadInterAd(this, nullptr);
    if (auto* banner = BigBannerPromotion::createBigBannerPromotion(nullptr, this))
        addChild(banner, 4);
    loadBigBanner();
    hand_ = Sprite::create("hand-XS.png");
    hand_->setName("hintHand");
    addChild(hand_, 7);
    hand_->setVisible(false);
    shakeNodeEase(hand_, 0, -5, 0.5f);
    if (auto* exit = exitMenu::createExitMenu(nullptr, this)) {
        exit->setGlobalZOrder(10);
        addChild(exit, 30);
    }
}

void RoomLayer::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    stopAllEffect();
    // The entry settings are applied first, so the loop and the entry beats start from them.
    apply(atEntry_);
    std::vector<FiniteTimeAction*> loop;
    for (const Beat& b : characterLoop_)
        loop.push_back(action(b));
    // Runs on the room layer itself, so stopAllActions in cornerButtons ends it when the room is
    // left.
    runAction(RepeatForever::create(Sequence::create(loop)));
    run(Beats{beats::sound(startPrompt_)} + entry_);
}

// ---- Polls

void RoomLayer::loadBigBanner() {
    // While popupOpen_ is true, touchBegan turns touches away before the trail, the buttons or the
    // tasks see them.
    screen::whenSet(
        this, keys::BigBannerCross, [this] { popupOpen_ = false; }, [this] { popupOpen_ = true; });
}

void RoomLayer::moreappCheck() {
    screen::whenSet(this, keys::MoreAppClick, [this] { popupOpen_ = false; });
}

// ---- What the tasks use

void RoomLayer::letGo(const std::string& node, Vec2 home, Beats then, Node* on) {
    // The gate stays closed until the last beat below. The caller's beats run between the 0.2 s
    // flight and the reopening, so longer beats keep touch closed longer.
    disableSceneTouch();
    stopAllEffect();
    scrubSound = false;
    hideHint();
    Beats sequence{beats::moveTo(node, home, 0.2)};
    sequence += then;
    sequence.push_back(beats::call([] { enableSceneTouch(); }));
    run(sequence, on);
}

void RoomLayer::placePicture(Node* selected, Vec2 to, Node* target, std::string picture,
                             Vec2 parking, std::function<void()> also) {
    // The picture lands after 0.4 s, when the target takes its texture and the carrier is hidden
    // and parked; the cheer follows 0.5 s later, 0.9 s after the drop. The selected node must not
    // be null. The lambda copies its values because it runs after this method has returned.
    selected->runAction(Sequence::create(
        {MoveTo::create(0.4, to), CallFunc::create([selected, target, picture, parking, also] {
             if (auto* s = dynamic_cast<Sprite*>(target)) {
                 s->setTexture(picture);
                 s->setVisible(true);
             }
             // The extra step is optional; an empty function is skipped.
             if (also)
                 also();
             selected->setVisible(false);
             selected->setPosition(parking);
         }),
         Delay::create(0.5), CallFunc::create([this] {
             playEffect("sounds/completion.mp3", false);
             restartBurst();
             randomExpression();
         })}));
}

void RoomLayer::dropPicture(Node* selected, Vec2 to) {
    disableSceneTouch();
    scrubSound = false;
    stopAllEffect();
    if (selected)
        selected->runAction(MoveTo::create(0.25, to));
    // The wait matches the 0.25 s flight, so the picture is hidden on arrival and touch reopens
    // after that.
    run({beats::wait(0.25), beats::hide("selecItem"), beats::call([] { enableSceneTouch(); })});
}

void RoomLayer::pausePanelAt(double frame) {
    if (panel_)
        panel_->gotoFrameAndPause(frame);
}

void RoomLayer::playPanel(const std::string& animation, bool looped) {
    if (panel_)
        panel_->play(animation, looped);
}

void RoomLayer::playGesture(std::size_t character, const std::string& gesture) {
    // An index out of range or a missing character is ignored, since checkGesture has reported it
    // at binding time if the row was checked.
    if (character < gestures_.size() && gestures_[character])
        gestures_[character]->play(gesture, false);
}

void RoomLayer::showHint(Vec2 at) {
    // The hand is made in onEnter, not in initRoom.
    if (!hand_)
        return;
    hand_->setPosition(at);
    hand_->setVisible(true);
}

void RoomLayer::hideHint() {
    if (hand_)
        hand_->setVisible(false);
}

void RoomLayer::randomExpression() {
    // The remainder picks file 0 to 8.
    playEffect("sounds/expressions/" + std::to_string(lrand48() % 9) + ".mp3", false);
}

void RoomLayer::randomDressUpVoice() {
    // Here the files count from 1, so the remainder 0 to 4 is raised to 1 to 5.
    playEffect("sounds/DressUp/speaking/" + std::to_string(lrand48() % 5 + 1) + ".mp3", false);
}

void RoomLayer::restartBurst() {
    burst_->resetSystem();
}

void RoomLayer::hideCornersForLevelUp() {
    // Remembered so that a photo still being taken does not bring the buttons back, and so that
    // the more-games popup opens above the level-up popup.
    levelUpShown_ = true;
    next_->setScale(0);
    home_->setScale(0);
    hideSoundBtn();
    camera_->setScale(0);
}

// ---- Touch

Vec2 RoomLayer::inParentOf(Node* n, Vec2 world) {
    return n->parent() ? n->parent()->convertToNodeSpace(world) : world;
}

bool RoomLayer::hits(Node* n, Vec2 world) {
    // A bounding box is in the parent's space, so the point is converted there first. A null node
    // is never hit.
    return n && n->boundingBox().containsPoint(inParentOf(n, world));
}

bool RoomLayer::touchBegan(const engine::Touch& touch) {
    if (!isSceneTouchEnable())
        return false;
    const Vec2 world = touch.location;
    const Vec2 point = convertToNodeSpace(world);
    if (popupOpen_)
        return false;
    trail_->setPosition(point);
    trail_->resetSystem();
    if (!cornerButtons(point))
        return false;
    trail_->setPosition(point);
    trail_->resetSystem();
    for (auto& t : tasks_) {
        // The first task that claims or declines ends the round; Next passes the touch on, so the
        // order of tasks_ decides between overlapping targets.
        switch (t->touchBegan(world)) {
        case RoomTask::Touch::Next:
            continue;
        case RoomTask::Touch::Claim:
            return true;
        case RoomTask::Touch::Decline:
            return false;
        }
    }
    return true;
}

void RoomLayer::touchMoved(const engine::Touch& touch) {
    const Vec2 world = touch.location;
    trail_->setPosition(convertToNodeSpace(world));
    // Moves go to every task, not just the one that claimed the touch, so each task must check for
    // itself that it is holding something.
    for (auto& t : tasks_)
        t->touchMoved(world);
}

void RoomLayer::touchEnded(const engine::Touch&) {
    trail_->stopSystem();
    for (auto& t : tasks_)
        t->touchEnded();
}

bool RoomLayer::cornerButtons(Vec2 point) {
    if (home_->boundingBox().containsPoint(point)) {
        disableSceneTouch();
        stopAllActions();
        stopAllEffect();
        playEffect(kSelection, false);
        keys::set(settings(), keys::HandPointerPosition, 1);
        events().removeAllEventListeners();
        runWithInterScene(screens::roomSelection());
    }
    // This path returns false, so touchBegan stops there and no task of the room being left gets
    // the touch.
    if (next_->boundingBox().containsPoint(point)) {
        // A next room that is not built yet: the button does nothing, and the room plays on.
        if (!screens::hasRoom(level_ + 1))
            return false;
        events().removeAllEventListeners();
        stopAllActions();
        stopAllEffect();
        playEffect(kSelection, false);
        runScene(screens::room(level_ + 1));
        return false;
    }
    if (moreGames_->boundingBox().containsPoint(point)) {
        // Blocks touches on the room until the poll started by moreappCheck clears it.
        popupOpen_ = true;
        stopAllEffect();
        playEffect(kSelection, false);
        bridge::SendMessageWithParams("hideAd");
        // Reset before the poll starts, so a value left from an earlier popup does not end the
        // wait at once.
        keys::set(settings(), keys::MoreAppClick, false);
        moreappCheck();
        // Over the level-up popup once the level has ended, so that it is seen and closes back
        // to it.
        if (auto* popup = MoreAppPromotion::createMoreAppPromotion(nullptr, this))
            addChild(popup, levelUpShown_ ? kLevelUpZOrder + 1 : 3);
    }
    if (camera_->boundingBox().containsPoint(point))
        takePhoto();
    return true;
}

// ---- Photo

void RoomLayer::takePhoto() {
    disableSceneTouch();
    // Read after the gate is closed, so the mark includes the photo's own closing. If the mark is
    // 7 and a panel then closes the gate, the value no longer matches and onScreenShot leaves the
    // gate to the panel.
    photoGateClosing_ = sceneTouchClosings();
    playEffect("sounds/camera.mp3", false);
    home_->setVisible(false);
    camera_->setVisible(false);
    next_->setVisible(false);
    hideSoundBtn();
    setScale(1, 1);
    textures().removeAllTextures();
    // The room goes on as soon as the frame is taken; the Java part copies the file, so it
    // hears of the photo only once the file is whole, whether or not the room is still shown.
    Engine::current().captureScreen(
        [](bool written, const std::string&) {
            if (written)
                bridge::SendMessageWithParams("savePhoto");
        },
        "GalleryImageName.png",
        [self = WeakRef<RoomLayer>(this)](bool) {
            // The room may be gone when the capture ends; the weak reference then gives null and
            // nothing is restored.
            if (RoomLayer* room = self.get())
                room->onScreenShot();
        });
}

// The photo gives back only what it took: the gate, unless someone else (the leave-the-app
// panel) has closed it since; the buttons, unless the level's ending has hidden them since.
void RoomLayer::onScreenShot() {
    if (sceneTouchClosings() == photoGateClosing_)
        enableSceneTouch();
    // Only visibility is restored, so a button scaled to 0 by the layout stays unseen.
    if (!levelUpShown_) {
        home_->setVisible(true);
        camera_->setVisible(true);
        next_->setVisible(true);
        showSoundBtn();
    }
}
