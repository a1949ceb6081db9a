// SPDX-License-Identifier: MIT
// A room's script played through the SDL2 backend as the player plays it (offscreen, frames as
// fast as they are drawn), every frame timed: the game's step, the drawing and the present.
//
//   build/bench/room_frames_bench ROOM SCRIPT [WxH] [ROUNDS] [direct|target]
//   build/bench/room_frames_bench 3 sim/scripts/bathroom.txt 878x585
//
// Prints the median frame of the whole run and of the close-up frames (those with a shown,
// not fully transparent node named "zoomShade": the bathroom's and the dining room's
// close-ups). The window defaults to the design size, 960x640 (drawn 1:1); 878x585 is the
// game area the player keeps beside the banner's band. The software renderer unless
// SDL_RENDER_DRIVER names another. `direct` scales every picture into the window, `target` draws
// a scaled game area 1:1 into a texture and scales that once; without either, the renderer's
// own choice (SdlBackend::setSceneDrawing).

#include "GameLaunch.h"
#include "Median.h"
#include "Runner.h"
#include "SdlBackend.h"
#include "crosspromo/Promotion.h"
#include "engine/Director.h"
#include "engine/Scene.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Nowhere : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

bool shows(const engine::Node* node, const std::string& name) {
    if (!node->isVisible() || node->opacity() == 0)
        return false;
    if (node->name() == name)
        return true;
    for (const auto& child : node->children())
        if (shows(child.get(), name))
            return true;
    return false;
}

struct Samples {
    std::vector<double> all, closeUp;
};

bool playOnce(int room, const std::string& script, int w, int h,
              std::optional<engine::sdl::SceneDrawing> drawing, Samples& out) {
    std::ifstream in(script);
    if (!in) {
        std::fprintf(stderr, "room_frames_bench: cannot read %s\n", script.c_str());
        return false;
    }
    engine::sdl::WindowOptions window;
    window.width = w;
    window.height = h;
    window.mute = true;
    window.echoLog = false;
    window.software = !std::getenv("SDL_RENDER_DRIVER");
    std::string error;
    auto backend = engine::sdl::SdlBackend::create(window, error);
    if (!backend) {
        std::fprintf(stderr, "room_frames_bench: %s\n", error.c_str());
        return false;
    }
    if (drawing)
        backend->setSceneDrawing(*drawing);
    host::RunnerOptions options;
    options.contentDir = PT_CONTENT_DIR;
    options.room = room;
    Promotion::instance()->setFeedBase("");
    host::Runner runner(options, host::launchGame);
    runner.setBackend(backend.get());
    runner.setTouchRoute([&backend](engine::TouchPhase phase, engine::Vec2 point) {
        backend->queueTouch(phase, point);
    });
    runner.setJavaHandler(host::deliverJavaMessage);
    runner.setFrameStep([&out](engine::HostLoop& loop) {
        const auto start = Clock::now();
        loop.frame();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        out.all.push_back(us);
        const engine::Scene* scene = loop.director().runningScene();
        if (scene && shows(scene, "zoomShade"))
            out.closeUp.push_back(us);
    });
    Nowhere nowhere;
    std::ostream log(&nowhere);
    std::ostringstream errors;
    const int status = runner.run(in, script, log, errors);
    if (status != host::kExitDone) {
        std::fprintf(stderr, "room_frames_bench: the run ended with %d: %s\n", status,
                     errors.str().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (argc < 3) {
        std::fprintf(stderr, "usage: room_frames_bench ROOM SCRIPT [WxH] [ROUNDS]\n");
        return 2;
    }
    const int room = std::atoi(argv[1]);
    int w = 960, h = 640;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &w, &h) != 2) {
        std::fprintf(stderr, "room_frames_bench: expected a size like 960x640, got %s\n", argv[3]);
        return 2;
    }
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    std::optional<engine::sdl::SceneDrawing> drawing;
    const std::string how = argc > 5 ? argv[5] : "";
    if (how == "direct")
        drawing = engine::sdl::SceneDrawing::Direct;
    else if (how == "target")
        drawing = engine::sdl::SceneDrawing::WhenScaled;
    else if (!how.empty()) {
        std::fprintf(stderr, "room_frames_bench: expected direct or target, got %s\n", how.c_str());
        return 2;
    }
    Samples samples;
    for (int i = 0; i < rounds; ++i)
        if (!playOnce(room, argv[2], w, h, drawing, samples))
            return 1;
    std::printf("room %d, %dx%d, %d round(s)%s%s: median frame %.3f ms over %zu frames", room, w, h,
                rounds, how.empty() ? "" : ", ", how.c_str(), bench::median(samples.all) / 1000,
                samples.all.size());
    if (!samples.closeUp.empty())
        std::printf(", close-up %.3f ms over %zu frames", bench::median(samples.closeUp) / 1000,
                    samples.closeUp.size());
    std::printf("\n");
    return 0;
}
