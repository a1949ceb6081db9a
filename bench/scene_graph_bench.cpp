// SPDX-License-Identifier: MIT
// One frame of a running scene whose tree has N nodes, a tenth of them moving back and forth.

#include "AllocationCounter.h"
#include "BenchEngine.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <optional>

using namespace engine;

namespace {

// Scene and layer, then groups of a parent with nine children, then loose leaves: `total`
// nodes in all. Every tenth group member, never a group parent, runs a back-and-forth move.
Scene* buildScene(int total, int& moving) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    const int rest = total - 2;
    const int groups = rest / 10;
    moving = 0;
    auto setUp = [&](Node* node, int k) {
        node->setContentSize({40, 40});
        node->setAnchorPoint({0.5f, 0.5f});
        node->setPosition(static_cast<float>(k % 24) * 40, static_cast<float>(k / 24 % 16) * 40);
        node->setRotation(static_cast<float>(k % 5));
        if (k % 10 == 5) {
            const double half = 0.5 + (k % 7) * 0.1; // so the turns do not share a frame
            node->runAction(RepeatForever::create(
                Sequence::create({MoveBy::create(half, {20, 0}), MoveBy::create(half, {-20, 0})})));
            ++moving;
        }
    };
    int k = 0;
    for (int g = 0; g < groups; ++g) {
        Node* parent = Node::create();
        setUp(parent, k++);
        layer->addChild(parent, g % 3);
        for (int c = 0; c < 9; ++c) {
            Node* child = Node::create();
            setUp(child, k++);
            parent->addChild(child, c % 2 ? -1 : 1);
        }
    }
    while (k < rest) {
        Node* leaf = Node::create();
        setUp(leaf, k++);
        layer->addChild(leaf);
    }
    return scene;
}

// What a drawing backend has to do each frame, minus the drawing: visit the visible tree in
// drawing order and work out every node's world transform and box.
class VisitingBackend final : public Backend {
public:
    void pollEvents() override {}
    bool closed() const override { return false; }
    void dispatchInput(Director&) override {}
    void present() override {}
    void drawFrame(Director& director) override {
        if (Scene* scene = director.shownScene())
            visit(scene, AffineTransform::identity());
        benchmark::DoNotOptimize(checksum_);
    }
    std::optional<Image> readFrame() override { return std::nullopt; }
    AudioOutput& audio() override { return quiet_.audio(); }
    void openUrl(const std::string&) override {}
    void log(std::string_view) override {}

private:
    void visit(Node* node, const AffineTransform& parent) {
        if (!node->isVisible())
            return;
        const AffineTransform world = parent.concat(node->nodeToParentTransform());
        const auto& children = node->sortedChildren();
        std::size_t i = 0;
        for (; i < children.size() && children[i]->localZOrder() < 0; ++i)
            visit(children[i], world);
        const Size size = node->contentSize();
        checksum_ += world.apply(Rect{0, 0, size.width, size.height}).origin.x;
        for (; i < children.size(); ++i)
            visit(children[i], world);
    }

    HeadlessBackend quiet_;
    float checksum_ = 0;
};

void runFrames(benchmark::State& state, Backend* backend) {
    const int total = static_cast<int>(state.range(0));
    bench::BenchEngine bench(backend);
    int moving = 0;
    bench.runScene(buildScene(total, moving));
    Director& director = bench.director();
    for (int i = 0; i < 60; ++i) // past the first frame's one-off work
        director.mainLoop();

    std::uint64_t allocations = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        director.mainLoop();
        allocations += scope.count();
    }
    state.counters["nodes"] = total;
    state.counters["moving"] = moving;
    state.counters["per_node"] = benchmark::Counter(
        total, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// The headless frame: updates, actions, the (empty) draw and the autorelease pool.
void BM_SceneGraphFrame(benchmark::State& state) {
    runFrames(state, nullptr);
}
BENCHMARK(BM_SceneGraphFrame)->Arg(300)->Arg(1000);

// The same frame with the whole tree visited as a drawing backend would.
void BM_SceneGraphFrameWithVisit(benchmark::State& state) {
    VisitingBackend backend;
    runFrames(state, &backend);
}
BENCHMARK(BM_SceneGraphFrameWithVisit)->Arg(300)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
