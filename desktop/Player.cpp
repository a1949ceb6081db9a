#include "Player.h"

#include "JavaPartStandIn.h"
#include "Runner.h"
#include "SdlBackend.h"
#include "app/AppDelegate.h"
#include "bridge/NativeBridge.h"
#include "crosspromo/Promotion.h"
#include "engine/Engine.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <jansson.h>
#include <thread>

namespace desktop {

namespace fs = std::filesystem;

namespace {

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

bool readNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= 0 && out < 1e7;
}

// Keeps frames at the game's pace: each frame starts one interval after the one before,
// unless the player is far behind (a debugger stop), then it starts again from now.
class Pacer {
public:
    explicit Pacer(bool realTime) : realTime_(realTime) {}
    void wait(double interval) {
        if (!realTime_)
            return;
        using namespace std::chrono;
        const auto step = duration_cast<steady_clock::duration>(duration<double>(interval));
        const auto now = steady_clock::now();
        if (next_ == steady_clock::time_point{} || now - next_ > 8 * step)
            next_ = now;
        next_ += step;
        if (next_ > now)
            std::this_thread::sleep_until(next_);
    }

private:
    bool realTime_;
    std::chrono::steady_clock::time_point next_{};
};

// Nobody can watch an offscreen window: its frames run as fast as they can be drawn.
bool watched() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    return name != "offscreen" && name != "dummy";
}

// One frame of the window: events in, the game's frame, the picture out, then the wait.
void windowFrame(engine::sdl::SdlBackend& backend, engine::Director& director, Pacer& pacer) {
    backend.pollEvents();
    if (backend.closed())
        director.end(0);
    backend.dispatchInput(director);
    director.mainLoop();
    backend.present();
    pacer.wait(director.animationInterval());
}

void sendJava(const std::string& name, const std::string& jsonText) {
    json_t* message = json_object();
    json_object_set_new(message, "calling_method_name", json_string(name.c_str()));
    if (!jsonText.empty())
        json_object_set_new(message, "calling_method_params",
                            json_loads(jsonText.c_str(), JSON_DECODE_ANY, nullptr));
    char* text = json_dumps(message, JSON_COMPACT | JSON_ENSURE_ASCII);
    json_decref(message);
    bridge::NativeBridge::instance().handleMessageFromJava(text ? text : "");
    std::free(text);
}

// `--screenshot-after`: once the game clock reaches the time, the next drawn frame is saved and
// the game ends. Shared by the hand-played and the scripted run.
struct ScreenshotWatch {
    double after = -1;
    std::string file;
    bool asked = false, saved = false;

    void check(engine::Director& director) {
        if (after < 0 || asked || director.totalTime() + 1e-9 < after)
            return;
        asked = true;
        engine::Engine::current().captureScreen(
            [this, &director](bool ok, const std::string& path) {
                saved = ok;
                if (ok)
                    std::cout << "plumtwiggle: saved " << path << "\n";
                director.end(0);
            },
            file);
    }
    int status(int gameStatus) const {
        return asked && !saved ? kExitScreenshotFailed : gameStatus;
    }
};

int playScript(const PlayerOptions& options, engine::sdl::SdlBackend& backend) {
    std::ifstream file(options.script);
    if (!file) {
        std::cerr << "plumtwiggle: cannot read the script " << inQuotes(options.script) << "\n";
        return sim::kExitScriptError;
    }
    sim::RunnerOptions run;
    run.contentDir = options.contentDir;
    run.writableDir = options.writableDir;
    run.feedUrl = options.feedUrl;
    run.room = options.room;
    sim::Runner runner(
        run, [](const sim::RunnerOptions& o) { return std::make_unique<AppDelegate>(o.room); });
    runner.setBackend(&backend);
    auto pacer = std::make_shared<Pacer>(watched() && options.screenshotAfter < 0);
    ScreenshotWatch shot{options.screenshotAfter, options.screenshotFile};
    runner.setFrameStep([&backend, pacer, &shot](engine::Director& director) {
        shot.check(director);
        windowFrame(backend, director, *pacer);
    });
    runner.setTouchRoute([&backend](engine::TouchPhase phase, engine::Vec2 point) {
        backend.queueTouch(phase, point);
    });
    runner.setJavaHandler(sendJava);
    std::ofstream discard; // the log of a windowed run goes nowhere; errors to stderr
    discard.setstate(std::ios::badbit);
    return shot.status(runner.run(file, options.script, discard, std::cerr));
}

int playByHand(const PlayerOptions& options, engine::sdl::SdlBackend& backend) {
    engine::Engine engine(engine::EngineConfig{options.contentDir, options.writableDir, &backend});
    auto app = std::make_unique<AppDelegate>(options.room);
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) {
        std::cerr << "plumtwiggle: the game's launch failed\n";
        return sim::kExitLaunchFailed;
    }
    engine::Director& director = engine.director();
    // A screenshot run only needs its frame: no waiting.
    Pacer pacer(watched() && options.screenshotAfter < 0);
    ScreenshotWatch shot{options.screenshotAfter, options.screenshotFile};
    while (!director.hasEnded()) {
        shot.check(director);
        windowFrame(backend, director, pacer);
    }
    const int status = shot.status(director.exitStatus());
    app.reset();
    return status;
}

} // namespace

const char* playerUsageText() {
    return "usage: plumtwiggle [--content DIR] [--writable DIR] [--feed URL] [--fullscreen]\n"
           "                   [--window WxH] [--mute] [--room N] [--script FILE]\n"
           "                   [--screenshot-after S FILE]\n"
           "Plays the game in a window.\n"
           "  --content DIR    the game's content (default: the installed content, or the source\n"
           "                   tree's content/ when run from the build tree)\n"
           "  --writable DIR   settings, downloads and screenshots (default: the user's data\n"
           "                   directory, $XDG_DATA_HOME/plumtwiggle)\n"
           "  --feed URL       the address of the game's feed\n"
           "  --fullscreen     start in fullscreen (F11 toggles it)\n"
           "  --window WxH     the window's size in pixels (default 960x640)\n"
           "  --mute           no sound\n"
           "  --room N         start in room N (1 to 4) instead of the start scenes\n"
           "  --script FILE    play a runner script in the window (see docs/runner.md)\n"
           "  --screenshot-after S FILE\n"
           "                   save the frame after S seconds of game time into FILE and quit\n"
           "Keys: Escape or Backspace is the back key, F11 fullscreen, F12 a screenshot.\n"
           "Exit status: 0 done, 1 launch failed, 2 usage or script error, 3 missing content,\n"
           "4 no display, 5 the screenshot could not be saved.\n";
}

std::optional<PlayerOptions> parsePlayerCommandLine(const std::vector<std::string>& args,
                                                    const std::string& defaultContentDir,
                                                    std::string& error) {
    PlayerOptions o;
    o.contentDir = defaultContentDir;
    std::vector<std::string> seen;
    std::string option;
    auto value = [&](std::size_t& i, const char* expected) -> std::optional<std::string> {
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = option + ": expected " + expected;
            return std::nullopt;
        }
        return args[++i];
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (std::find(seen.begin(), seen.end(), arg) != seen.end()) {
            error = arg + " is given twice";
            return std::nullopt;
        }
        seen.push_back(arg);
        option = arg;
        std::optional<std::string> v;
        if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--content") {
            if (!(v = value(i, "a directory")))
                return std::nullopt;
            o.contentDir = *v;
        } else if (arg == "--writable") {
            if (!(v = value(i, "a directory")))
                return std::nullopt;
            o.writableDir = *v;
        } else if (arg == "--feed") {
            if (!(v = value(i, "an address")))
                return std::nullopt;
            o.feedUrl = *v;
        } else if (arg == "--script") {
            if (!(v = value(i, "a file")))
                return std::nullopt;
            o.script = *v;
        } else if (arg == "--room") {
            if (!(v = value(i, "a room number from 1 to 4")))
                return std::nullopt;
            if (v->size() != 1 || (*v)[0] < '1' || (*v)[0] > '4') {
                error = "--room: expected a room number from 1 to 4, got " + inQuotes(*v);
                return std::nullopt;
            }
            o.room = (*v)[0] - '0';
        } else if (arg == "--window") {
            if (!(v = value(i, "a size like 960x640")))
                return std::nullopt;
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(v->c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 ||
                w > 16384 || h > 16384) {
                error = "--window: expected a size like 960x640 (64 to 16384 a side), got " +
                        inQuotes(*v);
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (arg == "--screenshot-after") {
            if (!(v = value(i, "seconds and a file")))
                return std::nullopt;
            if (!readNumber(*v, o.screenshotAfter)) {
                error = "--screenshot-after: expected seconds of game time, got " + inQuotes(*v);
                return std::nullopt;
            }
            if (!(v = value(i, "seconds and a file")))
                return std::nullopt;
            o.screenshotFile = *v;
        } else {
            error = arg.rfind("-", 0) == 0 ? "unknown option " + inQuotes(arg)
                                           : "unexpected argument " + inQuotes(arg);
            return std::nullopt;
        }
    }
    if (o.help)
        return o;
    std::error_code ec;
    if (!fs::is_directory(o.contentDir, ec)) {
        error = "--content: no such directory " + inQuotes(o.contentDir);
        return std::nullopt;
    }
    return o;
}

std::string defaultWritableDir() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return (fs::path(data) / "plumtwiggle").string() + "/";
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "plumtwiggle").string() + "/";
    return {};
}

int play(const PlayerOptions& given, const std::string& fontFile) {
    PlayerOptions options = given;
    if (options.writableDir.empty())
        options.writableDir = defaultWritableDir();
    std::error_code ec;
    if (options.writableDir.empty() || (!fs::create_directories(options.writableDir, ec) && ec)) {
        std::cerr << "plumtwiggle: cannot use the writable directory "
                  << inQuotes(options.writableDir) << (ec ? ": " + ec.message() : "")
                  << " (set it with --writable DIR)\n";
        return sim::kExitLaunchFailed;
    }

    engine::sdl::WindowOptions window;
    window.title = "Plumtwiggle";
    window.width = options.width;
    window.height = options.height;
    window.fullscreen = options.fullscreen;
    window.mute = options.mute;
    window.fontFile = fontFile;
    std::string error;
    auto backend = engine::sdl::SdlBackend::create(window, error);
    if (!backend) {
        std::cerr << "plumtwiggle: " << error << "\n"
                  << "plumtwiggle: there is no display to play on. Without one, the headless "
                     "runner plays the game: plumtwiggle-sim --script sim/scripts/demo.txt\n";
        return kExitNoDisplay;
    }

    // The given feed, else the demo feed in the content folder, so a window never waits on a
    // network it may not have.
    const std::string content = fs::absolute(options.contentDir, ec).string();
    Promotion::instance()->setFeedBase(options.feedUrl.empty() ? Promotion::offlineFeedBase(content)
                                                               : options.feedUrl);

    auto* shown = backend.get();
    // The game captures its photo into the writable directory under this name, and asks for it
    // to be saved without naming it.
    JavaPartStandIn standIn(
        userPicturesDir(), [shown](const std::string& message) { shown->showNotice(message); },
        (fs::path(options.writableDir) / "GalleryImageName.png").string());
    backend->addOverlay(&standIn);
    auto& bridge = bridge::NativeBridge::instance();
    bridge::BridgePort* previousPort = bridge.port();
    bridge.setPort(&standIn);

    const int status =
        options.script.empty() ? playByHand(options, *backend) : playScript(options, *backend);

    bridge.setPort(previousPort);
    return status;
}

} // namespace desktop
