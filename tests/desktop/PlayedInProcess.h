// SPDX-License-Identifier: MIT
#pragma once
// The player itself, in this process on the offscreen driver, its frames run one by one by a
// test that puts SDL's own events (the mouse, keys, a controller) in between, as a child's
// hands would.

#include "KeyPointer.h"
#include "Player.h"
#include "SdlBackend.h"
#include "TempDir.h"
#include "engine/Director.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace desktop_tests {

// The hands: they count what they press, for the comparison of keys with the mouse.
class Hands {
public:
    Hands(std::function<bool()> frame, engine::Engine& engine)
        : frame_(std::move(frame)), engine_(engine) {}

    engine::sdl::SdlBackend& backend() {
        return dynamic_cast<engine::sdl::SdlBackend&>(engine_.backend());
    }
    engine::Director& director() { return engine_.director(); }
    // One frame; false once the game has ended.
    bool frame() {
        ++frames;
        return frame_();
    }
    void frames_(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
    void advance(double seconds) {
        frames_(static_cast<int>(std::ceil(seconds / director().animationInterval() - 1e-9)));
    }
    // The first node of that name, depth first from the shown scene; then each next name a
    // child of the one before, as the runner's node paths.
    engine::Node* node(const std::string& path);
    engine::Vec2 centreOf(const std::string& path) {
        engine::Node* found = node(path);
        EXPECT_NE(found, nullptr) << "no node " << path;
        return found ? found->worldBoundingBox().center() : engine::Vec2{};
    }

    // The mouse, at design points of the 960 x 640 window.
    void mouse(engine::TouchPhase phase, engine::Vec2 at);
    void click(engine::Vec2 at);
    void mouseDrag(engine::Vec2 from, engine::Vec2 to, int wiggles);

    // The keyboard: a key down or up, or both.
    void key(SDL_Keycode key, bool down);
    void press(SDL_Keycode k) {
        key(k, true);
        key(k, false);
    }
    engine::Vec2 pointer() { return backend().keyPointer().position(); }
    // The arrow keys until the pointer is within 3 points of `target`.
    void pointTo(engine::Vec2 target);
    // Space down and up over `target`.
    void keyTap(engine::Vec2 target);
    // Space held from `from` to `to`, then `wiggles` moves a nudge left and right there.
    void keyDrag(engine::Vec2 from, engine::Vec2 to, int wiggles);

    int keyPresses = 0, clicks = 0, drags = 0;
    long long frames = 0;

private:
    void arrows(int dx, int dy);
    std::function<bool()> frame_;
    engine::Engine& engine_;
    int dx_ = 0, dy_ = 0;
};

namespace {

inline engine::Node* findByName(engine::Node* node, const std::string& name) {
    if (node->name() == name)
        return node;
    for (const auto& child : node->children())
        if (engine::Node* found = findByName(child.get(), name))
            return found;
    return nullptr;
}

inline void pushEvent(SDL_Event& e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

} // namespace

inline engine::Node* Hands::node(const std::string& path) {
    engine::Node* at = director().shownScene();
    std::size_t start = 0;
    bool first = true;
    while (at && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        engine::Node* next = nullptr;
        if (first) {
            next = findByName(at, name);
        } else {
            for (const auto& child : at->children())
                if (child->name() == name) {
                    next = child.get();
                    break;
                }
        }
        at = next;
        first = false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return at;
}

inline void Hands::mouse(engine::TouchPhase phase, engine::Vec2 at) {
    SDL_Event e{};
    const int x = static_cast<int>(std::lround(at.x)),
              y = 640 - static_cast<int>(std::lround(at.y));
    const Uint32 window = SDL_GetWindowID(backend().sdlWindow());
    if (phase == engine::TouchPhase::Moved) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.type = phase == engine::TouchPhase::Began ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = phase == engine::TouchPhase::Began ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    pushEvent(e);
}

inline void Hands::click(engine::Vec2 at) {
    ++clicks;
    mouse(engine::TouchPhase::Began, at);
    frame();
    mouse(engine::TouchPhase::Ended, at);
    frame();
}

inline void Hands::mouseDrag(engine::Vec2 from, engine::Vec2 to, int wiggles) {
    ++drags;
    mouse(engine::TouchPhase::Began, from);
    frame();
    for (int i = 0; i < wiggles; ++i) {
        mouse(engine::TouchPhase::Moved, {to.x + (i % 2 == 0 ? -3.0f : 3.0f), to.y});
        frame();
    }
    mouse(engine::TouchPhase::Ended, to);
    frame();
}

inline void Hands::key(SDL_Keycode k, bool down) {
    keyPresses += down;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(backend().sdlWindow());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    pushEvent(e);
}

inline void Hands::arrows(int dx, int dy) {
    if (dx != dx_) {
        if (dx_ != 0)
            key(dx_ < 0 ? SDLK_LEFT : SDLK_RIGHT, false);
        if (dx != 0)
            key(dx < 0 ? SDLK_LEFT : SDLK_RIGHT, true);
    }
    if (dy != dy_) {
        if (dy_ != 0)
            key(dy_ < 0 ? SDLK_DOWN : SDLK_UP, false);
        if (dy != 0)
            key(dy < 0 ? SDLK_DOWN : SDLK_UP, true);
    }
    dx_ = dx;
    dy_ = dy;
}

inline void Hands::pointTo(engine::Vec2 target) {
    const auto sign = [](float d, float beyond) {
        return std::abs(d) > beyond ? (d > 0 ? 1 : -1) : 0;
    };
    for (int guard = 0; guard < 900; ++guard) {
        const engine::Vec2 d{target.x - pointer().x, target.y - pointer().y};
        // Held until within a step of the mark, then a nudge at a time.
        const float step = engine::sdl::KeyPointer::speedAfter(backend().keyPointer().pushedFor()) *
                               static_cast<float>(director().animationInterval()) +
                           1;
        const int dx = sign(d.x, step), dy = sign(d.y, step);
        if (dx != 0 || dy != 0) {
            arrows(dx, dy);
            frame();
            continue;
        }
        arrows(0, 0);
        if (std::abs(d.x) <= 3 && std::abs(d.y) <= 3 && backend().keyPointer().shown())
            return;
        if (sign(d.x, 3) != 0)
            press(d.x > 0 ? SDLK_RIGHT : SDLK_LEFT);
        if (sign(d.y, 3) != 0)
            press(d.y > 0 ? SDLK_UP : SDLK_DOWN);
        if (!backend().keyPointer().shown())
            press(SDLK_RIGHT); // the first key shows it
        frame();
    }
    ADD_FAILURE() << "the pointer never reached " << target.x << ", " << target.y;
}

inline void Hands::keyTap(engine::Vec2 target) {
    pointTo(target);
    key(SDLK_SPACE, true);
    frame();
    key(SDLK_SPACE, false);
    frame();
}

inline void Hands::keyDrag(engine::Vec2 from, engine::Vec2 to, int wiggles) {
    pointTo(from);
    key(SDLK_SPACE, true);
    frame();
    pointTo(to);
    for (int i = 0; i < wiggles; ++i) {
        press(i % 2 == 0 ? SDLK_LEFT : SDLK_RIGHT);
        frame();
    }
    key(SDLK_SPACE, false);
    frame();
}

// Plays the player with `options` (its content, a fresh writable folder and no sound added),
// `plan` running its frames; returns the exit status.
inline int playInProcess(desktop::PlayerOptions options, const std::string& writable,
                         const std::function<void(Hands&)>& plan) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    options.contentDir = PT_CONTENT_DIR;
    options.writableDir = writable;
    options.mute = true;
    engine::Engine* engine = nullptr;
    desktop::PlayerHost host;
    host.engineMade = [&](engine::Engine& made) {
        engine = &made;
    };
    host.runFrames = [&](desktop::PlayerHost::FrameFn frame, desktop::PlayerHost::EndFn end) {
        std::optional<int> ended;
        Hands hands(
            [&] {
                if (!ended)
                    ended = frame();
                return !ended;
            },
            *engine);
        plan(hands);
        return end(ended ? *ended : 0);
    };
    return desktop::play(options, "", host);
}

} // namespace desktop_tests
