// SPDX-License-Identifier: MIT
#include "engine/Action.h"

#include "ActionStorage.h"
#include "engine/Node.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Sums of frame intervals are not exact: a delay of 1 s after 30 frames of 1/30 s may have
// counted 0.99999999999. Anything this close to the end is the end.
constexpr double kTimeEpsilon = 1e-7;

// Every create function in this file builds its object here, so autorelease has already been
// called when the caller gets the pointer. Code that keeps an action longer takes its own
// reference.
template <typename T, typename... Args> T* make(Args&&... args) {
    T* action = new T(std::forward<Args>(args)...);
    action->autorelease();
    return action;
}

float lerp(float a, float b, double t) {
    return static_cast<float>(a + (b - a) * t);
}
float relative(float base, float delta, double t) {
    return static_cast<float>(base + delta * t);
}
std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, double t) {
    // Clamped first, then rounded half up: the same as std::round then clamp, without the
    // library call.
    const double v = std::clamp(a + (static_cast<double>(b) - a) * t, 0.0, 255.0);
    // The cast truncates, so the added half does the rounding: 0 to 255 at t = 0.5 gives 127.5,
    // stored as 128. At the upper clamp 255.5 still truncates to 255, so the byte cannot wrap.
    return static_cast<std::uint8_t>(v + 0.5);
}
} // namespace

// ---- Action

void* allocateActionMemory(std::size_t bytes) {
    return ActionStorage::current().allocate(bytes);
}

// The byte count must be the one the memory was allocated with, since it alone decides whether the
// block goes back to a slot list or to the heap.
void freeActionMemory(void* memory, std::size_t bytes) {
    ActionStorage::deallocate(memory, bytes);
}

// Clears done_ so that a finished action can run again, which Repeat, RepeatForever and Sequence
// rely on. A stop is not undone here.
void Action::start(Node* target) {
    target_ = target;
    done_ = false;
}

// ---- FiniteTimeAction

FiniteTimeAction::FiniteTimeAction(double duration) : duration_(std::max(0.0, duration)) {}

// Subclasses that override start call this first: it sets the target_ their update uses and puts
// the clock back to zero for another run.
void FiniteTimeAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
}

double FiniteTimeAction::step(double dt) {
    elapsed_ += dt;
    const bool finished = elapsed_ >= duration_ - kTimeEpsilon;
    // A zero duration goes straight to 1.0 and so never reaches the division.
    update(finished || duration_ <= 0 ? 1.0 : elapsed_ / duration_);
    if (!finished)
        return 0;
    done_ = true;
    // An action that ended within the epsilon has elapsed slightly less than its duration; the max
    // keeps the leftover from going negative.
    return std::max(0.0, elapsed_ - duration_);
}

// ---- Delay, CallFunc

Delay* Delay::create(double seconds) {
    return make<Delay>(seconds);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    CallFunc* action = make<CallFunc>();
    action->fn_ = std::move(fn);
    return action;
}

// Resetting called_ lets the function run once in each run of an enclosing repeat.
void CallFunc::start(Node* target) {
    FiniteTimeAction::start(target);
    called_ = false;
}

// Calls the function once per start, when progress gets to the end; called_ is set before the
// call, so an update made from inside the function does not call it again.
void CallFunc::update(double progress) {
    if (called_ || progress < 1.0 - kTimeEpsilon)
        return;
    called_ = true;
    if (fn_) {
        // The function may stop this very action and drop the last reference to it.
        RefPtr<CallFunc> self(this);
        // A copy is called, so the callable stays whole even if fn_ is replaced or destroyed while
        // it runs.
        auto fn = fn_;
        fn();
    }
}

// ---- Sequence

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return make(actions.begin(), actions.size());
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return make(actions.data(), actions.size());
}

// Lays the parts end to end, each with its start time. Parts of 1, 0 and 2 s start at 0, 1 and 1,
// and the sequence lasts 3 s. Null entries are skipped and take no time.
Sequence* Sequence::make(FiniteTimeAction* const* actions, std::size_t count) {
    // Qualified because, inside the class, the plain name finds this member function and not the
    // template.
    Sequence* seq = engine::make<Sequence>();
    seq->parts_.reserve(count);
    double t = 0;
    for (std::size_t i = 0; i < count; ++i) {
        FiniteTimeAction* a = actions[i];
        if (!a)
            continue;
        seq->parts_.push_back({a, t});
        t += a->duration();
    }
    seq->duration_ = t;
    return seq;
}

// No part is started here: update starts each one when its time comes, so a MoveTo in second place
// reads the position the first part left.
void Sequence::start(Node* target) {
    FiniteTimeAction::start(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::update(double progress) {
    const double now = progress * duration_;
    // An ease may move time backwards: restart the action the time went back into.
    while (current_ > 0 && now < parts_[current_].start - kTimeEpsilon) {
        --current_;
        currentStarted_ = false;
    }
    // One update may pass several parts, and each is still started and brought to 1.0 in order.
    // With parts of 1, 0 and 2 s, progress 0.5 is 1.5 s: the first two are completed and the third
    // gets 0.25.
    while (current_ < parts_.size()) {
        // Hold a reference: a callback may stop the sequence and release its parts.
        RefPtr<FiniteTimeAction> action = parts_[current_].action;
        const double begin = parts_[current_].start;
        if (now < begin - kTimeEpsilon)
            return;
        if (!currentStarted_) {
            action->start(target_);
            currentStarted_ = true;
        }
        const double end = begin + action->duration();
        // Getting in here means the part has a length above zero, so the division is defined; a
        // zero-length part falls through to the update with 1.0.
        if (now < end - kTimeEpsilon) {
            action->update((now - begin) / action->duration());
            return;
        }
        action->update(1.0);
        // The part just updated may have stopped the sequence, and then no later part may start.
        if (isStopped())
            return;
        ++current_;
        currentStarted_ = false;
    }
}

// ---- Spawn

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    Spawn* spawn = make<Spawn>();
    spawn->parts_.reserve(actions.size());
    for (FiniteTimeAction* a : actions) {
        if (!a)
            continue;
        spawn->parts_.push_back({a});
        spawn->duration_ = std::max(spawn->duration_, a->duration());
    }
    return spawn;
}

void Spawn::start(Node* target) {
    FiniteTimeAction::start(target);
    for (Part& part : parts_) {
        part.finished = false;
        part.action->start(target);
    }
}

// Parts shorter than the whole end early: with parts of 1 s and 3 s, progress 0.5 is 1.5 s, so the
// first gets its final 1.0 and the second 0.5. From then on the first is skipped.
void Spawn::update(double progress) {
    const double now = progress * duration_;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i].finished)
            continue;
        RefPtr<FiniteTimeAction> a = parts_[i].action;
        if (now >= a->duration() - kTimeEpsilon) {
            // Marked before the update, so an update made from within a callback does not finish
            // the part a second time.
            parts_[i].finished = true;
            a->update(1.0);
        } else {
            a->update(now / a->duration());
        }
        if (isStopped())
            return;
    }
}

// ---- Repeat, RepeatForever

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    Repeat* r = make<Repeat>();
    r->inner_ = action;
    r->times_ = times;
    r->duration_ = action ? action->duration() * times : 0;
    return r;
}

void Repeat::start(Node* target) {
    FiniteTimeAction::start(target);
    completed_ = 0;
    if (inner_ && times_ > 0)
        inner_->start(target);
}

// Finishes every run that time has passed, then sets the progress of the current one. With an
// inner action of 0.5 s and three runs, progress 0.5 is 0.75 s: one run is completed, the second
// is started and gets 0.5.
void Repeat::update(double progress) {
    if (!inner_ || times_ == 0)
        return;
    const double length = inner_->duration();
    const double now = progress * duration_;
    // Runs completed while time moved on; with a zero length every run completes at once.
    const double reached = length > 0 ? std::floor(now / length + kTimeEpsilon) : times_;
    // The bound keeps the rounding allowance from adding a run beyond times_.
    const unsigned target = static_cast<unsigned>(std::clamp(reached, 0.0, double(times_)));
    while (completed_ < target) {
        inner_->update(1.0);
        if (isStopped())
            return;
        // The inner action is started again only if another run follows; after the last one it
        // stays at its end state.
        if (++completed_ < times_)
            inner_->start(target_);
    }
    if (completed_ < times_ && length > 0)
        inner_->update(std::clamp((now - completed_ * length) / length, 0.0, 1.0));
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    RepeatForever* r = make<RepeatForever>();
    r->inner_ = action;
    return r;
}

void RepeatForever::start(Node* target) {
    Action::start(target);
    if (inner_)
        inner_->start(target);
}

// Drives the inner action through step and not update, so the inner clock does the counting and
// hands back what is left of the frame. With a run of 0.5 s and a frame of 1.2 s, two runs finish
// and the third begins with about 0.2 s. done_ is not set here, so only a stop ends it.
double RepeatForever::step(double dt) {
    if (!inner_)
        return 0;
    RefPtr<FiniteTimeAction> inner = inner_;
    double left = inner->step(dt);
    while (inner->isDone() && !isStopped()) {
        inner->start(target_);
        if (inner->duration() <= kTimeEpsilon || left <= 0)
            break; // one run a frame for zero-length actions; none left for the others
        left = inner->step(left);
    }
    return 0;
}

// ---- Moves, scales, rotations, tints, fades, progress

MoveTo* MoveTo::create(double duration, Vec2 to) {
    MoveTo* a = make<MoveTo>(duration);
    a->to_ = to;
    return a;
}
// The starting point is read at start and not at create, because the node may have moved in
// between.
void MoveTo::start(Node* target) {
    FiniteTimeAction::start(target);
    from_ = target->position();
}
void MoveTo::update(double t) {
    target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

MoveBy* MoveBy::create(double duration, Vec2 delta) {
    MoveBy* a = make<MoveBy>(duration);
    a->delta_ = delta;
    return a;
}
// written_ remembers the last position this action set; update compares the node with it to notice
// moves made by others.
void MoveBy::start(Node* target) {
    FiniteTimeAction::start(target);
    base_ = written_ = target->position();
}
void MoveBy::update(double t) {
    // A change made by anyone else since the last frame shifts the base, so it is kept. Left
    // alone, the base stays the start and the move ends exactly on start + delta instead of on
    // a sum of per-frame steps.
    const Vec2 now = target_->position();
    // For a move by 100 from 0, half way writes 50. If something else then puts the node at 60,
    // the base becomes 10, and the move ends at 110 with the outside change kept.
    if (now != written_) {
        base_.x += now.x - written_.x;
        base_.y += now.y - written_.y;
    }
    written_ = {relative(base_.x, delta_.x, t), relative(base_.y, delta_.y, t)};
    target_->setPosition(written_);
}

ScaleTo* ScaleTo::create(double duration, float sx, float sy) {
    ScaleTo* a = make<ScaleTo>(duration);
    a->to_ = {sx, sy};
    return a;
}
void ScaleTo::start(Node* target) {
    FiniteTimeAction::start(target);
    from_ = {target->scaleX(), target->scaleY()};
}
void ScaleTo::update(double t) {
    target_->setScale(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

RotateBy* RotateBy::create(double duration, float degrees) {
    RotateBy* a = make<RotateBy>(duration);
    a->delta_ = degrees;
    return a;
}
void RotateBy::start(Node* target) {
    FiniteTimeAction::start(target);
    base_ = written_ = target->rotation();
}
// Follows the scheme of MoveBy with one number: turns made by others since the last update go into
// the base.
void RotateBy::update(double t) {
    const float now = target_->rotation();
    if (now != written_)
        base_ += now - written_;
    written_ = relative(base_, delta_, t);
    target_->setRotation(written_);
}

RotateTo* RotateTo::create(double duration, float degrees) {
    RotateTo* a = make<RotateTo>(duration);
    a->to_ = degrees;
    return a;
}
// Picks the shorter way round. From 350 to 10 degrees the raw difference is -340, which becomes
// 20, so the node turns forwards and ends at 370, the same angle as 10.
void RotateTo::start(Node* target) {
    FiniteTimeAction::start(target);
    from_ = std::fmod(target->rotation(), 360.0f);
    delta_ = std::fmod(to_ - from_, 360.0f);
    if (delta_ > 180)
        delta_ -= 360;
    if (delta_ < -180)
        delta_ += 360;
}
void RotateTo::update(double t) {
    target_->setRotation(lerp(from_, from_ + delta_, t));
}

TintTo* TintTo::create(double duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    TintTo* a = make<TintTo>(duration);
    a->to_ = {r, g, b};
    return a;
}
void TintTo::start(Node* target) {
    FiniteTimeAction::start(target);
    from_ = target->color();
}
void TintTo::update(double t) {
    target_->setColor(
        {lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

FadeTo* FadeTo::create(double duration, std::uint8_t opacity) {
    FadeTo* a = make<FadeTo>(duration);
    a->to_ = opacity;
    return a;
}
void FadeTo::start(Node* target) {
    FiniteTimeAction::start(target);
    from_ = target->opacity();
}
void FadeTo::update(double t) {
    target_->setOpacity(lerpByte(from_, to_, t));
}

ProgressFromTo* ProgressFromTo::create(double duration, float fromPercent, float toPercent) {
    ProgressFromTo* a = make<ProgressFromTo>(duration);
    a->from_ = fromPercent;
    a->to_ = toPercent;
    return a;
}
// On a target that is not a ProgressBar the cast gives null and nothing is set, though the action
// still takes its full time.
void ProgressFromTo::update(double t) {
    if (auto* bar = dynamic_cast<ProgressBar*>(target_))
        bar->setPercentage(lerp(from_, to_, t));
}

// ---- Eases

Ease::Ease(FiniteTimeAction* inner)
    : FiniteTimeAction(inner ? inner->duration() : 0), inner_(inner) {}

void Ease::start(Node* target) {
    FiniteTimeAction::start(target);
    if (inner_)
        inner_->start(target);
}

// The inner action gets only update calls with the bent progress; its own elapsed time is not
// advanced, since this action's step does the counting.
void Ease::update(double progress) {
    if (inner_)
        inner_->update(curve(progress));
}

EaseBounceInOut* EaseBounceInOut::create(FiniteTimeAction* inner) {
    return make<EaseBounceInOut>(inner);
}

namespace {
// Four parabolas that meet at height 1. As 7.5625 is 2.75 squared, the first reaches 1 at t =
// 1/2.75; the others dip to 0.75, 0.9375 and 0.984375 before coming back up to it.
double bounceOut(double t) {
    if (t < 1 / 2.75)
        return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
} // namespace

// The first half is the bounce mirrored and run backwards, the second is the bounce itself, each
// squeezed into half the range. At t = 0.25, bounceOut(0.5) is 0.765625, so the result is about
// 0.117.
double EaseBounceInOut::curve(double t) const {
    if (t >= 1)
        return 1;
    return t < 0.5 ? (1 - bounceOut(1 - 2 * t)) * 0.5 : bounceOut(2 * t - 1) * 0.5 + 0.5;
}

EaseExponentialInOut* EaseExponentialInOut::create(FiniteTimeAction* inner) {
    return make<EaseExponentialInOut>(inner);
}

double EaseExponentialInOut::curve(double t) const {
    // The formula does not hit the ends: at t = 0 it would give 0.5 * 2^-10, about 0.0005, so both
    // are returned exactly.
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    return t < 0.5 ? 0.5 * std::pow(2, 10 * (2 * t - 1))
                   : 0.5 * (2 - std::pow(2, -10 * (2 * t - 1)));
}

// ---- ActionManager

ActionManager::ActionManager() : storage_(new ActionStorage()) {}

// The nodes are let go before the storage, so slots freed with them still return to a live
// storage. After abandon the storage may have deleted itself and must not be touched.
ActionManager::~ActionManager() {
    clear();
    storage_->abandon();
}

// The flag on the node keeps it from being listed twice without a search. During update the new
// entry lands behind the count taken at the start of the pass.
void ActionManager::add(Node* target) {
    if (target->inActionList_)
        return;
    target->inActionList_ = true;
    targets_.emplace_back(target);
}

void ActionManager::update(double dt) {
    // Targets and actions added during the pass start with the next frame. A node's finished
    // and stopped actions are dropped right after its turn, while they are still in the cache;
    // those stopped after their turn go with the next pass. A node whose actions all go on
    // is not looked through again.
    const std::size_t targetCount = targets_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < targetCount; ++i) {
        Node* node = targets_[i].get();
        auto& actions = node->actions_;
        const std::size_t actionCount = actions.size();
        bool dropSome = false;
        for (std::size_t j = 0; j < actionCount && node->running_; ++j) {
            Action* action = actions[j].get();
            if (action->isStopped() || action->isDone()) {
                dropSome = true;
                continue;
            }
            RefPtr<Action> hold(action); // the action may stop itself and all its siblings
            action->step(dt);
            dropSome |= action->isStopped() || action->isDone();
        }
        if (dropSome || actions.size() != actionCount || !node->running_)
            std::erase_if(actions,
                          [](const RefPtr<Action>& a) { return a->isStopped() || a->isDone(); });
        if (actions.empty() || !node->running_) {
            // A node that is no longer running leaves the list with its unfinished actions still
            // attached; clearing the flag lets add take it back.
            node->inActionList_ = false;
            continue;
        }
        // Swapped, not overwritten: dropped nodes are released after the pass, as before.
        if (kept != i)
            std::swap(targets_[kept], targets_[i]);
        ++kept;
    }
    // Nodes added during the pass move down behind the kept ones. If B of A, B, C ended and D was
    // added, the list is now A, C, B, D; the swap makes it A, C, D, B and the resize releases B.
    for (std::size_t i = targetCount; i < targets_.size(); ++i)
        std::swap(targets_[kept++], targets_[i]);
    targets_.resize(kept);
}

// Only the list is emptied: the actions stay on their nodes, and the cleared flags allow the nodes
// to be added again.
void ActionManager::clear() {
    for (auto& node : targets_)
        node->inActionList_ = false;
    targets_.clear();
}

// Counts the actions held directly by listed nodes, so a sequence is one, and a stopped action
// counts until it is dropped.
std::size_t ActionManager::activeActions() const {
    std::size_t n = 0;
    for (const auto& node : targets_)
        n += node->actions_.size();
    return n;
}

} // namespace engine
