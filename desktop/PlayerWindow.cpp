// SPDX-License-Identifier: MIT
#include "PlayerWindow.h"

#include "LocalTime.h"
#include "SdlBackend.h"
#include "UrlOpener.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"

#include <SDL.h>
#include <algorithm>
#include <filesystem>

namespace desktop {

using namespace engine::sdl;

namespace {

std::size_t codePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The byte where code point `n` of `text` starts (its size past the last).
std::size_t byteOfCodePoint(const std::string& text, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == n)
            return at;
    return at;
}

// `text` cut to about `kept` code points, its start and end joined by an ellipsis.
std::string withoutTheMiddle(const std::string& text, std::size_t kept) {
    const std::size_t total = codePoints(text);
    if (kept >= total)
        return text;
    const std::size_t head = (kept + 1) / 2, tail = kept - head;
    return text.substr(0, byteOfCodePoint(text, head)) + "..." +
           text.substr(byteOfCodePoint(text, total - tail));
}

// A saved file is named by its own name: its folder is told in the docs, and a whole path
// would not fit a small window.
std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

PlayerWindow::PlayerWindow(SdlBackend& backend) : backend_(backend) {
    backend_.addOverlay(this);
    backend_.setUrlHandler([this](const std::string& url) { open(url); });
}

PlayerWindow::~PlayerWindow() {
    // The handler captures this object, so it must be cleared before the object is gone.
    backend_.setUrlHandler(nullptr);
    backend_.removeOverlay(this);
}

void PlayerWindow::showNotice(const std::string& text, double seconds) {
    notice_ = text;
    // Ticks are milliseconds: 4 seconds end the notice 4000 ticks from now.
    noticeUntil_ = SDL_GetTicks64() + static_cast<std::uint64_t>(seconds * 1000);
}

void PlayerWindow::update(double) {
    // The game goes on the same when the store refuses writes; the family should know that
    // what it does is not kept. Once: the log has the details.
    if (toldNotSaving_ || !engine::Engine::exists())
        return;
    const engine::Settings* store = engine::Engine::current().openedSettings();
    if (store && !store->saving()) {
        toldNotSaving_ = true;
        showNotice("Settings are not being saved: " + store->notSavingBecause(), 8);
    }
}

void PlayerWindow::draw(Painter& painter) {
    if (notice_.empty())
        return;
    if (SDL_GetTicks64() >= noticeUntil_) {
        notice_.clear();
        return;
    }
    const engine::Vec2 scale = painter.pixelsPerPoint();
    if (notice_ != laidOutFor_ || scale.x != laidOutAt_.x || scale.y != laidOutAt_.y) {
        laidOut_ = layOutNotice(painter);
        laidOutFor_ = notice_;
        laidOutAt_ = scale;
    }
    painter.fillRect(laidOut_.box, {40, 30, 60, 230});
    painter.text(laidOut_.line, laidOut_.box.center(), laidOut_.height, {255, 255, 255, 255});
}

PlayerWindow::NoticeLayout PlayerWindow::layOutNotice(Painter& painter) const {
    // In design points; the game area is inside the window, so a box inside it is too.
    // The line is 26 points tall, but at least 12 pixels so that a small window can still
    // read it; when that is too wide it shrinks, to 14 points (9 pixels) at the least.
    constexpr float kTextHeight = 26, kPadding = 15, kMargin = 10; // the box's, around it
    const float pixelsUp = std::max(painter.pixelsPerPoint().y, 0.01f);
    const float preferred = std::max(kTextHeight, 12 / pixelsUp);
    const float smallest = std::min(preferred, std::max(14.0f, 9 / pixelsUp));
    const engine::Size design = backend_.designSize();
    const float room = design.width - 2 * (kMargin + kPadding);
    NoticeLayout layout{{}, notice_, preferred};
    float width = painter.textWidth(layout.line, layout.height);
    if (width > room) {
        layout.height = std::max(smallest, layout.height * room / width);
        width = painter.textWidth(layout.line, layout.height);
    }
    // Still too long at the smallest legible height: the middle goes, the start and the end
    // (what it is, and the file's name) stay.
    for (std::size_t kept = codePoints(notice_); width > room && kept > 1;) {
        kept = kept * 9 / 10;
        layout.line = withoutTheMiddle(notice_, kept);
        width = painter.textWidth(layout.line, layout.height);
    }
    const float boxWidth = std::min(width, room) + 2 * kPadding;
    const float boxHeight = layout.height + 2 * kPadding * layout.height / kTextHeight;
    layout.box = {(design.width - boxWidth) / 2, design.height - kMargin - boxHeight, boxWidth,
                  boxHeight};
    return layout;
}

bool PlayerWindow::windowKeyReleased(int key) {
    switch (key) {
    case SDLK_F11:
        backend_.toggleFullscreen();
        return true;
    case SDLK_F12:
        screenshot();
        return true;
    default:
        return false;
    }
}

void PlayerWindow::screenshot() {
    if (!engine::Engine::exists())
        return;
    engine::Engine::current().captureScreen(
        [this](bool ok, const std::string& path) {
            showNotice(ok ? "Screenshot saved: " + fileName(path)
                          : "The screenshot could not be saved");
        },
        screenshotName());
}

std::string PlayerWindow::screenshotName() {
    const std::string stamp = savedFileStem(localTimeNow());
    shotsThisSecond_ = stamp == lastShotStamp_ ? shotsThisSecond_ + 1 : 1;
    lastShotStamp_ = stamp;
    const auto name = [&] {
        return shotsThisSecond_ == 1 ? stamp + ".png"
                                     : stamp + "-" + std::to_string(shotsThisSecond_) + ".png";
    };
    // The counter tells apart the shots still being written; a file already there (an earlier
    // run's shot, a photo saved into the same folder) is never written over.
    const std::filesystem::path folder = engine::Engine::current().files().writablePath();
    std::error_code ec;
    while (std::filesystem::exists(folder / name(), ec))
        ++shotsThisSecond_;
    return name();
}

void PlayerWindow::open(const std::string& url) {
    const UrlDecision decision = judgeUrl(url);
    // Only a refusal stops here; a store address still passes the gate and gets its notice in
    // handOver.
    if (decision.verdict == UrlVerdict::Refuse) {
        engine::log("desktop: address refused (" + decision.reason + ")");
        return;
    }
    if (gate_)
        gate_(url, [this, url] { handOver(url); });
    else
        handOver(url);
}

void PlayerWindow::handOver(const std::string& url) {
    const OpenOutcome outcome = openAddress(url, systemOpener());
    switch (outcome.decision.verdict) {
    case UrlVerdict::Market:
        engine::log("desktop: store address not opened on the desktop: " + url);
        showNotice("That link opens the app store, which this computer does not have.");
        return;
    case UrlVerdict::Refuse:
        engine::log("desktop: address refused (" + outcome.decision.reason + ")");
        return;
    case UrlVerdict::Open:
        break;
    }
    if (outcome.child < 0) {
        engine::log("desktop: " + outcome.error);
#ifdef __EMSCRIPTEN__
        showNotice("The browser did not open the link: it may be blocking pop-ups.");
#else
        showNotice("No web browser could be started.");
#endif
        return;
    }
    reapLater(outcome.child);
}

} // namespace desktop
