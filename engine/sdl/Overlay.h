// SPDX-License-Identifier: MIT
#pragma once
// What a host draws around and above the game in the desktop window (the Java part's stand-in
// banner and interstitial), in design points, and the presses it takes before the game sees
// them. The game area is (0, 0) to the design size; a band an overlay asks for lies below it
// (negative y), so an ad there never covers the game.

#include "engine/Events.h"
#include "engine/Types.h"

#include <string>

namespace engine::sdl {

// Plain drawing in design points (origin lower left), for overlays.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void fillRect(const Rect& rect, Color4B color) = 0;
    virtual void frameRect(const Rect& rect, Color4B color, float width) = 0;
    // One line of text centred on `centre`, `height` design points tall; its width stretches
    // with the game area.
    virtual void text(const std::string& line, Vec2 centre, float height, Color4B color) = 0;
    // The same, but the line keeps its own shape however the window stretches the game area:
    // its width follows its height, for overlays laid out in square pixels.
    virtual void textKeepingShape(const std::string& line, Vec2 centre, float height,
                                  Color4B color) {
        text(line, centre, height, color);
    }
    // How wide text() draws `line` at `height`, in design points: what a box around it
    // needs. Without a font, a rough guess from its length.
    virtual float textWidth(const std::string& line, float height) {
        return 0.55f * height * static_cast<float>(line.size());
    }
    // The output pixels one design point spans, across and up (they differ when the window's
    // shape stretches the game area).
    virtual Vec2 pixelsPerPoint() const { return {1, 1}; }
    // The whole window in design points: the game area, the band below it and any bars.
    virtual Rect window() const = 0;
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
    // The moves and the release (or cancel) of a press it took.
    virtual void moved(Vec2) {}
    virtual void released(Vec2) {}
    // A key released; true when the overlay takes it from the game.
    virtual bool keyReleased(KeyCode) { return false; }
    // A key the game has no use for (an SDL key code), released; true when the overlay takes
    // it. It comes as the window's events are read, not with the game's input.
    virtual bool windowKeyReleased(int) { return false; }
    // The height in design points of the band the overlay needs below the game area now
    // (0: none); the window makes room for the tallest one.
    virtual float bandBelow() const { return 0; }
};

} // namespace engine::sdl
