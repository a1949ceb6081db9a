// SPDX-License-Identifier: MIT
#pragma once
// What the player adds to the SDL backend's window: short notices at the top (among them,
// once a session, that the settings are not being saved), F11 for
// fullscreen and F12 for a screenshot, and the way an address leaves the game (judged, then
// past the grown-ups' gate when there is one, then to the browser; a store address only gets
// a notice, as the desktop has no store).

#include "Overlay.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine::sdl {
class SdlBackend;
}

namespace desktop {

// Asked before an address leaves the game for the browser or the store; calls `open` only
// when it may go (never, for one that is turned down).
using UrlGate = std::function<void(const std::string& url, std::function<void()> open)>;

class PlayerWindow final : public engine::sdl::Overlay {
public:
    // Goes above the overlays `backend` has already and takes the addresses the game opens;
    // must not outlive `backend`, and leaves it as it found it.
    explicit PlayerWindow(engine::sdl::SdlBackend& backend);
    ~PlayerWindow() override;
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // Every address goes through `gate` first; none: they go at once.
    void setUrlGate(UrlGate gate) { gate_ = std::move(gate); }
    // A short message at the top of the window for `seconds` of real time.
    void showNotice(const std::string& text, double seconds = 4);
    // The notice being shown ("" when none).
    const std::string& notice() const { return notice_; }

    // Overlay
    void update(double) override;
    void draw(engine::sdl::Painter& painter) override;
    bool press(engine::Vec2) override { return false; }
    bool windowKeyReleased(int key) override;

private:
    // The notice's box and its line as drawn: sized to the text, shrunk (and at the last cut
    // short in the middle) to fit the window.
    struct NoticeLayout {
        engine::Rect box;
        std::string line;
        float height = 0;
    };
    NoticeLayout layOutNotice(engine::sdl::Painter& painter) const;

    void open(const std::string& url);
    // Hands an address the gate let through to the system.
    void handOver(const std::string& url);
    void screenshot();
    // savedFileStem() + ".png", with "-2", "-3", ... for more in the same second.
    std::string screenshotName();

    engine::sdl::SdlBackend& backend_;
    UrlGate gate_;
    std::string notice_;
    std::uint64_t noticeUntil_ = 0; // SDL ticks
    // The last layout, for the notice and the scale it was made at: measuring is not free.
    NoticeLayout laidOut_;
    std::string laidOutFor_;
    engine::Vec2 laidOutAt_;
    std::string lastShotStamp_;
    int shotsThisSecond_ = 0;
    bool toldNotSaving_ = false;
};

} // namespace desktop
