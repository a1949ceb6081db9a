// SPDX-License-Identifier: MIT
#pragma once
// Timelines: keyframed animations of a node tree, loaded from a scene file and run on the
// file's root (or any node holding the same names). A timeline is an action that never ends;
// it plays named frame ranges at 60 timeline frames per second.

#include "engine/Action.h"
#include "engine/Node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Node;

struct TimelineData {
    enum class Property { Position, Scale, Rotation, Opacity, Visible, Picture };
    struct Key {
        double frame = 0;
        Vec2 vec;         // position, scale (x, y); rotation and opacity use vec.x
        bool flag = true; // visible
        std::string text; // picture
    };
    struct Track {
        std::string node; // name of a descendant of the node the timeline runs on
        Property property = Property::Position;
        std::vector<Key> keys; // sorted by frame
    };
    struct Animation {
        std::string name;
        double start = 0, end = 0; // frames, inclusive
    };
    std::string file; // where it came from, for messages
    double duration = 0;
    std::vector<Animation> animations;
    std::vector<Track> tracks;
};

// Whether `track` acts at `frame`: the frame lies within its keys, to kFrameTolerance either
// side. Outside them a track leaves its node alone.
bool actsAt(const TimelineData::Track& track, double frame);
// The tracks, by index and in order, that act at some frame from `first` to `last`: exactly
// those a walk of every track touches at such a frame.
std::vector<std::uint32_t> tracksActingWithin(const TimelineData& data, double first, double last);

class Timeline final : public Action {
public:
    static constexpr double kFramesPerSecond = 60;
    // How far a frame may pass a key and still count as on it (rounding in the frame steps).
    static constexpr double kFrameTolerance = 1e-6;

    static Timeline* create(std::shared_ptr<const TimelineData> data);
    void start(Node* target) override;
    double step(double dt) override;

    // Plays a named animation from its first frame; a missing name is reported.
    void play(const std::string& animation, bool loop);
    // Poses the tree at `frame` and stops there.
    void gotoFrameAndPause(double frame);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    bool isPlaying() const { return playing_; }
    double currentFrame() const { return frame_; }
    const std::string& currentAnimation() const { return animation_; }
    bool hasAnimation(const std::string& name) const;
    const TimelineData& data() const { return *data_; }

    // Use create(); public only for the factories.
    Timeline() = default;

private:
    void apply();

    std::shared_ptr<const TimelineData> data_;
    // Resolved per track at start; empty when missing. Held, so a node removed from the tree
    // while the timeline runs is not left dangling; the target itself is not held (it owns us).
    std::vector<RefPtr<Node>> trackNodes_;
    std::vector<bool> targetTracks_; // the track animates the target itself
    // The tracks acting within the frames from actingFirst_ to actingLast_ (those of the
    // animation playing), so that a frame walks those alone; none yet.
    std::vector<std::uint32_t> acting_;
    double actingFirst_ = 0, actingLast_ = -1;
    // Per track, the key found for the last frame it acted at: the next frame mostly lies
    // between the same two keys.
    std::vector<std::uint32_t> keyAt_;
    std::string animation_;
    double from_ = 0, to_ = 0;
    double frame_ = 0;
    bool playing_ = false;
    bool loop_ = false;
};

} // namespace engine
