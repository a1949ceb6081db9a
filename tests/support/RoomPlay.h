// SPDX-License-Identifier: MIT
#pragma once
// Plays a room on the demo content the way a child does: by node name, with taps, drags and
// scrubs, and the room's whole chain written as a list of moves that tests can play up to any
// step.

#include "TestEngine.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class RoomLayer;

namespace testing_support {

// One move of a playthrough: a tap on a node, a drag from a node onto another (`moves` move
// events around its centre, then a release), and the game time to let pass afterwards.
struct PlayMove {
    enum class Kind { Tap, Drag } kind = Kind::Tap;
    std::string from, to;
    int moves = 0;
    double after = 0;
};

// The moves that play room `level` from its first task to its done button.
const std::vector<PlayMove>& playthrough(int level);

// What invites the child to a step once it is due: an animation of the main timeline, or a
// node that pulses (a tool button of the panel, the brush lying in the room); looped, or
// played once. A pulse may name the two scales it swings between.
struct Invitation {
    const char* animation = nullptr;
    const char* pulsing = nullptr;
    bool loops = true;
    float low = 0, high = 0; // both 0: not checked
};
inline Invitation animates(const char* animation, bool loops = true) {
    return {.animation = animation, .loops = loops};
}
inline Invitation pulses(const char* node, bool loops = true) {
    return {.pulsing = node, .loops = loops};
}
inline Invitation pulses(const char* node, float low, float high) {
    return {.pulsing = node, .low = low, .high = high};
}

class RoomTest : public ::testing::Test {
protected:
    RoomTest();
    ~RoomTest() override;

    // Creates room `level` and plays its entry: the loading screen, then the big banner closed
    // as its cross does, until the first tool button is available.
    void enterRoom(int level);
    void TearDown() override;

    // A node of the room's scene file by path ("btns/btn2").
    engine::Node* find(const std::string& path);
    engine::Vec2 centre(const std::string& path);
    // Down, a frame, and up.
    void tap(engine::Vec2 point) { env.tap(point, 1); }
    void tap(const std::string& path) { tap(centre(path)); }
    // Down on `from`, `moves` moves around `to` (3 points either side), one frame each.
    void drag(const std::string& from, const std::string& to, int moves, bool release = true);
    void play(const PlayMove& move);
    // Plays the room's moves until `reached` holds before a move; fails when it never does.
    void playUntil(const std::function<bool()>& reached, const std::string& what);
    // Plays the rest of the room's moves.
    void playAll();
    // Plays the room's moves until the task `id` is available.
    void playUntilAvailable(const std::string& id);
    // Plays the room's moves until the task `id` has ended (it is no longer available); the
    // move that ends it stops at the touch that did, without a frame more, and lifts the
    // finger. Returns the game time of that touch.
    double playUntilItEnds(const std::string& id);
    // Checks an invitation that has just started: it runs, and once it has had the time to
    // end, it still runs if it loops and has stopped if not. Lets about 3 s pass.
    void expectInvited(const Invitation& invitation);
    // The centre of the picture at `place` on the current page of the room's "grid".
    engine::Vec2 gridPicture(int place) {
        int seen = 0;
        for (const auto& c : find("grid")->children())
            if (c->isVisible() && c->tag() >= 0 && dynamic_cast<engine::Sprite*>(c.get()) &&
                seen++ == place)
                return c->worldBoundingBox().center();
        ADD_FAILURE() << "no visible picture " << place;
        return {};
    }
    // How many times the effect was started.
    int effects(const std::string& file) const { return env.played(file); }
    bool levelUpShown() const;

    TestEngine env;
    RoomLayer* room = nullptr;
    int level = 0;
    std::size_t played = 0; // moves of the playthrough played so far
};

} // namespace testing_support
