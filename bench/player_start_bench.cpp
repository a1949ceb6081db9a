// Cold start of the player under the offscreen driver: from nothing to the first drawn frame,
// and to the first frame of the splash (the first screen with pictures), against decoding only
// the splash's pictures. Medians of several starts in one process.
//
//   build/bench/player_start_bench [STARTS]

#include "SdlBackend.h"
#include "app/AppDelegate.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void collectPictures(Node* node, std::set<std::string>& out) {
    if (auto* s = dynamic_cast<Sprite*>(node); s && s->texture())
        out.insert(s->texture()->path);
    for (const auto& child : node->children())
        collectPictures(child.get(), out);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<double> first, splash, decode;
    for (int run = 0; run < starts; ++run) {
        std::string dir = (std::filesystem::temp_directory_path() / "pt-start-XXXXXX").string();
        if (!mkdtemp(dir.data()))
            return 1;
        const auto t0 = Clock::now();
        sdl::WindowOptions options;
        options.mute = true;
        std::string error;
        auto backend = sdl::SdlBackend::create(options, error);
        if (!backend) {
            std::fprintf(stderr, "player_start_bench: %s\n", error.c_str());
            return 1;
        }
        std::set<std::string> pictures;
        {
            Engine engine(EngineConfig{PT_CONTENT_DIR, dir + "/", backend.get()});
            AppDelegate app;
            app.initGLContextAttrs();
            app.applicationDidFinishLaunching();
            Director& d = engine.director();
            d.mainLoop();
            backend->present();
            const auto t1 = Clock::now();
            while (!(d.runningScene() && !d.isInTransition() &&
                     d.runningScene()->layerClassName() == "Splash")) {
                d.mainLoop();
                backend->present();
            }
            const auto t2 = Clock::now();
            collectPictures(d.runningScene(), pictures);
            first.push_back(ms(t0, t1));
            splash.push_back(ms(t0, t2));
        }
        backend.reset();
        const auto t3 = Clock::now();
        for (const std::string& p : pictures)
            decodePngFile(p);
        decode.push_back(ms(t3, Clock::now()));
        std::string cleanup = "rm -rf " + dir;
        if (std::system(cleanup.c_str()) != 0)
            return 1;
    }
    const double f = median(first), s = median(splash), dcd = median(decode);
    std::printf("cold start, median of %d: first drawn frame %.1f ms, first splash frame %.1f ms "
                "(goal < 300 ms); decoding the splash's pictures alone %.1f ms; ratio %.2f "
                "(goal <= 1.3)\n",
                starts, f, s, dcd, s / dcd);
    return 0;
}
