// SPDX-License-Identifier: MIT
#include "engine/Events.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <algorithm>
#include <tuple>

namespace engine {

namespace {
// Works out the draw order of a node tree and delivers touches, keys, acceleration and physics
// contacts to listeners in an order based on it. The sorted list for each listener type is cached
// and rebuilt only when the scene graph revision, the listeners revision or the root differs.
// Handlers are called from a snapshot of the list, so they may add or remove listeners midway. A
// touch is offered to the sorted listeners when it begins; its later phases go only to those that
// claimed it.
std::uint64_t g_revision = 0;

template <typename T> T* make() {
    T* listener = new T();
    // The pool drops its reference when it drains, so a listener that nobody has retained by then
    // goes away.
    listener->autorelease();
    return listener;
}
} // namespace

std::uint64_t sceneGraphRevision() {
    return g_revision;
}
// Cached listener orders and draw ranks are reused until this number changes. A change to the tree
// or to a z order that does not bump it leaves listeners in their old order.
void bumpSceneGraphRevision() {
    ++g_revision;
}

TouchListener* TouchListener::create() {
    return make<TouchListener>();
}
KeyboardListener* KeyboardListener::create() {
    return make<KeyboardListener>();
}
PhysicsContactListener* PhysicsContactListener::create() {
    return make<PhysicsContactListener>();
}
AccelerationListener* AccelerationListener::create(std::function<void(const Acceleration&)> fn) {
    AccelerationListener* l = make<AccelerationListener>();
    l->onAcceleration = std::move(fn);
    return l;
}

namespace {
// Relies on sortedChildren being in ascending local z order: children below zero come before their
// parent, the rest after it. Children at -1, 0 and 2 give -1, the node, 0, 2. With visibleOnly, a
// hidden node leaves out its whole subtree.
void collect(Node* node, std::vector<Node*>& out, bool visibleOnly) {
    if (visibleOnly && !node->isVisible())
        return;
    const auto& children = node->sortedChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i)
        collect(children[i], out, visibleOnly);
    out.push_back(node);
    for (; i < children.size(); ++i)
        collect(children[i], out, visibleOnly);
}
} // namespace

void collectDrawOrder(Node* root, std::vector<Node*>& out, bool visibleOnly) {
    // The caller's vector may already hold nodes; only those appended here are looked at and
    // sorted.
    const std::size_t first = out.size();
    collect(root, out, visibleOnly);
    const bool layered = std::any_of(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                                     [](const Node* n) { return n->globalZOrder() != 0; });
    // The sort is stable so that nodes of equal global z keep their tree order. With every global
    // z at zero it would change nothing, so it is skipped.
    if (layered)
        std::stable_sort(
            out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const Node* a, const Node* b) { return a->globalZOrder() < b->globalZOrder(); });
}

// Returns false at the first node with a global z order, because tree order is then not the draw
// order. Ranks given up to that point are partial, and ordered() overwrites them from the sorted
// list.
bool EventDispatcher::rankByTree(Node* node, std::size_t& next) {
    // The walk of collectDrawOrder, numbering instead of gathering.
    if (node->globalZOrder() != 0)
        return false;
    const auto& children = node->sortedChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i)
        if (!rankByTree(children[i], next))
            return false;
    node->drawRank_ = next++;
    for (; i < children.size(); ++i)
        if (!rankByTree(children[i], next))
            return false;
    return true;
}

EventDispatcher::~EventDispatcher() {
    // Listeners are reference counted and may outlive the dispatcher, so they must not go on
    // looking registered or keep a bare node pointer.
    for (auto& l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
}

void EventDispatcher::add(EventListener* listener) {
    if (!listener || listener->registered_)
        return;
    listener->registered_ = true;
    // Grows with each addition, so no two listeners share a value; ordered() breaks ties with it.
    listener->order_ = nextOrder_++;
    ++listenersRevision_;
    listeners_.emplace_back(listener);
}

void EventDispatcher::addListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node)
        return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // Means that the node may have listeners: removeListener leaves it set even when it takes the
    // last one.
    node->hasListeners_ = true;
    add(listener);
}

void EventDispatcher::addListenerWithFixedPriority(EventListener* listener, int priority) {
    // Zero is refused because it marks a listener as bound to a node, which is how callable() and
    // ordered() tell the two kinds apart.
    if (!listener || priority == 0)
        return;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    add(listener);
}

void EventDispatcher::removeListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    (*it)->registered_ = false;
    (*it)->node_ = nullptr;
    // Its fields are reset before this because the reference dropped here may be the last. A
    // snapshot or cached list may still hold the listener, and callable() then turns it down.
    listeners_.erase(it);
    ++listenersRevision_;
}

void EventDispatcher::removeListenersForNode(Node* node) {
    std::erase_if(listeners_, [node](const RefPtr<EventListener>& l) {
        if (l->node_ != node)
            return false;
        l->registered_ = false;
        l->node_ = nullptr;
        return true;
    });
    node->hasListeners_ = false;
    ++listenersRevision_;
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) {
        if (l->node_)
            l->node_->hasListeners_ = false;
        l->registered_ = false;
        l->node_ = nullptr;
    }
    listeners_.clear();
    claimed_.clear();
    // The cached lists hold references too, so they are emptied to let the listeners go.
    for (auto& cache : caches_)
        cache.list.clear();
    ++listenersRevision_;
}

std::size_t EventDispatcher::listenerCount() const {
    return listeners_.size();
}

// Asked just before each handler is called, since an earlier handler in the same dispatch may have
// removed or disabled this listener or stopped its node.
bool EventDispatcher::callable(const EventListener& l) const {
    if (!l.registered_ || !l.enabled_)
        return false;
    return l.fixedPriority_ != 0 || (l.node_ && l.node_->isRunning());
}

const std::vector<RefPtr<EventListener>>& EventDispatcher::ordered(EventListener::Type type,
                                                                   Node* root) {
    OrderCache& cache = caches_[static_cast<std::size_t>(type)];
    if (cache.graphRevision == sceneGraphRevision() &&
        cache.listenersRevision == listenersRevision_ && cache.root == root)
        return cache.list;

    // Ranks live in the nodes and serve all listener types, so they have their own revision and
    // root: the first type asked for after a change renumbers the tree, and the others reuse it.
    if (root && (rankRevision_ != sceneGraphRevision() || rankRoot_ != root)) {
        std::size_t next = 0;
        if (!rankByTree(root, next)) {
            drawOrder_.clear();
            collectDrawOrder(root, drawOrder_, false);
            for (std::size_t i = 0; i < drawOrder_.size(); ++i)
                drawOrder_[i]->drawRank_ = i;
        }
        rankRevision_ = sceneGraphRevision();
        rankRoot_ = root;
    }
    // A node outside the shown tree keeps an old rank; its listeners are not called anyway.
    auto rankOf = [](const Node* n) {
        // Signed, because the sort key below negates it.
        return static_cast<long long>(n->drawRank_);
    };
    // Negative fixed priorities first (lowest first), then nodes (highest drawing rank
    // first), then positive fixed priorities; ties in order of adding, the newest node
    // listener first.
    std::vector<Keyed>& keyed = keyed_;
    keyed.clear();
    for (auto& l : listeners_) {
        if (l->type_ != type)
            continue;
        // Priority -5 gives {0, -5, order} and priority 2 gives {2, 2, order}. Two listeners added
        // as 3 and 8 on a node of rank 7 give {1, -7, -3} and {1, -7, -8}, so the ascending sort
        // puts the newer one first.
        const int group = l->fixedPriority_ < 0 ? 0 : l->fixedPriority_ == 0 ? 1 : 2;
        const auto order = static_cast<long long>(l->order_);
        if (group == 1)
            keyed.push_back({group, -(l->node_ ? rankOf(l->node_) : 0), -order, l.get()});
        else
            keyed.push_back({group, l->fixedPriority_, order, l.get()});
    }
    // Needs no stable sort, as the order values are unique.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.group, a.key, a.order) < std::tie(b.group, b.key, b.order);
    });
    cache.list.clear();
    for (const Keyed& k : keyed)
        cache.list.emplace_back(k.listener);
    cache.graphRevision = sceneGraphRevision();
    cache.listenersRevision = listenersRevision_;
    cache.root = root;
    return cache.list;
}

// A copy of a listener list that holds references, so a listener removed by a handler stays alive
// until the dispatch ends, and a nested dispatch may rebuild the cached list meanwhile. The
// buffers are recycled through the dispatcher; a nested dispatch takes another one or starts a new
// one.
class EventDispatcher::Snapshot {
public:
    Snapshot(EventDispatcher& dispatcher, const std::vector<RefPtr<EventListener>>& list)
        : spare_(dispatcher.spareSnapshots_) {
        if (!spare_.empty()) {
            list_ = std::move(spare_.back());
            spare_.pop_back();
        }
        list_.assign(list.begin(), list.end());
    }
    ~Snapshot() {
        // Lets the listeners go but keeps the capacity for the next dispatch.
        list_.clear();
        spare_.push_back(std::move(list_));
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    std::vector<std::vector<RefPtr<EventListener>>>& spare_;
    std::vector<RefPtr<EventListener>> list_;
};

void EventDispatcher::dispatchTouch(TouchPhase phase, Vec2 location, Node* root) {
    if (phase == TouchPhase::Began) {
        touch_ = Touch{++nextTouchId_, location, location, location};
        touchActive_ = true;
        // Claims left by a touch that never ended must not receive this one.
        claimed_.clear();
        const Snapshot snapshot(*this, ordered(EventListener::Type::Touch, root));
        for (const auto& l : snapshot) {
            if (!callable(*l))
                continue;
            auto* touchListener = static_cast<TouchListener*>(l.get());
            // A listener without this handler, or whose handler returns false, hears nothing more
            // of the touch.
            if (!touchListener->onTouchBegan || !touchListener->onTouchBegan(touch_))
                continue;
            claimed_.push_back(l);
            // Listeners further down the order are not even offered the touch.
            if (touchListener->swallowTouches)
                break;
        }
        return;
    }
    // Director drops touches during a transition, so a move or an end can arrive without its
    // beginning.
    if (!touchActive_)
        return;
    touch_.previousLocation = touch_.location;
    touch_.location = location;
    const Snapshot claimed(*this, claimed_);
    // Done after the snapshot is taken but before the handlers run: during an end or a cancel the
    // touch already counts as over, and a touch begun by a handler is not wiped afterwards.
    if (phase != TouchPhase::Moved) {
        touchActive_ = false;
        claimed_.clear();
    }
    for (const auto& l : claimed) {
        if (!callable(*l))
            continue;
        auto* touchListener = static_cast<TouchListener*>(l.get());
        const auto& handler = phase == TouchPhase::Moved   ? touchListener->onTouchMoved
                              : phase == TouchPhase::Ended ? touchListener->onTouchEnded
                                                           : touchListener->onTouchCancelled;
        if (handler)
            handler(touch_);
        if (touchListener->swallowTouches)
            break;
    }
}

bool EventDispatcher::touchCarriesSomething() const {
    if (!touchActive_)
        return false;
    // Only listeners that claimed the touch are asked, and only while they could still be called.
    return std::any_of(claimed_.begin(), claimed_.end(), [this](const auto& l) {
        const auto* touchListener = static_cast<const TouchListener*>(l.get());
        return callable(*l) && touchListener->carrying && touchListener->carrying();
    });
}

void EventDispatcher::dispatchKeyReleased(KeyCode key, Node* root) {
    const Snapshot snapshot(*this, ordered(EventListener::Type::Keyboard, root));
    for (const auto& l : snapshot)
        if (callable(*l))
            if (auto& fn = static_cast<KeyboardListener*>(l.get())->onKeyReleased)
                fn(key);
}

void EventDispatcher::dispatchAcceleration(const Acceleration& acceleration, Node* root) {
    if (!Engine::exists() || !Engine::current().accelerometerEnabled())
        return;
    const Snapshot snapshot(*this, ordered(EventListener::Type::Acceleration, root));
    for (const auto& l : snapshot)
        if (callable(*l))
            if (auto& fn = static_cast<AccelerationListener*>(l.get())->onAcceleration)
                fn(acceleration);
}

bool EventDispatcher::dispatchContactBegin(PhysicsContact& contact, Node* root) {
    const Snapshot snapshot(*this, ordered(EventListener::Type::PhysicsContact, root));
    // True if at least one listener accepts, false if none is called. The handler stands before
    // the || so that one acceptance does not keep the later listeners from being called.
    bool accepted = false;
    for (const auto& l : snapshot)
        if (callable(*l))
            if (auto& fn = static_cast<PhysicsContactListener*>(l.get())->onContactBegin)
                accepted = fn(contact) || accepted;
    return accepted;
}

} // namespace engine
