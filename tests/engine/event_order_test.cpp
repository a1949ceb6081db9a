// SPDX-License-Identifier: MIT
#include "TestEngine.h"
#include "engine/Events.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestEngine;

namespace {

using Journal = std::vector<std::string>;

class EventOrder : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        env.runScene(scene);
    }
    Node* child(int localZ, float globalZ) {
        Node* n = Node::create();
        n->setGlobalZOrder(globalZ);
        scene->addChild(n, localZ);
        return n;
    }
    void listenTouch(Node* node, const std::string& label) {
        auto* l = TouchListener::create();
        l->onTouchBegan = [this, label](const Touch&) {
            journal.push_back(label);
            return false;
        };
        env.engine().events().addListenerWithSceneGraphPriority(l, node);
    }

    TestEngine env;
    Scene* scene = nullptr;
    Journal journal;
};

// A handler that dispatches another event: each dispatch keeps its own list, so the outer one
// goes on with its own listeners once the inner one is done.
TEST_F(EventOrder, ADispatchInsideAHandlerLeavesTheOuterListIntact) {
    Node* node = child(0, 0);
    listenTouch(node, "touch");
    for (const char* label : {"first key", "second key"}) {
        auto* keys = KeyboardListener::create();
        keys->onKeyReleased = [this, label](KeyCode) {
            journal.push_back(label);
            if (journal.size() == 1)
                env.touch(TouchPhase::Began, {1, 1});
        };
        env.engine().events().addListenerWithSceneGraphPriority(keys, node);
    }
    env.director().dispatchKeyReleased(KeyCode::Back);
    env.touch(TouchPhase::Ended, {1, 1});
    // Node listeners of one node: the newest first.
    EXPECT_EQ(journal, (Journal{"second key", "touch", "first key"}));
}

// The drawing order decides who hears a touch first: local z within the tree, and a global z
// above all of it; the order is worked out again after each change of the tree.
TEST_F(EventOrder, TouchesFollowTheDrawingOrderThroughTreeChanges) {
    Node* low = child(5, 0);
    Node* high = child(0, 0);
    listenTouch(low, "low");
    listenTouch(high, "high");
    env.touch(TouchPhase::Began, {1, 1});
    EXPECT_EQ(journal, (Journal{"low", "high"})); // local z 5 is drawn last, so on top

    journal.clear();
    high->setGlobalZOrder(1);
    env.touch(TouchPhase::Began, {1, 1});
    EXPECT_EQ(journal, (Journal{"high", "low"}));

    journal.clear();
    high->setGlobalZOrder(0);
    high->setLocalZOrder(9);
    env.touch(TouchPhase::Began, {1, 1});
    EXPECT_EQ(journal, (Journal{"high", "low"}));

    journal.clear();
    high->setLocalZOrder(-1);
    env.touch(TouchPhase::Began, {1, 1});
    EXPECT_EQ(journal, (Journal{"low", "high"}));
}

} // namespace
