#pragma once
// The grown-ups' gate: before an address leaves the game for the browser or the store, the
// player asks for a number named in words to be pressed and held for three seconds. A child
// tapping around never passes it (no tap lasts that long, and a wrong number held to the end
// brings new numbers); a grown-up passes it in a few seconds. Backing out opens nothing.

#include "Overlay.h"

#include <array>
#include <functional>
#include <random>
#include <string>

namespace desktop {

class GrownUpsGate final : public engine::sdl::Overlay {
public:
    static constexpr double kHoldSeconds = 3; // of game time, as the window's other delays
    // In design points, over the game area's middle.
    static constexpr engine::Rect kPanel{170, 100, 620, 440};
    static constexpr engine::Rect kBackButton{330, 120, 300, 60};

    explicit GrownUpsGate(unsigned seed = std::random_device{}());

    // Shows the gate for `url`; `open` runs once a grown-up has passed it, never when the gate
    // is backed out of. An address asked for while the gate is up replaces the waiting one.
    void ask(const std::string& url, std::function<void()> open);

    bool shown() const { return static_cast<bool>(open_); }
    // The number to hold, the numbers on the three buttons (left to right), and where button
    // `index` is.
    int wanted() const { return numbers_[wantedIndex_]; }
    const std::array<int, 3>& numbers() const { return numbers_; }
    static engine::Rect numberButton(int index);

    void update(double seconds) override;
    void draw(engine::sdl::Painter& painter) override;
    // While shown it takes every press, anywhere in the window.
    bool press(engine::Vec2 point) override;
    void moved(engine::Vec2 point) override;
    void released(engine::Vec2 point) override;
    // While shown it takes every key; the back key backs out.
    bool keyReleased(engine::KeyCode key) override;

private:
    void shuffle();
    void close(bool passed);

    std::mt19937 random_;
    std::string url_;
    std::function<void()> open_; // empty while the gate is not shown
    std::array<int, 3> numbers_{1, 2, 3};
    int wantedIndex_ = 0;
    int held_ = -1; // the button being held, -1 for none
    double heldFor_ = 0;
};

} // namespace desktop
