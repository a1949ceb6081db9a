// SPDX-License-Identifier: MIT
// The SDL backend's input: the window's events read into a queue of touches and keys, and
// handed to the overlays and the director a frame's share at a time.
#include "SdlBackend.h"
#include "engine/Director.h"
#include "engine/Engine.h"

#include <SDL.h>
#include <algorithm>

namespace engine::sdl {

// ---- Input

void SdlBackend::queueTouch(TouchPhase phase, Vec2 designPoint) {
    queue_.push_back({Queued::Touch, phase, designPoint, KeyCode::Back});
}

void SdlBackend::queueKey(KeyCode key) {
    queue_.push_back({Queued::Key, TouchPhase::Began, {}, key});
}

void SdlBackend::pollEvents() {
    // A mouse position names a pixel: its centre, so the band's first row is not the game's.
    const auto atPixel = [this](int x, int y) {
        return windowToDesign(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                if (stickyDrag_) {
                    queue_.push_back({Queued::Touch, TouchPhase::Began,
                                      atPixel(e.button.x, e.button.y), KeyCode::Back,
                                      Queued::StickyClick});
                } else {
                    mouseDown_ = true;
                    queueTouch(TouchPhase::Began, atPixel(e.button.x, e.button.y));
                }
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;
            if (stickyDrag_)
                queue_.push_back({Queued::Touch, TouchPhase::Moved, atPixel(e.motion.x, e.motion.y),
                                  KeyCode::Back, Queued::StickyMove});
            else if (mouseDown_)
                queueTouch(TouchPhase::Moved, atPixel(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && !stickyDrag_ &&
                e.button.which != SDL_TOUCH_MOUSEID) {
                mouseDown_ = false;
                queueTouch(TouchPhase::Ended, atPixel(e.button.x, e.button.y));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The first finger down is the touch, as on a phone; others wait until it lifts.
            if (e.type == SDL_FINGERDOWN && !finger_)
                finger_ = e.tfinger.fingerId;
            if (finger_ != e.tfinger.fingerId)
                break;
            if (e.type == SDL_FINGERUP)
                finger_.reset();
            // Fingers come in fractions of the window.
            const Vec2 p = windowToDesign(e.tfinger.x * static_cast<float>(windowW_),
                                          e.tfinger.y * static_cast<float>(windowH_));
            queueTouch(e.type == SDL_FINGERDOWN ? TouchPhase::Began
                       : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                : TouchPhase::Moved,
                       p);
            break;
        }
        case SDL_KEYUP:
            switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
                queueKey(KeyCode::Back);
                break;
            case SDLK_BACKSPACE:
                queueKey(KeyCode::Backspace);
                break;
            default:
                for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
                    if ((*it)->windowKeyReleased(e.key.keysym.sym))
                        break;
                break;
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED)
                updateFrameSize();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            updateFrameSize();
            break;
        default:
            break;
        }
    }
}

bool SdlBackend::touchCarries() {
    return Engine::exists() && Engine::current().events().touchCarriesSomething();
}

void SdlBackend::dispatchInput(Director& director) {
    bool phaseChanged = false;
    while (!queue_.empty()) {
        Queued q = queue_.front();
        if (q.source == Queued::StickyClick)
            q.phase = stickyCarrying_ ? TouchPhase::Ended : TouchPhase::Began;
        if (q.source == Queued::StickyMove && !stickyCarrying_) {
            queue_.pop_front(); // the pointer moving with nothing picked up
            continue;
        }
        if (q.kind == Queued::Key) {
            queue_.pop_front();
            const bool taken = std::any_of(overlays_.rbegin(), overlays_.rend(),
                                           [&](Overlay* o) { return o->keyReleased(q.key); });
            if (!taken)
                director.dispatchKeyReleased(q.key);
            continue;
        }
        const bool edge = q.phase != TouchPhase::Moved;
        if (edge && phaseChanged)
            break; // the rest waits for the next frame
        queue_.pop_front();
        phaseChanged = phaseChanged || edge;
        const Rect area{0, 0, designW_, designH_};
        if (q.phase == TouchPhase::Began) {
            pressOffGame_ = false;
            pressOwner_ = nullptr;
            for (auto it = overlays_.rbegin(); it != overlays_.rend() && !pressOwner_; ++it)
                if ((*it)->press(q.point))
                    pressOwner_ = *it;
            pressOffGame_ = pressOwner_ != nullptr;
            if (!pressOffGame_ && !area.containsPoint(q.point))
                pressOffGame_ = true; // the band or the bars: nothing of the game is there
        } else if (pressOwner_) {
            if (q.phase == TouchPhase::Moved) {
                pressOwner_->moved(q.point);
            } else {
                pressOwner_->released(q.point);
                pressOwner_ = nullptr;
            }
        }
        if (!pressOffGame_) {
            // A finger dragged off the game area stays at its edge, as on a phone's screen.
            const Vec2 at{std::clamp(q.point.x, 0.0f, designW_),
                          std::clamp(q.point.y, 0.0f, designH_)};
            director.dispatchTouch(q.phase, at);
        }
        // Under the sticky drag only a touch that carries something stays down: any other (a
        // button, a press an overlay took, one beside the game) is let go at once, in the next
        // frame as a quick tap's release, so a tap is one click; and what is carried is let go
        // as soon as the game takes it (placed, or its task done).
        const bool sticky = q.source != Queued::Plain;
        if (sticky && q.phase != TouchPhase::Ended) {
            const bool carries = !pressOffGame_ && touchCarries();
            if (!carries && (q.phase == TouchPhase::Began || stickyCarrying_))
                queue_.push_front({Queued::Touch, TouchPhase::Ended, q.point, KeyCode::Back});
            stickyCarrying_ = carries;
        } else if (sticky) {
            stickyCarrying_ = false;
        }
    }
}

} // namespace engine::sdl
