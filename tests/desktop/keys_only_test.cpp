// SPDX-License-Identifier: MIT
// The whole kitchen played without a mouse, by the arrow keys and Space, to its level-up popup,
// as kitchen.txt plays it (its taps, drags and scrubs, node by node); and, beside it, with the
// mouse, printing what each takes: key presses (each arrow held or nudged, each Space) against
// clicks and drags, and the game time.

#include "PlayedInProcess.h"
#include "menus/LevelUp.h"
#include "rooms/RoomLayer.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace desktop_tests {
namespace {

// Plays kitchen.txt's commands up to its level-up popup with `keys` or with the mouse.
void playTheKitchen(Hands& hands, bool keys) {
    std::ifstream script(std::string(PT_SCRIPTS_DIR) + "kitchen.txt");
    ASSERT_TRUE(script);
    for (std::string line; std::getline(script, line);) {
        std::istringstream in(line.substr(0, line.find('#')));
        std::string op;
        if (!(in >> op) || op == "dump-tree")
            continue;
        if (op == "advance") {
            double seconds = 0;
            in >> seconds;
            hands.advance(seconds);
        } else if (op == "tap" || op == "tap-node") {
            engine::Vec2 at;
            std::string path;
            if (op == "tap")
                in >> at.x >> at.y;
            // The interstitial placeholder's close: with the player's defaults there is none,
            // and the banner there would open the gate.
            if (op == "tap" && at.x == 908 && at.y == 588)
                continue;
            else if (in >> path)
                at = hands.centreOf(path);
            keys ? hands.keyTap(at) : hands.click(at);
            if (path == "doneBtn")
                return;
        } else if (op == "drag" || op == "drag-node") {
            engine::Vec2 from, to;
            int moves = 0;
            if (op == "drag") {
                in >> from.x >> from.y >> to.x >> to.y >> moves;
            } else {
                std::string a, b;
                in >> a >> b >> moves;
                from = hands.centreOf(a);
                to = hands.centreOf(b);
            }
            keys ? hands.keyDrag(from, to, moves) : hands.mouseDrag(from, to, moves);
        } else if (op == "down-node") {
            // down-node A, move-node B N, up-node B: one drag.
            std::string from, to, moveOp, upOp;
            int moves = 0;
            in >> from;
            std::string next;
            while (std::getline(script, next) && next.rfind("move-node", 0) != 0) {
            }
            std::istringstream(next) >> moveOp >> to >> moves;
            while (std::getline(script, next) && next.rfind("up-node", 0) != 0) {
            }
            const engine::Vec2 a = hands.centreOf(from), b = hands.centreOf(to);
            keys ? hands.keyDrag(a, b, moves) : hands.mouseDrag(a, b, moves);
        }
    }
}

struct Way {
    const char* what;
    bool keys;
};

TEST(KeysOnly, TheKitchenPlaysToItsLevelUpPopupWithKeysAsWithTheMouse) {
    for (const Way way : {Way{"the mouse", false}, Way{"the keys", true}}) {
        SCOPED_TRACE(way.what);
        testing_support::TempDir temp{"pt-keys"};
        desktop::PlayerOptions options;
        options.room = 1;
        bool popup = false;
        int presses = 0;
        long long frames = 0;
        ASSERT_EQ(playInProcess(options, temp.slashed() + "writable",
                                [&](Hands& hands) {
                                    playTheKitchen(hands, way.keys);
                                    hands.advance(4);
                                    // The level-up popup, on the room.
                                    auto* room = dynamic_cast<RoomLayer*>(
                                        hands.director().shownScene()->children().front().get());
                                    ASSERT_NE(room, nullptr);
                                    for (const auto& child : room->children())
                                        popup = popup || dynamic_cast<LevelUp*>(child.get());
                                    presses =
                                        way.keys ? hands.keyPresses : hands.clicks + hands.drags;
                                    frames = hands.frames;
                                }),
                  0);
        EXPECT_TRUE(popup) << "the level-up popup is open";
        // For the comparison in the report: what a quick, sure hand needs.
        std::cout << "kitchen with " << way.what << ": " << presses
                  << (way.keys ? " key presses, " : " clicks and drags, ") << frames / 30.0
                  << " s of game time\n";
    }
}

} // namespace
} // namespace desktop_tests
