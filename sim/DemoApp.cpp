/*
 * Shows one screen loaded from content and reacts to touches on its button. DemoApp opens the
 * view, puts a DemoLayer into a scene and runs it. The layer loads its nodes once in init(), then
 * creates its timeline and touch listener on entering the tree. A touch goes from the listener to
 * onTouchBegan(), which plays the timeline that onEnter() stored, so onEnter() has to come first.
 */
#include "DemoApp.h"

#include "engine/Engine.h"
#include "engine/Settings.h"

namespace sim {

namespace {
constexpr const char* kSceneFile = "demo/demo.csb";
} // namespace

DemoLayer* DemoLayer::create() {
    return engine::createAutoreleased<DemoLayer>();
}

bool DemoLayer::init() {
    if (!Layer::init())
        return false;
    root_ = engine::content().createNode(kSceneFile);
    addChild(root_.get());
    return true;
}

void DemoLayer::onEnter() {
    Layer::onEnter();
    // Leaving the tree stops actions and drops listeners, so both are set up on every entry.
    timeline_ = engine::content().createTimeline(kSceneFile);
    root_->runAction(timeline_.get());
    auto* listener = engine::TouchListener::create();
    listener->swallowTouches = true;
    listener->onTouchBegan = [this](const engine::Touch& touch) {
        return onTouchBegan(touch);
    };
    engine::events().addListenerWithSceneGraphPriority(listener, this);
}

bool DemoLayer::onTouchBegan(const engine::Touch& touch) {
    engine::Node* button = root_->getChildByName("button");
    // The button is looked up by name on each touch, and a tree without one turns the touch down.
    // Returning false tells the listener that the touch was not taken.
    if (!button || !button->worldBoundingBox().containsPoint(touch.location))
        return false;
    timeline_->play("pulse", false);
    engine::audio().playEffect("demo/click.wav");
    // The default of 0 makes the first tap store 1.
    engine::settings().setInt("demoTaps", engine::settings().getInt("demoTaps", 0) + 1);
    return true;
}

void DemoApp::initGLContextAttrs() {
    engine::GLView::setGLContextAttrs({});
}

bool DemoApp::applicationDidFinishLaunching() {
    engine::Director& director = engine::director();
    // A view that is already set is kept, and only its resolution is changed below.
    if (!director.openGLView())
        director.setOpenGLView(engine::GLView::create("thisGame"));
    director.setAnimationInterval(1.0 / 30);
    director.openGLView()->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ExactFit);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(DemoLayer::create());
    director.runWithScene(scene);
    return true;
}

void DemoApp::applicationDidEnterBackground() {
    engine::director().stopAnimation();
    engine::audio().stopAllEffects();
}

void DemoApp::applicationWillEnterForeground() {
    engine::director().startAnimation();
}

} // namespace sim
