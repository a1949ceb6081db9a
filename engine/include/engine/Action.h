// SPDX-License-Identifier: MIT
#pragma once
// Actions: things that happen to a node over time. Finite actions have a duration and are
// driven by a progress from 0 to 1; composites (sequence, spawn, repeat, eases) drive their
// parts from that progress, so time left over at the end of one step flows into the next
// and sequences do not drift at frame edges. See docs/engine.md for how delays land on frames.

#include "engine/Ref.h"
#include "engine/Types.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace engine {

class Node;
class ActionStorage;

// Memory for actions and their parts' lists, from the running action manager's storage
// (engine/src/ActionStorage.h), so a composite's parts lie next to it.
void* allocateActionMemory(std::size_t bytes);
// Back to the storage that handed the memory out, which may be an ended engine's.
void freeActionMemory(void* memory, std::size_t bytes);

template <typename T> struct ActionAllocator {
    using value_type = T;
    ActionAllocator() = default;
    template <typename U> ActionAllocator(const ActionAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateActionMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { freeActionMemory(p, n * sizeof(T)); }
    bool operator==(const ActionAllocator&) const { return true; }
};

template <typename T> using ActionList = std::vector<T, ActionAllocator<T>>;

class Action : public Ref {
public:
    // Actions live in the action manager's storage, not one by one on the heap.
    static void* operator new(std::size_t size) { return allocateActionMemory(size); }
    static void operator delete(void* action, std::size_t size) { freeActionMemory(action, size); }

    // (Re)starts the action on `target` from its beginning.
    virtual void start(Node* target);
    // Advances by `dt` seconds; once done, returns the part of `dt` it did not use.
    virtual double step(double dt) = 0;
    bool isDone() const { return done_; }
    // Marks the action stopped; the action manager drops it.
    void stop() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* target() const { return target_; }

protected:
    Action() = default;
    Node* target_ = nullptr; // not owned: the target owns its actions
    bool done_ = false;
    bool stopped_ = false;
};

class FiniteTimeAction : public Action {
public:
    double duration() const { return duration_; }
    void start(Node* target) override;
    double step(double dt) override;
    // Applies the state at `progress` of the duration (0 to 1; eases may leave that range).
    virtual void update(double progress) = 0;

    explicit FiniteTimeAction(double duration);

protected:
    double duration_;
    double elapsed_ = 0;
};

class Delay final : public FiniteTimeAction {
public:
    static Delay* create(double seconds);
    void update(double) override {}

    using FiniteTimeAction::FiniteTimeAction;
};

// Calls a function once per run of the action.
class CallFunc final : public FiniteTimeAction {
public:
    static CallFunc* create(std::function<void()> fn);
    void start(Node* target) override;
    void update(double progress) override;

    CallFunc() : FiniteTimeAction(0) {}

private:
    std::function<void()> fn_;
    bool called_ = false;
};

// Runs its actions one after the other.
class Sequence final : public FiniteTimeAction {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    void start(Node* target) override;
    void update(double progress) override;

    Sequence() : FiniteTimeAction(0) {}

private:
    static Sequence* make(FiniteTimeAction* const* actions, std::size_t count);
    struct Part {
        RefPtr<FiniteTimeAction> action;
        double start; // within the sequence
    };
    ActionList<Part> parts_;
    std::size_t current_ = 0; // first action not yet finished
    bool currentStarted_ = false;
};

// Runs its actions side by side; lasts as long as the longest.
class Spawn final : public FiniteTimeAction {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    void start(Node* target) override;
    void update(double progress) override;

    Spawn() : FiniteTimeAction(0) {}

private:
    struct Part {
        RefPtr<FiniteTimeAction> action;
        bool finished = false;
    };
    ActionList<Part> parts_;
};

class Repeat final : public FiniteTimeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void start(Node* target) override;
    void update(double progress) override;

    Repeat() : FiniteTimeAction(0) {}

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 0;
    unsigned completed_ = 0;
};

// Repeats its action until stopped. A zero-length action repeats once per frame.
class RepeatForever final : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void start(Node* target) override;
    double step(double dt) override;

    RepeatForever() = default;

private:
    RefPtr<FiniteTimeAction> inner_;
};

class MoveTo final : public FiniteTimeAction {
public:
    static MoveTo* create(double duration, Vec2 to);
    void start(Node* target) override;
    void update(double progress) override;

    using FiniteTimeAction::FiniteTimeAction;

private:
    Vec2 from_, to_;
};

// Moves by an offset on top of wherever the node is: a position set while it runs (or moved
// by another action) is kept, and the rest of the offset is added to it.
class MoveBy final : public FiniteTimeAction {
public:
    static MoveBy* create(double duration, Vec2 delta);
    void start(Node* target) override;
    void update(double progress) override;

    using FiniteTimeAction::FiniteTimeAction;

private:
    Vec2 base_;    // the start position, shifted by whatever else moved the node since
    Vec2 written_; // the position this action last set
    Vec2 delta_;
};

class ScaleTo final : public FiniteTimeAction {
public:
    static ScaleTo* create(double duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(double duration, float sx, float sy);
    void start(Node* target) override;
    void update(double progress) override;

    using FiniteTimeAction::FiniteTimeAction;

private:
    Vec2 from_, to_;
};

// Turns by an angle on top of the node's rotation, the way MoveBy moves.
class RotateBy final : public FiniteTimeAction {
public:
    static RotateBy* create(double duration, float degrees);
    void start(Node* target) override;
    void update(double progress) override;

    using FiniteTimeAction::FiniteTimeAction;

private:
    float base_ = 0, written_ = 0, delta_ = 0;
};

// Turns to an angle the short way round.
class RotateTo final : public FiniteTimeAction {
public:
    static RotateTo* create(double duration, float degrees);
    void start(Node* target) override;
    void update(double progress) override;

    using FiniteTimeAction::FiniteTimeAction;

private:
    float to_ = 0, from_ = 0, delta_ = 0;
};

class TintTo final : public FiniteTimeAction {
public:
    static TintTo* create(double duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void start(Node* target) override;
    void update(double progress) override;

    using FiniteTimeAction::FiniteTimeAction;

private:
    Color3B from_, to_;
};

class FadeTo final : public FiniteTimeAction {
public:
    static FadeTo* create(double duration, std::uint8_t opacity);
    void start(Node* target) override;
    void update(double progress) override;

    using FiniteTimeAction::FiniteTimeAction;

private:
    std::uint8_t from_ = 0, to_ = 0;
};

// Drives a ProgressBar's percentage.
class ProgressFromTo final : public FiniteTimeAction {
public:
    static ProgressFromTo* create(double duration, float fromPercent, float toPercent);
    void update(double progress) override;

    using FiniteTimeAction::FiniteTimeAction;

private:
    float from_ = 0, to_ = 0;
};

// Wraps an action and bends its progress.
class Ease : public FiniteTimeAction {
public:
    void start(Node* target) override;
    void update(double progress) override;

    explicit Ease(FiniteTimeAction* inner);

protected:
    virtual double curve(double t) const = 0;
    RefPtr<FiniteTimeAction> inner_;
};

class EaseBounceInOut final : public Ease {
public:
    static EaseBounceInOut* create(FiniteTimeAction* inner);

    using Ease::Ease;

private:
    double curve(double t) const override;
};

class EaseExponentialInOut final : public Ease {
public:
    static EaseExponentialInOut* create(FiniteTimeAction* inner);

    using Ease::Ease;

private:
    double curve(double t) const override;
};

// Steps the actions of every running node once a frame.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void update(double dt);
    // How many actions are registered with running nodes (for benchmarks and tests).
    std::size_t activeActions() const;
    // Lets go of every node (engine shutdown).
    void clear();

private:
    friend class Node;
    friend class ActionStorage;
    void add(Node* target);
    ActionStorage& storage() { return *storage_; }
    std::vector<RefPtr<Node>> targets_;
    ActionStorage* storage_; // outlives the manager while any of its actions does
};

} // namespace engine
