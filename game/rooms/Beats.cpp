// SPDX-License-Identifier: MIT
#include "rooms/Beats.h"

#include "engine/Action.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomLayer.h"

using namespace engine;

namespace beats {

namespace {
// Every factory below goes through here and then sets what make has no parameter for (point, a, b,
// nested, call); fields a kind does not use keep their defaults. The one double carries seconds,
// frames, scales, degrees and indexes alike, and is cast back where an integer or a float is
// wanted.
Beat make(Beat::Kind kind, std::string name = {}, double number = 0, bool loop = false) {
    Beat b;
    b.kind = kind;
    b.name = std::move(name);
    b.number = number;
    b.loop = loop;
    return b;
}
} // namespace

using K = Beat::Kind;

Beat wait(double seconds) {
    return make(K::Wait, {}, seconds);
}
Beat mainPlays(std::string animation, bool looped) {
    return make(K::MainPlay, std::move(animation), 0, looped);
}
Beat mainPausedAt(int frame) {
    return make(K::MainPause, {}, frame);
}
Beat panelPlays(std::string animation, bool looped) {
    return make(K::PanelPlay, std::move(animation), 0, looped);
}
Beat panelPausedAt(int frame) {
    return make(K::PanelPause, {}, frame);
}
Beat show(std::string node) {
    return make(K::Show, std::move(node));
}
Beat hide(std::string node) {
    return make(K::Hide, std::move(node));
}
Beat showIcon(std::string button) {
    return make(K::ShowIcon, std::move(button));
}
Beat available(std::string step) {
    return make(K::Available, std::move(step));
}
// The seconds are read twice: by perform for the move itself, and by action for the delay that
// holds the sequence.
Beat moveTo(std::string node, engine::Vec2 to, double seconds) {
    Beat b = make(K::MoveTo, std::move(node), seconds);
    b.point = to;
    return b;
}
Beat place(std::string node, engine::Vec2 at) {
    Beat b = make(K::Place, std::move(node));
    b.point = at;
    return b;
}
Beat scale(std::string node, float scale) {
    return make(K::Scale, std::move(node), scale);
}
Beat rotate(std::string node, float degrees) {
    return make(K::Rotate, std::move(node), degrees);
}
Beat stopActions(std::string node) {
    return make(K::StopActions, std::move(node));
}
Beat reset(std::string node) {
    return make(K::Reset, std::move(node));
}
Beat restartParticle(std::string node) {
    return make(K::RestartParticle, std::move(node));
}
Beat stopParticle(std::string node) {
    return make(K::StopParticle, std::move(node));
}
Beat pulse(std::string node, double seconds, float a, float b) {
    Beat p = make(K::Pulse, std::move(node), seconds);
    p.a = a;
    p.b = b;
    return p;
}
// The pause goes into a because number already holds the seconds of the turn.
Beat turnForever(std::string node, double seconds, float pause) {
    Beat b = make(K::TurnForever, std::move(node), seconds);
    b.a = pause;
    return b;
}
Beat sound(std::string file, bool looped) {
    return make(K::Sound, std::move(file), 0, looped);
}
Beat stopEffects() {
    return make(K::StopEffects);
}
Beat expression() {
    return make(K::Expression);
}
Beat burst() {
    return make(K::Burst);
}
// The index must not be negative: it travels as a double and is cast to std::size_t when it is
// checked and played.
Beat characterPlays(int index, std::string animation) {
    return make(K::CharacterPlay, std::move(animation), index);
}
Beat on(std::string node, std::vector<Beat> sequence) {
    Beat b = make(K::On, std::move(node));
    b.nested = std::move(sequence);
    return b;
}
Beat endLevel() {
    return make(K::EndLevel);
}
Beat call(std::function<void()> fn) {
    Beat b = make(K::Call);
    b.call = std::move(fn);
    return b;
}

} // namespace beats

// ---- Playing them

void BeatPlayer::check(const std::string& row, const Beats& sequence) const {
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
            room_.require(row, b.name);
            break;
        // The nested beats are checked under the same row, to any depth. Their node names are
        // still looked up from the room, not from the node they run on.
        case K::On:
            room_.require(row, b.name);
            check(row, b.nested);
            break;
        case K::ShowIcon:
            // For "btn2" this is "btns/btn2/item"; perform builds the same path, so the two must
            // change together.
            room_.require(row, "btns/" + b.name + "/item");
            break;
        case K::EndLevel:
            if (!room_.levelEnd())
                room_.reportMissingStep(row, "done");
            break;
        case K::Available:
            // Steps may open steps that stand later in the room's table, so the tasks have to be
            // in place before the first check; otherwise a valid id would be reported as missing.
            if (!room_.task(b.name))
                room_.reportMissingStep(row, b.name);
            break;
        case K::MainPlay:
            room_.checkMainAnimation(row, b.name);
            break;
        case K::MainPause:
            room_.noteMainPause(static_cast<int>(b.number));
            break;
        case K::PanelPlay:
            room_.checkPanelAnimation(row, b.name);
            break;
        case K::CharacterPlay:
            room_.checkGesture(row, static_cast<std::size_t>(b.number), b.name);
            break;
        // Nothing they name is looked up: a sound file is reported when it plays.
        case K::Wait:
        case K::PanelPause:
        case K::Sound:
        case K::StopEffects:
        case K::Expression:
        case K::Burst:
        case K::Call:
            break;
        }
    }
}

// Two kinds take time in the sequence. A wait is a bare delay; a move is started on its own node
// and followed by a delay of equal length, so after moveTo("brush1", {663, 85}, 0.5) the next beat
// comes 0.5 s later. Any other beat is an instant call, even one that starts an animation or a
// sound: it needs a wait after it if the next beat is to come later.
FiniteTimeAction* BeatPlayer::action(const Beat& b) {
    if (b.kind == Beat::Kind::Wait)
        return Delay::create(b.number);
    if (b.kind == Beat::Kind::MoveTo) // the node moves while the sequence waits for it
        return Sequence::create(
            {CallFunc::create([this, b] { perform(b); }), Delay::create(b.number)});
    // The beat is captured by value because the call fires later, when the vector given to run may
    // be gone. The player is captured by pointer, so it must outlive the actions it has started.
    return CallFunc::create([this, b] { perform(b); });
}

void BeatPlayer::run(const Beats& sequence, Node& target) {
    std::vector<FiniteTimeAction*> steps;
    for (const Beat& b : sequence)
        steps.push_back(action(b));
    // The target's own actions carry the sequence, so stopping them, for instance with a
    // stopActions beat on that node, drops the beats still to come.
    target.runAction(Sequence::create(steps));
}

// Nested sequences keep their timing here: an on beat goes through run, so only waits at the top
// level are skipped.
void BeatPlayer::apply(const Beats& now) {
    for (const Beat& b : now)
        perform(b);
}

void BeatPlayer::perform(const Beat& b) {
    using K = Beat::Kind;
    RoomLayer& r = room_;
    // Animation, sound and step names are looked up too, but their cases ignore n. For a node that
    // is missing, the guarded cases below do nothing and the sequence carries on.
    Node* n = b.name.empty() ? nullptr : r.node(b.name);
    switch (b.kind) {
    case K::Wait:
        break;
    // This only starts the move and returns; the wait for its end is added by action.
    case K::MoveTo:
        if (n)
            n->runAction(MoveTo::create(b.number, b.point));
        break;
    case K::MainPlay:
        r.mainTimeline()->play(b.name, b.loop);
        break;
    case K::MainPause:
        r.mainTimeline()->gotoFrameAndPause(b.number);
        break;
    case K::PanelPlay:
        r.playPanel(b.name, b.loop);
        break;
    case K::PanelPause:
        r.pausePanelAt(b.number);
        break;
    case K::Show:
    case K::Hide:
        if (n)
            n->setVisible(b.kind == K::Show);
        break;
    case K::ShowIcon:
        // n came from the bare button name, so the icon needs its own lookup by the full path.
        if (Node* icon = r.node("btns/" + b.name + "/item"))
            icon->setVisible(true);
        break;
    case K::Available:
        if (RoomTask* t = r.task(b.name))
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
        r.reSetNode(n);
        break;
    case K::RestartParticle:
        // check asks only that the node exists; a node of another type fails the cast and is left
        // alone.
        if (auto* p = dynamic_cast<ParticleSystem*>(n))
            p->resetSystem();
        break;
    case K::StopParticle:
        if (auto* p = dynamic_cast<ParticleSystem*>(n))
            p->stopSystem();
        break;
    case K::Pulse:
        r.scaleUpDown(n, static_cast<float>(b.number), b.a, b.b);
        break;
    case K::TurnForever:
        // One cycle lasts number + a seconds: a 2 s turn with a pause of 0.5 repeats after 2.5 s,
        // until the node's actions are stopped.
        if (n)
            n->runAction(RepeatForever::create(
                Sequence::create({RotateBy::create(b.number, 360), Delay::create(b.a)})));
        break;
    case K::Sound:
        r.playEffect(b.name, b.loop);
        break;
    case K::StopEffects:
        r.stopAllEffect();
        break;
    case K::Expression:
        r.randomExpression();
        break;
    case K::Burst:
        r.restartBurst();
        break;
    case K::CharacterPlay:
        r.playGesture(static_cast<std::size_t>(b.number), b.name);
        break;
    // run returns at once, so the outer sequence goes on while the nested beats play on n.
    case K::On:
        if (n)
            run(b.nested, *n);
        break;
    case K::EndLevel:
        if (LevelEnd* end = r.levelEnd())
            end->finish();
        break;
    case K::Call:
        // call is empty unless the beat was given a function, and calling an empty std::function
        // throws std::bad_function_call.
        if (b.call)
            b.call();
        break;
    }
}
