// SPDX-License-Identifier: MIT
// Cold start of the player under the offscreen driver, side by side with a bare SDL program:
// from exec to the first presented frame. The player's side is this program started again as
// `--player DIR`: the backend as the player opens it (window, renderer, font), the engine, the
// game's launch and its first frame, presented. The bare side is player_start_bare, which opens
// the same window and renderer, decodes the pictures that first frame drew and presents once.
// Starts alternate, each on a fresh writable folder; medians of the starts.
//
//   build/bench/player_start_bench [STARTS]

#include "../tests/support/TempDir.h"
#include "Median.h"
#include "SdlBackend.h"
#include "app/AppDelegate.h"
#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using bench::median;
using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kGoal = 1.5; // the player's start at most this many times the bare program's

// Nanoseconds on the monotonic clock, which every process on the machine shares.
long long now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The player's start in this process; prints the time of the first present, then the pictures
// the frame drew, one a line.
int playerStart(const std::string& writable) {
    sdl::WindowOptions options;
    options.mute = true;
    options.fontFile = PT_FONT_FILE;
    std::string error;
    auto backend = sdl::SdlBackend::create(options, error);
    if (!backend) {
        std::fprintf(stderr, "player_start_bench: %s\n", error.c_str());
        return 1;
    }
    Engine engine(EngineConfig{PT_CONTENT_DIR, writable, backend.get()});
    AppDelegate app;
    app.initGLContextAttrs();
    if (!app.applicationDidFinishLaunching())
        return 1;
    engine.director().mainLoop();
    backend->present();
    const long long presented = now();
    std::printf("%lld\n", presented);
    for (const std::string& picture : backend->heldPictures())
        std::printf("%s\n", picture.c_str());
    std::fflush(stdout);
    // Exit at once: the time after the frame is not the start's.
    std::_Exit(0);
}

// Runs a program and returns its output (nothing on failure).
std::optional<std::string> run(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The game's log lines (its feed cannot be reached) are not the benchmark's.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; !failed && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (failed || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "player_start_bench: %s failed\n", args[0].c_str());
        return std::nullopt;
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (argc == 3 && std::string(argv[1]) == "--player")
        return playerStart(argv[2]);
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::vector<double> player, bare;
    std::size_t pictures = 0;
    for (int i = 0; i < starts; ++i) {
        long long exec = 0;
        std::optional<std::string> started;
        {
            const testing_support::TempDir writable("pt-start");
            exec = now();
            started = run({self, "--player", writable.slashed()});
        }
        if (!started)
            return 1;
        std::istringstream lines(*started);
        long long presented = 0;
        if (!(lines >> presented))
            return 1;
        player.push_back(static_cast<double>(presented - exec) / 1e6);
        std::vector<std::string> bareArgs{PT_BARE_START};
        for (std::string picture; lines >> picture;)
            bareArgs.push_back(picture);
        pictures = bareArgs.size() - 1;
        exec = now();
        const auto shown = run(bareArgs);
        if (!shown)
            return 1;
        bare.push_back(static_cast<double>(std::stoll(*shown) - exec) / 1e6);
    }
    const double p = median(player), b = median(bare);
    std::printf("exec to the first presented frame, median of %d starts: player %.1f ms, bare SDL "
                "program (same window and renderer, the frame's %zu pictures decoded) %.1f ms; "
                "ratio %.2f (goal <= %.1f)\n",
                starts, p, pictures, b, p / b, kGoal);
    return p / b <= kGoal ? 0 : 1;
}
