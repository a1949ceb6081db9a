// SPDX-License-Identifier: MIT
#include "engine/Timeline.h"

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Trace.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Plays keyframed animations on a tree of nodes. start() looks up each track's node once, play()
// chooses a frame range and the tracks with keys reaching into it, and step() advances the frame
// by elapsed time. Each change of frame ends in apply(), which blends the keys around it and
// writes the result to the nodes. trackNodes_, targetTracks_ and keyAt_ share the index of the
// data's tracks, so start() must run before anything can be posed.
constexpr double kFrameEpsilon = Timeline::kFrameTolerance;
}

// A track leaves its node alone outside its own keys: with keys at 10 and 20 it acts at frame 15,
// but at 25 it doesn't hold the last value.
bool actsAt(const TimelineData::Track& track, double frame) {
    return !track.keys.empty() && !(frame < track.keys.front().frame - kFrameEpsilon ||
                                    frame > track.keys.back().frame + kFrameEpsilon);
}

// Tests for overlap, not containment: keys from 10 to 20 act within 15 to 40, but not within 30 to
// 40. The indices come out in ascending order, which apply() relies on.
std::vector<std::uint32_t> tracksActingWithin(const TimelineData& data, double first, double last) {
    std::vector<std::uint32_t> acting;
    for (std::size_t i = 0; i < data.tracks.size(); ++i) {
        const auto& keys = data.tracks[i].keys;
        // The same bounds as actsAt, so that a frame in the range finds every track it would.
        if (!keys.empty() && !(keys.front().frame - kFrameEpsilon > last ||
                               keys.back().frame + kFrameEpsilon < first))
            acting.push_back(static_cast<std::uint32_t>(i));
    }
    return acting;
}

Timeline* Timeline::create(std::shared_ptr<const TimelineData> data) {
    auto* t = new Timeline();
    // Null data becomes an empty timeline, so the other methods can use data_ unchecked.
    t->data_ = data ? std::move(data) : std::make_shared<const TimelineData>();
    t->autorelease();
    return t;
}

void Timeline::start(Node* target) {
    Action::start(target);
    trackNodes_.clear();
    targetTracks_.clear();
    keyAt_.assign(data_->tracks.size(), 0);
    for (const auto& track : data_->tracks) {
        Node* node = nullptr;
        if (target)
            node = target->name() == track.node ? target : target->findDescendant(track.node);
        if (!node)
            reportMissing("timeline node", data_->file + ": " + track.node);
        // Null stands for both the target and a node that wasn't found; targetTracks_ tells them
        // apart.
        trackNodes_.push_back(node == target ? nullptr : node);
        targetTracks_.push_back(node == target);
    }
}

bool Timeline::hasAnimation(const std::string& name) const {
    return std::any_of(data_->animations.begin(), data_->animations.end(),
                       [&](const auto& a) { return a.name == name; });
}

void Timeline::play(const std::string& animation, bool loop) {
    for (const auto& a : data_->animations) {
        if (a.name != animation)
            continue;
        animation_ = animation;
        from_ = a.start;
        to_ = a.end;
        frame_ = a.start;
        loop_ = loop;
        playing_ = true;
        // Playing keeps the frame from the start to the end (a hair past it at the last step).
        actingFirst_ = from_;
        actingLast_ = to_ + kFrameEpsilon;
        acting_ = tracksActingWithin(*data_, actingFirst_, actingLast_);
        apply();
        return;
    }
    reportMissing("animation", data_->file + ": " + animation);
}

void Timeline::gotoFrameAndPause(double frame) {
    frame_ = frame;
    playing_ = false;
    apply();
}

double Timeline::step(double dt) {
    if (!playing_)
        return 0;
    frame_ += dt * kFramesPerSecond;
    if (frame_ > to_ + kFrameEpsilon) {
        const double length = to_ - from_;
        if (loop_ && length > 0) {
            // The overshoot is carried into the next round: from 10 to 30, frame 33 becomes 10 +
            // fmod(23, 20) = 13. A zero length takes the other branch, as fmod by zero gives no
            // number.
            frame_ = from_ + std::fmod(frame_ - from_, length);
        } else {
            frame_ = to_;
            playing_ = false;
        }
    }
    apply();
    return 0;
}

void Timeline::apply() {
    using Property = TimelineData::Property;
    // While the frame stays within these bounds acting_ is reused, so ordinary steps don't search
    // the tracks again.
    if (!(frame_ >= actingFirst_ && frame_ <= actingLast_)) {
        // A frame outside the animation (posed by hand): the tracks acting at it alone.
        actingFirst_ = actingLast_ = frame_;
        acting_ = tracksActingWithin(*data_, frame_, frame_);
    }
    for (const std::uint32_t i : acting_) {
        // Happens when play() comes before start(). As the indices ascend, the rest would be out
        // of range too.
        if (i >= trackNodes_.size())
            break;
        Node* node = targetTracks_[i] ? target_ : trackNodes_[i].get();
        const auto& keys = data_->tracks[i].keys;
        if (!node || !actsAt(data_->tracks[i], frame_))
            continue;
        // The last key at or before the frame (the first when none is); keys are sorted.
        const double at = frame_ + kFrameEpsilon;
        auto reached = [at](const TimelineData::Key& key) {
            return key.frame <= at;
        };
        std::uint32_t& k = keyAt_[i];
        // The key from the last call is kept if it still fits; otherwise a binary search finds it.
        // Starting at the second key keeps the result from going below 0: with keys at 0, 10 and
        // 20, frame 3 stops at index 1, giving k = 0.
        if (!((k == 0 || reached(keys[k])) && (k + 1 == keys.size() || !reached(keys[k + 1]))))
            k = static_cast<std::uint32_t>(
                std::partition_point(keys.begin() + 1, keys.end(), reached) - keys.begin() - 1);
        const auto& a = keys[k];
        const auto& b = k + 1 < keys.size() ? keys[k + 1] : a;
        const double span = b.frame - a.frame;
        // Between keys at 10 and 20, frame 15 gives 0.5. The span is 0 at the last key, and the
        // clamp is for a frame a hair before a key that the tolerance already counts as reached.
        const double t = span > 0 ? std::clamp((frame_ - a.frame) / span, 0.0, 1.0) : 0.0;
        auto mix = [t](float x, float y) {
            return static_cast<float>(x + (y - x) * t);
        };
        switch (data_->tracks[i].property) {
        case Property::Position:
            node->setPosition(mix(a.vec.x, b.vec.x), mix(a.vec.y, b.vec.y));
            break;
        case Property::Scale:
            node->setScale(mix(a.vec.x, b.vec.x), mix(a.vec.y, b.vec.y));
            break;
        case Property::Rotation:
            node->setRotation(mix(a.vec.x, b.vec.x));
            break;
        case Property::Opacity:
            // Rounding comes first because the cast cuts off fractions: 127.6 becomes 128, not
            // 127.
            node->setOpacity(static_cast<std::uint8_t>(
                std::clamp(std::round(mix(a.vec.x, b.vec.x)), 0.0f, 255.0f)));
            break;
        case Property::Visible:
            node->setVisible(a.flag);
            break;
        case Property::Picture:
            // Comparing names first avoids a texture lookup at every step while the picture stays
            // the same.
            if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && sprite->fileName() != a.text)
                sprite->setTexture(a.text);
            break;
        }
    }
}

} // namespace engine
