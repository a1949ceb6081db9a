// SPDX-License-Identifier: MIT
// Cold start of the player under the offscreen driver, side by side with a bare SDL program:
// from exec to the first presented frame. The player's side is the `plumtwiggle` binary itself,
// on a fresh writable folder each time, with PLUMTWIGGLE_EXIT_AT_FIRST_PRESENT set: it prints
// the monotonic clock at its first present and the pictures that frame drew, and exits there.
// The bare side is player_start_bare, which opens the same window and renderer, decodes those
// pictures and presents once. Starts alternate; medians of the starts. `--player PATH`, given
// more than once, alternates several builds of the player (one built before a change, one
// after) with the bare program, each with its own ratio; the verdict is the last one's.
//
//   build/bench/player_start_bench [STARTS] [--player PATH]... [-- PLAYER OPTIONS...]

#include "../tests/support/TempDir.h"
#include "Median.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using bench::median;

namespace {

constexpr double kGoal = 1.5; // the player's start at most this many times the bare program's

// Nanoseconds on the monotonic clock, which every process on the machine shares.
long long now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs a program and returns its standard output (nothing, with a message, on failure).
std::optional<std::string> run(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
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
        std::fprintf(stderr, "player_start_bench: %s failed (status %d)\n", args[0].c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return std::nullopt;
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("PLUMTWIGGLE_EXIT_AT_FIRST_PRESENT", "1", 1);
    int starts = 15;
    std::vector<std::string> given, players;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            given.assign(argv + i + 1, argv + argc);
            break;
        }
        if (arg == "--player" && i + 1 < argc)
            players.push_back(argv[++i]);
        else
            starts = std::max(1, std::atoi(argv[i]));
    }
    if (players.empty())
        players.push_back(PT_PLAYER_BINARY);
    std::string options;
    for (const std::string& o : given)
        options += " " + o;
    std::vector<std::vector<double>> player(players.size());
    std::vector<double> bare;
    std::size_t pictures = 0;
    for (int i = 0; i < starts; ++i) {
        std::vector<std::string> bareArgs{PT_BARE_START};
        for (std::size_t which = 0; which < players.size(); ++which) {
            long long exec = 0;
            std::optional<std::string> started;
            {
                const testing_support::TempDir writable("pt-start");
                std::vector<std::string> args{players[which], "--writable", writable.slashed()};
                args.insert(args.end(), given.begin(), given.end());
                exec = now();
                started = run(args);
            }
            if (!started)
                return 1;
            std::istringstream lines(*started);
            long long presented = 0;
            if (!(lines >> presented)) {
                std::fprintf(stderr, "player_start_bench: %s printed no first present\n",
                             players[which].c_str());
                return 1;
            }
            player[which].push_back(static_cast<double>(presented - exec) / 1e6);
            bareArgs.resize(1);
            for (std::string picture; lines >> picture;)
                bareArgs.push_back(picture);
        }
        pictures = bareArgs.size() - 1;
        const long long exec = now();
        const auto shown = run(bareArgs);
        if (!shown)
            return 1;
        bare.push_back(static_cast<double>(std::stoll(*shown) - exec) / 1e6);
    }
    const auto range = [](const std::vector<double>& times) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f ms (%.1f to %.1f)", median(times),
                      *std::min_element(times.begin(), times.end()),
                      *std::max_element(times.begin(), times.end()));
        return std::string(text);
    };
    const double b = median(bare);
    std::printf("exec to the first presented frame, median of %d starts; bare SDL program (same "
                "window and renderer, the frame's %zu pictures decoded, uploaded and drawn): "
                "%s\n",
                starts, pictures, range(bare).c_str());
    double p = 0;
    for (std::size_t which = 0; which < players.size(); ++which) {
        p = median(player[which]);
        std::printf("%s%s: %s; ratio %.2f (goal <= %.1f)\n", players[which].c_str(),
                    options.c_str(), range(player[which]).c_str(), p / b, kGoal);
    }
    return p / b <= kGoal ? 0 : 1;
}
