// The SDL backend's input: the window's events read into a queue of touches and keys, and
// handed to the overlays and the director a frame's share at a time.
#include "SdlBackend.h"
#include "engine/Director.h"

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
                // Sticky: the click after the one that picked up is the release.
                const bool drop = stickyDrag_ && mouseDown_;
                mouseDown_ = !drop;
                queueTouch(drop ? TouchPhase::Ended : TouchPhase::Began,
                           atPixel(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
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

void SdlBackend::dispatchInput(Director& director) {
    bool phaseChanged = false;
    while (!queue_.empty()) {
        const Queued q = queue_.front();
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
    }
}

} // namespace engine::sdl
