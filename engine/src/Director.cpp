// SPDX-License-Identifier: MIT
#include "engine/Director.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Trace.h"

namespace engine {

namespace {
// Keeps the running scene and drives each frame: the main loop advances time, runs posted work,
// updates and actions, switches scenes, draws, then runs the after-draw callbacks. A scene asked
// for is only noted in next_ and takes over inside the loop, between actions and drawing. A
// TransitionFade becomes the running scene itself and holds the outgoing and incoming ones until
// transitionFinished hands over to the latter.
GLContextAttrs g_contextAttrs;

void traceScene(Scene* scene, const char* phase) {
    if (traceSink())
        trace("scene", {{"layer", scene->layerClassName()}, {"phase", phase}});
}
} // namespace

void notifySceneEnter(Scene* scene) {
    traceScene(scene, "enter");
    scene->onEnter();
}
void notifySceneEntered(Scene* scene) {
    traceScene(scene, "entered");
    scene->onEnterTransitionDidFinish();
}
void notifySceneExitStart(Scene* scene) {
    scene->onExitTransitionDidStart();
}
void notifySceneExit(Scene* scene) {
    traceScene(scene, "exit");
    scene->onExit();
}

GLView* GLView::create(std::string name) {
    auto* view = new GLView();
    view->name_ = std::move(name);
    view->autorelease();
    return view;
}

void GLView::setGLContextAttrs(GLContextAttrs attrs) {
    g_contextAttrs = attrs;
}
GLContextAttrs GLView::glContextAttrs() {
    return g_contextAttrs;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width > 0 && height > 0)
        design_ = {width, height};
}

// Scales frame pixels to design units and flips y, since pixels count down from the top and design
// points up from the bottom. With a 1920 x 1280 frame and a 960 x 640 design, pixel (480, 320)
// becomes (240, 480).
Vec2 GLView::pixelsToDesign(Vec2 pixel) const {
    if (frame_.width <= 0 || frame_.height <= 0)
        return {};
    return {pixel.x * design_.width / frame_.width,
            design_.height - pixel.y * design_.height / frame_.height};
}

Director::Director(Engine& engine) : engine_(engine) {}
Director::~Director() {
    purge();
}

void Director::setOpenGLView(GLView* view) {
    view_ = view;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0)
        interval_ = seconds;
}

Size Director::visibleSize() const {
    return view_ ? view_->visibleSize() : Size{960, 640};
}
Vec2 Director::visibleOrigin() const {
    return view_ ? view_->visibleOrigin() : Vec2{};
}

void Director::runWithScene(Scene* scene) {
    // Only for the first scene: once one is running, changes go through replaceScene.
    if (!scene || running_)
        return;
    next_ = scene;
}

void Director::replaceScene(Scene* scene) {
    if (scene)
        next_ = scene;
}

Scene* Director::runningScene() const {
    return running_.get();
}

Scene* Director::shownScene() const {
    if (auto* t = dynamic_cast<TransitionFade*>(running_.get()))
        return t->incoming();
    return running_.get();
}

bool Director::isInTransition() const {
    return dynamic_cast<TransitionFade*>(running_.get()) != nullptr;
}

void Director::end(int status) {
    // The first status wins. HostLoop::frame calls this on every frame while the backend is
    // closed, and that must not replace an earlier status.
    if (ended_)
        return;
    ended_ = true;
    exitStatus_ = status;
    trace("exit", {{"status", status}});
}

void Director::setNextScene() {
    // Taken out before any callback runs, so a scene requested from onEnter or onExit waits in
    // next_ for a later frame.
    RefPtr<Scene> next = std::move(next_);
    RefPtr<Scene> old = running_;
    next->director_ = this;
    if (auto* transition = dynamic_cast<TransitionFade*>(next.get())) {
        // The old scene gets no exit calls here; the transition keeps it.
        transition->out_ = old;
        running_ = next;
        transition->onEnter();
        return;
    }
    running_ = next;
    if (old) {
        notifySceneExitStart(old.get());
        notifySceneExit(old.get());
    }
    notifySceneEnter(next.get());
    notifySceneEntered(next.get());
}

void Director::transitionFinished(TransitionFade* transition) {
    // A transition that is no longer the running scene must not put its incoming scene on show.
    if (!transition || running_.get() != transition)
        return;
    RefPtr<Scene> hold = running_; // we are inside the transition's own action
    running_ = transition->in_;
    transition->onExit();
}

void Director::mainLoop() {
    if (!animating_ || ended_)
        return;
    // Game time moves by the fixed interval, however long the frame really took.
    time_ += interval_;
    ++frames_;
    engine_.mainThread().drain();
    engine_.runUpdates(interval_);
    engine_.actions().update(interval_);
    // A request made during a transition waits here, and a later one replaces it.
    if (next_ && !isInTransition())
        setNextScene();
    engine_.backend().drawFrame(*this);
    if (!afterDraw_.empty()) {
        // Moved out first, so a callback that calls afterNextDraw again is queued for the next
        // frame, not added to the list being walked.
        auto pending = std::move(afterDraw_);
        afterDraw_.clear();
        for (auto& fn : pending)
            fn();
    }
    AutoreleasePool::drain();
}

void Director::afterNextDraw(std::function<void()> fn) {
    afterDraw_.push_back(std::move(fn));
}

void Director::dispatchTouch(TouchPhase phase, Vec2 designPoint) {
    if (isInTransition() || !running_)
        return;
    engine_.events().dispatchTouch(phase, designPoint, shownScene());
}

void Director::dispatchKeyReleased(KeyCode key) {
    if (isInTransition() || !running_)
        return;
    engine_.events().dispatchKeyReleased(key, shownScene());
}

void Director::purge() {
    next_.reset();
    if (RefPtr<Scene> scene = std::move(running_)) {
        // Both scenes of an unfinished transition may be running, so they are exited before the
        // transition itself.
        if (auto* t = dynamic_cast<TransitionFade*>(scene.get())) {
            if (t->incoming()->isRunning())
                t->incoming()->onExit();
            if (t->outgoing() && t->outgoing()->isRunning())
                t->outgoing()->onExit();
        }
        if (scene->isRunning())
            scene->onExit();
    }
    afterDraw_.clear();
    AutoreleasePool::drain();
}

} // namespace engine
