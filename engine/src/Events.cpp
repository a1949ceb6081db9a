#include "engine/Events.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <algorithm>

namespace engine {

namespace {
std::uint64_t g_revision = 0;

template <typename T> T* make() {
    T* listener = new T();
    listener->autorelease();
    return listener;
}
} // namespace

std::uint64_t sceneGraphRevision() {
    return g_revision;
}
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
    const std::size_t first = out.size();
    collect(root, out, visibleOnly);
    std::stable_sort(
        out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
        [](const Node* a, const Node* b) { return a->globalZOrder() < b->globalZOrder(); });
}

EventDispatcher::~EventDispatcher() {
    for (auto& l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
}

void EventDispatcher::add(EventListener* listener) {
    if (!listener || listener->registered_)
        return;
    listener->registered_ = true;
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::addListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node)
        return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    node->hasListeners_ = true;
    add(listener);
}

void EventDispatcher::addListenerWithFixedPriority(EventListener* listener, int priority) {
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
    listeners_.erase(it);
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
}

std::size_t EventDispatcher::listenerCount() const {
    return listeners_.size();
}

bool EventDispatcher::callable(const EventListener& l) const {
    if (!l.registered_ || !l.enabled_)
        return false;
    return l.fixedPriority_ != 0 || (l.node_ && l.node_->isRunning());
}

void EventDispatcher::ordered(EventListener::Type type, std::vector<RefPtr<EventListener>>& out) {
    out.clear();
    Node* root = Engine::exists() ? Engine::current().director().shownScene() : nullptr;
    if (root && (rankRevision_ != sceneGraphRevision() || rankRoot_ != root)) {
        drawOrder_.clear();
        collectDrawOrder(root, drawOrder_, false);
        ranks_.clear();
        for (std::size_t i = 0; i < drawOrder_.size(); ++i)
            ranks_.emplace_back(drawOrder_[i], i);
        std::sort(ranks_.begin(), ranks_.end());
        rankRevision_ = sceneGraphRevision();
        rankRoot_ = root;
    }
    auto rankOf = [this](const Node* n) -> std::size_t {
        auto it = std::lower_bound(ranks_.begin(), ranks_.end(), std::make_pair(n, std::size_t{0}));
        return it != ranks_.end() && it->first == n ? it->second : 0;
    };
    for (auto& l : listeners_)
        if (l->type_ == type)
            out.push_back(l);
    // Before: negative fixed, then nodes (highest drawing rank first), then positive fixed.
    auto group = [](const EventListener& l) {
        return l.fixedPriority_ < 0 ? 0 : l.fixedPriority_ == 0 ? 1 : 2;
    };
    std::sort(out.begin(), out.end(),
              [&](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
                  const int ga = group(*a), gb = group(*b);
                  if (ga != gb)
                      return ga < gb;
                  if (ga != 1)
                      return a->fixedPriority_ != b->fixedPriority_
                                 ? a->fixedPriority_ < b->fixedPriority_
                                 : a->order_ < b->order_;
                  const std::size_t ra = a->node_ ? rankOf(a->node_) : 0,
                                    rb = b->node_ ? rankOf(b->node_) : 0;
                  return ra != rb ? ra > rb : a->order_ > b->order_;
              });
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Vec2 location) {
    if (phase == TouchPhase::Began) {
        touch_ = Touch{++nextTouchId_, location, location, location};
        touchActive_ = true;
        claimed_.clear();
        ordered(EventListener::Type::Touch, scratch_);
        const auto snapshot = scratch_; // handlers may add or remove listeners
        for (const auto& l : snapshot) {
            if (!callable(*l))
                continue;
            auto* touchListener = static_cast<TouchListener*>(l.get());
            if (!touchListener->onTouchBegan || !touchListener->onTouchBegan(touch_))
                continue;
            claimed_.push_back(l);
            if (touchListener->swallowTouches)
                break;
        }
        return;
    }
    if (!touchActive_)
        return;
    touch_.previousLocation = touch_.location;
    touch_.location = location;
    const auto claimed = claimed_;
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

void EventDispatcher::dispatchKeyReleased(KeyCode key) {
    std::vector<RefPtr<EventListener>> snapshot;
    ordered(EventListener::Type::Keyboard, snapshot);
    for (const auto& l : snapshot)
        if (callable(*l))
            if (auto& fn = static_cast<KeyboardListener*>(l.get())->onKeyReleased)
                fn(key);
}

void EventDispatcher::dispatchAcceleration(const Acceleration& acceleration) {
    if (!Engine::exists() || !Engine::current().accelerometerEnabled())
        return;
    std::vector<RefPtr<EventListener>> snapshot;
    ordered(EventListener::Type::Acceleration, snapshot);
    for (const auto& l : snapshot)
        if (callable(*l))
            if (auto& fn = static_cast<AccelerationListener*>(l.get())->onAcceleration)
                fn(acceleration);
}

bool EventDispatcher::dispatchContactBegin(PhysicsContact& contact) {
    std::vector<RefPtr<EventListener>> snapshot;
    ordered(EventListener::Type::PhysicsContact, snapshot);
    bool accepted = false;
    for (const auto& l : snapshot)
        if (callable(*l))
            if (auto& fn = static_cast<PhysicsContactListener*>(l.get())->onContactBegin)
                accepted = fn(contact) || accepted;
    return accepted;
}

} // namespace engine
