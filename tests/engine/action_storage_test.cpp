// SPDX-License-Identifier: MIT
#include "ActionStorage.h"
#include "TestEngine.h"
#include "engine/Action.h"
#include "engine/Scene.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

using namespace engine;
using testing_support::TestEngine;

namespace {

// Which action of a running tree a holder keeps past the engine's end.
struct Held {
    const char* name;
    // Runs an action on `node` and returns the one to hold (the action or one of its parts).
    std::function<FiniteTimeAction*(Node* node)> run;
    double duration;
};

class HeldPastTheEngine : public ::testing::TestWithParam<Held> {};

TEST_P(HeldPastTheEngine, StaysUsableAndIsFreedWithItsLastHolder) {
    RefPtr<FiniteTimeAction> held;
    {
        auto env = std::make_unique<TestEngine>();
        Scene* scene = Scene::create();
        Node* node = Node::create();
        scene->addChild(node);
        env->runScene(scene);
        held = GetParam().run(node);
        env->frames(3);
    } // the engine, its tree and its action manager end here
    ASSERT_TRUE(held);
    EXPECT_EQ(held->referenceCount(), 1u);
    EXPECT_DOUBLE_EQ(held->duration(), GetParam().duration);
    held.reset(); // the address sanitizer's build checks the slot and the storage are freed
}

INSTANTIATE_TEST_SUITE_P(
    Actions, HeldPastTheEngine,
    ::testing::Values(
        Held{"action",
             [](Node* node) -> FiniteTimeAction* {
                 return static_cast<FiniteTimeAction*>(node->runAction(MoveBy::create(2, {10, 0})));
             },
             2},
        Held{"sequence_part",
             [](Node* node) -> FiniteTimeAction* {
                 auto* part = RotateBy::create(1, 90);
                 node->runAction(Sequence::create({Delay::create(0.5), part}));
                 return part;
             },
             1},
        Held{"repeat_forever_inner",
             [](Node* node) -> FiniteTimeAction* {
                 auto* inner = Spawn::create({ScaleTo::create(0.2, 2), FadeTo::create(0.4, 0)});
                 node->runAction(RepeatForever::create(inner));
                 return inner;
             },
             0.4}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ActionStorage, SlotsOfFreedActionsAreTakenAgain) {
    TestEngine env;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    env.runScene(scene);
    const ActionStorage& storage = ActionStorage::current();
    const std::size_t before = storage.liveSlots();

    auto batch = [&] {
        std::set<const void*> addresses;
        for (int i = 0; i < 200; ++i)
            addresses.insert(node->runAction(
                Sequence::create({MoveBy::create(0.1, {1, 0}), TintTo::create(0.1, 255, 0, 0)})));
        EXPECT_GT(storage.liveSlots(), before + 200 * 3);
        env.frames(10); // all finish (0.2 s); the manager and the autorelease pool let go of them
        EXPECT_EQ(storage.liveSlots(), before);
        return addresses;
    };
    const auto first = batch();
    EXPECT_EQ(batch(), first);
}

} // namespace
