// SPDX-License-Identifier: MIT
// The SDL backend's input: the window's events read into a queue of touches and keys, and
// handed to the overlays and the director a frame's share at a time. The arrow keys and a game
// controller move a pointer of their own, whose finger (Space, Enter, the controller's A) gives
// the same touches as the mouse's button.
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

void SdlBackend::PointerLayer::draw(Painter&) {
    const PixelRect game = backend_.gameArea();
    backend_.pointer_.draw(backend_.renderer_, game.x, game.y, game.w, game.h);
}

PointerPush SdlBackend::pointerPush() const {
    const auto held = [this](Push way) {
        return pushed_[static_cast<int>(way)] ? 1.0f : 0.0f;
    };
    return {held(Push::Right) - held(Push::Left) + stickX_,
            held(Push::Up) - held(Push::Down) + stickY_};
}

void SdlBackend::pushPointer(Push way, bool down) {
    pushed_[static_cast<int>(way)] = down;
    if (!down)
        return;
    pointer_.show();
    pointer_.nudge({way == Push::Right  ? 1.0f
                    : way == Push::Left ? -1.0f
                                        : 0.0f,
                    way == Push::Up     ? 1.0f
                    : way == Push::Down ? -1.0f
                                        : 0.0f});
}

void SdlBackend::pointerFinger(FingerSource source, bool down) {
    const unsigned before = fingers_;
    fingers_ = down ? fingers_ | source : fingers_ & ~source;
    if (down)
        pointer_.show();
    pointer_.pressing = fingers_ != 0 && !stickyDrag_;
    if (before == 0 && fingers_ != 0) {
        // The same press as the mouse's, sticky or held.
        if (stickyDrag_) {
            queue_.push_back({Queued::Touch, TouchPhase::Began, pointer_.position(), KeyCode::Back,
                              Queued::StickyClick});
        } else {
            pointerDown_ = true;
            queueTouch(TouchPhase::Began, pointer_.position());
        }
    } else if (before != 0 && fingers_ == 0 && pointerDown_) {
        pointerDown_ = false;
        queueTouch(TouchPhase::Ended, pointer_.position());
    }
}

void SdlBackend::stepPointer(double seconds) {
    pointer_.setArea({designW_, designH_});
    if (!pointer_.shown())
        return;
    const Vec2 before = pointer_.position();
    pointer_.step(pointerPush(), seconds);
    const Vec2 after = pointer_.position();
    if (after.x == before.x && after.y == before.y)
        return;
    if (stickyDrag_)
        queue_.push_back(
            {Queued::Touch, TouchPhase::Moved, after, KeyCode::Back, Queued::StickyMove});
    else if (pointerDown_)
        queueTouch(TouchPhase::Moved, after);
}

void SdlBackend::openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex))
        return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (SDL_GameController* open : controllers_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == id)
            return; // opened at the start, and told of again as added
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex))
        controllers_.push_back(controller);
}

void SdlBackend::closeController(std::int32_t instance) {
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == instance) {
            SDL_GameControllerClose(*it);
            controllers_.erase(it);
            return;
        }
    }
}

void SdlBackend::closeControllers() {
    for (SDL_GameController* controller : controllers_)
        SDL_GameControllerClose(controller);
    controllers_.clear();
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
            if (e.button.which != SDL_TOUCH_MOUSEID)
                pointer_.hide(); // the mouse's turn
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
            pointer_.hide();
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
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.repeat)
                break; // held: the pointer's own speed-up moves it, not the key's repeat
            switch (e.key.keysym.sym) {
            case SDLK_LEFT:
                pushPointer(Push::Left, down);
                continue;
            case SDLK_RIGHT:
                pushPointer(Push::Right, down);
                continue;
            case SDLK_UP:
                pushPointer(Push::Up, down);
                continue;
            case SDLK_DOWN:
                pushPointer(Push::Down, down);
                continue;
            case SDLK_SPACE:
                pointerFinger(SpaceKey, down);
                continue;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                pointerFinger(EnterKey, down);
                continue;
            default:
                break;
            }
            if (down)
                break;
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
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                stickX_ = KeyPointer::stickPush(e.caxis.value);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stickY_ = -KeyPointer::stickPush(e.caxis.value); // SDL's y goes down
            if (stickX_ != 0 || stickY_ != 0)
                pointer_.show();
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                pushPointer(Push::Left, down);
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                pushPointer(Push::Right, down);
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP:
                pushPointer(Push::Up, down);
                break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                pushPointer(Push::Down, down);
                break;
            case SDL_CONTROLLER_BUTTON_A:
                pointerFinger(PadButton, down);
                break;
            case SDL_CONTROLLER_BUTTON_B:
            case SDL_CONTROLLER_BUTTON_BACK:
                if (!down)
                    queueKey(KeyCode::Back); // as the phone's back key, on its release
                break;
            default:
                break;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            openController(e.cdevice.which); // a device index
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            closeController(e.cdevice.which); // an instance id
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
    stepPointer(director.animationInterval());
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
            if (!taken) {
                if (inputWatcher_)
                    inputWatcher_({HandedInput::Key, TouchPhase::Began, {}, q.key});
                director.dispatchKeyReleased(q.key);
            }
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
            if (inputWatcher_)
                inputWatcher_({HandedInput::Touch, q.phase, at, KeyCode::Back});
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
