// SPDX-License-Identifier: MIT
#include "TestEngine.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestEngine;

namespace {

// Checks who hears a touch, key or acceleration event, in which order, and when a listener falls
// silent. The fixture runs one scene, and the tests hang nodes with listeners into it, send
// touches through the test engine and compare the journal that the listeners share. A touch goes
// from the topmost drawn node down until a listener claims and swallows it; its later phases go to
// the claimers. Menus and web views are tested through the same dispatcher, by their press counts
// and recorded events.
class Touches : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        env.runScene(scene);
    }

    // A listener on `node` that writes "label:phase" into the journal and claims the touch
    // when `claims` is set.
    TouchListener* listen(Node* node, const std::string& label, bool claims, bool swallows) {
        auto* l = TouchListener::create();
        l->swallowTouches = swallows;
        // The note is written before the answer is given, so a listener that declines the touch
        // still leaves its "began" in the journal.
        l->onTouchBegan = [this, label, claims](const Touch&) {
            journal.push_back(label + ":began");
            return claims;
        };
        l->onTouchMoved = [this, label](const Touch&) {
            journal.push_back(label + ":moved");
        };
        l->onTouchEnded = [this, label](const Touch&) {
            journal.push_back(label + ":ended");
        };
        l->onTouchCancelled = [this, label](const Touch&) {
            journal.push_back(label + ":cancelled");
        };
        env.engine().events().addListenerWithSceneGraphPriority(l, node);
        return l;
    }
    Node* child(Node* parent, int z, float globalZ = 0) {
        Node* n = Node::create();
        n->setGlobalZOrder(globalZ);
        parent->addChild(n, z);
        return n;
    }
    // A one-item menu at (100, 100) whose item counts its presses.
    MenuItemImage* menuButton(int& presses) {
        env.writePicture("button.png", 40, 40);
        auto* item = MenuItemImage::create("button.png", "button.png",
                                           [&presses](MenuItemImage*) { ++presses; });
        item->setPosition(100, 100);
        scene->addChild(Menu::create({item}));
        return item;
    }
    void gesture() {
        env.touch(TouchPhase::Began, {1, 1});
        env.touch(TouchPhase::Moved, {2, 2});
        env.touch(TouchPhase::Ended, {3, 3});
    }

    TestEngine env;
    Scene* scene = nullptr;
    std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

TEST_F(Touches, TopmostDrawnNodeHearsFirst) {
    // Drawing order: local z among siblings, children above their parent unless their z is
    // negative, and global z above everything.
    Node* low = child(scene, 0);
    Node* high = child(scene, 5);
    Node* highChild = child(high, 1);
    Node* behindHigh = child(high, -1);
    Node* lowButGlobal = child(low, 0, 10);
    // Has the same z as `high` but was added later, so it is drawn after `high` and its whole
    // subtree.
    Node* sameZLater = child(scene, 5);
    for (auto [node, label] : {std::pair{low, "low"},
                               {high, "high"},
                               {highChild, "highChild"},
                               {behindHigh, "behindHigh"},
                               {lowButGlobal, "global"},
                               {sameZLater, "sameZLater"}})
        listen(node, label, false, false);
    env.touch(TouchPhase::Began, {1, 1});
    // Drawn from first to last: low, behindHigh, high, highChild, sameZLater, global. The touch
    // takes the reverse way, and since no listener claims it, it gets to the last one.
    EXPECT_EQ(journal, (Journal{"global:began", "sameZLater:began", "highChild:began", "high:began",
                                "behindHigh:began", "low:began"}));
}

TEST_F(Touches, ChangingZOrderReordersListeners) {
    Node* a = child(scene, 1);
    Node* b = child(scene, 2);
    listen(a, "a", false, false);
    listen(b, "b", false, false);
    // Lifts `a` from below `b` (1 against 2) to above it, after both listeners were registered, so
    // their order has to be worked out again.
    a->setLocalZOrder(3);
    env.touch(TouchPhase::Began, {1, 1});
    EXPECT_EQ(journal, (Journal{"a:began", "b:began"}));
}

TEST_F(Touches, FixedPrioritiesComeBeforeAndAfterTheSceneGraph) {
    auto fixed = [&](int priority, const std::string& label) {
        auto* l = TouchListener::create();
        l->onTouchBegan = [this, label](const Touch&) {
            return journal.push_back(label), false;
        };
        env.engine().events().addListenerWithFixedPriority(l, priority);
    };
    fixed(5, "+5");
    listen(child(scene, 0), "node", false, false);
    fixed(-1, "-1");
    fixed(-7, "-7");
    env.touch(TouchPhase::Began, {1, 1});
    // Lower numbers come first: negative ones run before the node listeners and positive ones
    // after them. The order of registration, which began with +5, plays no part.
    EXPECT_EQ(journal, (Journal{"-7", "-1", "node:began", "+5"}));
}

struct ClaimCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    bool topClaims, topSwallows, bottomClaims;
    Journal expected;
};

class Claims : public Touches, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(Claims, OnlyClaimersGetMovesAndEndsAndSwallowingStopsTheRest) {
    const ClaimCase& c = GetParam();
    Node* bottom = child(scene, 0);
    Node* top = child(scene, 1);
    listen(top, "top", c.topClaims, c.topSwallows);
    listen(bottom, "bottom", c.bottomClaims, false);
    gesture();
    EXPECT_EQ(journal, c.expected);
}

// Swallowing counts only together with a claim: in the third case `top` has it set but declines,
// so `bottom` still hears the touch and gets the rest of it alone. When nobody claims, both hear
// the beginning and the move and the end go nowhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, Claims,
    ::testing::Values(
        ClaimCase{"SwallowedByTop", true, true, true, {"top:began", "top:moved", "top:ended"}},
        ClaimCase{"ClaimedByBothWithoutSwallowing",
                  true,
                  false,
                  true,
                  {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended",
                   "bottom:ended"}},
        ClaimCase{"DeclinedByTopWhichSwallows",
                  false,
                  true,
                  true,
                  {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
        ClaimCase{"ClaimedByNobody", false, false, false, {"top:began", "bottom:began"}}),
    [](const auto& claimInfo) { return std::string(claimInfo.param.name); });

TEST_F(Touches, CancelGoesToTheClaimers) {
    listen(child(scene, 0), "n", true, true);
    env.touch(TouchPhase::Began, {1, 1});
    env.touch(TouchPhase::Cancelled, {1, 1});
    env.touch(TouchPhase::Moved, {1, 1}); // after the end nothing more arrives
    EXPECT_EQ(journal, (Journal{"n:began", "n:cancelled"}));
}

TEST_F(Touches, ListenersOfNodesNotRunningAreNotCalled) {
    // No parent holds this node, so the reference here keeps it alive until the end of the test.
    RefPtr<Node> detached(Node::create());
    listen(detached.get(), "detached", true, true);
    listen(child(scene, 0), "inTree", true, true);
    env.touch(TouchPhase::Began, {1, 1});
    EXPECT_EQ(journal, (Journal{"inTree:began"}));
}

TEST_F(Touches, ANodeLeavingTheTreeTakesItsListenersAlong) {
    Node* n = child(scene, 0);
    listen(n, "n", true, true);
    env.touch(TouchPhase::Began, {1, 1});
    // The node has claimed the touch and leaves while it is still going on, so the end must find
    // no listener. It had the only one, which brings the count to 0.
    n->removeFromParent();
    env.touch(TouchPhase::Ended, {1, 1});
    EXPECT_EQ(journal, (Journal{"n:began"}));
    EXPECT_EQ(env.engine().events().listenerCount(), 0u);
}

TEST_F(Touches, AHandlerRemovingListenersDuringDispatchIsSafe) {
    Node* bottom = child(scene, 0);
    Node* top = child(scene, 1);
    auto* l = TouchListener::create();
    l->onTouchBegan = [&](const Touch&) {
        journal.push_back("top:began");
        bottom->removeFromParent(); // frees the node and its listener mid-dispatch
        return false;
    };
    env.engine().events().addListenerWithSceneGraphPriority(l, top);
    // The bottom node is due to hear this same touch after the top one, so its listener is removed
    // while its turn is still to come.
    listen(bottom, "bottom", true, false);
    env.touch(TouchPhase::Began, {1, 1});
    env.frames(1);
    EXPECT_EQ(journal, (Journal{"top:began"}));
}

TEST_F(Touches, RemoveAllSilencesEveryListenerIncludingMenus) {
    int presses = 0;
    menuButton(presses);
    // Claims without swallowing, so the menu button gets its press whichever of the two is drawn
    // on top.
    listen(child(scene, 0), "n", true, false);
    env.touch(TouchPhase::Began, {100, 100});
    env.touch(TouchPhase::Ended, {100, 100});
    EXPECT_EQ(presses, 1);
    env.engine().events().removeAllEventListeners();
    journal.clear();
    env.touch(TouchPhase::Began, {100, 100});
    env.touch(TouchPhase::Ended, {100, 100});
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Touches, AMenuItemFiresOnlyWhenReleasedOnIt) {
    int presses = 0;
    MenuItemImage* item = menuButton(presses);
    env.touch(TouchPhase::Began, {100, 100});
    EXPECT_TRUE(item->isSelected());
    // Moving off the item takes its selection away, and the release out there counts as no press
    // although the touch began on the item.
    env.touch(TouchPhase::Moved, {300, 300});
    EXPECT_FALSE(item->isSelected());
    env.touch(TouchPhase::Ended, {300, 300});
    EXPECT_EQ(presses, 0);
    item->setEnabled(false);
    env.touch(TouchPhase::Began, {100, 100});
    env.touch(TouchPhase::Ended, {100, 100});
    EXPECT_EQ(presses, 0);
}

// A web view hears its presses through the dispatcher, in the drawing order like any listener:
// one that reaches it opens its address once and goes no further; a node above it that swallows
// the press keeps it shut.
TEST_F(Touches, AWebViewOpensItsAddressWhenAPressReachesIt) {
    struct Case {
        const char* what;
        // Changes the tree after the web view is in place and before the touch. Left empty where
        // the plain arrangement is wanted.
        std::function<void(Node* holder, WebView* web)> arrange;
        Vec2 at;
        std::size_t opened;
        Journal heard;
    };
    // What the node underneath hears when neither the web view nor a node above it keeps the
    // touch.
    const Journal belowHeardAll = {"below:began", "below:moved", "below:ended"};
    const Case cases[] = {
        {"a press on it", {}, {200, 200}, 1, {}},
        {"a press beside it", {}, {400, 400}, 0, belowHeardAll},
        {"under a node that claims and swallows",
         [this](Node* holder, WebView*) { listen(child(holder, 1), "above", true, true); },
         {200, 200},
         0,
         {"above:began", "above:moved", "above:ended"}},
        {"under a node that only looks",
         [this](Node* holder, WebView*) { listen(child(holder, 1), "above", false, true); },
         {200, 200},
         1,
         {"above:began"}},
        {"hidden",
         [](Node*, WebView* web) { web->setVisible(false); },
         {200, 200},
         0,
         belowHeardAll},
        {"in a hidden parent",
         [](Node* holder, WebView*) { holder->setVisible(false); },
         {200, 200},
         0,
         belowHeardAll},
        {"taken out of the tree and put back",
         [](Node* holder, WebView* web) {
             // Leaving the parent can drop the last reference to the web view, so one is held
             // until it is back in the tree.
             RefPtr<WebView> keep(web);
             web->removeFromParent();
             holder->addChild(web);
         },
         {200, 200},
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* holder = child(scene, 0);
        // Lies under the holder with z -1 and swallows nothing. It stays out of the journal when
        // the web view takes the press, even where the node above has only looked.
        listen(child(scene, -1), "below", true, false);
        WebView* web = WebView::create();
        web->loadURL("https://a.example/page");
        web->setContentSize({100, 100});
        web->setPosition(200, 200);
        holder->addChild(web);
        // Calling an empty std::function would throw.
        if (c.arrange)
            c.arrange(holder, web);
        env.clearEvents();
        journal.clear();
        env.touch(TouchPhase::Began, c.at);
        // The finger shifts by 5 between press and release, and the three phases together must
        // still open the address just once.
        env.touch(TouchPhase::Moved, {c.at.x + 5, c.at.y});
        env.touch(TouchPhase::Ended, {c.at.x + 5, c.at.y});
        const auto opened = env.eventsNamed("open-url");
        ASSERT_EQ(opened.size(), c.opened);
        if (!opened.empty()) {
            EXPECT_EQ(opened[0].field("url"), "https://a.example/page");
        }
        EXPECT_EQ(journal, c.heard);
        // Clears the tree for the next case; a "below" left over from this one would write into
        // the journal again.
        scene->removeAllChildren();
    }
}

TEST_F(Touches, KeysReachEveryRunningKeyboardListener) {
    std::vector<KeyCode> keys;
    auto* l = KeyboardListener::create();
    l->onKeyReleased = [&](KeyCode k) {
        keys.push_back(k);
    };
    env.engine().events().addListenerWithSceneGraphPriority(l, child(scene, 0));
    // Keys have no claim: the handler returns nothing, and the one listener gets both keys in the
    // order sent.
    env.director().dispatchKeyReleased(KeyCode::Back);
    env.director().dispatchKeyReleased(KeyCode::Backspace);
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Backspace}));
}

TEST_F(Touches, AccelerationArrivesOnlyWhileSwitchedOn) {
    int samples = 0;
    env.engine().events().addListenerWithSceneGraphPriority(
        AccelerationListener::create([&](const Acceleration&) { ++samples; }), child(scene, 0));
    // The accelerometer is still off here, so this sample is dropped. The same call after
    // switching it on gives the one sample counted.
    env.engine().events().dispatchAcceleration({}, env.engine().director().shownScene());
    env.engine().setAccelerometerEnabled(true);
    env.engine().events().dispatchAcceleration({}, env.engine().director().shownScene());
    EXPECT_EQ(samples, 1);
}

} // namespace
