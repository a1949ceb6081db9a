// SPDX-License-Identifier: MIT
// The kitchen playthrough (sim/scripts/kitchen.txt) played in this process as plumtwiggle-sim
// plays it with --room 1 --strict, the log written to nowhere.
//
// Counters, as multiples of real time (game time played / time taken):
//   run_x_realtime:    the whole run, from the launch (engine, settings, the room built) to
//                      the end of the script, with the runner's own work (script, tree dumps)
//   frames_x_realtime: the frames alone, Director::mainLoop() summed over the run; the launch's
//                      building is outside them (the replay's rebuild, which a frame runs, is in)

#include "Runner.h"
#include "app/AppDelegate.h"
#include "crosspromo/Promotion.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::string readScript() {
    std::ifstream in(PT_SCRIPTS_DIR "kitchen.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// Swallows the log, as --log /dev/null does.
class Nowhere : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BM_KitchenPlaythrough(benchmark::State& state) {
    const std::string text = readScript();
    if (text.empty()) {
        state.SkipWithError("cannot read " PT_SCRIPTS_DIR "kitchen.txt");
        return;
    }
    double gameSeconds = 0;
    double runSeconds = 0;
    double frameSeconds = 0;
    for (auto _ : state) {
        host::RunnerOptions options;
        options.contentDir = PT_CONTENT_DIR;
        options.strict = true;
        options.room = 1;
        Promotion::instance()->setFeedBase("");
        host::Runner runner(options, [](const host::RunnerOptions& o) {
            return std::make_unique<AppDelegate>(o.room);
        });
        double frames = 0;
        double played = 0;
        runner.setFrameStep([&](engine::HostLoop& loop) {
            const auto start = Clock::now();
            loop.frame();
            frames += std::chrono::duration<double>(Clock::now() - start).count();
            played = loop.director().totalTime();
        });
        std::istringstream script(text);
        Nowhere nowhere;
        std::ostream log(&nowhere);
        std::ostringstream errors;
        const auto start = Clock::now();
        const int status = runner.run(script, "kitchen.txt", log, errors);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (status != host::kExitDone) {
            state.SkipWithError(("the run failed: " + errors.str()).c_str());
            return;
        }
        state.SetIterationTime(took);
        gameSeconds += played;
        runSeconds += took;
        frameSeconds += frames;
    }
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["run_x_realtime"] = gameSeconds / runSeconds;
    state.counters["frames_x_realtime"] = gameSeconds / frameSeconds;
}
BENCHMARK(BM_KitchenPlaythrough)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
