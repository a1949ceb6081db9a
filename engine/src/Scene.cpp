// SPDX-License-Identifier: MIT
#include "engine/Scene.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace engine {

// Creates scenes and layers that cover the visible area, fades from one scene to another, and
// derives short class names from C++ type information. A fade is itself a scene: on entering it
// notes the time, notifies both scenes and runs a delay followed by finish, which reports to the
// director. Its later exit completes the handover, ending the outgoing scene before the incoming
// one is told it has fully entered.
std::string className(const Ref& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it must go back through free.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cuts everything up to the last "::", so "engine::Layer" becomes "Layer".
    if (const auto colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

PhysicsBody* PhysicsBody::createEdgeBox(Size size, PhysicsMaterial material, float borderWidth) {
    auto* body = new PhysicsBody();
    body->size_ = size;
    body->material_ = material;
    body->border_ = borderWidth;
    // The pool takes over the creation reference; a caller that keeps the body must hold its own.
    body->autorelease();
    return body;
}

Scene::~Scene() = default;

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

Scene* Scene::createWithPhysics() {
    Scene* scene = create();
    if (scene)
        scene->world_ = std::make_unique<PhysicsWorld>();
    return scene;
}

namespace {
// Scenes and layers cover the visible area and are placed by their lower-left corner.
void coverScreen(Node& node) {
    node.setIgnoreAnchorForPosition(true);
    node.setAnchorPoint({0.5f, 0.5f});
    node.setContentSize(Engine::exists() ? Engine::current().director().visibleSize()
                                         : Size{960, 640});
}
} // namespace

bool Scene::init() {
    if (!Node::init())
        return false;
    coverScreen(*this);
    return true;
}

// Names the first direct child that is a Layer, or the scene itself when there is none.
std::string Scene::layerClassName() const {
    for (const auto& child : children())
        if (dynamic_cast<const Layer*>(child.get()))
            return className(*child);
    return className(*this);
}

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    if (!Node::init())
        return false;
    coverScreen(*this);
    return true;
}

TransitionFade* TransitionFade::create(double duration, Scene* incoming, Color3B color) {
    if (!incoming)
        return nullptr;
    auto* t = new TransitionFade();
    if (!t->init()) {
        // Not in the pool yet, so the creation reference is given up here.
        t->release();
        return nullptr;
    }
    t->in_ = incoming;
    t->duration_ = duration;
    t->color_ = color;
    t->autorelease();
    return t;
}

double TransitionFade::progress() const {
    // Also keeps a zero duration out of the division below.
    if (finished_ || duration_ <= 0)
        return 1.0;
    // Started at 10 with a duration of 2, a total time of 10.5 gives 0.25.
    const double elapsed = engine().director().totalTime() - startTime_;
    return std::clamp(elapsed / duration_, 0.0, 1.0);
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    startTime_ = engine().director().totalTime();
    // Passed on before the incoming scene is notified, so its nodes can find the engine through
    // it.
    in_->director_ = director_;
    // Scene::onEnter has already made this node running, so the sequence joins the action manager
    // at once.
    runAction(Sequence::create({Delay::create(duration_), CallFunc::create([this] { finish(); })}));
    if (out_)
        notifySceneExitStart(out_.get());
    notifySceneEnter(in_.get());
}

void TransitionFade::finish() {
    finished_ = true;
    engine().director().transitionFinished(this);
}

void TransitionFade::onExit() {
    Scene::onExit();
    if (!finished_)
        return; // engine shutdown: the director exits both scenes itself
    if (out_)
        notifySceneExit(out_.get());
    notifySceneEntered(in_.get());
    // Let go only after the outgoing scene has had its exit call.
    out_.reset();
}

} // namespace engine
