// SPDX-License-Identifier: MIT
// One frame of a full particle system at emission rates from ordinary to absurd: emission is
// bounded by the free capacity, so the cost must not grow with the rate.

#include "BenchEngine.h"
#include "engine/Widgets.h"

#include <benchmark/benchmark.h>
#include <cmath>

using namespace engine;

namespace {

// The kitchen's busiest system holds 120; rates given as powers of ten a second.
void BM_ParticleFrame(benchmark::State& state) {
    bench::BenchEngine env;
    ParticleConfig config;
    config.emissionRate = std::pow(10.0, static_cast<double>(state.range(0)));
    config.maxParticles = 120;
    config.life = 0.5;
    Scene* scene = Scene::create();
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    scene->addChild(system);
    env.runScene(scene);
    for (int i = 0; i < 30; ++i)
        env.director().mainLoop(); // full
    for (auto _ : state)
        system->update(1.0f / 30);
    state.counters["particles"] = static_cast<double>(system->particles().size());
}
BENCHMARK(BM_ParticleFrame)->ArgName("rate_1e")->Arg(2)->Arg(4)->Arg(9)->Arg(300);

} // namespace

BENCHMARK_MAIN();
