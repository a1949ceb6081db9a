// SPDX-License-Identifier: MIT
#include "base/ScreenParts.h"

#include "engine/Action.h"
#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

using namespace engine;

namespace screen {

namespace {
// Builds actions, nodes and timelines from the engine's factories and hands them to the caller,
// keeping no state between calls. Delays, polls and loops are actions that live on a node, so they
// depend on that node running them. The timeline helpers rest on runTimeline: a null node gives a
// null timeline, which play ignores, so callers can chain them without checks.
constexpr double kPollSeconds = 2.0;
}

FiniteTimeAction* after(double seconds, std::function<void()> fn) {
    return Sequence::create({Delay::create(seconds), CallFunc::create(std::move(fn))});
}

void whenSet(Node* owner, keys::Key<bool> key, std::function<void()> done,
             std::function<void()> waiting) {
    // A flag that is already true calls `done` before this function returns, not on a later frame.
    if (keys::get(settings(), key)) {
        done();
        return;
    }
    if (waiting)
        waiting();
    // Each round queues just one further check and moves both callbacks into it, hence the mutable
    // lambda.
    owner->runAction(after(
        kPollSeconds, [owner, key, done = std::move(done), waiting = std::move(waiting)]() mutable {
            whenSet(owner, key, std::move(done), std::move(waiting));
        }));
}

Node* child(Node* parent, const std::string& name) {
    return parent ? parent->getChildByName(name) : nullptr;
}

Sprite* addSprite(Node* parent, const std::string& picture, Vec2 at, int z) {
    Sprite* sprite = Sprite::create(picture);
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

Node* centred(const std::string& file) {
    Node* node = content().createNode(file);
    node->setPosition(480, 320);
    node->setAnchorPoint({0.5f, 0.5f});
    return node;
}

Timeline* runTimeline(Node* node, const std::string& file) {
    if (!node)
        return nullptr;
    Timeline* timeline = content().createTimeline(file);
    node->runAction(timeline);
    return timeline;
}

Timeline* heldTimeline(Node* node, const std::string& file) {
    Timeline* timeline = runTimeline(node, file);
    if (timeline)
        timeline->gotoFrameAndPause(0);
    return timeline;
}

void play(Timeline* timeline, const std::string& animation, bool loop) {
    if (timeline)
        timeline->play(animation, loop);
}

Timeline* animateCharacter(Node* character, const std::string& file) {
    Timeline* gestures = runTimeline(character, file);
    // Breathing gets a timeline of its own, apart from the returned one, so starting a gesture
    // there does not replace the loop.
    play(runTimeline(character, file), "breathing", true);
    return gestures;
}

Action* gestureLoop(Timeline* first, Timeline* second) {
    auto gestures = [first, second](const char* a, const char* b) {
        // `a` and `b` are kept as bare pointers for as long as the action lives, so pass string
        // literals only.
        return CallFunc::create([first, second, a, b] {
            play(first, a, false);
            play(second, b, false);
        });
    };
    // The 2.333 s rest and the next round's 1 s delay add up to 3.333 s, so the swaps stay evenly
    // spaced: 1, 4.333, 7.666 s and so on.
    return RepeatForever::create(
        Sequence::create({Delay::create(1), gestures("ani1", "ani2"), Delay::create(3.333),
                          gestures("ani2", "ani1"), Delay::create(2.333)}));
}

RefPtr<TouchListener> swallowTouches(Node* owner, std::function<bool(const Touch&)> began) {
    RefPtr<TouchListener> listener = TouchListener::create();
    listener->swallowTouches = true;
    listener->onTouchBegan = std::move(began);
    events().addListenerWithSceneGraphPriority(listener.get(), owner);
    return listener;
}

void hideHostMenu(Menu* menu) {
    if (menu) {
        menu->setEnabled(false);
        menu->setVisible(false);
    }
}

} // namespace screen
