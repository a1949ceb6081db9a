// SPDX-License-Identifier: MIT
#include "TestEngine.h"
#include "engine/Action.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestEngine;

namespace {

// Checks how the director passes from one scene to the next through a fade, stops and restarts
// time, records its end, and how a view maps pixels. Layers in the scenes write their
// notifications with the frame number into one shared journal, and a shared counter tells how many
// of them are alive. Tests step the engine, then compare both with exact values. A frame lasts
// 1/30 s, so a 0.5 s fade takes 15 frames.
std::vector<std::string> g_journal;
int g_alive = 0;

// Writes every notification it gets into the journal, with the frame it came in.
class JournalLayer : public Layer {
public:
    static JournalLayer* create(std::string label) {
        JournalLayer* layer = createAutoreleased<JournalLayer>();
        layer->label_ = std::move(label);
        return layer;
    }
    // With the destructor this counts the living layers, so a test can tell a freed scene from one
    // merely detached.
    JournalLayer() { ++g_alive; }
    ~JournalLayer() override { --g_alive; }
    void onEnter() override {
        Layer::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        Layer::onEnterTransitionDidFinish();
        note("entered");
    }
    void onExitTransitionDidStart() override {
        Layer::onExitTransitionDidStart();
        note("exit-start");
    }
    void onExit() override {
        Layer::onExit();
        note("exit");
    }
    // The frame is read from the current engine's director at the moment of the call: A entering
    // in the first frame gives "A enter @1".
    void note(const std::string& what) {
        g_journal.push_back(label_ + " " + what + " @" +
                            std::to_string(Engine::current().director().frameCount()));
    }

private:
    std::string label_;
};

Scene* sceneWith(Layer* layer) {
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

class Transitions : public ::testing::Test {
protected:
    void SetUp() override {
        g_journal.clear();
        g_alive = 0;
    }
    TestEngine env;
};

// Every scene the director runs, the fade and the scene it brings in included, knows the
// director, so its nodes reach their engine through it.
TEST_F(Transitions, EveryRunSceneKnowsItsDirector) {
    RefPtr<Scene> first = sceneWith(JournalLayer::create("A"));
    RefPtr<Scene> incoming = sceneWith(JournalLayer::create("B"));
    EXPECT_EQ(first->director(), nullptr) << "not run yet";
    env.runScene(first.get());
    auto* fade = TransitionFade::create(0.5, incoming.get());
    env.director().replaceScene(fade);
    // A replacement takes effect at the end of a frame, so the fade needs this one to start.
    env.frames(1);
    ASSERT_TRUE(env.director().isInTransition());
    EXPECT_EQ(fade->director(), &env.director());
    for (Scene* scene : {first.get(), incoming.get()}) {
        EXPECT_EQ(scene->director(), &env.director());
        ASSERT_EQ(scene->children().size(), 1u);
        EXPECT_EQ(&scene->children().front()->engine(), &env.engine());
    }
}

TEST_F(Transitions, NotificationsArriveInOrderAndOnTime) {
    env.runScene(sceneWith(JournalLayer::create("A")));
    env.director().replaceScene(TransitionFade::create(0.5, sceneWith(JournalLayer::create("B"))));
    env.frames(1); // the transition starts at the end of frame 2
    EXPECT_TRUE(env.director().isInTransition());
    env.frames(15);
    EXPECT_FALSE(env.director().isInTransition());
    // The fade starts in frame 2 and ends 15 frames later, in frame 17. A hears that it is leaving
    // before B enters, and exits before B hears that the transition is finished.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"A enter @1", "A entered @1", "A exit-start @2",
                                                   "B enter @2", "A exit @17", "B entered @17"}));
    // The outgoing scene is gone once the fade is over.
    env.frames(1);
    EXPECT_EQ(g_alive, 1);
}

TEST_F(Transitions, TheTraceNamesEachSceneByItsLayerClass) {
    env.runScene(sceneWith(JournalLayer::create("A")));
    env.director().replaceScene(TransitionFade::create(0.5, sceneWith(JournalLayer::create("B"))));
    env.advance(1);
    std::vector<std::string> phases;
    for (const auto& e : env.eventsNamed("scene"))
        phases.push_back(e.field("layer") + ":" + e.field("phase"));
    // Both layers share one class, so position tells them apart: the third and the last entry are
    // B's, the others A's. The start of A's exit leaves no entry.
    EXPECT_EQ(phases, (std::vector<std::string>{"JournalLayer:enter", "JournalLayer:entered",
                                                "JournalLayer:enter", "JournalLayer:exit",
                                                "JournalLayer:entered"}));
}

TEST_F(Transitions, NoInputReachesEitherSceneDuringTheFade) {
    int touches = 0;
    auto addListener = [&](Layer* layer) {
        auto* listener = TouchListener::create();
        listener->onTouchBegan = [&](const Touch&) {
            return ++touches, true;
        };
        env.engine().events().addListenerWithSceneGraphPriority(listener, layer);
        return layer;
    };
    env.runScene(sceneWith(addListener(Layer::create())));
    env.director().replaceScene(
        TransitionFade::create(0.5, sceneWith(addListener(Layer::create()))));
    env.frames(1);
    env.touch(TouchPhase::Began, {10, 10});
    env.director().dispatchKeyReleased(KeyCode::Back);
    EXPECT_EQ(touches, 0);
    // These are the 15 frames left of the fade, so the next touch comes right after its end and
    // reaches one scene's listener, not both.
    env.advance(0.5);
    env.touch(TouchPhase::Began, {10, 10});
    EXPECT_EQ(touches, 1);
}

TEST_F(Transitions, ASceneReplacedInTheMiddleOfItsSequencesIsFreedAndGoesQuiet) {
    auto* a = JournalLayer::create("A");
    int callbacks = 0;
    a->runAction(RepeatForever::create(
        Sequence::create({Delay::create(0.1), CallFunc::create([&] { ++callbacks; })})));
    Node* child = Node::create();
    a->addChild(child);
    // Nine frames of 1/30 s after frame 1 give frame 10, which comes after the replacement is
    // asked for. The captured pointer holds no reference, so it does not keep A alive.
    child->runAction(
        Sequence::create({Delay::create(0.3), CallFunc::create([a] { a->note("late"); })}));
    env.runScene(sceneWith(a));
    env.advance(0.25);
    env.director().replaceScene(TransitionFade::create(0.5, sceneWith(JournalLayer::create("B"))));
    env.advance(2);
    const int afterExit = callbacks;
    env.advance(1);
    EXPECT_EQ(callbacks, afterExit);
    EXPECT_EQ(g_alive, 1) << "only B is left";
    EXPECT_NE(std::find(g_journal.begin(), g_journal.end(), "A late @10"), g_journal.end())
        << "sequences run on during the fade";
}

TEST_F(Transitions, AReplacementAskedForDuringAFadeWaitsForItsEnd) {
    env.runScene(sceneWith(JournalLayer::create("A")));
    env.director().replaceScene(TransitionFade::create(0.5, sceneWith(JournalLayer::create("B"))));
    env.frames(2);
    env.director().replaceScene(sceneWith(JournalLayer::create("C")));
    env.advance(1);
    // C enters in the frame in which the first fade ends, 2 + 15 = 17, and has no fade of its own.
    EXPECT_EQ(g_journal.back(), "C entered @17");
    EXPECT_EQ(g_alive, 1);
}

TEST_F(Transitions, StoppingTheFrameLoopFreezesTimeUntilItRestarts) {
    auto* a = JournalLayer::create("A");
    env.runScene(sceneWith(a));
    a->runAction(
        Sequence::create({Delay::create(0.5), CallFunc::create([a] { a->note("fired"); })}));
    env.director().stopAnimation();
    env.advance(2);
    EXPECT_EQ(g_journal.size(), 2u);
    env.director().startAnimation();
    env.advance(0.5);
    // The frame count stood still too: frame 1 plus 15 frames for the delay is 16, with none of
    // the stopped 2 s in it.
    EXPECT_EQ(g_journal.back(), "A fired @16");
}

TEST(Director, EndingRecordsTheStatusOnce) {
    TestEngine env;
    env.director().end(0);
    // The second call changes nothing: the status stays 0 and no second event is recorded.
    env.director().end(5);
    EXPECT_TRUE(env.director().hasEnded());
    EXPECT_EQ(env.director().exitStatus(), 0);
    ASSERT_EQ(env.eventsNamed("exit").size(), 1u);
    EXPECT_EQ(env.eventsNamed("exit")[0].field("status"), "0");
}

TEST(Director, ViewMapsWindowPixelsOntoTheWholeDesignArea) {
    TestEngine env;
    auto* view = GLView::create("thisGame");
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::ExactFit);
    view->setFrameSize({1920, 1080}); // another aspect ratio: each axis scales on its own
    // Window y grows downwards and design y upwards, so the top left pixel gets y 640. Pixel (960,
    // 540) gives x 960 * 960/1920 = 480 and y 640 - 540 * 640/1080 = 320.
    EXPECT_EQ(view->pixelsToDesign({0, 0}), (Vec2{0, 640}));
    EXPECT_EQ(view->pixelsToDesign({1920, 1080}), (Vec2{960, 0}));
    EXPECT_EQ(view->pixelsToDesign({960, 540}), (Vec2{480, 320}));
    EXPECT_EQ(view->visibleSize(), (Size{960, 640}));
}

} // namespace
