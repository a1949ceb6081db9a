// SPDX-License-Identifier: MIT
#pragma once
// The engine context: one per process at a time. It owns every engine service and makes the
// current one reachable from game code through the accessors below. It holds its writable
// directory for as long as it lives (engine/FolderLock.h).

#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Content.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/FolderLock.h"
#include "engine/MainThread.h"
#include "engine/Sprite.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class HttpClient;
class Downloader;
class Settings;

struct EngineConfig {
    std::string contentDir;     // default search path
    std::string writableDir;    // settings, downloads, captures; created when missing
    Backend* backend = nullptr; // required, not owned: where the game draws, plays and logs
    // The host deletes the writable directory when it ends: the settings there are never
    // synced to the disk (Settings::Lifetime::Disposable).
    bool writableIsDisposable = false;
};

class Engine {
public:
    // Throws std::invalid_argument without a backend, FolderInUse when another process holds
    // the writable directory (nothing in it has been touched then).
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    // Any thread: queues `fn` for the current engine's main thread (the thread that created
    // it), where it runs at the start of the next frame, in the order posted. False, and `fn`
    // dropped, when no engine exists; an engine that ends drops what it has not run.
    static bool postToMainThread(std::function<void()> fn);
    // Any thread: whether the caller is the current engine's main thread (false without one).
    static bool onMainThread();

    Director& director() { return *director_; }
    ActionManager& actions() { return actions_; }
    EventDispatcher& events() { return events_; }
    Files& files() { return files_; }
    ContentLoader& content() { return content_; }
    TextureCache& textures() { return textures_; }
    Audio& audio() { return audio_; }
    Backend& backend() { return *backend_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    NetworkActivity& network() { return network_; }
    // Opened on first use, in the writable directory.
    Settings& settings();
    // The store if it has been opened, else nullptr: for a host that watches whether it saves
    // (Settings::saving) without opening it.
    const Settings* openedSettings() const { return settings_.get(); }
    HttpClient& http();
    // Downloaders belong to their users (shared, as reports may outlive a screen).
    std::shared_ptr<Downloader> createDownloader();

    // Per-frame updates of scheduled nodes, run before the actions.
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    void runUpdates(double dt);

    // Accelerometer switch; the desktop has none, so no events come either way.
    void setAccelerometerEnabled(bool enabled) { accelerometer_ = enabled; }
    bool accelerometerEnabled() const { return accelerometer_; }

    // Runs `fn` when the engine ends, before any service goes, latest first: users of services
    // that outlive screens (a downloader held by a singleton) let go of them there.
    void atShutdown(std::function<void()> fn) { shutdownHooks_.push_back(std::move(fn)); }

    // Asks the system to open an address.
    void openURL(const std::string& url);
    // Captures the next drawn frame into `file` (relative names go to the writable
    // directory). Its pixels are read right after it is drawn, and `taken(ok)` runs on the main
    // thread at the start of the next frame, whatever the disk's speed: whether they were read.
    // The capture writer's thread encodes and writes the file meanwhile; `written(ok, fullPath)`
    // runs on the main thread at the start of the first frame after the file is whole or the
    // write failed (logged). A frame that could not be read reports both at once.
    void captureScreen(std::function<void(bool, const std::string&)> written,
                       const std::string& file, std::function<void(bool)> taken = {});
    // Waits until the capture being written, if any, is written; its report then runs at the
    // start of the next frame. For tests that want it at a frame that does not depend on the
    // disk's speed.
    void finishCaptures();

private:
    Backend* backend_;
    MainThreadQueue mainThread_;
    NetworkActivity network_;
    Files files_;
    FolderLock folderLock_; // let go after every service that writes into the folder
    ContentLoader content_;
    TextureCache textures_;
    Audio audio_;
    ActionManager actions_;
    EventDispatcher events_;
    std::vector<RefPtr<Node>> updates_;
    std::unique_ptr<Settings> settings_;
    bool writableIsDisposable_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<Director> director_;
    bool accelerometer_ = false;
    std::vector<std::function<void()>> shutdownHooks_;
    std::thread captureWriter_; // the capture being encoded and written, one at a time
};

// Shorthands for the current engine's services.
inline Director& director() {
    return Engine::current().director();
}
inline EventDispatcher& events() {
    return Engine::current().events();
}
inline Files& files() {
    return Engine::current().files();
}
inline ContentLoader& content() {
    return Engine::current().content();
}
inline Audio& audio() {
    return Engine::current().audio();
}
inline TextureCache& textures() {
    return Engine::current().textures();
}
Settings& settings();

} // namespace engine
