// SPDX-License-Identifier: MIT
#include "rooms/ToolStep.h"

#include "engine/Node.h"
#include "engine/Widgets.h"
#include "rooms/RoomLayer.h"

using namespace engine;

namespace {
// Seconds the tool takes to its rest position at completion; after a release, the release beats
// wait as long.
constexpr double kToRest = 0.2;
constexpr double kPerMove = 0.004;
} // namespace

void ToolStep::bindNodes() {
    RoomLayer& r = room();
    tool_ = r.require(id(), rules_.tool);
    pickedBy_ = rules_.button.empty() ? tool_ : r.require(id(), "btns/" + rules_.button);
    if (!rules_.button.empty())
        r.require(id(), "btns/" + rules_.button + "/item");
    target_ = r.require(id(), rules_.target);
    hintFrom_ = r.require(id(), rules_.hintFrom);
    // One entry is pushed per change, in order and whatever the lookup gives, because scrub() and
    // complete() pair layers_[i] with rules_.changes[i].
    for (const Change& c : rules_.changes)
        layers_.push_back(r.require(id(), c.layer));
    for (const auto& p : rules_.particles)
        r.requireParticle(id(), p);
    for (const Beats* b : {&rules_.pick, &rules_.firstContact, &rules_.completed, &rules_.released,
                           &rules_.completion, &rules_.release})
        r.check(id(), *b);
}

RoomTask::Touch ToolStep::touchBegan(Vec2 world) {
    if (!available_ || !RoomLayer::hits(pickedBy_, world))
        return Touch::Next;
    RoomLayer& r = room();
    r.playEffect("sounds/selection.mp3", false);
    if (rules_.button.empty()) {
        r.apply(rules_.pick);
    } else {
        r.pausePanelAtRest();
        if (Node* icon = r.node("btns/" + rules_.button + "/item"))
            icon->setVisible(false);
        if (tool_)
            tool_->setVisible(true);
    }
    held_ = true;
    r.showHint(hintFrom_ ? hintFrom_->position() + rules_.hint : rules_.hint);
    return Touch::Next;
}

void ToolStep::touchMoved(Vec2 world) {
    if (available_ && held_)
        scrub(world);
}

void ToolStep::scrub(Vec2 world) {
    if (!tool_ || !target_)
        return;
    RoomLayer& r = room();
    tool_->setPosition(RoomLayer::inParentOf(tool_, world));
    r.touchTrail()->stopSystem();
    // The tool follows the touch off the target too; only a move that passes this test counts as
    // progress.
    if (!tool_->worldBoundingBox().intersectsRect(target_->worldBoundingBox()))
        return;
    r.hideHint();
    // While the flag is set, later moves neither start another loop of the sound nor apply the
    // first-contact beats again.
    if (!r.scrubSound) {
        r.scrubSound = true;
        r.playEffect(rules_.scrubSound, true);
        r.apply(rules_.firstContact);
    }
    for (const auto& name : rules_.particles)
        if (auto* p = dynamic_cast<ParticleSystem*>(r.node(name)); p && !p->isActive())
            p->resetSystem();
    Node* fill = r.barFill();
    // The test comes before the increment: from empty, 250 moves fill the bar and the 251st
    // completes.
    if (fill && fill->scaleX() >= 1.0f) {
        complete();
        return;
    }
    // The sum is cast, not clamped, so the starting opacity and perMove must keep 250 moves within
    // 0 to 255: at -1 a layer goes from 255 to 5.
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (Node* layer = layers_[i])
            layer->setOpacity(
                static_cast<std::uint8_t>(layer->opacity() + rules_.changes[i].perMove));
    if (fill) {
        fill->setScaleX(static_cast<float>(static_cast<double>(fill->scaleX()) + kPerMove));
        // Tested after the increment, so a layer is hidden by the move that takes the fill past
        // 0.8, about 200 moves from empty.
        for (std::size_t i = 0; i < layers_.size(); ++i)
            if (layers_[i] && rules_.changes[i].hiddenWhenNearlyFull && fill->scaleX() > 0.8f)
                layers_[i]->setVisible(false);
    }
    if (r.bar())
        r.bar()->setVisible(true);
}

void ToolStep::complete() {
    RoomLayer& r = room();
    r.stopAllEffect();
    // Needs no null test: scrub() calls complete() only after it has found the fill.
    r.barFill()->setScaleX(0);
    if (r.bar())
        r.bar()->setVisible(false);
    r.scrubSound = false;
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (Node* layer = layers_[i]) {
            // The counted moves stop short of the end value (5 in the case of 255 at -1), so it is
            // set outright here. A perMove of 0 ends at 255 like a painted layer.
            layer->setOpacity(rules_.changes[i].perMove < 0 ? 0 : 255);
            if (rules_.changes[i].hiddenWhenDone)
                layer->setVisible(false);
        }
    stopParticles();
    r.apply(rules_.completed);
    r.playEffect("sounds/completion.mp3", false);
    r.restartBurst();
    available_ = false;
    // With held_ cleared, the touchEnded() that closes this same drag returns at once, so the
    // release beats and the move home do not run against the completion sequence.
    held_ = false;
    Beats sequence{beats::moveTo(rules_.tool, rules_.rest, kToRest)};
    sequence += rules_.completion;
    r.run(sequence, tool_);
}

void ToolStep::touchEnded() {
    if (!held_)
        return;
    held_ = false;
    stopParticles();
    room().apply(rules_.released);
    Beats then{beats::wait(kToRest)};
    then += rules_.release;
    room().letGo(rules_.tool, rules_.releaseRest.value_or(rules_.rest), then, tool_);
}

void ToolStep::stopParticles() {
    for (const auto& name : rules_.particles)
        if (auto* p = dynamic_cast<ParticleSystem*>(room().node(name)))
            p->stopSystem();
}
