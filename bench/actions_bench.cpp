// SPDX-License-Identifier: MIT
// Many concurrent actions of every kind the engine has, two per node in a running scene: the
// cost of a frame per action, of creating and starting an action, and the heap allocations
// of steady frames (which must be none).

#include "AllocationCounter.h"
#include "BenchEngine.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Outlasts any run, so the finite actions are still going at the end.
constexpr double kLong = 1e7;
constexpr int kActionsPerNode = 2;

struct Kind {
    const char* name;
    // Creates the action; `creates` is how many create() calls it took.
    Action* (*make)(int& creates);
};

// The mix: every leaf kind on its own, then composites whose short parts keep turning over.
const std::array<Kind, 14> kKinds{{
    {"delay",
     [](int& n) -> Action* {
         n = 1;
         return Delay::create(kLong);
     }},
    {"move_to",
     [](int& n) -> Action* {
         n = 1;
         return MoveTo::create(kLong, {900, 600});
     }},
    {"move_by",
     [](int& n) -> Action* {
         n = 1;
         return MoveBy::create(kLong, {300, 0});
     }},
    {"scale_to",
     [](int& n) -> Action* {
         n = 1;
         return ScaleTo::create(kLong, 2);
     }},
    {"rotate_by",
     [](int& n) -> Action* {
         n = 1;
         return RotateBy::create(kLong, 720);
     }},
    {"rotate_to",
     [](int& n) -> Action* {
         n = 1;
         return RotateTo::create(kLong, 90);
     }},
    {"tint_to",
     [](int& n) -> Action* {
         n = 1;
         return TintTo::create(kLong, 255, 0, 0);
     }},
    {"fade_to",
     [](int& n) -> Action* {
         n = 1;
         return FadeTo::create(kLong, 0);
     }},
    {"sequence",
     [](int& n) -> Action* {
         n = 4;
         return Sequence::create(
             {MoveBy::create(0.3, {10, 0}), RotateBy::create(0.3, 45), Delay::create(kLong)});
     }},
    {"spawn",
     [](int& n) -> Action* {
         n = 3;
         return Spawn::create({ScaleTo::create(0.4, 1.2f), FadeTo::create(kLong, 10)});
     }},
    {"repeat",
     [](int& n) -> Action* {
         n = 4;
         return Repeat::create(
             Sequence::create({ScaleTo::create(0.4, 1.5f), ScaleTo::create(0.4, 1)}), 1000000);
     }},
    {"repeat_forever",
     [](int& n) -> Action* {
         n = 4;
         return RepeatForever::create(
             Sequence::create({MoveBy::create(0.5, {20, 0}), MoveBy::create(0.5, {-20, 0})}));
     }},
    {"ease_exponential_sequence",
     [](int& n) -> Action* {
         n = 5;
         return RepeatForever::create(EaseExponentialInOut::create(
             Sequence::create({RotateBy::create(0.6, 90), RotateBy::create(0.6, -90)})));
     }},
    {"ease_bounce_sequence",
     [](int& n) -> Action* {
         n = 5;
         return RepeatForever::create(EaseBounceInOut::create(
             Sequence::create({FadeTo::create(0.5, 60), TintTo::create(0.5, 0, 128, 255)})));
     }},
}};

constexpr int kMix = -1; // kind argument: the whole mix, in turn

// A running scene with room for `actions` actions, two per node, in groups of 100 nodes.
struct ActionScene {
    explicit ActionScene(int actions) {
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        const int count = (actions + kActionsPerNode - 1) / kActionsPerNode;
        Node* group = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 100 == 0) {
                group = Node::create();
                layer->addChild(group);
            }
            Node* node = Node::create();
            node->setContentSize({40, 40});
            node->setPosition(static_cast<float>(i % 24) * 40, static_cast<float>(i / 24 % 16));
            group->addChild(node);
            nodes.push_back(node);
        }
        bench.runScene(scene);
    }

    // Starts `actions` actions of `kind` (or the mix); returns the create() calls made.
    int start(int actions, int kind) {
        int creates = 0;
        for (int i = 0; i < actions; ++i) {
            int n = 0;
            const Kind& k = kKinds[static_cast<std::size_t>(kind == kMix ? i % 14 : kind)];
            nodes[static_cast<std::size_t>(i / kActionsPerNode)]->runAction(k.make(n));
            creates += n;
        }
        return creates;
    }

    void stopAll() {
        for (Node* node : nodes)
            node->stopAllActions();
        bench.director().mainLoop(); // drops them, then frees them with the autorelease pool
    }

    bench::BenchEngine bench;
    std::vector<Node*> nodes; // owned by the tree
};

std::string label(int kind) {
    return kind == kMix ? "mix" : kKinds[static_cast<std::size_t>(kind)].name;
}

// (a) and (c): steady frames of `actions` running actions.
void BM_ActionUpdate(benchmark::State& state) {
    const int actions = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    ActionScene scene(actions);
    scene.start(actions, kind);
    Director& director = scene.bench.director();
    ActionManager& manager = scene.bench.engine().actions();
    for (int i = 0; i < 90; ++i) // composites have turned over at least once
        director.mainLoop();
    if (manager.activeActions() != static_cast<std::size_t>(actions)) {
        state.SkipWithError("actions finished before the measurement");
        return;
    }

    std::uint64_t allocations = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        director.mainLoop();
        allocations += scope.count();
    }

    state.SetLabel(label(kind));
    state.counters["actions"] = actions;
    state.counters["per_action"] = benchmark::Counter(
        actions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (manager.activeActions() != static_cast<std::size_t>(actions))
        state.SkipWithError("actions finished during the measurement: not a steady state");
    else if (allocations > 0)
        state.SkipWithError(("steady frames allocated: " + std::to_string(allocations) +
                             " allocations in " + std::to_string(state.iterations()) + " frames")
                                .c_str());
}

// (b): creating `actions` actions and running them on nodes of the running scene.
void BM_ActionCreate(benchmark::State& state) {
    const int actions = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    ActionScene scene(actions);
    int creates = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        {
            bench::AllocationScope scope;
            creates = scene.start(actions, kind);
            allocations += scope.count();
        }
        state.PauseTiming();
        scene.stopAll();
        state.ResumeTiming();
    }

    state.SetLabel(label(kind));
    state.counters["actions"] = actions;
    state.counters["per_action"] = benchmark::Counter(
        actions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_create_call"] = benchmark::Counter(
        creates, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_action"] = benchmark::Counter(
        static_cast<double>(allocations) / actions, benchmark::Counter::kAvgIterations);
}

void mixes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"actions", "kind"});
    b->Args({1000, kMix});
    b->Args({64000, kMix});
}

void eachKind(int actions, benchmark::internal::Benchmark* b) {
    b->ArgNames({"actions", "kind"});
    for (int kind = 0; kind < static_cast<int>(kKinds.size()); ++kind)
        b->Args({actions, kind});
}

BENCHMARK(BM_ActionUpdate)->Apply(mixes);
BENCHMARK(BM_ActionCreate)->Apply(mixes);
// Per kind, to see which one costs what.
BENCHMARK(BM_ActionUpdate)->Apply([](benchmark::internal::Benchmark* b) { eachKind(1000, b); });
BENCHMARK(BM_ActionUpdate)->Apply([](benchmark::internal::Benchmark* b) { eachKind(64000, b); });
BENCHMARK(BM_ActionCreate)->Apply([](benchmark::internal::Benchmark* b) { eachKind(1000, b); });

} // namespace

BENCHMARK_MAIN();
