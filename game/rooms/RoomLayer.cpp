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

#include <cstdlib>

using namespace engine;

namespace {
constexpr const char* kSelection = "sounds/selection.mp3";
constexpr int kPanelRest = 50;

// A child by name, without the engine's missing-node report: the room reports its own, with
// the row of its table that asked.
Node* childNamed(Node* parent, const std::string& name) {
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

    addTopCover();
    setPhyWorld(world);
    listenToScreenEvents([this](const Touch& t) { return touchBegan(t); },
                         [this](const Touch& t) { touchMoved(t); },
                         [this](const Touch& t) { touchEnded(t); }, [](const Acceleration&) {});

    sceneFile_ = layout.sceneFile;
    needs_.sceneFile = layout.sceneFile;
    needs_.panelFile = layout.panelFile;
    needs_.ambient = layout.ambient;
    root_ = content().createNode(sceneFile_);
    addChild(root_, 0);
    burst_ = ParticleSystem::create("particles/explosion.plist");
    burst_->setPosition(480, 320);
    burst_->setScale(2.9f);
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
    if (!c.nextShown)
        next_->setScale(0);
    camera_ = corner("camera.png", c.camera, 3);
    if (!c.cameraShown)
        camera_->setScale(0);

    tasks_ = std::move(layout.tasks);
    for (auto& t : tasks_)
        if (auto* end = dynamic_cast<LevelEnd*>(t.get()))
            levelEnd_ = end;
    for (auto& t : tasks_)
        t->bind(*this);
    check("entry",
          {beats::panelPlays("btnsCome"), beats::panelPlays("btnAni1"), beats::available("btn1")});
    check("character loop", characterLoop_);
    check("entry", atEntry_);
    return true;
}

void RoomLayer::setPhyWorld(PhysicsWorld* world) {
    world_ = world;
    addScreenEdgeBox();
}

std::string RoomLayer::roomName() const {
    return "room " + std::to_string(level_) + " (" + sceneFile_ + ")";
}

Node* RoomLayer::node(const std::string& name) {
    if (auto it = nodes_.find(name); it != nodes_.end())
        return it->second;
    Node* found = nullptr;
    if (const auto slash = name.rfind('/'); slash != std::string::npos)
        found = childNamed(node(name.substr(0, slash)), name.substr(slash + 1));
    else
        found = childNamed(root_, name);
    nodes_[name] = found;
    return found;
}

Node* RoomLayer::require(const std::string& row, const std::string& name) {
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
    auto* p = dynamic_cast<ParticleSystem*>(node(name));
    if (!p)
        reportOnce("particle", row, name);
    return p;
}

void RoomLayer::reportOnce(const std::string& what, const std::string& row,
                           const std::string& name) {
    std::string text = roomName() + ", " + row + ": " + name;
    if (reported_.insert(what + " " + text).second)
        reportMissing(what, text);
}

void RoomLayer::checkMainAnimation(const std::string& row, const std::string& animation) {
    needs_.animations.insert(animation);
    if (!main_->hasAnimation(animation))
        reportOnce("animation", row, animation);
}

void RoomLayer::check(const std::string& row, const Beats& sequence) {
    using K = Beat::Kind;
    for (const Beat& b : sequence) {
        switch (b.kind) {
        case K::Show:
        case K::Hide:
        case K::MoveTo:
        case K::Place:
        case K::Scale:
        case K::Rotate:
        case K::StopActions:
        case K::Reset:
        case K::RestartParticle:
        case K::StopParticle:
        case K::Pulse:
        case K::TurnForever:
            require(row, b.name);
            break;
        case K::On:
            require(row, b.name);
            check(row, b.nested);
            break;
        case K::ShowIcon:
            require(row, "btns/" + b.name + "/item");
            break;
        case K::EndLevel:
            if (!levelEnd_)
                reportOnce("step", row, "done");
            break;
        case K::Available:
            if (!task(b.name))
                reportOnce("step", row, b.name);
            break;
        case K::MainPlay:
            checkMainAnimation(row, b.name);
            break;
        case K::MainPause:
            noteMainPause(static_cast<int>(b.number));
            break;
        case K::PanelPlay:
            needs_.panelAnimations.insert(b.name);
            if (panel_ && !panel_->hasAnimation(b.name))
                reportOnce("animation", row, "btns " + b.name);
            break;
        case K::CharacterPlay:
            if (const auto i = static_cast<std::size_t>(b.number); i < needs_.characters.size()) {
                auto& character = needs_.characters[i];
                character.animations.insert(b.name);
                if (gestures_[i] && !gestures_[i]->hasAnimation(b.name))
                    reportOnce("animation", row, character.file + " " + b.name);
            } else {
                reportOnce("character", row, std::to_string(i + 1));
            }
            break;
        default:
            break;
        }
    }
}

RoomTask* RoomLayer::task(const std::string& id) const {
    for (const auto& t : tasks_)
        if (t->id() == id)
            return t.get();
    return nullptr;
}

bool RoomLayer::isAvailable(const std::string& id) const {
    const RoomTask* t = task(id);
    return t && t->isAvailable();
}

bool RoomLayer::isHeld(const std::string& id) const {
    const RoomTask* t = task(id);
    return t && t->isHeld();
}

float RoomLayer::fill() const {
    return barFill_ ? barFill_->scaleX() : 0;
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
    apply(atEntry_);
    std::vector<FiniteTimeAction*> loop;
    for (const Beat& b : characterLoop_)
        loop.push_back(action(b));
    runAction(RepeatForever::create(Sequence::create(loop)));
    using namespace beats;
    run({sound(startPrompt_), panelPlays("btnsCome"), wait(1.3), panelPlays("btnAni1", true),
         available("btn1"), sound("sounds/level1/speaking/dustBin.mp3")});
}

// ---- Polls

void RoomLayer::loadBigBanner() {
    screen::whenSet(
        this, keys::BigBannerCross, [this] { popupOpen_ = false; }, [this] { popupOpen_ = true; });
}

void RoomLayer::moreappCheck() {
    screen::whenSet(this, keys::MoreAppClick, [this] { popupOpen_ = false; });
}

// ---- Beats

FiniteTimeAction* RoomLayer::action(const Beat& b) {
    if (b.kind == Beat::Kind::Wait)
        return Delay::create(b.number);
    if (b.kind == Beat::Kind::MoveTo) // the node moves while the sequence waits for it
        return Sequence::create(
            {CallFunc::create([this, b] { perform(b); }), Delay::create(b.number)});
    return CallFunc::create([this, b] { perform(b); });
}

void RoomLayer::apply(const Beats& now) {
    for (const Beat& b : now)
        perform(b);
}

void RoomLayer::perform(const Beat& b) {
    using K = Beat::Kind;
    Node* n = b.name.empty() ? nullptr : node(b.name);
    switch (b.kind) {
    case K::Wait:
        break;
    case K::MoveTo:
        if (n)
            n->runAction(MoveTo::create(b.number, b.point));
        break;
    case K::MainPlay:
        main_->play(b.name, b.loop);
        break;
    case K::MainPause:
        main_->gotoFrameAndPause(b.number);
        break;
    case K::PanelPlay:
        playPanel(b.name, b.loop);
        break;
    case K::PanelPause:
        if (panel_)
            panel_->gotoFrameAndPause(b.number);
        break;
    case K::Show:
    case K::Hide:
        if (n)
            n->setVisible(b.kind == K::Show);
        break;
    case K::ShowIcon:
        if (Node* icon = node("btns/" + b.name + "/item"))
            icon->setVisible(true);
        break;
    case K::Available:
        if (RoomTask* t = task(b.name))
            t->makeAvailable();
        break;
    case K::Place:
        if (n)
            n->setPosition(b.point);
        break;
    case K::Scale:
        if (n)
            n->setScale(static_cast<float>(b.number));
        break;
    case K::Rotate:
        if (n)
            n->setRotation(static_cast<float>(b.number));
        break;
    case K::StopActions:
        if (n)
            n->stopAllActions();
        break;
    case K::Reset:
        reSetNode(n);
        break;
    case K::RestartParticle:
        if (auto* p = dynamic_cast<ParticleSystem*>(n))
            p->resetSystem();
        break;
    case K::StopParticle:
        if (auto* p = dynamic_cast<ParticleSystem*>(n))
            p->stopSystem();
        break;
    case K::Pulse:
        scaleUpDown(n, static_cast<float>(b.number), b.a, b.b);
        break;
    case K::TurnForever:
        if (n)
            n->runAction(RepeatForever::create(
                Sequence::create({RotateBy::create(b.number, 360), Delay::create(b.a)})));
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
        if (const auto i = static_cast<std::size_t>(b.number); i < gestures_.size() && gestures_[i])
            gestures_[i]->play(b.name, false);
        break;
    case K::On:
        if (n)
            run(b.nested, n);
        break;
    case K::EndLevel:
        if (levelEnd_)
            levelEnd_->finish();
        break;
    case K::Call:
        if (b.call)
            b.call();
        break;
    }
}

void RoomLayer::run(const Beats& sequence, Node* target) {
    std::vector<FiniteTimeAction*> steps;
    for (const Beat& b : sequence)
        steps.push_back(action(b));
    (target ? target : this)->runAction(Sequence::create(steps));
}

void RoomLayer::letGo(const std::string& node, Vec2 home, Beats then, Node* on) {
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
    selected->runAction(Sequence::create(
        {MoveTo::create(0.4, to), CallFunc::create([selected, target, picture, parking, also] {
             if (auto* s = dynamic_cast<Sprite*>(target)) {
                 s->setTexture(picture);
                 s->setVisible(true);
             }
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
    run({beats::wait(0.25), beats::hide("selecItem"), beats::call([] { enableSceneTouch(); })});
}

void RoomLayer::pausePanelAtRest() {
    if (panel_)
        panel_->gotoFrameAndPause(kPanelRest);
}

void RoomLayer::playPanel(const std::string& animation, bool looped) {
    if (panel_)
        panel_->play(animation, looped);
}

void RoomLayer::showHint(Vec2 at) {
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
    playEffect("sounds/expressions/" + std::to_string(lrand48() % 9) + ".mp3", false);
}

void RoomLayer::randomDressUpVoice() {
    playEffect("sounds/DressUp/speaking/" + std::to_string(lrand48() % 5 + 1) + ".mp3", false);
}

void RoomLayer::restartBurst() {
    burst_->resetSystem();
}

void RoomLayer::hideCornersForLevelUp() {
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
        popupOpen_ = true;
        stopAllEffect();
        playEffect(kSelection, false);
        bridge::SendMessageWithParams("hideAd");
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
    photoGateClosing_ = sceneTouchClosings();
    playEffect("sounds/camera.mp3", false);
    home_->setVisible(false);
    camera_->setVisible(false);
    next_->setVisible(false);
    hideSoundBtn();
    setScale(1, 1);
    textures().removeAllTextures();
    Engine::current().captureScreen(
        [self = WeakRef<RoomLayer>(this)](bool ok, const std::string& path) {
            if (RoomLayer* room = self.get())
                room->onScreenShot(ok, path);
        },
        "GalleryImageName.png");
}

// The photo gives back only what it took: the gate, unless someone else (the leave-the-app
// panel) has closed it since; the buttons, unless the level's ending has hidden them since.
void RoomLayer::onScreenShot(bool succeeded, const std::string&) {
    if (sceneTouchClosings() == photoGateClosing_)
        enableSceneTouch();
    if (!levelUpShown_) {
        home_->setVisible(true);
        camera_->setVisible(true);
        next_->setVisible(true);
        showSoundBtn();
    }
    if (succeeded)
        bridge::SendMessageWithParams("savePhoto");
}
