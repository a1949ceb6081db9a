#include "PlayerWindow.h"

#include "LocalTime.h"
#include "SdlBackend.h"
#include "UrlOpener.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"

#include <SDL.h>
#include <filesystem>

namespace desktop {

using namespace engine::sdl;

PlayerWindow::PlayerWindow(SdlBackend& backend) : backend_(backend) {
    backend_.addOverlay(this);
    backend_.setUrlHandler([this](const std::string& url) { open(url); });
}

PlayerWindow::~PlayerWindow() {
    backend_.setUrlHandler(nullptr);
    backend_.removeOverlay(this);
}

void PlayerWindow::showNotice(const std::string& text, double seconds) {
    notice_ = text;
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
    const engine::Size design = backend_.designSize();
    const engine::Rect box{design.width / 2 - 400, design.height - 70, 800, 56};
    painter.fillRect(box, {40, 30, 60, 230});
    painter.text(notice_, box.center(), 26, {255, 255, 255, 255});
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
            showNotice(ok ? "Screenshot saved: " + path : "The screenshot could not be saved");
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
        showNotice("No web browser could be started.");
        return;
    }
    reapLater(outcome.child);
}

} // namespace desktop
