#pragma once
// What a host draws above the game in the desktop window (the Java part's stand-in banner and
// interstitial), in design points, and the presses it takes before the game sees them.

#include "engine/Types.h"

#include <string>

namespace engine::sdl {

// Plain drawing in design points (origin lower left), for overlays.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void fillRect(const Rect& rect, Color4B color) = 0;
    virtual void frameRect(const Rect& rect, Color4B color, float width) = 0;
    // One line of text centred on `centre`, `height` design points tall.
    virtual void text(const std::string& line, Vec2 centre, float height, Color4B color) = 0;
};

class Overlay {
public:
    virtual ~Overlay() = default;
    // Game time passing (the overlay's own delays count in game time, like the game's).
    virtual void update(double seconds) = 0;
    virtual void draw(Painter& painter) = 0;
    // A press at a design point; true when the overlay takes it (the game does not see it,
    // nor its moves and release).
    virtual bool press(Vec2 point) = 0;
};

} // namespace engine::sdl
