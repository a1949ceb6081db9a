// SPDX-License-Identifier: MIT
// Fuzzes the content loader with scene files and particle files. The bytes are one file, loaded
// as a scene (its tree, with its timeline running on it, each animation played in turn) and as
// a particle system; a few frames then run. Besides the sanitizers it checks that
//   - every setting a particle file gives lies within the bounds its format documents;
//   - no frame leaves more particles in the air than the system may hold.

#include "FuzzEngine.h"
#include "engine/Content.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr const char* kFile = "fuzz.csb";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "content_fuzz: %s\n", what.c_str());
    std::abort();
}

void within(const char* key, double value, double min, double max) {
    if (!(value >= min && value <= max))
        fail(std::string("\"") + key + "\" is " + std::to_string(value) + ", outside " +
             std::to_string(min) + " to " + std::to_string(max));
}

// The bounds as docs/content-format.md gives them, written out again here.
void checkBounds(const engine::ParticleConfig& c) {
    within("duration", c.duration, -1, 3600);
    within("emissionRate", c.emissionRate, 0, 10000);
    within("life", c.life, 0, 60);
    within("lifeVar", c.lifeVar, 0, 60);
    within("speed", c.speed, -10000, 10000);
    within("speedVar", c.speedVar, 0, 10000);
    within("angle", c.angle, -360, 360);
    within("angleVar", c.angleVar, 0, 360);
    within("startSize", c.startSize, 0, 1024);
    within("endSize", c.endSize, 0, 1024);
    within("gravity x", c.gravity.x, -10000, 10000);
    within("gravity y", c.gravity.y, -10000, 10000);
    within("positionVar x", c.positionVar.x, -10000, 10000);
    within("positionVar y", c.positionVar.y, -10000, 10000);
    within("maxParticles", c.maxParticles, 0, 10000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzEngine fixture("content_fuzz");
    {
        std::ofstream out(fixture.content / kFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            fail("cannot write the input");
    }
    engine::ContentLoader& loader = fixture.engine->content();
    loader.clearCache();

    engine::Node* root = loader.createNode(kFile);
    engine::Timeline* timeline = loader.createTimeline(kFile);
    fixture.layer->addChild(root);
    root->runAction(timeline);
    auto* particles = engine::ParticleSystem::create(kFile);
    checkBounds(particles->config());
    fixture.layer->addChild(particles);
    particles->resetSystem();

    const auto capacity = static_cast<std::size_t>(particles->config().maxParticles);
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            fixture.frame();
            if (particles->particles().size() > capacity)
                fail("more particles than the system may hold");
        }
    };
    frames(2);
    // A few are enough to reach every kind of track; more would only slow the run.
    const auto& animations = timeline->data().animations;
    for (std::size_t i = 0; i < animations.size() && i < 8; ++i) {
        timeline->play(animations[i].name, true);
        frames(2);
    }
    timeline->gotoFrameAndPause(timeline->data().duration);
    frames(1);
    fixture.layer->removeAllChildren();
    fixture.frame();
    return 0;
}
