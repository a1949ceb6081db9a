// SPDX-License-Identifier: MIT
#pragma once
// The grown-ups' gate: before an address leaves the game for the browser or the store, the
// player asks for a number written in words ("seven thousand two hundred and six") to be typed
// on the gate's keypad or with the keyboard's digit keys. A grown-up who reads passes it in a
// few seconds. A child pressing at random almost never does: an answer is one number in 9,000,
// and a wrong one rests the keypad for a few seconds and brings a new number, so a minute
// holds at most about twenty tries. Backing out opens nothing.

#include "Overlay.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace desktop {

class GrownUpsGate final : public engine::sdl::Overlay {
public:
    static constexpr int kLowest = 1000, kHighest = 9999; // the numbers asked for
    static constexpr std::size_t kDigits = 4;
    static constexpr double kRestSeconds = 3; // after a wrong answer, of game time
    static constexpr int kErase = 10;         // the keypad's key that takes the last digit back

    explicit GrownUpsGate(unsigned seed = std::random_device{}());

    // Shows the gate for `url`; `open` runs once a grown-up has passed it, never when the gate
    // is backed out of. An address asked for while the gate is up replaces the waiting one.
    void ask(const std::string& url, std::function<void()> open);

    bool shown() const { return static_cast<bool>(open_); }
    // The number to type, and the digits typed so far.
    int wanted() const { return wanted_; }
    const std::string& typed() const { return typed_; }
    // After a wrong answer: the keypad takes nothing until the rest is over.
    bool resting() const { return restLeft_ > 0; }

    // "seven thousand two hundred and six", for 0 to 9999.
    static std::string inWords(int number);
    // The same as the gate writes it: one line, or two split after "thousand" when it is long.
    static std::vector<std::string> wordLines(int number);

    // Where things are in design points, as last drawn: the gate lays itself out in the whole
    // window, keeping its shape (before the first frame, as in a 960 x 640 window). key(0) to
    // key(9) are the digits, key(kErase) the erase key.
    engine::Rect key(int index) const;
    engine::Rect backButton() const;
    engine::Rect panel() const;
    // Where the number's words are written: nothing else is drawn there.
    engine::Rect wordsArea() const;

    void update(double seconds) override;
    void draw(engine::sdl::Painter& painter) override;
    // While shown it takes every press, anywhere in the window.
    bool press(engine::Vec2 point) override;
    // While shown it takes every key: the back key backs out, Backspace takes a digit back.
    bool keyReleased(engine::KeyCode key) override;
    // The keyboard's digit keys (and the number pad's) type; Delete takes a digit back.
    bool windowKeyReleased(int key) override;

private:
    // Design points of the gate's own square units: its sheet in the window's middle, scaled
    // to fit.
    struct Layout {
        engine::Vec2 origin; // the design point of the sheet's (0, 0)
        engine::Vec2 unit;   // design points per unit, across and up
        bool tall = false;   // the text above the keypad rather than beside it
    };
    void layOut(const engine::sdl::Painter& painter);
    engine::Rect toDesign(const engine::Rect& units) const;
    void type(int digit);
    void erase();
    void newNumber();
    void close(bool passed);

    std::mt19937 random_;
    std::string url_;
    std::function<void()> open_; // empty while the gate is not shown
    int wanted_ = kLowest;
    std::string typed_;
    double restLeft_ = 0;
    int litKey_ = -1; // the key last pressed, lit for a moment
    double litLeft_ = 0;
    Layout layout_{{0, 0}, {1, 1}, false};
};

} // namespace desktop
