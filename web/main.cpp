// SPDX-License-Identifier: MIT
// The web page's program. The page (web/page.js) turns its address into a command line:
// "--runner" first plays a script headless, as plumtwiggle-sim does, with the same log; anything
// else is the desktop player's command line, and the game plays on the page's canvas, its
// frames run from the browser's animation frames.

#include "Player.h"
#include "Runner.h"
#include "RunnerMain.h"
#include "engine/Engine.h"
#include "engine/Settings.h"

#include <SDL.h>
#include <algorithm>
#include <emscripten.h>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The page's side (web/pre.js).
EM_JS(void, pageRunEnded, (int status), { Module.plumtwiggleRunEnded(status); });
EM_JS(void, pageFirstFrame, (), { Module.plumtwiggleFirstFrame(); });
EM_JS(void, pageSettingsCommitted, (), {
    if (Module.plumtwiggleSync)
        Module.plumtwiggleSync();
});
EM_JS(void, pageOfferDownload, (const char* file),
      { Module.plumtwiggleOfferDownload(UTF8ToString(file)); });

constexpr const char* kFontFile = "/fonts/DejaVuSans.ttf";

// The frames after the script, one per animation frame when the game's interval has passed:
// the browser calls them at the screen's rate, which may be faster or slower than the game's.
struct AnimationFrames {
    desktop::PlayerHost::FrameFn frame;
    desktop::PlayerHost::EndFn end;
    double due = 0;   // seconds of game time owed
    double last = -1; // the clock at the last animation frame
};
AnimationFrames g_frames;

void onAnimationFrame() {
    const double interval = engine::Engine::current().director().animationInterval();
    const double now = emscripten_get_now() / 1000.0;
    if (g_frames.last < 0)
        g_frames.last = now - interval;
    // A tab in the background gets no animation frames: its pause is not caught up.
    g_frames.due += std::min(now - g_frames.last, 4 * interval);
    g_frames.last = now;
    // A frame a little early rather than one skipped: the screen's beat wobbles.
    for (int made = 0; g_frames.due >= 0.9 * interval && made < 4; ++made) {
        g_frames.due -= interval;
        if (const auto status = g_frames.frame()) {
            emscripten_cancel_main_loop();
            pageRunEnded(g_frames.end(*status));
            return;
        }
    }
}

} // namespace

// The browser's back gesture (web/page.js): the phone's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void plumtwiggle_back() {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "--runner") {
        args.erase(args.begin());
        const int status = host::runnerMain(args);
        pageRunEnded(status);
        return status;
    }
    std::string error;
    const auto options = desktop::parsePlayerCommandLine(args, "/content/", error);
    if (!options) {
        std::cerr << "plumtwiggle: " << error << "\n";
        pageRunEnded(host::kExitScriptError);
        return host::kExitScriptError;
    }
    desktop::PlayerHost page;
    page.keepShape = true;
    page.photoSaved = [](const std::string& file) {
        pageOfferDownload(file.c_str());
    };
    page.firstShown = [] {
        pageFirstFrame();
    };
    // Each commit is copied into the browser's storage: a reload or a closed tab keeps it.
    page.engineMade = [](engine::Engine& made) {
        made.settings().setOnCommitted([] { pageSettingsCommitted(); });
    };
    // The frames run from the browser's loop once main() has returned; the last one tells the
    // page how the game ended.
    constexpr int kPlaying = -1;
    page.runFrames = [](desktop::PlayerHost::FrameFn frame, desktop::PlayerHost::EndFn end) {
        g_frames = {std::move(frame), std::move(end)};
        emscripten_set_main_loop(onAnimationFrame, 0, 0);
        return kPlaying;
    };
    const int status = desktop::play(*options, kFontFile, page);
    if (status != kPlaying)
        pageRunEnded(status);
    return status == kPlaying ? 0 : status;
}
