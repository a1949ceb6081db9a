// SPDX-License-Identifier: MIT
#pragma once
// Beats: the steps of a room's timed sequences (wait, play an animation, show a node, make a
// step available, ...), written as data in the room tables and turned into one engine action
// sequence when they run (BeatPlayer). Node names are children of the room's scene root, or
// paths of names ("btns/btn2"); step names are the ids of the room's tasks.

#include "engine/Types.h"

#include <functional>
#include <string>
#include <vector>

class RoomLayer;
namespace engine {
class FiniteTimeAction;
class Node;
} // namespace engine

struct Beat {
    enum class Kind {
        Wait,
        MainPlay,
        MainPause,
        PanelPlay,
        PanelPause,
        Show,
        Hide,
        ShowIcon,
        Available,
        MoveTo,
        Place,
        Scale,
        Rotate,
        StopActions,
        Reset,
        RestartParticle,
        StopParticle,
        Pulse,
        TurnForever,
        Sound,
        StopEffects,
        Expression,
        Burst,
        CharacterPlay,
        On,
        EndLevel,
        Call
    };
    Kind kind = Kind::Wait;
    std::string name;         // node, animation, sound or step, by kind
    double number = 0;        // seconds, frame, scale, degrees or character index, by kind
    bool loop = false;        // animations and sounds
    engine::Vec2 point;       // MoveTo, Place
    float a = 0, b = 0;       // Pulse: the two scales
    std::vector<Beat> nested; // On: the sequence run on the named node
    std::function<void()> call;
};
using Beats = std::vector<Beat>;

// The beats, named as the room tables read.
namespace beats {
Beat wait(double seconds);
Beat mainPlays(std::string animation, bool looped = false);
Beat mainPausedAt(int frame);
Beat panelPlays(std::string animation, bool looped = false);
Beat panelPausedAt(int frame);
Beat show(std::string node);
Beat hide(std::string node);
// Shows the icon ("item") of a tool button of the panel again.
Beat showIcon(std::string button);
// Makes the task `step` available: a tool or tap step accepts its touch, an item group starts.
Beat available(std::string step);
// The node moves to `to`; the sequence waits for it.
Beat moveTo(std::string node, engine::Vec2 to, double seconds);
Beat place(std::string node, engine::Vec2 at);
Beat scale(std::string node, float scale);
Beat rotate(std::string node, float degrees);
Beat stopActions(std::string node);
// Stops the node's actions, tints it white and sets its scale to 1.
Beat reset(std::string node);
// A particle node starts emitting again from the beginning, or stops.
Beat restartParticle(std::string node);
Beat stopParticle(std::string node);
// The node pulses forever: wait, scale to a, wait, scale to b, `seconds` each.
Beat pulse(std::string node, double seconds, float a, float b);
// The node turns a full circle in `seconds`, rests `pause` seconds, forever (a clock's hand).
Beat turnForever(std::string node, double seconds, float pause);
Beat sound(std::string file, bool looped = false);
Beat stopEffects();
Beat expression();
Beat burst();
// Character `index` (0-based, in the room's order) plays a gesture on its action timeline.
Beat characterPlays(int index, std::string animation);
// Runs `sequence` on `node` (its own sequence, which the node's actions carry), and goes on.
Beat on(std::string node, std::vector<Beat> sequence);
// The level ends: the closing animation, the cheers and the level-up popup.
Beat endLevel();
// The room's own code, for the few steps a table cannot say.
Beat call(std::function<void()> fn);
} // namespace beats

// Checks and plays beats against one room: its nodes, its main and panel timelines, its
// characters' gestures and its tasks. The room owns it; every switch on a beat's kind lists
// every kind, so that a kind added to Beat and left out here does not compile.
class BeatPlayer {
public:
    explicit BeatPlayer(RoomLayer& room) : room_(room) {}
    BeatPlayer(const BeatPlayer&) = delete;
    BeatPlayer& operator=(const BeatPlayer&) = delete;

    // Checks, while the room is built, that the beats name only nodes, tasks and animations
    // that exist; a missing one is reported as missing content of `row`.
    void check(const std::string& row, const std::vector<Beat>& sequence) const;
    // The beat as an engine action: a wait, a move the sequence waits for, or a call.
    engine::FiniteTimeAction* action(const Beat& beat);
    // Runs the beats as one sequence on `target`.
    void run(const std::vector<Beat>& sequence, engine::Node& target);
    // Does beats that take no time at once (a wait is skipped, a move only starts).
    void apply(const std::vector<Beat>& now);

private:
    void perform(const Beat& beat);

    RoomLayer& room_;
};

// `first`, then `then`.
inline std::vector<Beat> operator+(std::vector<Beat> first, const std::vector<Beat>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Appends `more` to `to`.
inline Beats& operator+=(Beats& to, const Beats& more) {
    to.insert(to.end(), more.begin(), more.end());
    return to;
}
