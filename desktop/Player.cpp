// SPDX-License-Identifier: MIT
#include "Player.h"

#include "CommandLine.h"
#include "GameLaunch.h"
#include "GrownUpsGate.h"
#include "JavaPartStandIn.h"
#include "PlayerWindow.h"
#include "Runner.h"
#include "SdlBackend.h"
#include "SessionRecorder.h"
#include "app/AppDelegate.h"
#include "bridge/NativeBridge.h"
#include "crosspromo/Promotion.h"
#include "engine/Engine.h"
#include "engine/FolderLock.h"
#include "engine/Log.h"
#include "engine/Network.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

namespace desktop {

namespace fs = std::filesystem;

namespace {

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// The whole text must be a number from 0 up to but not including 10000000: "2.5" passes, "5s"
// fails because strtod stops at the s, and a NaN fails the comparisons. Refusing negative values
// matters because a negative time means that no screenshot is wanted.
bool readNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= 0 && out < 1e7;
}

// Nobody can watch an offscreen window: its frames run as fast as they can be drawn.
bool watched() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    return name != "offscreen" && name != "dummy";
}

// `--screenshot-after`: once the game clock reaches the time, the next drawn frame is saved and
// the game ends. Shared by the hand-played and the scripted run.
struct ScreenshotWatch {
    double after = -1;
    std::string file;
    std::ostream& say; // where the saved file is named
    bool asked = false, saved = false;
    double reached = 0; // the game time after the last frame

    void check(engine::Director& director) {
        if (after < 0 || asked || director.totalTime() + 1e-9 < after)
            return;
        asked = true;
        engine::Engine::current().captureScreen(
            [this, &director](bool ok, const std::string& path) {
                saved = ok;
                if (ok)
                    say << "plumtwiggle: saved " << path << "\n";
                director.end(0);
            },
            file);
    }
    // The run's status: a screenshot that failed, or was never due because the run ended
    // first, fails a run that would have ended well.
    int status(int runStatus, bool scripted) const {
        if (asked && !saved)
            return kExitScreenshotFailed;
        if (after >= 0 && !asked && runStatus == host::kExitDone) {
            char when[96];
            std::snprintf(when, sizeof when, "%g s of game time, before the %g s asked for",
                          reached, after);
            std::cerr << "plumtwiggle: no screenshot: the " << (scripted ? "script" : "game")
                      << " ended at " << when << " (--screenshot-after)\n";
            return kExitScreenshotFailed;
        }
        return runStatus;
    }
};

// For bench/player_start_bench: the monotonic clock at the first present (nanoseconds), then
// the pictures that frame drew, one a line; the process ends there.
[[noreturn]] void reportFirstPresent(const engine::sdl::SdlBackend& backend) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    for (const std::string& picture : backend.heldPictures())
        std::printf("%s\n", picture.c_str());
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

std::vector<host::Option> playerOptions(PlayerOptions& o) {
    return {
        host::contentOption(o.contentDir),
        host::writableOption(o.writableDir,
                             "settings, downloads and screenshots (default: the user's data\n"
                             "directory, $XDG_DATA_HOME/plumtwiggle)"),
        host::feedOption(o.feedUrl),
        host::switchOption("--demo-feed",
                           "play the content pack's own promotion feed (default: no feed,\n"
                           "as the headless runner)",
                           o.demoFeed),
        host::switchOption("--ad-placeholders",
                           "show placeholders where a phone shows ads (default: none, as a\n"
                           "phone with no ad to show)",
                           o.adPlaceholders),
        host::switchOption("--fullscreen", "start in fullscreen (F11 toggles it)", o.fullscreen),
        {"--window", "WxH", "a size like 960x640", "the window's size in pixels (default 960x640)",
         1,
         [&o](const std::vector<std::string>& values, std::string& error) {
             int w = 0, h = 0;
             char extra = 0;
             if (std::sscanf(values[0].c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 ||
                 h < 64 || w > 16384 || h > 16384) {
                 error = "--window: expected a size like 960x640 (64 to 16384 a side), got " +
                         inQuotes(values[0]);
                 return false;
             }
             o.width = w;
             o.height = h;
             return true;
         }},
        host::switchOption("--mute", "no sound", o.mute),
        host::roomOption(o.room, "start in room N instead of the start scenes"),
        host::scriptOption(o.script, host::ScriptFrom::File,
                           "play a runner script in the window (see docs/runner.md)"),
        {"--screenshot-after", "S FILE", "seconds and a file",
         "save the frame after S seconds of game time into FILE and quit", 2,
         [&o](const std::vector<std::string>& values, std::string& error) {
             if (!readNumber(values[0], o.screenshotAfter)) {
                 error = "--screenshot-after: expected seconds of game time, got " +
                         inQuotes(values[0]);
                 return false;
             }
             o.screenshotFile = values[1];
             return true;
         }},
        host::logOption(o.log, "write the runner's log of the game (JSON Lines) into FILE, - for\n"
                               "standard output"),
        host::switchOption("--no-gate", "links open without the grown-ups' gate first", o.gate,
                           false),
        host::switchOption("--sticky-drag",
                           "a click picks a thing up, the pointer carries it without a button\n"
                           "held, the next click drops it; a button is one click",
                           o.stickyDrag),
        host::switchOption("--verbose", "the game's log lines on standard error too", o.verbose),
        host::switchOption("--reset",
                           "move the settings aside (the line printed says where) and start\n"
                           "afresh",
                           o.reset),
        host::textOption("--frame-times", "FILE", "a file",
                         "write each frame's wall time (JSON Lines: game time, milliseconds)\n"
                         "into FILE, for bench/player_frames.py",
                         o.frameTimes),
        host::textOption("--record", "FILE", "a file",
                         "write what is played (touches, keys and the frames between) into FILE\n"
                         "as a runner script that plumtwiggle-sim replays to the same log",
                         o.record),
    };
}

namespace {

// The usage around the options' lines.
constexpr const char* kUsageHead =
    "usage: plumtwiggle [--content DIR] [--writable DIR] [--feed URL] [--demo-feed]\n"
    "                   [--ad-placeholders] [--fullscreen] [--window WxH] [--mute]\n"
    "                   [--room N] [--script FILE]\n"
    "                   [--screenshot-after S FILE] [--log FILE|-] [--no-gate]\n"
    "                   [--sticky-drag] [--verbose] [--reset] [--frame-times FILE]\n"
    "                   [--record FILE]\n"
    "Plays the game in a window.\n";
// The manual page's own words: what the one line of the usage head leaves out.
constexpr const char* kDescription =
    "plumtwiggle plays Plumtwiggle, a house-cleaning game for young children, in a window:\n"
    "pick a room, play its chain of little tasks (scrub the dirt until the bar fills, drop\n"
    "the toys into the basket, hammer the crack, colour, decorate) and get a reward at the\n"
    "end. The mouse or a touch screen is the finger. The desktop shows no ads and fetches no\n"
    "promotion feed unless told (--ad-placeholders, --demo-feed, --feed); the settings are\n"
    "kept between runs.";
constexpr const char* kUsageKeys =
    "Keys: Escape or Backspace is the back key, F11 fullscreen, F12 a screenshot.\n"
    "Before a link opens, the grown-ups' gate asks for a number written in words to be\n"
    "typed on its keypad or with the digit keys (Backspace takes a digit back); a wrong\n"
    "one rests the keypad for three seconds. \"Back to the game\" or Escape opens nothing.\n";
constexpr const char* kUsageExitStatus =
    "Exit status: 0 done, 1 launch failed, 2 usage or script error, 3 missing content,\n"
    "4 no display, 5 the screenshot could not be saved or was not due before the end,\n"
    "6 another Plumtwiggle is using the writable folder (--reset then moves nothing).\n";

} // namespace

const char* playerUsageText() {
    static const std::string text = [] {
        PlayerOptions unused;
        return kUsageHead + host::optionsHelp(playerOptions(unused)) + kUsageKeys +
               kUsageExitStatus;
    }();
    return text.c_str();
}

host::ManualPage playerManualPage() {
    return {
        "plumtwiggle",
        kUsageHead,
        kDescription + std::string("\n\n") + kUsageKeys,
        kUsageExitStatus,
        {{"~/.local/share/plumtwiggle/",
          "the writable folder, the default of --writable ($XDG_DATA_HOME/plumtwiggle/\n"
          "when that is set): the settings (settings.sqlite), the downloads, the F12\n"
          "screenshots (plumtwiggle-YYYY-MM-DD-HHMMSS.png) and plumtwiggle.lock, held by\n"
          "the game that plays on the folder"},
         {"~/.local/share/plumtwiggle/settings-before-reset/",
          "the settings --reset moved aside (then settings-before-reset-2, -3, ...)"},
         {"~/Pictures/", "the photos the camera button takes, plumtwiggle-YYYY-MM-DD-HHMMSS.png\n"
                         "($XDG_PICTURES_DIR when that is set)"},
         {"/usr/share/plumtwiggle/content",
          "the content the Debian package installs, the default of --content (an\n"
          "installation elsewhere has it in share/plumtwiggle/content under its own prefix)"}},
        {{"XDG_DATA_HOME", "an absolute path: the writable folder is plumtwiggle/ in it"},
         {"HOME", "the writable folder and the pictures folder are under it by default"},
         {"XDG_PICTURES_DIR", "the folder the photos go to instead of ~/Pictures"},
         {"SDL_VIDEODRIVER", "offscreen: play without any display (the tests do)"},
         {"SDL_RENDER_DRIVER",
          "the renderer to draw with; without it, hardware where there is one, software\n"
          "otherwise, and software under the offscreen video driver"}},
        {"plumtwiggle-sim(6)"}};
}

std::optional<PlayerOptions> parsePlayerCommandLine(const std::vector<std::string>& args,
                                                    const std::string& defaultContentDir,
                                                    std::string& error) {
    PlayerOptions o;
    o.contentDir = defaultContentDir;
    const auto parsed = host::parseOptions(playerOptions(o), args, error);
    if (!parsed)
        return std::nullopt;
    o.help = parsed->help;
    if (o.help)
        return o;
    if (o.demoFeed && !o.feedUrl.empty()) {
        error = "--demo-feed and --feed go one at a time";
        return std::nullopt;
    }
    if (std::string problem = host::contentDirectoryProblem(o.contentDir); !problem.empty()) {
        error = std::move(problem);
        return std::nullopt;
    }
    if (const std::string problem = contentPackProblem(o.contentDir); !problem.empty()) {
        error = "--content: " + problem;
        return std::nullopt;
    }
    return o;
}

// Empty when the pack has all its folders. The missing ones are gathered before answering, so one
// message lists them together, as in "it has no a/, b/".
std::string contentPackProblem(const std::string& dir) {
    std::string missing;
    for (const char* folder : kContentFolders) {
        std::error_code ec;
        if (!fs::is_directory(fs::path(dir) / folder, ec))
            missing += std::string(missing.empty() ? "" : ", ") + folder + "/";
    }
    if (missing.empty())
        return {};
    return inQuotes(dir) + " is not a content pack: it has no " + missing;
}

// Three outcomes: no value for a failure described in `error`, an empty string when there was
// nothing to move, else the folder the files went to.
std::optional<std::string> moveSettingsAside(const std::string& writableDir, std::string& error) {
    // The engine's store is "settings.sqlite" with SQLite's -wal, -shm and -journal beside it,
    // and "settings.sqlite.corrupt-N" for stores it could not read.
    const std::string store = "settings.sqlite";
    std::error_code ec;
    std::vector<fs::path> files;
    // The prefix test catches the store and its companions together; a database parted from its
    // -wal file can lose committed changes. The names are gathered first and moved later, so the
    // folder is not altered while it is being read.
    for (fs::directory_iterator it(writableDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(store, 0) == 0)
            files.push_back(it->path());
    // A folder that does not exist holds no settings, so that error leads on to the empty answer
    // below.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        error = "cannot read " + inQuotes(writableDir) + ": " + ec.message();
        return std::nullopt;
    }
    if (files.empty())
        return std::string();
    // This name starts with "settings-" and not with the store's name, so a later reset does not
    // pick the folder up. Earlier ones are kept: the next are -2 and -3.
    const std::string stem = (fs::path(writableDir) / "settings-before-reset").string();
    fs::path aside = stem;
    for (int n = 2; fs::exists(aside, ec); ++n)
        aside = stem + "-" + std::to_string(n);
    // create_directories returns false for a folder that is already there, so only a newly made
    // one is accepted.
    if (!fs::create_directories(aside, ec)) {
        error = "cannot make " + inQuotes(aside.string()) + ": " + ec.message();
        return std::nullopt;
    }
    for (const fs::path& file : files) {
        fs::rename(file, aside / file.filename(), ec);
        if (ec) {
            error = "cannot move " + inQuotes(file.string()) + " into " + inQuotes(aside.string()) +
                    ": " + ec.message();
            return std::nullopt;
        }
    }
    return aside.string();
}

std::string defaultWritableDir() {
    // A relative XDG_DATA_HOME is passed over, as the XDG base directory rules ask, and HOME is
    // tried next. With neither, the empty result makes play() stop and point to --writable.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return (fs::path(data) / "plumtwiggle").string() + "/";
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "plumtwiggle").string() + "/";
    return {};
}

namespace {

// One game in the window, from the writable folder's lock to the runner that plays it through
// the window, so the window's run writes the same log as a headless one. Kept together so that
// a host that runs the frames itself (a web page's animation frames) keeps it past play().
class PlayerRun {
public:
    PlayerRun(const PlayerOptions& options, std::string fontFile, const PlayerHost& host)
        : options_(options), fontFile_(std::move(fontFile)), host_(host) {}
    PlayerRun(const PlayerRun&) = delete;
    PlayerRun& operator=(const PlayerRun&) = delete;

    // Sets the window up and plays the script (none: the game by hand): the exit status when
    // the run is over, nothing while the game plays on.
    std::optional<int> start();
    // One frame of the game played on: its status once it has ended.
    std::optional<int> frame() { return runner_->playOnFrame(); }
    // Ends the run start() left playing (or ended): the exit status.
    int end(int status);

private:
    std::optional<int> open();
    std::optional<int> startRunner();
    // --record: the script's header, and the input and the stand-in's messages watched.
    bool startRecording();
    void step(engine::HostLoop& loop);

    PlayerOptions options_;
    std::string fontFile_;
    PlayerHost host_;
    std::ostream* say_ = &std::cout;
    std::optional<engine::FolderLock> folder_;
    std::ofstream logFile_;
    std::ofstream noLog_;
    std::ostream* log_ = nullptr;
    std::unique_ptr<engine::sdl::SdlBackend> backend_;
    std::optional<JavaPartStandIn> standIn_;
    GrownUpsGate gate_;
    std::optional<PlayerWindow> furniture_;
    bridge::BridgePort* previousPort_ = nullptr;
    bool portSet_ = false;
    std::ifstream scriptFile_;
    std::istringstream byHand_;
    std::optional<host::Runner> runner_;
    std::optional<ScreenshotWatch> shot_;
    std::ofstream frameTimes_;
    SessionRecorder recorder_;
    bool presented_ = false;
    bool exitAtFirstPresent_ = false;
    bool scripted_ = false;
    bool started_ = false; // the runner's run began: end() finishes it
};

std::optional<int> PlayerRun::start() {
    if (const auto status = open())
        return status;
    return startRunner();
}

std::optional<int> PlayerRun::open() {
    PlayerOptions& options = options_;
    if (options.writableDir.empty())
        options.writableDir = defaultWritableDir();
    std::error_code ec;
    std::string error;
    if (options.writableDir.empty() || (!fs::create_directories(options.writableDir, ec) && ec)) {
        std::cerr << "plumtwiggle: cannot use the writable directory "
                  << inQuotes(options.writableDir) << (ec ? ": " + ec.message() : "")
                  << " (set it with --writable DIR)\n";
        return host::kExitLaunchFailed;
    }
    // Held before --reset moves anything and until the game ends; the engine takes it again.
    try {
        folder_.emplace(options.writableDir);
    } catch (const engine::FolderInUse& inUse) {
        if (options.reset)
            std::cerr << "plumtwiggle: --reset: the settings stay where they are: " << inUse.what()
                      << "; close that one, then reset again\n";
        else
            std::cerr << "plumtwiggle: " << inUse.what()
                      << "; close that one first, or play with another --writable DIR\n";
        return host::kExitFolderInUse;
    }
    // With the log on standard output, the player's own lines go beside the errors.
    say_ = options.log == "-" ? &std::cerr : &std::cout;
    std::ostream& say = *say_;
    if (options.reset) {
        const auto aside = moveSettingsAside(options.writableDir, error);
        if (!aside) {
            std::cerr << "plumtwiggle: --reset: " << error << "\n";
            return host::kExitLaunchFailed;
        }
        say << "plumtwiggle: --reset: "
            << (aside->empty() ? "there were no settings in " + inQuotes(options.writableDir)
                               : "the settings were moved to " + inQuotes(*aside))
            << "; the game starts afresh\n";
    }
    noLog_.setstate(std::ios::badbit);
    log_ = options.log.empty() ? &noLog_ : options.log == "-" ? &std::cout : &logFile_;
    if (log_ == &logFile_) {
        logFile_.open(options.log, std::ios::binary | std::ios::trunc);
        if (!logFile_) {
            std::cerr << "plumtwiggle: cannot write the log " << inQuotes(options.log) << "\n";
            return host::kExitScriptError;
        }
    }

    // The engine's lines go to the log; on standard error only when asked for, so a player
    // started from a menu prints nothing.
    if (!options.verbose)
        engine::setPlatformLog(nullptr);
    engine::sdl::WindowOptions window;
    window.title = "Plumtwiggle";
    window.width = options.width;
    window.height = options.height;
    window.fullscreen = options.fullscreen;
    window.mute = options.mute;
    window.fontFile = fontFile_;
    window.stickyDrag = options.stickyDrag;
    window.echoLog = options.verbose;
    window.keepShape = host_.keepShape;
    backend_ = engine::sdl::SdlBackend::create(window, error);
    if (!backend_) {
        std::cerr << "plumtwiggle: " << error << "\n"
                  << "plumtwiggle: there is no display to play on. Without one, the headless "
                     "runner plays the game: plumtwiggle-sim --script sim/scripts/demo.txt\n";
        return kExitNoDisplay;
    }

    // No feed unless one is asked for, as in the headless runner: a family's window shows no
    // promotions and never waits on a network it may not have.
    const std::string content = fs::absolute(options.contentDir, ec).string();
    Promotion::instance()->setFeedBase(options.demoFeed ? Promotion::offlineFeedBase(content)
                                                        : options.feedUrl);

    // The game captures its photo into the writable directory under this name, and asks for it
    // to be saved without naming it. The stand-in's notices go to the window's, which is made
    // last so they show above all.
    standIn_.emplace(
        options.adPlaceholders ? JavaPartStandIn::Ads::Placeholders
                               : JavaPartStandIn::Ads::NoneToShow,
        userPicturesDir(), [this](const std::string& message) { furniture_->showNotice(message); },
        (fs::path(options.writableDir) / "GalleryImageName.png").string());
    standIn_->photoSaved = host_.photoSaved;
    backend_->addOverlay(&*standIn_);
    // Its banner may show from the first frame; its text, and the font, come with the second.
    standIn_->holdText(true);
    // Above the ads: nothing leaves the game, from the game or from an ad, past the gate.
    if (options.gate)
        backend_->addOverlay(&gate_);
    furniture_.emplace(*backend_);
    if (options.gate)
        furniture_->setUrlGate([this](const std::string& url, std::function<void()> openIt) {
            gate_.ask(url, std::move(openIt));
        });
    auto& bridge = bridge::NativeBridge::instance();
    previousPort_ = bridge.port();
    bridge.setPort(&*standIn_);
    portSet_ = true;
    return std::nullopt;
}

// Plays the script, or by hand until the window closes when there is none, through the runner.
std::optional<int> PlayerRun::startRunner() {
    const PlayerOptions& options = options_;
    std::istream* script = &byHand_;
    if (!options.script.empty()) {
        scriptFile_.open(options.script);
        if (!scriptFile_) {
            std::cerr << "plumtwiggle: cannot read the script " << inQuotes(options.script) << "\n";
            return host::kExitScriptError;
        }
        script = &scriptFile_;
    }
    host::RunnerOptions run;
    run.contentDir = options.contentDir;
    run.writableDir = options.writableDir;
    run.feedUrl = options.feedUrl;
    run.room = options.room;
    // The launch sends the feed's requests; their transfers (and libcurl with its libraries)
    // wait until the first frame is shown, which does not need them.
    runner_.emplace(run, [this](const host::RunnerOptions& launched) {
        engine::Engine::current().http().hold();
        if (host_.engineMade)
            host_.engineMade(engine::Engine::current());
        return host::launchGame(launched);
    });
    host::Runner& runner = *runner_;
    runner.setBackend(backend_.get());
    // A screenshot run only needs its frame: no waiting; a host that runs the frames paces them.
    runner.setRealTime(watched() && options.screenshotAfter < 0 && !host_.runFrames);
    shot_.emplace(ScreenshotWatch{options.screenshotAfter, options.screenshotFile, *say_});
    if (!options.frameTimes.empty()) {
        frameTimes_.open(options.frameTimes, std::ios::binary | std::ios::trunc);
        if (!frameTimes_) {
            std::cerr << "plumtwiggle: cannot write the frame times "
                      << inQuotes(options.frameTimes) << "\n";
            return host::kExitScriptError;
        }
    }
    if (!options.record.empty() && !startRecording())
        return host::kExitScriptError;
    exitAtFirstPresent_ = std::getenv(kExitAtFirstPresent) != nullptr;
    runner.setFrameStep([this](engine::HostLoop& loop) { step(loop); });
    runner.setTouchRoute([this](engine::TouchPhase phase, engine::Vec2 point) {
        backend_->queueTouch(phase, point);
    });
    runner.setJavaHandler(host::deliverJavaMessage);
    runner.setPlayOn(options.script.empty());
    scripted_ = !options.script.empty();
    started_ = true;
    return runner.start(*script, scripted_ ? options.script : "<window>", *log_, std::cerr);
}

bool PlayerRun::startRecording() {
    const PlayerOptions& options = options_;
    std::vector<std::string> replay;
    if (options.room > 0)
        replay.push_back("--room " + std::to_string(options.room));
    std::error_code ec;
    const std::string feed =
        options.demoFeed ? Promotion::offlineFeedBase(fs::absolute(options.contentDir, ec).string())
                         : options.feedUrl;
    if (!feed.empty())
        replay.push_back("--feed " + feed);
    std::vector<std::string> notes = {
        "The game began with the settings it had kept: a replay on a copy of that folder",
        "(--writable DIR) starts where this one did, a replay without it as on a first day."};
    if (options.adPlaceholders)
        notes.push_back("Played with --ad-placeholders: presses on them are not in the script.");
    if (!options.gate)
        notes.push_back("Played with --no-gate.");
    std::string error;
    if (!recorder_.open(options.record, replay, notes, error)) {
        std::cerr << "plumtwiggle: " << error << "\n";
        return false;
    }
    backend_->setInputWatcher(
        [this](const engine::sdl::SdlBackend::HandedInput& input) { recorder_.handed(input); });
    standIn_->sending = [this](const std::string& json) {
        recorder_.fromJava(json);
    };
    return true;
}

void PlayerRun::step(engine::HostLoop& loop) {
    shot_->check(loop.director());
    const auto start = std::chrono::steady_clock::now();
    loop.frame();
    recorder_.frameEnded();
    if (frameTimes_.is_open()) {
        // The frame's work without the wait for the next one: what a child would see as a
        // hitch when it passes the frame interval.
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - start - loop.lastWait())
                              .count();
        char line[96];
        std::snprintf(line, sizeof line, "{\"t\":%.3f,\"ms\":%.3f}\n", loop.director().totalTime(),
                      ms);
        frameTimes_ << line;
    }
    shot_->reached = loop.director().totalTime();
    if (presented_)
        return;
    presented_ = true;
    if (exitAtFirstPresent_)
        reportFirstPresent(*backend_);
    engine::Engine::current().http().release();
    standIn_->holdText(false);
    if (host_.firstShown)
        host_.firstShown();
}

int PlayerRun::end(int status) {
    recorder_.finish();
    if (started_)
        status = shot_->status(runner_->finish(status), scripted_);
    if (portSet_)
        bridge::NativeBridge::instance().setPort(previousPort_);
    return status;
}

} // namespace

int play(const PlayerOptions& options, const std::string& fontFile, const PlayerHost& host) {
    auto run = std::make_unique<PlayerRun>(options, fontFile, host);
    std::optional<int> status = run->start();
    if (!status && host.runFrames) {
        // The host's frames outlive this call: the run goes with the last of them.
        PlayerRun* kept = run.release();
        return host.runFrames([kept] { return kept->frame(); },
                              [kept](int ended) {
                                  const int exitStatus = kept->end(ended);
                                  delete kept;
                                  return exitStatus;
                              });
    }
    while (!status)
        status = run->frame();
    return run->end(*status);
}

} // namespace desktop
