// SPDX-License-Identifier: MIT
#include "engine/Engine.h"

#include "engine/Log.h"
#include "engine/Network.h"
#include "engine/Settings.h"
#include "engine/Trace.h"

#include <algorithm>
#include <cassert>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace engine {

namespace {
Engine* g_current = nullptr;

// The current engine's queue as other threads reach it: g_current is main-thread only, and an
// engine being destroyed must not take posts into a queue about to go.
std::mutex g_crossThreadMutex;
MainThreadQueue* g_crossThreadQueue = nullptr;
std::thread::id g_mainThreadId;

// The host chooses where the game draws: an engine that guessed would hide a host that forgot.
Backend* requireBackend(Backend* given) {
    if (!given)
        throw std::invalid_argument(
            "engine: no backend given (EngineConfig::backend); a host without a window passes "
            "an engine::HeadlessBackend");
    return given;
}
} // namespace

Engine::Engine(EngineConfig config)
    : backend_(requireBackend(config.backend)),
      files_(std::move(config.contentDir), std::move(config.writableDir)),
      folderLock_(files_.writablePath()), content_(files_), audio_(files_, backend_->audio()),
      writableIsDisposable_(config.writableIsDisposable) {
    assert(!g_current && "one engine at a time");
    g_current = this;
    {
        std::lock_guard lock(g_crossThreadMutex);
        g_crossThreadQueue = &mainThread_;
        g_mainThreadId = std::this_thread::get_id();
    }
    setPlatformLog([this](std::string_view line) { backend_->log(line); });
    if (!folderLock_.problem().empty())
        log("writable directory " + files_.writablePath() + ": " + folderLock_.problem() +
            "; another game on it would not be noticed");
    director_ = std::make_unique<Director>(*this);
}

Engine::~Engine() {
    // The file being written is finished; its report, never run, goes with the queue.
    finishCaptures();
    {
        std::lock_guard lock(g_crossThreadMutex);
        g_crossThreadQueue = nullptr;
        g_mainThreadId = std::thread::id();
    }
    while (!shutdownHooks_.empty()) {
        auto hook = std::move(shutdownHooks_.back());
        shutdownHooks_.pop_back();
        if (hook)
            hook();
    }
    // Scenes first: their nodes still talk to the dispatcher and the action manager.
    director_->purge();
    director_.reset();
    actions_.clear();
    updates_.clear();
    AutoreleasePool::drain();
    http_.reset();
    settings_.reset();
    events_.removeAllEventListeners();
    setPlatformLog(nullptr);
    g_current = nullptr;
}

Engine& Engine::current() {
    assert(g_current && "no engine");
    return *g_current;
}

bool Engine::exists() {
    return g_current != nullptr;
}

bool Engine::postToMainThread(std::function<void()> fn) {
    std::lock_guard lock(g_crossThreadMutex);
    if (!g_crossThreadQueue)
        return false;
    g_crossThreadQueue->post(std::move(fn));
    return true;
}

bool Engine::onMainThread() {
    std::lock_guard lock(g_crossThreadMutex);
    return g_crossThreadQueue && g_mainThreadId == std::this_thread::get_id();
}

Settings& Engine::settings() {
    if (!settings_)
        settings_ = std::make_unique<Settings>(
            files_.writablePath(),
            writableIsDisposable_ ? Settings::Lifetime::Disposable : Settings::Lifetime::Lasting);
    return *settings_;
}

HttpClient& Engine::http() {
    if (!http_)
        http_ = std::make_unique<HttpClient>(mainThread_, network_);
    return *http_;
}

std::shared_ptr<Downloader> Engine::createDownloader() {
    return std::make_shared<Downloader>(mainThread_, network_);
}

void Engine::scheduleUpdate(Node* node) {
    if (std::find(updates_.begin(), updates_.end(), node) == updates_.end())
        updates_.emplace_back(node);
}

void Engine::unscheduleUpdate(Node* node) {
    // Cleared now, dropped after the pass: runUpdates may be iterating.
    for (auto& n : updates_)
        if (n.get() == node)
            n.reset();
}

void Engine::runUpdates(double dt) {
    const std::size_t count = updates_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RefPtr<Node> node = updates_[i];
        if (node && node->isRunning())
            node->update(static_cast<float>(dt));
    }
    std::erase_if(updates_, [](const RefPtr<Node>& n) { return !n; });
}

void Engine::openURL(const std::string& url) {
    trace("open-url", {{"url", url}});
    backend_->openUrl(url);
}

void Engine::captureScreen(std::function<void(bool, const std::string&)> written,
                           const std::string& file, std::function<void(bool)> taken) {
    const std::string path =
        !file.empty() && file.front() == '/' ? file : files_.writablePath() + file;
    // Reports name the file as the caller did: a run's log must not depend on where its
    // writable directory happens to be.
    director_->afterNextDraw(
        [this, written = std::move(written), path, file, taken = std::move(taken)]() mutable {
            auto frame = backend_->readFrame();
            if (!frame)
                log("screen capture into " + file + " failed: nothing was drawn");
            // The caller hears that the frame was taken at the next frame, like every other report:
            // what it does then must not wait for the disk.
            mainThread_.post([file, taken = std::move(taken), ok = frame.has_value()] {
                trace("capture", {{"file", file}, {"ok", ok}});
                if (taken)
                    taken(ok);
            });
            if (!frame) {
                mainThread_.post([written = std::move(written), path] {
                    if (written)
                        written(false, path);
                });
                return;
            }
            auto write = [this, written = std::move(written), path, file,
                          image = std::move(*frame)]() mutable {
                std::string error;
                const bool ok = writePngFile(path, image, &error);
                // `written` is the caller's: moved, never copied or destroyed, off the main
                // thread.
                mainThread_.post([written = std::move(written), path, file, ok, error] {
                    if (!ok)
                        log("screen capture into " + file + " failed: " + error);
                    if (written)
                        written(ok, path);
                });
            };
#ifdef __EMSCRIPTEN__
            // A web page has no threads: the file is written here, before the next frame, and
            // reported at its start, where the writer's report would come at the earliest.
            write();
#else
            // Encoding and syncing a window-sized picture takes longer than a frame: the writer
            // does it, and its report is posted back, so the caller hears of it on its own thread.
            finishCaptures(); // one at a time, in the order asked for
            captureWriter_ = std::thread(std::move(write));
#endif
        });
}

void Engine::finishCaptures() {
    if (captureWriter_.joinable())
        captureWriter_.join();
}

Settings& settings() {
    return Engine::current().settings();
}

} // namespace engine
