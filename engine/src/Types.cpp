// SPDX-License-Identifier: MIT
#include "engine/Types.h"

#include <algorithm>

namespace engine {

// Edge tests and bounding boxes for rectangles. Rectangles that merely touch still intersect,
// because only a strict gap separates them; an empty one intersects nothing.
bool Rect::intersectsRect(const Rect& o) const {
    return !empty() && !o.empty() &&
           !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
}

// Rotation or mirroring can make any corner the extreme one, so all four are mapped and boxed.
Rect AffineTransform::apply(const Rect& r) const {
    const Vec2 corners[4] = {apply(Vec2{r.minX(), r.minY()}), apply(Vec2{r.maxX(), r.minY()}),
                             apply(Vec2{r.minX(), r.maxY()}), apply(Vec2{r.maxX(), r.maxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine
