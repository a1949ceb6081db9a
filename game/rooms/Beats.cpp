/*
 * Builds the steps of a room's timed sequences as plain values; nothing is played or moved here.
 * Each function picks a kind and passes it to make, which fills the common fields, and the
 * functions with more to say then set point, a, b, nested or call on the result. Strings, nested
 * sequences and callables are taken by value and moved in, so a beat owns what it carries and can
 * stay in a table after the caller's arguments are gone.
 */
#include "rooms/Beats.h"

namespace beats {

namespace {
// Fields without a parameter here keep Beat's defaults, so a builder that needs them sets them
// afterwards. The unit of number depends on the kind: wait(2.5) stores seconds, mainPausedAt(620)
// a frame.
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
// The turn's duration goes into number and the rest into a, the field where pulse keeps its first
// scale, so kind must be looked at before a is read.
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
