// SPDX-License-Identifier: MIT
#include "RoomPlay.h"

#include "app/Screens.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "rooms/RoomLayer.h"

#include <algorithm>

using namespace engine;

namespace testing_support {

namespace {
using K = PlayMove::Kind;
// An empty `to` and zero moves are fine for a tap, since play() and playUntilItEnds() read those
// two only for a drag.
PlayMove tapOn(std::string node, double after) {
    return {K::Tap, std::move(node), {}, 0, after};
}
// Three moves are enough for a plain drop: they take one frame each around the target, and then
// the finger lifts on its centre.
PlayMove dragTo(std::string from, std::string to, double after) {
    return {K::Drag, std::move(from), std::move(to), 3, after};
}
// A whole scrub: 251 counted moves from an empty bar, then the completion sequence.
PlayMove scrub(std::string from, std::string to, double after) {
    // At one frame a move and 30 frames a second, the scrubbing itself lasts 251 / 30, about 8.4
    // s, before `after` begins to count.
    return {K::Drag, std::move(from), std::move(to), 251, after};
}
// Drags `prefix`1 to `prefix`4 onto the same node. group(m, "item", "basket", 3.7) waits 1.2 s
// after item1, item2 and item3, and 3.7 s after item4, when the next step has to become ready.
void group(std::vector<PlayMove>& moves, const std::string& prefix, const std::string& into,
           double afterLast) {
    for (int k = 1; k <= 4; ++k)
        moves.push_back(dragTo(prefix + std::to_string(k), into, k < 4 ? 1.2 : afterLast));
}

// The order and the waits both matter: play() sends its touches without asking whether the step is
// available, so each `after` has to outlast what the room does before the next move. Too short a
// wait shows up as a later step that never happens.
std::vector<PlayMove> kitchen() {
    std::vector<PlayMove> m{tapOn("btns/btn1", 2.5)};
    group(m, "item", "basket", 3.7);
    m.push_back(scrub("btns/btn2", "water", 2));
    m.push_back(scrub("btns/btn3", "dust", 4));
    group(m, "fItem", "basket_0", 4.2);
    m.push_back(scrub("btns/btn4", "dustFridge", 2));
    m.push_back(tapOn("btns/btn5", 2.5));
    // Each blow is a move of its own, so playUntil() can stop between two of them.
    m.push_back(tapOn("hammer", 3.6));
    m.push_back(tapOn("hammer", 3.6));
    m.push_back(tapOn("hammer", 7));
    m.push_back(scrub("brush1", "dummyCrack", 2));
    // btn4 comes up a second time here, now for dustCabnet instead of dustFridge, so a move is
    // told by its place in the list and not by its `from` alone.
    m.push_back(scrub("btns/btn4", "dustCabnet", 3));
    return m;
}

std::vector<PlayMove> bedroom() {
    std::vector<PlayMove> m{tapOn("btns/btn1", 1.5)};
    group(m, "item", "basket", 5.2);
    group(m, "cloth", "basket_0", 4.9);
    group(m, "toy", "box", 3);
    m.push_back(scrub("btns/btn2", "water", 2));
    m.push_back(scrub("btns/btn3", "dust", 2));
    m.push_back(scrub("btns/btn4", "dustCabnet", 2));
    m.push_back(scrub("btns/btn5", "spider", 3.5));
    m.push_back(scrub("brush1", "dummyCrack", 2.7));
    m.push_back(scrub("pencil1", "dummyColor1", 1.7));
    m.push_back(scrub("pencil2", "dummyColor2", 1.7));
    m.push_back(scrub("pencil3", "dummyColor3", 3.7));
    m.push_back(tapOn("needle", 6.2));
    m.push_back(dragTo("grid_Pillow/pillow3", "pillow", 1));
    return m;
}
// Up to the decoration grid, whose pictures have no names.
std::vector<PlayMove> bathroom() {
    std::vector<PlayMove> m{tapOn("btns/btn1", 1.5)};
    group(m, "item", "basket", 3.5);
    m.push_back(scrub("btns/btn2", "water", 2));
    m.push_back(scrub("btns/btn3", "dust", 2));
    m.push_back(scrub("btns/btn4", "dustTub", 4));
    m.push_back(scrub("btns/btn4", "mirror", 2));
    m.push_back(scrub("btns/btn5", "spider", 5.3));
    m.push_back(scrub("brush1", "dummyCrack", 3));
    // The same three tools go over dummySink and then over dummyComode. The third of each round
    // has the long wait, 4.8 s and 6 s against 1.7 s.
    m.push_back(scrub("cleaner", "dummySink", 1.7));
    m.push_back(scrub("sponge2", "dummySink", 1.7));
    m.push_back(scrub("brush", "dummySink", 4.8));
    m.push_back(scrub("cleaner", "dummyComode", 1.7));
    m.push_back(scrub("sponge2", "dummyComode", 1.7));
    m.push_back(scrub("brush", "dummyComode", 6));
    return m;
}
// Up to the last piece, whose drop ends the level.
std::vector<PlayMove> diningRoom() {
    std::vector<PlayMove> m{tapOn("btns/btn1", 1.5)};
    group(m, "item", "basket", 4.5);
    group(m, "plate", "basket_0", 4);
    m.push_back(tapOn("btns/btn2", 1.5));
    m.push_back(scrub("towel", "water", 4));
    m.push_back(scrub("btns/btn3", "dust", 2));
    m.push_back(scrub("btns/btn4", "dummyTable", 2));
    m.push_back(scrub("btns/btn5", "spider", 3.5));
    m.push_back(scrub("brush1", "dummyTable", 4.7));
    m.push_back(scrub("shower", "mirror", 4));
    // group() makes exactly four moves, so the three flowers are written out, with the same short
    // waits and a long last one.
    for (int k = 1; k <= 3; ++k)
        m.push_back(dragTo("flower" + std::to_string(k), "dummyFlower", k < 3 ? 1.2 : 4.5));
    return m;
}
} // namespace

// Levels count from 1, so level 1 is rooms[0]. Any other number gives the empty list, with which
// playAll() does nothing and playUntil() fails unless its condition already holds.
const std::vector<PlayMove>& playthrough(int level) {
    static const std::vector<PlayMove> none;
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference.
    static const std::vector<PlayMove> rooms[] = {kitchen(), bedroom(), bathroom(), diningRoom()};
    return level >= 1 && level <= static_cast<int>(std::size(rooms)) ? rooms[level - 1] : none;
}

// The bridge is one instance shared by the whole process, so what an earlier test left there has
// to go. The engine in `env` is already made when this body runs.
RoomTest::RoomTest() : env(1.0 / 30, PT_CONTENT_DIR) {
    bridge::NativeBridge::instance().clear();
    env.useGameSearchPaths();
}

// Runs while `env` is still alive, because members are destroyed after this body.
RoomTest::~RoomTest() {
    bridge::NativeBridge::instance().clear();
}

// The assertions return from this function only; a test that must not go on without a room has to
// check HasFatalFailure() itself.
void RoomTest::enterRoom(int n) {
    level = n;
    played = 0;
    Scene* scene = screens::room(n);
    ASSERT_NE(scene, nullptr) << "room " << n;
    // The cast is unchecked and relies on the room layer being the scene's first child. `room`
    // does not own the layer.
    room = static_cast<RoomLayer*>(scene->children().front().get());
    env.runScene(scene);
    env.advance(6.5);
    // The setting is changed directly instead of touching the banner. The assertions after the
    // wait check the state that every playthrough needs for its first move, the tap on btns/btn1.
    keys::set(settings(), keys::BigBannerCross, true);
    env.advance(2.1);
    ASSERT_FALSE(room->popupOpen());
    ASSERT_TRUE(room->isAvailable("btn1"));
}

// A fixture that overrides this must call it too, or missing content no longer fails its tests.
void RoomTest::TearDown() {
    env.expectNoMissingContent();
}

Node* RoomTest::find(const std::string& path) {
    return room ? room->node(path) : nullptr;
}

// A missing node is a failure, but the test goes on with a default point: ASSERT_NE cannot be used
// in a function that returns a value.
Vec2 RoomTest::centre(const std::string& path) {
    Node* n = find(path);
    EXPECT_NE(n, nullptr) << path;
    return n ? n->worldBoundingBox().center() : Vec2{};
}

// The target is measured after the finger is down, so it counts whatever that touch has moved, and
// it then stays fixed for the whole drag. Without `release` the finger stays down and the caller
// has to lift it.
void RoomTest::drag(const std::string& from, const std::string& to, int moves, bool release) {
    env.touch(TouchPhase::Began, centre(from));
    const Vec2 target = centre(to);
    env.wiggle(target, moves);
    if (release)
        env.touch(TouchPhase::Ended, target);
}

// The room is validated after the wait, once the move's effects have had their time, so a broken
// state is reported with the move that led to it.
void RoomTest::play(const PlayMove& move) {
    if (move.kind == PlayMove::Kind::Tap)
        tap(move.from);
    else
        drag(move.from, move.to, move.moves);
    env.advance(move.after);
    EXPECT_EQ(room->validate(), "") << "after the move from " << move.from;
}

// `played` is shared by all the play functions, so calls follow on from each other. If the
// condition already holds, no move is made.
void RoomTest::playUntil(const std::function<bool()>& reached, const std::string& what) {
    const auto& moves = playthrough(level);
    while (!reached()) {
        ASSERT_LT(played, moves.size()) << "room " << level << " never reached " << what;
        play(moves[played++]);
    }
}

void RoomTest::playAll() {
    const auto& moves = playthrough(level);
    while (played < moves.size())
        play(moves[played++]);
}

// Takes a task id such as "btn1", not a node path such as "btns/btn1".
void RoomTest::playUntilAvailable(const std::string& id) {
    playUntil([this, id] { return room->isAvailable(id); }, id + " available");
}

// Makes the moves itself instead of calling play(), because it has to look at the task after
// single touches, before any frame passes.
double RoomTest::playUntilItEnds(const std::string& id) {
    playUntilAvailable(id);
    const auto& moves = playthrough(level);
    // A task that is unavailable but still held has not ended yet.
    const auto ended = [this, &id] {
        return !room->isAvailable(id) && !room->isHeld(id);
    };
    while (played < moves.size()) {
        const PlayMove& move = moves[played++];
        const Vec2 at = centre(move.from);
        env.touch(TouchPhase::Began, at);
        if (ended()) {
            const double t = env.now();
            env.touch(TouchPhase::Ended, at);
            return t;
        }
        if (move.kind == PlayMove::Kind::Drag) {
            const Vec2 target = centre(move.to);
            for (int i = 0; i < move.moves; ++i) {
                // The same swing as wiggle(), written out so that the check comes between the
                // touch and its frame.
                env.touch(TouchPhase::Moved, {target.x + (i % 2 ? 3.0f : -3.0f), target.y});
                if (ended()) {
                    const double t = env.now();
                    env.touch(TouchPhase::Ended, target);
                    return t;
                }
                env.frames(1);
            }
            env.touch(TouchPhase::Ended, target);
        } else {
            env.frames(1);
            env.touch(TouchPhase::Ended, at);
        }
        env.advance(move.after);
    }
    ADD_FAILURE() << "room " << level << ": " << id << " never ended";
    return env.now();
}

// An animation takes precedence if both kinds are named; naming neither is a failure.
void RoomTest::expectInvited(const Invitation& invitation) {
    if (invitation.animation) {
        Timeline* main = room->mainTimeline();
        EXPECT_EQ(main->currentAnimation(), invitation.animation);
        EXPECT_TRUE(main->isPlaying()) << invitation.animation;
        double seconds = 0;
        for (const auto& a : main->data().animations)
            if (a.name == invitation.animation)
                seconds = (a.end - a.start) / Timeline::kFramesPerSecond;
        // The extra 0.3 s carries a single run past its end and a loop into its next round, which
        // is what the isPlaying() check tells apart.
        env.advance(seconds + 0.3);
        EXPECT_EQ(main->currentAnimation(), invitation.animation) << "nothing else meanwhile";
        EXPECT_EQ(main->isPlaying(), invitation.loops)
            << invitation.animation << (invitation.loops ? " loops" : " plays once");
        return;
    }
    Node* node = invitation.pulsing ? find(invitation.pulsing) : nullptr;
    if (!node) {
        ADD_FAILURE() << "no node to pulse: " << (invitation.pulsing ? invitation.pulsing : "none");
        return;
    }
    float low = 0, high = 0;
    // The spread of the node's scale over `seconds`, frame by frame.
    const auto spread = [&](double seconds) {
        // Each call starts the range afresh, so `low` and `high` end up describing the last window
        // only.
        low = high = node->scaleX();
        for (double t = 0; t < seconds; t += env.director().animationInterval()) {
            env.frames(1);
            low = std::min(low, node->scaleX());
            high = std::max(high, node->scaleX());
        }
        return high - low;
    };
    EXPECT_GT(spread(1.0), 0.01f) << invitation.pulsing << " pulses";
    // The first second must show movement. In the next two a single pulse has to stand completely
    // still, so it must be over within that first second.
    const float later = spread(2.0);
    if (invitation.loops) {
        EXPECT_GT(later, 0.01f) << invitation.pulsing << " goes on pulsing";
    } else {
        EXPECT_FLOAT_EQ(later, 0) << invitation.pulsing << " pulses once";
    }
    // A whole swing of a looped pulse, from its low scale to its high one.
    if (invitation.low != 0 || invitation.high != 0) {
        // The range comes from the two-second window, so a full swing has to fit into it.
        EXPECT_NEAR(low, invitation.low, 0.005) << invitation.pulsing;
        EXPECT_NEAR(high, invitation.high, 0.005) << invitation.pulsing;
    }
}

// Looks at the room's direct children only, by class name.
bool RoomTest::levelUpShown() const {
    for (const auto& c : room->children())
        if (className(*c) == "LevelUp")
            return true;
    return false;
}

} // namespace testing_support
