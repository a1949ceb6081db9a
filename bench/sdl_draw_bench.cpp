// SPDX-License-Identifier: MIT
// Drawing a room-sized scene through the SDL2 backend against a hand-written loop of
// SDL_RenderCopy calls over the same textures, in one process, interleaved frame by frame.
// The scene: an opaque 960 x 640 background, 300 alpha-blended sprites, 4 particle systems.
//
//   build/bench/sdl_draw_bench [FRAMES]          medians of both and their ratio
//   valgrind --tool=callgrind --toggle-collect='*drawOurs*' build/bench/sdl_draw_bench 200 ours
//   valgrind --tool=callgrind --toggle-collect='*drawDirect*' build/bench/sdl_draw_bench 200 direct
//
// Runs on the offscreen video driver with the software renderer, the same on every machine.

#include "Median.h"
#include "SdlBackend.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using bench::median;
using namespace engine;

namespace {

// Times the backend's drawing of one fixed scene against a flat list of SDL draw calls that gives
// the same picture. main() creates the backend, the engine and the scene in that order, steps the
// particle systems to a fixed age, and only then has directDraws() flatten the tree. Nothing in
// the tree moves afterwards, so the list keeps matching what drawScene() walks. Both draw
// functions clear, draw and present on the same renderer, which leaves the way the draws are
// issued as the difference between them.
struct DirectDraw {
    SDL_Texture* texture;
    SDL_FRect dst;
    Uint8 r, g, b, a;
};

// The order of the members matters: they are destroyed from the last to the first, so the scene
// goes before the engine, and the engine before the backend whose raw pointer it was given. The
// pointers in systems own nothing; the nodes live in the scene.
struct Bench {
    std::unique_ptr<sdl::SdlBackend> backend;
    std::unique_ptr<Engine> engine;
    RefPtr<Scene> scene;
    std::vector<ParticleSystem*> systems;
};

// The same draws the backend makes for this scene, written out by hand once.
std::vector<DirectDraw> directDraws(Bench& b) {
    std::vector<DirectDraw> out;
    std::vector<Node*> order;
    collectDrawOrder(b.scene.get(), order, true);
    for (Node* n : order) {
        if (auto* s = dynamic_cast<Sprite*>(n)) {
            const Rect box = s->worldBoundingBox();
            // The scene's y runs up and SDL's runs down, so the top edge is measured from 640: a
            // box from y 100 to 140 starts at 640 - 140 = 500. The bounding box can stand for the
            // sprite because no sprite here is rotated.
            out.push_back({b.backend->textureFor(s->texture()),
                           {box.minX(), 640 - box.maxY(), box.size.width, box.size.height},
                           255,
                           255,
                           255,
                           s->opacity()});
        } else if (auto* p = dynamic_cast<ParticleSystem*>(n)) {
            auto picture =
                b.engine->textures().load(b.engine->files().fullPathFor(p->config().picture));
            const ParticleConfig& c = p->config();
            for (const auto& particle : p->particles()) {
                // The same size and colour the backend gives the particle at its age.
                const double t = std::clamp(particle.age / particle.life, 0.0, 1.0);
                // Linear between the start and end values: a channel going from 255 to 0, at age
                // 0.5 of a life of 2, has t = 0.25 and gives 191.25, which the cast cuts to 191.
                const auto mix = [t](double from, double to) {
                    return from + (to - from) * t;
                };
                const auto side = static_cast<float>(mix(c.startSize, c.endSize));
                // A particle's position is relative to its system, so it is taken to world space
                // first. It marks the particle's middle: at (200, 320) with a side of 20, the
                // square starts at x 190 and y 310.
                const Vec2 at = p->nodeToWorldTransform().apply(particle.position);
                out.push_back({b.backend->textureFor(picture),
                               {at.x - side / 2, 640 - at.y - side / 2, side, side},
                               static_cast<Uint8>(mix(c.startColor.r, c.endColor.r)),
                               static_cast<Uint8>(mix(c.startColor.g, c.endColor.g)),
                               static_cast<Uint8>(mix(c.startColor.b, c.endColor.b)),
                               static_cast<Uint8>(mix(c.startColor.a, c.endColor.a))});
            }
        }
    }
    return out;
}

// Kept out of line so that callgrind's toggle finds a function of this name; inlined into main()
// it could not be switched on by itself. The present belongs inside, as SDL may queue draws until
// then.
__attribute__((noinline)) void drawOurs(Bench& b) {
    SDL_Renderer* r = b.backend->renderer();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    b.backend->drawScene(b.scene.get());
    SDL_RenderPresent(r);
}

__attribute__((noinline)) void drawDirect(Bench& b, const std::vector<DirectDraw>& draws) {
    SDL_Renderer* r = b.backend->renderer();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const DirectDraw& d : draws) {
        // SDL keeps the colour and alpha on the texture, not on the copy. The sprites share six
        // textures at different opacities, so both are set again before each draw.
        SDL_SetTextureColorMod(d.texture, d.r, d.g, d.b);
        SDL_SetTextureAlphaMod(d.texture, d.a);
        SDL_RenderCopyF(r, d.texture, nullptr, &d.dst);
    }
    SDL_RenderPresent(r);
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the backend is created, since SDL reads the variable when its video part
    // starts. The last argument replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // atoi() gives 0 for text that is no number; the lower bound turns that into one frame, so the
    // medians have at least one sample.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const std::string only = argc > 2 ? argv[2] : "";
    Bench b;
    sdl::WindowOptions options;
    options.mute = true;
    options.software = true;
    std::string error;
    b.backend = sdl::SdlBackend::create(options, error);
    if (!b.backend) {
        std::fprintf(stderr, "sdl_draw_bench: %s\n", error.c_str());
        return 1;
    }
    b.engine = std::make_unique<Engine>(EngineConfig{
        PT_CONTENT_DIR, (std::filesystem::temp_directory_path() / "pt-bench/").string(),
        b.backend.get()});
    b.scene = Scene::create();
    Sprite* background = Sprite::create("promotion/Adloading/bg.png");
    background->setAnchorPoint({0, 0});
    b.scene->addChild(background);
    const char* pictures[] = {"particles/star.png", "particles/heart.png",  "misc/soundOn.png",
                              "misc/home.png",      "particles/bubble.png", "misc/next.png"};
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        // A linear congruential step that wraps at 32 bits. The fixed seed gives the same scene on
        // each run, and the lowest 8 bits are dropped because they repeat after few steps.
        // next(960) gives whole numbers from 0 to 959.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < 300; ++i) {
        Sprite* s = Sprite::create(pictures[i % 6]);
        s->setPosition(next(960), next(640));
        // Gives 128 to 254, never 255, so each sprite has to be blended.
        s->setOpacity(static_cast<std::uint8_t>(128 + next(127)));
        // Sprites of one layer are 7 apart while the pictures repeat every 6: sprites 0, 7 and 14
        // use pictures 0, 1 and 2. Neighbours in a layer thus differ in texture.
        b.scene->addChild(s, i % 7);
    }
    for (int i = 0; i < 4; ++i) {
        ParticleSystem* p = ParticleSystem::create("particles/star.plist");
        p->setPosition(200 + 180 * i, 320);
        b.scene->addChild(p, 10);
        // Twenty steps of 1/30 s bring each system to about 0.67 s, so there are particles of
        // different ages to draw. No later step may follow the flattening below, or the two sides
        // would draw different particles.
        for (int step = 0; step < 20; ++step)
            p->update(1.0f / 30);
        b.systems.push_back(p);
    }
    const std::vector<DirectDraw> draws = directDraws(b);
    // Uploads every picture once, outside what is measured (callgrind counts drawOurs only).
    b.backend->drawScene(b.scene.get());
    SDL_RenderPresent(b.backend->renderer());
    std::size_t particles = 0;
    for (auto* p : b.systems)
        particles += p->particles().size();
    std::printf("scene: 1 background, 300 sprites, 4 particle systems (%zu particles); "
                "%zu direct draws; renderer format %s, converted uploads %d\n",
                particles, draws.size(), SDL_GetPixelFormatName(b.backend->textureFormat()),
                b.backend->convertedUploads());

    if (only == "ours" || only == "direct") {
        // One side alone, without clocks or a report, for counting instructions under callgrind.
        for (int i = 0; i < frames; ++i)
            only == "ours" ? drawOurs(b) : drawDirect(b, draws);
        return 0;
    }
    std::vector<double> ours, direct;
    using clock = std::chrono::steady_clock;
    // Taking turns frame by frame lets a change in the machine's speed fall on both sides alike.
    // The middle time stamp ends one measurement and starts the next.
    for (int i = 0; i < frames; ++i) {
        auto t0 = clock::now();
        drawOurs(b);
        auto t1 = clock::now();
        drawDirect(b, draws);
        auto t2 = clock::now();
        ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        direct.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double mo = median(ours), md = median(direct);
    std::printf("median frame: ours %.1f us, direct %.1f us, ratio %.3f (goal <= 1.2)\n", mo, md,
                mo / md);
    // The scene is let go while its engine still exists; the backend outlives both and goes with
    // b.
    b.scene.reset();
    b.engine.reset();
    return 0;
}
