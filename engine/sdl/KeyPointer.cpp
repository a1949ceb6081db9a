// SPDX-License-Identifier: MIT
#include "KeyPointer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::sdl {

// Negative times count as zero. One second of pushing gives 150 + 450 = 600, and the cap of 900 is
// reached after about 1.67 seconds.
float KeyPointer::speedAfter(double seconds) {
    const double speed = kStartSpeed + kAcceleration * std::max(0.0, seconds);
    return static_cast<float>(std::min<double>(speed, kTopSpeed));
}

float KeyPointer::stickPush(int axisValue) {
    // Dividing -32768 by 32767 lands just past -1, so the clamp is needed for a full push that
    // way.
    const float travel = std::clamp(static_cast<float>(axisValue) / 32767.0f, -1.0f, 1.0f);
    const float beyond = std::abs(travel) - kStickDeadZone;
    if (beyond <= 0)
        return 0;
    // Rescaling what lies beyond the dead zone makes the push grow from 0 at its edge instead of
    // jumping to 0.25: half travel gives 0.25 / 0.75, about 0.33.
    return std::copysign(beyond / (1 - kStickDeadZone), travel);
}

void KeyPointer::setArea(Size area) {
    area_ = area;
    // Until the first show the pointer is recentred with each new area; later it keeps its place,
    // pulled inside if the area shrank.
    if (!everShown_)
        position_ = {area.width / 2, area.height / 2};
    moveTo(position_);
}

void KeyPointer::moveTo(Vec2 point) {
    position_ = {std::clamp(point.x, 0.0f, area_.width), std::clamp(point.y, 0.0f, area_.height)};
}

void KeyPointer::show() {
    if (!everShown_)
        position_ = {area_.width / 2, area_.height / 2};
    everShown_ = true;
    shown_ = true;
}

void KeyPointer::nudge(PointerPush push) {
    if (push.x != 0)
        nudge_.x = push.x;
    if (push.y != 0)
        nudge_.y = push.y;
}

void KeyPointer::step(PointerPush push, double seconds) {
    PointerPush way = push;
    // A held push wins on its axis; the nudge fills in only where nothing is held.
    if (way.x == 0)
        way.x = nudge_.x;
    if (way.y == 0)
        way.y = nudge_.y;
    // Cleared before the early return, so a nudge counts for one step only.
    nudge_ = {};
    if (!way.any()) {
        pushedFor_ = 0;
        return;
    }
    // The speed of the push so far, then the push lasts a frame longer.
    const float distance = speedAfter(pushedFor_) * static_cast<float>(seconds);
    // A step moved by a nudge alone leaves the time at 0, so repeated taps each move at the
    // starting speed.
    pushedFor_ = push.any() ? pushedFor_ + seconds : 0;
    way.x = std::clamp(way.x, -1.0f, 1.0f);
    way.y = std::clamp(way.y, -1.0f, 1.0f);
    // A push of (1, 1) has length 1.41, so each axis moves 0.71 of the distance; a push shorter
    // than 1 is not stretched, which keeps a half-tilted stick slower.
    const float length = std::hypot(way.x, way.y);
    const float scale = length > 1 ? distance / length : distance;
    moveTo({position_.x + way.x * scale, position_.y + way.y * scale});
}

namespace {

// A band between two circles around (cx, cy), in pixels, as triangles.
void ring(std::vector<SDL_Vertex>& out, float cx, float cy, float inner, float outer,
          SDL_Color colour) {
    constexpr int kSegments = 40;
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = static_cast<float>(i) * 2 * static_cast<float>(M_PI) / kSegments;
        const float a1 = static_cast<float>(i + 1) * 2 * static_cast<float>(M_PI) / kSegments;
        const SDL_FPoint p[4] = {{cx + inner * std::cos(a0), cy + inner * std::sin(a0)},
                                 {cx + outer * std::cos(a0), cy + outer * std::sin(a0)},
                                 {cx + outer * std::cos(a1), cy + outer * std::sin(a1)},
                                 {cx + inner * std::cos(a1), cy + inner * std::sin(a1)}};
        // Two triangles share the diagonal from p[0] to p[2]. With an inner radius of 0 the second
        // has no area and the ring becomes a filled disc.
        for (const int k : {0, 1, 2, 0, 2, 3})
            out.push_back({p[k], colour, {0, 0}});
    }
}

} // namespace

void KeyPointer::draw(SDL_Renderer* renderer, int gameX, int gameY, int gameW, int gameH) const {
    if (!shown_ || !renderer || area_.width <= 0 || area_.height <= 0)
        return;
    const float sx = static_cast<float>(gameW) / area_.width;
    const float sy = static_cast<float>(gameH) / area_.height;
    const float cx = static_cast<float>(gameX) + position_.x * sx;
    // Design y grows upward and output y downward, hence the flip.
    const float cy = static_cast<float>(gameY) + (area_.height - position_.y) * sy;
    // 30 design points across, but never so small a child loses it in a small window.
    const float unit = std::max(std::min(sx, sy), 0.6f);
    const float outer = 30 * unit;
    const SDL_Color dark{25, 25, 35, 255}, white{255, 255, 255, 255};
    std::vector<SDL_Vertex> v;
    if (pressing)
        ring(v, cx, cy, 0, outer - 6 * unit, {255, 210, 40, 150});
    ring(v, cx, cy, outer - 10 * unit, outer, dark);
    // White from 22 to 28 units over dark from 20 to 30 leaves a dark rim 2 units wide on both
    // sides, so the order of these calls matters.
    ring(v, cx, cy, outer - 8 * unit, outer - 2 * unit, white);
    // The hot spot: a white dot ringed in dark.
    ring(v, cx, cy, 0, 6 * unit, dark);
    ring(v, cx, cy, 0, 3.5f * unit, white);
    SDL_RenderGeometry(renderer, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

} // namespace engine::sdl
