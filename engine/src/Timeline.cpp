/*
 * Plays keyframed animations on a tree of nodes. start() binds each track to a node by name,
 * play() selects a named frame range, and step() advances the frame by elapsed time. All frame
 * changes end in apply(), which writes the interpolated values into the bound nodes. Until start()
 * has run there are no bound tracks, so apply() changes nothing.
 */
#include "engine/Timeline.h"

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Trace.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Slack for comparing frames: summed time steps carry rounding errors, and a frame meant to land
// on a key may fall just beside it.
constexpr double kFrameEpsilon = 1e-6;
}

Timeline* Timeline::create(std::shared_ptr<const TimelineData> data) {
    auto* t = new Timeline();
    // Null data becomes an empty timeline, so the other methods can use data_ without a check.
    t->data_ = data ? std::move(data) : std::make_shared<const TimelineData>();
    t->autorelease();
    return t;
}

void Timeline::start(Node* target) {
    Action::start(target);
    trackNodes_.clear();
    targetTracks_.clear();
    for (const auto& track : data_->tracks) {
        Node* node = nullptr;
        if (target)
            node = target->name() == track.node ? target : target->findDescendant(track.node);
        if (!node)
            reportMissing("timeline node", data_->file + ": " + track.node);
        // Both lists stay parallel to the tracks. A track on the target itself stores null and a
        // set flag, and apply() then goes through target_; one whose node was not found under the
        // target stores null without the flag and is skipped.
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
            // Keeps the overshoot when looping: with a range of 10 to 40, frame 41.5 becomes 10 +
            // fmod(31.5, 30) = 11.5. A range of zero length takes the other branch, since fmod by
            // zero gives no number.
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
    for (std::size_t i = 0; i < data_->tracks.size() && i < trackNodes_.size(); ++i) {
        Node* node = targetTracks_[i] ? target_ : trackNodes_[i].get();
        const auto& keys = data_->tracks[i].keys;
        // A track acts only while the frame lies within its keys.
        if (!node || keys.empty() || frame_ < keys.front().frame - kFrameEpsilon ||
            frame_ > keys.back().frame + kFrameEpsilon)
            continue;
        // Finds the last key at or before the frame. With keys at 0 and 10 holding 100 and 200,
        // frame 4 gives t = 0.4 and a mix of 140. On the last key b is a, so the span is 0 and its
        // value is used as it is.
        std::size_t k = 0;
        while (k + 1 < keys.size() && keys[k + 1].frame <= frame_ + kFrameEpsilon)
            ++k;
        const auto& a = keys[k];
        const auto& b = k + 1 < keys.size() ? keys[k + 1] : a;
        const double span = b.frame - a.frame;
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
            node->setOpacity(static_cast<std::uint8_t>(
                std::clamp(std::round(mix(a.vec.x, b.vec.x)), 0.0f, 255.0f)));
            break;
        case Property::Visible:
            // Flags and pictures cannot be blended, so they hold the earlier key's value until the
            // next key.
            node->setVisible(a.flag);
            break;
        case Property::Picture:
            if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && sprite->fileName() != a.text)
                sprite->setTexture(a.text);
            break;
        }
    }
}

} // namespace engine
