// SPDX-License-Identifier: MIT
#pragma once
// The headless runner: plays the game on a virtual clock from a script and writes every engine
// trace event to a log. See docs/runner.md for the options, the script and the log.

#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/HostLoop.h"
#include "engine/Trace.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Command;

struct RunnerOptions {
    std::string contentDir;
    std::string writableDir; // "": a fresh temporary directory, removed when the run ends
    std::string feedUrl;     // handed to the game
    bool strict = false;     // missing content fails the run
    int room = 0; // a room of the registry: the launch opens it instead of the start scenes
};

// Exit statuses of a run (the game's own status when it ends itself).
enum ExitStatus : int {
    kExitDone = 0,
    kExitLaunchFailed = 1,
    kExitScriptError = 2,
    kExitMissingContent = 3,
    // Another process holds the writable directory (engine/FolderLock.h); the player's own
    // statuses take 4 and 5.
    kExitFolderInUse = 6,
};

class Runner : private engine::TraceSink {
public:
    // Makes the game (or a test's app) once the engine exists.
    using AppFactory = std::function<std::unique_ptr<engine::Application>(const RunnerOptions&)>;
    // Delivers a message from the app's Java part through the library's native entry.
    using JavaHandler = std::function<void(const std::string& name, const std::string& jsonText)>;

    Runner(RunnerOptions options, AppFactory factory);
    ~Runner() override;
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Without a handler, `java` stops the run as the bridge is not built in. The factory may
    // install one.
    void setJavaHandler(JavaHandler handler) { java_ = std::move(handler); }

    // Runs one frame of game time through the host loop (loop.frame()); the desktop player's
    // step also watches the game clock for its screenshot.
    using FrameStep = std::function<void(engine::HostLoop& loop)>;
    // Where the run draws (not owned); nullptr, the default, is the runner's own headless
    // backend. Set before run().
    void setBackend(engine::Backend* backend) { backend_ = backend; }
    // How a frame is run; by default HostLoop::frame().
    void setFrameStep(FrameStep step) { step_ = std::move(step); }
    // Frames keep the game's pace in real time (a window someone watches); off by default.
    void setRealTime(bool on) { realTime_ = on; }
    // Where the script's touches go; by default straight to the director. The desktop player
    // queues them as the window would, so what the window draws on top (the stand-in's ads)
    // gets them too.
    using TouchRoute = std::function<void(engine::TouchPhase, engine::Vec2)>;
    void setTouchRoute(TouchRoute route) { touchRoute_ = std::move(route); }
    // After the script, frames go on until the game ends itself (the desktop player played by
    // hand, the log still written). Off by default: the run ends with the script.
    void setPlayOn(bool on) { playOn_ = on; }

    // Launches the app and runs `script` line by line as it arrives (`scriptName` is used in
    // messages), writing the log to `log` (flushed after each command) and messages to
    // `errors`. Returns the exit status. One run per Runner.
    int run(std::istream& script, const std::string& scriptName, std::ostream& log,
            std::ostream& errors);

    // The same run for a host whose frames are the system's to call (a web page's animation
    // frames): run() is start(), playOnFrame() until it gives a status, then finish().
    // Launches the app and plays the script: the status when the run is over, nothing while it
    // plays on.
    std::optional<int> start(std::istream& script, const std::string& scriptName, std::ostream& log,
                             std::ostream& errors);
    // One frame of playing on: the game's status once it has ended.
    std::optional<int> playOnFrame();
    // Ends the run start() began (the app, the engine, the log's last lines); returns `status`.
    int finish(int status);

private:
    struct Session;
    std::optional<int> play(std::istream& script, const RunnerOptions& options);
    void execute(const Command& command);
    // Stops the run after a command: missing content in a strict run, or the game's end.
    std::optional<int> afterCommand(const std::string& where);
    void record(std::string_view event, std::initializer_list<engine::TraceField> fields) override;

    RunnerOptions options_;
    AppFactory factory_;
    JavaHandler java_;
    engine::Backend* backend_ = nullptr;
    FrameStep step_;
    TouchRoute touchRoute_;
    bool playOn_ = false;
    bool realTime_ = false;
    std::unique_ptr<Session> session_;
};

} // namespace host
