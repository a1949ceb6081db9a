// SPDX-License-Identifier: MIT
#include "base/ScreenBase.h"

#include "base/SettingsKeys.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Widgets.h"

using namespace engine;

namespace {
// Gives screens a shared touch gate, faded scene changes, looping node effects and a timed loading
// screen around an interstitial ad. loadInterAd() notes host and menu, then showImage() builds the
// picture, registers a bridge callback and schedules the rest by useCase: requestStep() swaps the
// callback and asks for the ad, and endStep() takes the picture down. Progress is told through the
// stored isOnLoading and BigBannerload, which onCloseReturn() also settles. The timers do not wait
// for that callback.
constexpr const char* kAdGroup = "AdSelectors";
constexpr double kFadeSeconds = 0.5;

bridge::BridgeValue interstitialParams() {
    return bridge::BridgeValue::Dictionary{{"bundleid", "loadADMob"}};
}
} // namespace

// ---- Animations

Animations::Animations() {
    enableSceneTouch();
}

namespace {
unsigned long gSceneTouchClosings = 0;
} // namespace

void Animations::enableSceneTouch() {
    keys::set(settings(), keys::touchState, true);
}
// The count goes up even when the gate is already closed, so a second closing is noticed although
// the stored bool does not change.
void Animations::disableSceneTouch() {
    ++gSceneTouchClosings;
    keys::set(settings(), keys::touchState, false);
}
unsigned long Animations::sceneTouchClosings() {
    return gSceneTouchClosings;
}
bool Animations::isSceneTouchEnable() {
    return keys::get(settings(), keys::touchState);
}

// A null scene leaves the current one running, which covers a lookup such as screens::room() for a
// number no room has.
void Animations::runScene(Scene* scene) {
    if (scene)
        director().replaceScene(TransitionFade::create(kFadeSeconds, scene));
}

// One round lasts four times d, so d = 0.5 gives 2 s. The easing wraps the whole sequence, so it
// bends the waits and the scalings together rather than each scaling alone.
void Animations::scaleUpDown(Node* node, float d, float a, float b) {
    if (!node)
        return;
    node->runAction(RepeatForever::create(EaseBounceInOut::create(Sequence::create(
        {Delay::create(d), ScaleTo::create(d, a), Delay::create(d), ScaleTo::create(d, b)}))));
}

void Animations::shakeNodeEase(Node* node, float dx, float dy, float d) {
    if (!node)
        return;
    node->runAction(RepeatForever::create(EaseExponentialInOut::create(
        Sequence::create({MoveBy::create(d, {dx, dy}), MoveBy::create(d, {-dx, -dy})}))));
}

// Actions stop first, because a scaleUpDown() still running would overwrite the scale set here.
// The position stays where a shake left it.
void Animations::reSetNode(Node* node) {
    if (!node)
        return;
    node->stopAllActions();
    node->setColor({255, 255, 255});
    node->setScale(1);
}

bool Animations::hit(const Node* node, Vec2 point) {
    return node && node->boundingBox().containsPoint(point);
}

bool Animations::shownAndHit(const Node* node, Vec2 point) {
    return node && node->isVisible() && hit(node, point);
}

// ---- loadAd: the interstitial loading screen

void loadAd::loadInterAd(Node* host, Menu* menu) {
    hostLayer_ = host;
    hostMenu_ = menu;
    showImage();
}

void loadAd::setHostMenuEnabled(bool enabled) {
    if (hostMenu_)
        hostMenu_->setEnabled(enabled);
}

void loadAd::showImage() {
    Node* host = hostLayer_ ? hostLayer_ : this;
    Settings& store = settings();

    Sprite* background = Sprite::create("promotion/Adloading/bg.png");
    background->setPosition(0, 0);
    background->setAnchorPoint({0, 0});
    host->addChild(background, 9);
    loadingBg_ = background;

    keys::set(store, keys::BigBannerload, false);
    setHostMenuEnabled(false);

    const Size visible = director().visibleSize();
    // The centre is lowered by 34 % of the height: at 640 points the bar sits at y = 320 - 217.6 =
    // 102.4.
    barPosition_ = {visible.width * 0.5f, visible.height * 0.5f - visible.height * 34 / 100};

    keys::set(store, keys::isOnLoading, true);
    bridge::SendMessageWithParams("hideAd");
    host->setScaleY(1);

    strip_ = Sprite::create("promotion/Adloading/strip.png");
    strip_->setPosition(barPosition_);
    background->addChild(strip_, 3);

    bar_ = ProgressBar::create(Sprite::create("promotion/Adloading/bar.png"));
    bar_->setType(ProgressBar::Type::Bar);
    bar_->setPosition(barPosition_);
    // A midpoint at x = 0 and a change rate along x alone make the bar grow from its left edge at
    // full height.
    bar_->setMidpoint({0, 0.5f});
    bar_->setBarChangeRate({1, 0});
    bar_->setPercentage(0);
    background->addChild(bar_, 5);

    auto& bridge = bridge::NativeBridge::instance();
    bridge.removeCallbacksInGroup(kAdGroup);
    // The callback holds a weak reference, since the answer may come after the screen is gone;
    // get() then gives null and nothing is called.
    WeakRef<loadAd> self(this);
    bridge.addCallback(
        kAdGroup, "returnFromAD",
        [self](Node* sender, const bridge::BridgeValue& params) {
            if (loadAd* screen = self.get())
                screen->returnFromAD(sender, params);
        },
        host);
    bridge::SendMessageWithParams("requestAdMobInterstitial", interstitialParams());

    const int useCase = keys::get(store, keys::useCase);
    const int loadSeconds = keys::get(store, keys::load);
    const int showSeconds = keys::get(store, keys::show);

    // The bar is full at 1 + load seconds and the picture goes 0.2 s later, while the request goes
    // out at show + 5. With load 5 and show 1 that is 6 s, 6.2 s and 6 s. The request runs on the
    // host, so removing the bar does not cancel it. useCase must be 1, 2 or 3, as no other value
    // schedules a step.
    if (useCase == 1 || useCase == 2) {
        bar_->runAction(Sequence::create(
            {Delay::create(1.0), ProgressFromTo::create(loadSeconds, bar_->percentage(), 100),
             CallFunc::create([] {
                 keys::set(settings(), keys::isOnLoading, false);
                 log("i am back form hell");
             }),
             Delay::create(0.2), CallFunc::create([this] { endStep(false); })}));
        host->runAction(Sequence::create(
            {Delay::create(showSeconds + 5), CallFunc::create([this] { requestStep(); })}));
    } else if (useCase == 3) {
        // Here the ad is asked for at 0.2 s and the picture goes at 0.4 s, with the bar still at
        // 0.
        host->runAction(
            Sequence::create({Delay::create(0.2), CallFunc::create([this] { requestStep(); }),
                              Delay::create(0.2), CallFunc::create([this] {
                                  keys::set(settings(), keys::isOnLoading, false);
                                  log("i am back form another hell");
                                  endStep(true);
                              })}));
    }
}

void loadAd::requestStep() {
    auto& bridge = bridge::NativeBridge::instance();
    bridge.removeCallbacksInGroup(kAdGroup);
    WeakRef<loadAd> self(this);
    bridge.addCallback(
        kAdGroup, "onCloseReturn",
        [self](Node* sender, const bridge::BridgeValue& params) {
            if (loadAd* screen = self.get())
                screen->onCloseReturn(sender, params);
        },
        hostLayer_ ? hostLayer_ : this);
    bridge::SendMessageWithParams("loadAdMobInterstitial", interstitialParams());
}

void loadAd::endStep(bool shortMode) {
    // Removing the picture stops the bar's sequence that may be running this very step.
    if (Sprite* background = loadingBg_.get())
        background->removeFromParent();
    // strip_ and bar_ are children of the picture and go with it, so all three are cleared
    // together and loadingBar() returns null afterwards.
    loadingBg_ = nullptr;
    strip_ = nullptr;
    bar_ = nullptr;
    if (shortMode) {
        keys::set(settings(), keys::BigBannerload, true);
        setHostMenuEnabled(true);
    } else {
        setHostMenuEnabled(true);
        keys::set(settings(), keys::BigBannerload, true);
    }
}

void loadAd::returnFromAD(Node*, const bridge::BridgeValue&) {
    log("i am called returnFromAD");
}

void loadAd::onCloseReturn(Node*, const bridge::BridgeValue&) {
    log("i am called onCloseReturn");
    // These are the values the timed path also ends with, so the flags agree whichever comes last;
    // the picture itself is left to endStep().
    keys::set(settings(), keys::BigBannerload, true);
    keys::set(settings(), keys::isOnLoading, false);
    setHostMenuEnabled(true);
}

// ---- loadAd: the parts full screens share

void loadAd::addScreenEdgeBox() {
    const Size visible = director().visibleSize();
    Node* edge = Node::create();
    edge->setPhysicsBody(PhysicsBody::createEdgeBox(visible, PhysicsMaterial{}, 3));
    // The box is centred on its node, so the node must stand in the middle for the edges to meet
    // the borders of the visible area.
    edge->setPosition(visible.width / 2, visible.height / 2);
    addChild(edge);
}

void loadAd::addTopCover() {
    Sprite* black = Sprite::create("black.png");
    black->setAnchorPoint({0, 0});
    black->setScale(9.8f, 10.0f);
    black->setPosition(0, 640);
    addChild(black, 20);
}

engine::TouchListener*
loadAd::listenToScreenEvents(std::function<bool(const Touch&)> began,
                             std::function<void(const Touch&)> moved,
                             std::function<void(const Touch&)> ended,
                             std::function<void(const Acceleration&)> acceleration) {
    auto* contacts = PhysicsContactListener::create();
    contacts->onContactBegin = [](PhysicsContact&) {
        return false;
    };
    contacts->onContactPreSolve = [](PhysicsContact&) {
        return false;
    };
    contacts->onContactPostSolve = [](PhysicsContact&) {
    };
    events().addListenerWithSceneGraphPriority(contacts, this);
    Engine::current().setAccelerometerEnabled(true);
    events().addListenerWithSceneGraphPriority(
        AccelerationListener::create(std::move(acceleration)), this);
    auto* touches = TouchListener::create();
    touches->swallowTouches = true;
    touches->onTouchBegan = std::move(began);
    touches->onTouchMoved = std::move(moved);
    // The handler serves two callbacks: it is copied here and moved only in the next line, since
    // moving it first could leave the cancel handler empty.
    touches->onTouchCancelled = ended;
    touches->onTouchEnded = std::move(ended);
    events().addListenerWithSceneGraphPriority(touches, this);
    return touches;
}
