// SPDX-License-Identifier: MIT
#pragma once
// Touch, key, acceleration and physics-contact listeners and the dispatcher that calls them.
//
// Order of listeners for an event: fixed priorities below zero (lowest first), then listeners
// bound to nodes, topmost drawn node first, then fixed priorities above zero. A listener bound
// to a node is only called while the node is running. Dispatch works on a snapshot of the
// listener list and skips listeners removed while it runs.

#include "engine/Ref.h"
#include "engine/Types.h"

#include <functional>
#include <vector>

namespace engine {

class Node;
class PhysicsContact;

struct Touch {
    int id = 0;
    Vec2 location;         // design points, world space
    Vec2 previousLocation; // where the last event of this touch was
    Vec2 startLocation;    // where the touch began
};

enum class KeyCode { Back, Backspace, Other };

struct Acceleration {
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};

class EventListener : public Ref {
public:
    enum class Type { Touch, Keyboard, Acceleration, PhysicsContact };
    Type type() const { return type_; }
    bool isRegistered() const { return registered_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* node() const { return node_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool registered_ = false;
    bool enabled_ = true;
    Node* node_ = nullptr; // scene-graph priority; cleared when the listener is removed
    int fixedPriority_ = 0;
    std::uint64_t order_ = 0; // order of adding, breaks ties
};

// One touch at a time. A listener whose began returns true claims the touch and gets its
// moves and its end; a swallowing listener that claims keeps the touch from those after it.
class TouchListener final : public EventListener {
public:
    static TouchListener* create();
    std::function<bool(const Touch&)> onTouchBegan;
    std::function<void(const Touch&)> onTouchMoved;
    std::function<void(const Touch&)> onTouchEnded;
    std::function<void(const Touch&)> onTouchCancelled;
    bool swallowTouches = false;
    // Whether the touch it claimed carries something now (a thing that follows the finger),
    // as against a tap. A pointer that cannot be held down while it moves (the desktop's
    // sticky drag) keeps only such a touch down until the next click.
    std::function<bool()> carrying;

    // Use create(); public only for the factories.
    TouchListener() : EventListener(Type::Touch) {}
};

class KeyboardListener final : public EventListener {
public:
    static KeyboardListener* create();
    std::function<void(KeyCode)> onKeyReleased;

    // Use create(); public only for the factories.
    KeyboardListener() : EventListener(Type::Keyboard) {}
};

class AccelerationListener final : public EventListener {
public:
    static AccelerationListener* create(std::function<void(const Acceleration&)> fn);
    std::function<void(const Acceleration&)> onAcceleration;

    // Use create(); public only for the factories.
    AccelerationListener() : EventListener(Type::Acceleration) {}
};

class PhysicsContactListener final : public EventListener {
public:
    static PhysicsContactListener* create();
    std::function<bool(PhysicsContact&)> onContactBegin;
    std::function<bool(PhysicsContact&)> onContactPreSolve;
    std::function<void(PhysicsContact&)> onContactPostSolve;

    // Use create(); public only for the factories.
    PhysicsContactListener() : EventListener(Type::PhysicsContact) {}
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Bound to a node: ordered by the node's place in the drawing order.
    void addListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Not bound to a node; priority must not be 0.
    void addListenerWithFixedPriority(EventListener* listener, int priority);
    void removeListener(EventListener* listener);
    // Removes every listener of the node (the engine calls it when the node leaves the tree).
    void removeListenersForNode(Node* node);
    // Removes every listener, also those of the engine's own menus.
    void removeAllEventListeners();
    std::size_t listenerCount() const;

    // `root` is the scene shown now (the director's): listeners bound to nodes are ordered by
    // its drawing order.
    void dispatchTouch(TouchPhase phase, Vec2 location, Node* root);
    void dispatchKeyReleased(KeyCode key, Node* root);
    void dispatchAcceleration(const Acceleration& acceleration, Node* root);
    // Physics contacts go to every contact listener; begin and pre-solve report whether any
    // listener accepted the contact.
    bool dispatchContactBegin(PhysicsContact& contact, Node* root);

    // The touch in progress, if any.
    bool touchActive() const { return touchActive_; }
    // Whether the touch in progress carries something: a listener that claimed it says so.
    bool touchCarriesSomething() const;

private:
    void add(EventListener* listener);
    // Listeners of one type in dispatch order under `root`; rebuilt only when the listeners,
    // the scene graph or the root changed since the last call.
    const std::vector<RefPtr<EventListener>>& ordered(EventListener::Type type, Node* root);
    bool callable(const EventListener& listener) const;
    // Numbers `node`'s tree in drawing order from `next` on; false where a global z-order
    // takes a hand, as only a sort finds that order.
    static bool rankByTree(Node* node, std::size_t& next);

    std::vector<RefPtr<EventListener>> listeners_;
    std::uint64_t nextOrder_ = 0;
    // Claimed listeners of the touch in progress, in dispatch order.
    std::vector<RefPtr<EventListener>> claimed_;
    Touch touch_;
    bool touchActive_ = false;
    int nextTouchId_ = 0;

    // The tree the nodes' ranks were taken from, ranked again when it changes; the drawing
    // order itself is gathered only when global z-orders call for a sort.
    std::uint64_t rankRevision_ = ~0ull;
    const Node* rankRoot_ = nullptr;
    std::vector<Node*> drawOrder_;

    struct OrderCache {
        std::uint64_t graphRevision = ~0ull;
        std::uint64_t listenersRevision = ~0ull;
        const Node* root = nullptr;
        std::vector<RefPtr<EventListener>> list;
    };
    OrderCache caches_[4]; // by EventListener::Type
    std::uint64_t listenersRevision_ = 0;
    // Listeners with their sort keys while a list is ordered again; kept for its capacity.
    struct Keyed {
        int group;
        long long key;
        long long order;
        EventListener* listener;
    };
    std::vector<Keyed> keyed_;

    // A dispatch calls a copy of its list (handlers may change the lists, or dispatch again);
    // the copies' buffers are kept for the next dispatches, so a steady scene allocates nothing.
    class Snapshot;
    std::vector<std::vector<RefPtr<EventListener>>> spareSnapshots_;
};

// Counts changes of the scene graph's shape and order, so caches know when to rebuild.
std::uint64_t sceneGraphRevision();
void bumpSceneGraphRevision();

// Appends the nodes of `root`'s tree in drawing order: children with negative local z first,
// then the node, then the other children, all sorted by global z-order (stable).
// `visibleOnly` skips hidden subtrees.
void collectDrawOrder(Node* root, std::vector<Node*>& out, bool visibleOnly);

} // namespace engine
