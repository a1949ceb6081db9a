// SPDX-License-Identifier: MIT
#include "engine/Node.h"

#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

// Keeps a tree of nodes in which a parent holds counted references to its children and a child
// points back with a plain pointer. Adding to or detaching from a running parent also sends the
// enter and exit calls, which pass down the tree and connect or disconnect a node's actions,
// updates and listeners. Changes to position, scale, rotation, anchor or size only mark the local
// matrix stale; it is computed at the next request and multiplied up the parent chain for world
// coordinates. Child order is likewise marked stale, and sortChildren rebuilds it.
Node::Node() = default;

Node::~Node() {
    // Children outlive nothing: detach them so none keeps a dangling parent.
    for (auto& child : children_)
        child->parent_ = nullptr;
    // A node may be destroyed when no engine exists, so the engine is fetched only after exists()
    // has confirmed one.
    if (hasListeners_ && Engine::exists())
        Engine::current().events().removeListenersForNode(this);
}

Node* Node::create() {
    return createAutoreleased<Node>();
}

bool Node::init() {
    return true;
}

void Node::markOrderDirty() const {
    bumpSceneGraphRevision();
}

void Node::setPosition(Vec2 p) {
    position_ = p;
    transformDirty_ = true;
}
void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    transformDirty_ = true;
}
void Node::setContentSize(Size size) {
    size_ = size;
    transformDirty_ = true;
}
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_)
        return;
    localZ_ = z;
    // The sorted list belongs to the parent, so the parent is the one marked.
    if (parent_)
        parent_->sortedDirty_ = true;
    markOrderDirty();
}

// Sibling order compares only local z, so the parent's sorted list stays valid and just the graph
// revision moves on.
void Node::setGlobalZOrder(float z) {
    if (z == globalZ_)
        return;
    globalZ_ = z;
    markOrderDirty();
}

void Node::addChild(Node* child, int localZ, std::string name) {
    if (!child)
        return;
    // Set before adding, so that onEnter, which a running parent triggers at once, already sees
    // the name. It stays changed even if the add is then refused.
    child->setName(std::move(name));
    addChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, int tag) {
    if (!child)
        return;
    child->setTag(tag);
    addChild(child, localZ);
}

void Node::addChild(Node* child, int localZ) {
    if (!child || child == this)
        return;
    if (child->parent_) {
        log("addChild: node \"" + child->name_ + "\" already has a parent; not added again");
        return;
    }
    insertChild(child, localZ);
    // Under a parent that is not running, the child waits for the parent's own onEnter to reach
    // it.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int localZ) {
    // One counter serves all parents and breaks ties between equal z values. Children that arrived
    // as 7 and 8 sort in that order; removing and adding the first again gives it 9, which puts it
    // behind the other.
    static std::uint32_t arrivals = 0;
    children_.emplace_back(child);
    child->parent_ = this;
    child->localZ_ = localZ;
    child->arrival_ = ++arrivals;
    sortedDirty_ = true;
    markOrderDirty();
}

void Node::removeFromParent() {
    if (parent_)
        parent_->removeChild(this);
}

// Looks at direct children only; a pointer that is not among them changes nothing.
void Node::removeChild(Node* child) {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child)
            return detachChild(i);
}

void Node::detachChild(std::size_t index) {
    RefPtr<Node> child = children_[index]; // keeps it alive through onExit
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // onExit may have changed the children: find it again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end())
        children_.erase(it);
    // Cleared only after the exit calls, because onExit finds its scene and engine by walking up
    // the parents.
    child->parent_ = nullptr;
    sortedDirty_ = true;
    markOrderDirty();
}

void Node::removeAllChildren() {
    // The size is read anew each round, since an onExit call may itself add or remove children.
    while (!children_.empty())
        detachChild(children_.size() - 1);
}

// Searches direct children in the order they were added, so the first of several equal names wins.
// Unlike the tag lookup, a miss is reported.
Node* Node::getChildByName(std::string_view name) const {
    for (const auto& child : children_)
        if (child->name_ == name)
            return child.get();
    // A miss for "play" under a node named "menu" is reported as "menu/play", under an unnamed
    // node as "play".
    reportMissing("node", name_.empty() ? std::string(name) : name_ + "/" + std::string(name));
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_)
        if (child->tag_ == tag)
            return child.get();
    return nullptr;
}

// Goes depth first: the whole subtree of one child is searched before its next sibling, so a deep
// match under the first child wins over a direct second child. A miss is silent.
Node* Node::findDescendant(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name)
            return child.get();
        if (Node* found = child->findDescendant(name))
            return found;
    }
    return nullptr;
}

// Rebuilds plain pointers from children_, which holds the references. They are good only until a
// child is detached, which is why detachChild marks the list stale.
void Node::sortChildren() const {
    sorted_.clear();
    for (const auto& child : children_)
        sorted_.push_back(child.get());
    // std::sort does not keep equal elements in place; comparing arrival numbers leaves no ties,
    // so the order is repeatable.
    std::sort(sorted_.begin(), sorted_.end(), [](const Node* a, const Node* b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    sortedDirty_ = false;
}

void Node::onEnter() {
    // Set before anything else, because engine() asks the scene's director only for a running
    // node.
    running_ = true;
    registerBody();
    if (!actions_.empty())
        engine().actions().add(this);
    if (updateScheduled_)
        engine().scheduleUpdate(this);
    // Copy: a child's onEnter may add or remove children.
    std::vector<RefPtr<Node>> children = children_;
    // Passes over children removed meanwhile and those that addChild has already entered, as this
    // node is running by now.
    for (auto& child : children)
        if (child->parent_ == this && !child->running_)
            child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    // The copy holds a reference to each child and keeps the loop valid while callbacks change
    // children_.
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this)
            child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this)
            child->onExitTransitionDidStart();
}

// Children exit first, so a child's onExit still finds its parent running and connected.
void Node::onExit() {
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this && child->running_)
            child->onExit();
    // Asked while still running: the scene's director knows the engine.
    Engine& runningIn = engine();
    running_ = false;
    stopAllActions();
    // The flag itself stays set, so a node that enters again gets its updates back.
    if (updateScheduled_)
        runningIn.unscheduleUpdate(this);
    if (hasListeners_)
        runningIn.events().removeListenersForNode(this);
}

Action* Node::runAction(Action* action) {
    if (!action)
        return nullptr;
    actions_.emplace_back(action);
    action->start(this);
    // A node that is not running yet is added by onEnter instead; inActionList_ prevents a second
    // entry.
    if (running_ && !inActionList_)
        engine().actions().add(this);
    return action;
}

void Node::stopAllActions() {
    // Only marked here: the action manager may be stepping this very list.
    for (auto& action : actions_)
        action->stop();
}

void Node::stopAction(Action* action) {
    for (auto& a : actions_)
        if (a.get() == action)
            a->stop();
}

// Stopped actions can remain in the list for a while, so its size would count too many.
std::size_t Node::numberOfRunningActions() const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(),
                      [](const auto& a) { return !a->isStopped() && !a->isDone(); }));
}

void Node::scheduleUpdate() {
    // Remembered even when the node is not running; onEnter then does the scheduling.
    updateScheduled_ = true;
    if (running_)
        engine().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    engine().unscheduleUpdate(this);
}

void Node::update(float) {}

AffineTransform Node::nodeToParentTransform() const {
    if (!transformDirty_)
        return transform_;
    // The anchor is a fraction of the size: 0.5, 0.5 of 100 by 40 gives the point (50, 20). With
    // scale 2, no rotation and position (100, 100), tx is 100 - 2 * 50 = 0 and ty is 100 - 2 * 20
    // = 60, so the anchor point lands exactly on the position.
    const Vec2 anchorPoints =
        ignoreAnchor_ ? Vec2{} : Vec2{anchor_.x * size_.width, anchor_.y * size_.height};
    float cosR = 1, sinR = 0; // most nodes are not turned: no trigonometry for them
    if (rotation_ != 0) {
        // The minus sign makes positive degrees turn clockwise when y points up: 90 gives cos 0
        // and sin -1, which sends the x axis (1, 0) to (0, -1).
        const double radians = -static_cast<double>(rotation_) * std::numbers::pi / 180.0;
        cosR = static_cast<float>(std::cos(radians));
        sinR = static_cast<float>(std::sin(radians));
    }
    AffineTransform t;
    t.a = cosR * scaleX_;
    t.b = sinR * scaleX_;
    t.c = -sinR * scaleY_;
    t.d = cosR * scaleY_;
    // translate(position) * rotate * scale * translate(-anchor)
    t.tx = position_.x - (t.a * anchorPoints.x + t.c * anchorPoints.y);
    t.ty = position_.y - (t.b * anchorPoints.x + t.d * anchorPoints.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor is multiplied on the left, so a point passes through the nearest transform
    // first. World matrices are not cached, so a moved ancestor takes effect without marking its
    // descendants.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::worldToNodeTransform() const {
    return nodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return worldToNodeTransform().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

// The result is in the parent's coordinates; a turned node gets the box around its turned corners.
Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect{0, 0, size_.width, size_.height});
}

Rect Node::worldBoundingBox() const {
    return nodeToWorldTransform().apply(Rect{0, 0, size_.width, size_.height});
}

// Climbs to the topmost node and gives null when that is not a Scene, as in a subtree not yet
// attached.
Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

Engine& Node::engine() const {
    // A scene no longer running may outlive its director; only a running one is asked.
    if (running_)
        if (const Scene* shown = scene(); shown && shown->director())
            return shown->director()->engine();
    return Engine::current();
}

void Node::setPhysicsBody(PhysicsBody* body) {
    body_ = body;
    // Otherwise registration waits for onEnter, when the node can reach its scene.
    if (running_)
        registerBody();
}

void Node::registerBody() {
    Scene* s = scene();
    if (!body_ || !s || !s->physicsWorld())
        return;
    auto& bodies = s->physicsWorld()->bodies_;
    // onEnter comes here each time the node enters, so a body already listed must not be added
    // twice.
    if (std::find(bodies.begin(), bodies.end(), body_) == bodies.end())
        bodies.push_back(body_);
}

} // namespace engine
