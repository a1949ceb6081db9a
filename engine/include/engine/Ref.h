// SPDX-License-Identifier: MIT
#pragma once
// Reference counting for everything that lives in the scene graph.
//
// An object starts with one reference owned by whoever created it. `autorelease` hands that
// reference to the autorelease pool, which drops it at the end of the current frame: so a
// freshly created node lives until the frame ends and survives if something retained it
// (a parent, an action, a listener). RefPtr is the owning handle engine code uses.

#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refs_; }
    // Drops one reference; the object is deleted when none is left. Inline: RefPtr copies
    // on every frame's hot paths call it.
    void release() {
        assert(refs_ > 0);
        if (--refs_ == 0)
            delete this;
    }
    // Moves the creator's reference to the pool, which releases it after the frame.
    Ref* autorelease();
    std::uint32_t referenceCount() const { return refs_; }
    // A token that expires when this object is deleted; WeakRef watches it.
    std::weak_ptr<void> lifeToken();

protected:
    Ref() = default;
    virtual ~Ref();

private:
    std::uint32_t refs_ = 1;
    std::shared_ptr<void> life_; // made on first request, so most objects never pay for it
};

// Non-owning pointer that turns null once its object has been deleted.
template <typename T> class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) : p_(p), life_(p ? p->lifeToken() : std::weak_ptr<void>()) {}
    T* get() const { return life_.expired() ? nullptr : p_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* p_ = nullptr;
    std::weak_ptr<void> life_;
};

// Holds the objects handed over by `autorelease` until the frame ends.
class AutoreleasePool {
public:
    static void add(Ref* object);
    // Releases every object added so far, including those added while draining.
    static void drain();
    static std::size_t pending();
};

// Owning pointer: retains on copy, releases on destruction.
template <typename T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_)
            p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <typename U> RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (T* p = std::exchange(p_, nullptr))
            p->release();
    }
    // Takes over a reference the caller already owns (no retain).
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }

private:
    T* p_ = nullptr;
};

// Two-phase construction: allocate, initialise, hand back auto-released or nothing.
template <typename T, typename... Args> T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (!object->init(std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace engine
