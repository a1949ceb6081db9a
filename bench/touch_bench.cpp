// SPDX-License-Identifier: MIT
// Touch dispatch in a running scene of 300 nodes, 50 of them with a scene-graph-priority touch
// listener. Only the listener called last claims the touch, so every touch-down walks all 50.

#include "AllocationCounter.h"
#include "BenchEngine.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

using namespace engine;

namespace {

// Measures how long Director::dispatchTouch() takes and how much it allocates in a prepared scene.
// TouchScene builds the tree, attaches the listeners and picks the one node whose listener claims;
// the benchmarks then send touches to that node's middle. The callbacks count their calls in the
// scene's shared counters, and after the loop these are checked against the number of iterations,
// so a dispatch that skipped listeners ends in an error and not in a good time. report() turns the
// totals into figures per event.
constexpr int kNodes = 300;
constexpr int kListeners = 50;

// The values are the benchmark arguments, cast back from state.range(0). Bare listeners compare
// one pointer, while hit-testing ones also convert the point into their node's space, so the gap
// between the two is the cost of the test.
enum Mode { Bare = 0, HitTest = 1 };

// The callbacks capture this, so a TouchScene has to stay at its address for as long as touches
// are dispatched; each benchmark builds it in place, before its timed loop.
struct TouchScene {
    explicit TouchScene(Mode mode) {
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        // Scene and layer, then groups of a parent and nine children.
        std::vector<Node*> all;
        Node* group = nullptr;
        // Scene and layer already make two nodes, so 298 are left: 29 full groups of ten and a
        // last one with a parent and seven children.
        for (int k = 0; k < kNodes - 2; ++k) {
            Node* node = Node::create();
            node->setContentSize({40, 40});
            node->setAnchorPoint({0.5f, 0.5f});
            // A grid of 24 columns, 40 apart: k = 30 falls in column 6, row 1, at (260, 60). Only
            // group parents keep this place.
            node->setPosition(static_cast<float>(k % 24) * 40 + 20,
                              static_cast<float>(k / 24 % 16) * 40 + 20);
            // True for k = 0, so group is set before the first child needs it.
            if (k % 10 == 0) {
                group = node;
                layer->addChild(node, k % 3);
            } else {
                group->addChild(node, k % 2 ? -1 : 1);
                // Relative to the parent: children stand 4 to 36 to its right, so the boxes within
                // a group overlap.
                node->setPosition(static_cast<float>(k % 10) * 4, 0);
            }
            all.push_back(node);
        }
        // Takes k = 3, 9, 15 and so on; the 50th is 3 + 6 * 49 = 297, the last node there is.
        // Fewer nodes or a wider step would leave fewer than 50 listeners and fail walkedAll().
        // These k are odd, so no group parent is among them.
        for (int k = 3; k < kNodes - 2 && listened.size() < std::size_t{kListeners}; k += 6)
            listened.push_back(all[static_cast<std::size_t>(k)]);
        bench.runScene(scene);

        // Listeners are called topmost first: the lowest drawn of them is called last.
        std::vector<Node*> order;
        collectDrawOrder(scene, order, false);
        // Compares places in the drawing order, and the smallest is the node drawn first. The
        // repeated searches are slow but run only during setup.
        claimer = *std::min_element(listened.begin(), listened.end(), [&](Node* a, Node* b) {
            return std::find(order.begin(), order.end(), a) <
                   std::find(order.begin(), order.end(), b);
        });
        // The middle of the claimer's 40 x 40 box, so its own hit test succeeds.
        point = claimer->convertToWorldSpace({20, 20});

        for (Node* node : listened) {
            auto* listener = TouchListener::create();
            if (mode == Bare) {
                listener->onTouchBegan = [this, node](const Touch&) {
                    ++began;
                    return node == claimer;
                };
            } else {
                listener->onTouchBegan = [this, node](const Touch& touch) {
                    ++began;
                    const Size size = node->contentSize();
                    const bool hit = Rect{0, 0, size.width, size.height}.containsPoint(
                        node->convertToNodeSpace(touch.location));
                    // The hit is worked out before the pointer is compared, so every listener pays
                    // for the test, not just the claimer.
                    return hit && node == claimer;
                };
            }
            // One counter for all listeners: it matches the number of moves only if a single
            // listener gets each of them.
            listener->onTouchMoved = [this](const Touch&) {
                ++moved;
            };
            listener->onTouchEnded = [this](const Touch&) {
                ++ended;
            };
            listener->swallowTouches = true;
            bench.engine().events().addListenerWithSceneGraphPriority(listener, node);
        }
        // Runs a frame with the listeners in place, so that work left for the first frame is not
        // timed.
        bench.director().mainLoop();
    }

    bench::BenchEngine bench;
    std::vector<Node*> listened; // owned by the tree
    Node* claimer = nullptr;
    Vec2 point;
    std::uint64_t began = 0, moved = 0, ended = 0;
};

void report(benchmark::State& state, int eventsPerIteration, std::uint64_t allocations) {
    state.SetLabel(state.range(0) == Bare ? "bare listeners" : "hit-testing listeners");
    // The rate is events times iterations over time, and the inversion makes it time per event: 3
    // events in 1000 iterations taking 6 ms give 2 us.
    state.counters["per_event"] =
        benchmark::Counter(eventsPerIteration, benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
    // Divided by the events here and by the iterations in the library: 6000 allocations over 1000
    // iterations of 3 events give 2.
    state.counters["allocs_per_event"] = benchmark::Counter(
        static_cast<double>(allocations) / eventsPerIteration, benchmark::Counter::kAvgIterations);
}

// Each down must add 50 to began, so 1000 downs need exactly 50000. A claim made earlier in the
// walk would leave the count short.
bool walkedAll(benchmark::State& state, const TouchScene& scene, std::uint64_t downs) {
    if (scene.began == downs * kListeners)
        return true;
    state.SkipWithError("a touch-down did not reach all 50 listeners");
    return false;
}

// Down, move and up: three events.
void BM_TouchDownMoveUp(benchmark::State& state) {
    TouchScene scene(static_cast<Mode>(state.range(0)));
    Director& director = scene.bench.director();
    const Vec2 p = scene.point;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        director.dispatchTouch(TouchPhase::Began, p);
        director.dispatchTouch(TouchPhase::Moved, p + Vec2{1, 1});
        director.dispatchTouch(TouchPhase::Ended, p + Vec2{2, 2});
        allocations += scope.count();
    }
    const auto n = static_cast<std::uint64_t>(state.iterations());
    // The moves and ends are looked at only when the walk was complete, so the first error is the
    // one reported.
    if (walkedAll(state, scene, n) && (scene.moved != n || scene.ended != n))
        state.SkipWithError("the claiming listener missed its moves or ends");
    report(state, 3, allocations);
}
BENCHMARK(BM_TouchDownMoveUp)->ArgName("mode")->Arg(Bare)->Arg(HitTest);

// Touch-downs alone: the walk over every listener.
void BM_TouchDown(benchmark::State& state) {
    TouchScene scene(static_cast<Mode>(state.range(0)));
    Director& director = scene.bench.director();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        // No up follows, so each further down arrives with the one before it not ended; the check
        // after the loop shows whether it still reached every listener.
        director.dispatchTouch(TouchPhase::Began, scene.point);
        allocations += scope.count();
    }
    walkedAll(state, scene, static_cast<std::uint64_t>(state.iterations()));
    report(state, 1, allocations);
}
BENCHMARK(BM_TouchDown)->ArgName("mode")->Arg(Bare)->Arg(HitTest);

// Touch-downs when the tree changed since the last one, so the drawing order is worked out
// again (any addChild, removal or z-order change anywhere does that).
void BM_TouchDownAfterTreeChange(benchmark::State& state) {
    TouchScene scene(static_cast<Mode>(state.range(0)));
    Director& director = scene.bench.director();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        // Inside the timed loop but before the allocation scope: the time includes this call, the
        // allocation count does not.
        bumpSceneGraphRevision();
        bench::AllocationScope scope;
        director.dispatchTouch(TouchPhase::Began, scene.point);
        allocations += scope.count();
    }
    walkedAll(state, scene, static_cast<std::uint64_t>(state.iterations()));
    report(state, 1, allocations);
}
BENCHMARK(BM_TouchDownAfterTreeChange)->ArgName("mode")->Arg(Bare)->Arg(HitTest);

// Moves of a claimed touch: only the claiming listener is called.
void BM_TouchMove(benchmark::State& state) {
    TouchScene scene(static_cast<Mode>(state.range(0)));
    Director& director = scene.bench.director();
    // Claims the touch once, outside the timing; without it no listener would be entitled to the
    // moves.
    director.dispatchTouch(TouchPhase::Began, scene.point);
    std::uint64_t allocations = 0;
    float dx = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        director.dispatchTouch(TouchPhase::Moved, scene.point + Vec2{dx, 0});
        allocations += scope.count();
        // Runs through 0 to 11 and starts again, so each move differs from the last and stays near
        // the claimer.
        dx = dx > 10 ? 0 : dx + 1;
    }
    if (scene.moved != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("the claiming listener missed moves");
    report(state, 1, allocations);
}
BENCHMARK(BM_TouchMove)->ArgName("mode")->Arg(Bare)->Arg(HitTest);

} // namespace

BENCHMARK_MAIN();
