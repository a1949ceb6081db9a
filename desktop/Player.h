// SPDX-License-Identifier: MIT
#pragma once
// The desktop player: plays the game in a window with the SDL2 backend, the Java part's
// stand-in drawn above it. See docs/desktop.md.

#include "CommandLine.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace desktop {

struct PlayerOptions {
    std::string contentDir;
    std::string writableDir;     // "": the user's data directory
    std::string feedUrl;         // "": no feed, unless demoFeed
    bool demoFeed = false;       // the content pack's own feed
    bool adPlaceholders = false; // placeholders where a phone shows ads, instead of no ads
    bool fullscreen = false;
    int width = 960, height = 640;
    bool mute = false;
    int room = 0;                // a room of the registry: start in it instead of the start scenes
    std::string script;          // "": play by hand
    double screenshotAfter = -1; // seconds of game time; < 0: no screenshot
    std::string screenshotFile;
    std::string log;         // the runner's log into this file, "-" standard output, "" none
    bool gate = true;        // the grown-ups' gate before an address leaves the game
    bool stickyDrag = false; // a click picks up, the next click drops
    bool verbose = false;    // the engine's log lines on standard error too
    bool reset = false;      // the settings moved aside before the game starts
    std::string frameTimes;  // each frame's wall time into this file, "" none
    std::string record;      // what is played into this file as a runner script, "" none
    bool help = false;
};

// Exit statuses beside the runner's (0 done, 1 launch failed, 2 usage or script error,
// 3 missing content, 6 the writable folder in use by another process).
inline constexpr int kExitNoDisplay = 4;
inline constexpr int kExitScreenshotFailed = 5;

// Set in the environment, the player prints the monotonic clock's nanoseconds at its first
// present and the pictures that frame drew, then exits: how bench/player_start_bench times a
// start without changing it.
inline constexpr const char* kExitAtFirstPresent = "PLUMTWIGGLE_EXIT_AT_FIRST_PRESENT";

// Reads the arguments after the program name; nothing (with `error` set) on a usage error.
std::optional<PlayerOptions> parsePlayerCommandLine(const std::vector<std::string>& args,
                                                    const std::string& defaultContentDir,
                                                    std::string& error);
const char* playerUsageText();

// plumtwiggle's options, in the order the usage lists them, storing into `options`.
std::vector<host::Option> playerOptions(PlayerOptions& options);
// What plumtwiggle's manual page says around its options.
host::ManualPage playerManualPage();

// $XDG_DATA_HOME/plumtwiggle/, else ~/.local/share/plumtwiggle/ ("" without either).
std::string defaultWritableDir();

// Why `dir` is not the game's content ("" when it is one): it must hold the folders the
// game's launch looks in.
std::string contentPackProblem(const std::string& dir);

// Moves the settings store's files in `writableDir` (the store and its side files, and any
// the engine put aside as damaged) into a new folder there, "settings-before-reset" (with
// "-2", "-3", ... when taken). Returns that folder, "" when there was nothing to move, or
// nothing with `error` set.
std::optional<std::string> moveSettingsAside(const std::string& writableDir, std::string& error);

// What a host around the player changes: the web page runs the frames from the browser's
// animation frames, keeps the game area's shape, and hands saved photos to the browser.
struct PlayerHost {
    // Runs the frames after the script: `frame()` plays one and gives the game's status once
    // it has ended; `end(status)` closes the run and gives the exit status. Unset: a loop
    // here until the end. A host that runs the frames paces them itself.
    using FrameFn = std::function<std::optional<int>()>;
    using EndFn = std::function<int(int)>;
    std::function<int(FrameFn frame, EndFn end)> runFrames;
    bool keepShape = false;                             // the game area keeps 3:2, dark around it
    std::function<void(const std::string&)> photoSaved; // the file the camera's photo went to
    std::function<void()> firstShown;                   // after the first frame is presented
    std::function<void(engine::Engine&)> engineMade;    // the engine, before the game launches
};

// Plays until the window closes, the game ends, the script ends or the screenshot is saved;
// returns the exit status. `fontFile` is the font for text in the window.
int play(const PlayerOptions& options, const std::string& fontFile, const PlayerHost& host = {});

} // namespace desktop
