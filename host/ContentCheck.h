// SPDX-License-Identifier: MIT
#pragma once
// The content check (plumtwiggle-sim --check-content): every picture header, particle file and
// scene file of a content pack is loaded once, then every screen of the game is made and shown
// for a frame, so that the screens' own lookups of names run; each problem is reported once.
// See docs/runner.md.

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/Trace.h"

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class HeadlessBackend;
class Scene;
} // namespace engine

namespace host {

// A "content-problem" event's fields as the engine logs them: "FILE: WHERE: PROBLEM".
std::string contentProblemText(std::initializer_list<engine::TraceField> fields);

// A headless engine on a content pack, with a fresh writable directory removed at the end, that
// collects the content reported missing or with a problem, each once.
class CheckSession : private engine::TraceSink {
public:
    // `errors` gets what keeps the session from starting (see ok()).
    CheckSession(const std::string& contentDir, std::ostream& errors);
    ~CheckSession() override;
    CheckSession(const CheckSession&) = delete;
    CheckSession& operator=(const CheckSession&) = delete;

    // False when no engine could be made: one runs already, or no temporary folder.
    bool ok() const { return engine_ != nullptr; }
    engine::Engine& engine() { return *engine_; }

    // What the reports from now on come from, written after a missing piece ("screen main
    // menu"); content problems name their file themselves.
    void setContext(std::string context) { context_ = std::move(context); }
    // Shows `scene` in place of the one shown and runs frames until it is entered.
    void show(engine::Scene* scene);
    // Every problem so far, each once, in the order they were first reported.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void record(std::string_view event, std::initializer_list<engine::TraceField> fields) override;
    void add(const std::string& problem, const std::string& context);

    std::string temporaryDir_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
    std::unique_ptr<engine::Engine> engine_;
    engine::TraceSink* previousSink_ = nullptr;
    std::string context_;
    std::vector<std::string> seen_; // the problems without their context
    std::vector<std::string> problems_;
};

// The game's part of the check: the runner itself knows no game.
struct GameScreens {
    // The game's launch: its search paths and view, and its first scene.
    std::function<void()> launch;
    struct Screen {
        std::string name; // in reports: "main menu", "room 1"
        std::function<engine::Scene*()> make;
    };
    std::vector<Screen> screens;
};

// Loads every picture header, particle file and scene file of `session`'s pack, each under the
// shortest name the search paths find it by (the name the game asks for).
void loadEveryFile(CheckSession& session);

// The whole check on the pack at `contentDir`: the game's launch, every file, every screen. Each
// problem goes on `out`, one a line; a closing count goes on `errors` when there are some.
// kExitDone without a problem, kExitMissingContent with some, kExitLaunchFailed when the
// check cannot start.
int checkContent(const std::string& contentDir, const GameScreens& game, std::ostream& out,
                 std::ostream& errors);

} // namespace host
