// SPDX-License-Identifier: MIT
#pragma once
// The pointer the arrow keys and a game controller move, for hands that cannot use a mouse or a
// touch screen: where it is in the game area, how fast it goes (slow for aiming, faster the
// longer it is pushed) and how it is drawn above everything else in the window.

#include "Overlay.h"
#include "engine/Types.h"

struct SDL_Renderer;

namespace engine::sdl {

// Which way the pointer is pushed: the arrow keys or the d-pad (each -1, 0 or 1) and the
// stick (each -1 to 1, up positive), added.
struct PointerPush {
    float x = 0, y = 0;
    bool any() const { return x != 0 || y != 0; }
};

class KeyPointer {
public:
    // Design points a second when a push starts, what the speed grows by each second it is
    // held, and the fastest it goes.
    static constexpr float kStartSpeed = 150, kAcceleration = 450, kTopSpeed = 900;
    // Of the stick's travel, the part near its rest that moves nothing (a worn stick's drift).
    static constexpr float kStickDeadZone = 0.25f;

    // How fast a push held for `seconds` moves the pointer, in design points a second.
    static float speedAfter(double seconds);
    // A stick axis as SDL reports it (-32768 to 32767) as a push: 0 in the dead zone, then up
    // to 1 (or -1) at the end of its travel.
    static float stickPush(int axisValue);

    // The game area the pointer stays in, and where it starts the first time it is shown (its
    // centre).
    void setArea(Size area);
    Size area() const { return area_; }

    // Moves the pointer by `seconds` of pushing: each axis held at most 1 (a diagonal is no
    // faster than a straight push), at the speed the push has reached, never leaving the area.
    // A push that ends before a frame moves it still moves it once, by the starting speed's
    // step, so a quick tap of a key nudges the pointer a little.
    void step(PointerPush push, double seconds);
    // A push began since the last step (a key pressed): the next step moves even if it ended.
    void nudge(PointerPush push);

    Vec2 position() const { return position_; }
    void moveTo(Vec2 point);
    // Seconds the current push has lasted (0 when none).
    double pushedFor() const { return pushedFor_; }

    // Shown from the first use of the keys or a controller, hidden by the mouse's.
    bool shown() const { return shown_; }
    void show();
    void hide() { shown_ = false; }

    // The finger is down (drawn filled).
    bool pressing = false;

    // Draws the pointer on `renderer` over the game area `gameArea` (pixels) of a design area of
    // area(): a white ring with a dark rim inside and out, a dot at the hot spot, filled while
    // the finger is down. Visible on any background, at any window size.
    void draw(SDL_Renderer* renderer, int gameX, int gameY, int gameW, int gameH) const;

private:
    Size area_{960, 640};
    Vec2 position_{480, 320};
    bool everShown_ = false;
    bool shown_ = false;
    double pushedFor_ = 0;
    PointerPush nudge_;
};

} // namespace engine::sdl
