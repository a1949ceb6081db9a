/*
 * Asks for one of three numbers to be held and runs a stored callback when the hold is long
 * enough. ask() stores the address and the callback, and the callback doubles as the shown flag:
 * update(), press(), keyReleased() and draw() act only while it is set, and close() clears it.
 * press() starts a hold, update() adds up its time, and moved() or released() drops it. A full
 * hold ends in close(true) or, on a wrong number, in a fresh shuffle().
 */
#include "GrownUpsGate.h"

#include "engine/Log.h"

#include <algorithm>

namespace desktop {

namespace {
// Indexed by the number itself; the buttons hold 1 to 9, so entry 0 only fills the place.
constexpr const char* kWords[] = {"",     "one", "two",   "three", "four",
                                  "five", "six", "seven", "eight", "nine"};
constexpr float kButtonSide = 130;
} // namespace

GrownUpsGate::GrownUpsGate(unsigned seed) : random_(seed) {}

engine::Rect GrownUpsGate::numberButton(int index) {
    // Three buttons with 40 between them, centred on the panel's middle at x 480: they start at x
    // 245, 415 and 585.
    return {kPanel.midX() - kButtonSide * 1.5f - 40 +
                static_cast<float>(index) * (kButtonSide + 40),
            220, kButtonSide, kButtonSide};
}

void GrownUpsGate::ask(const std::string& url, std::function<void()> open) {
    // An empty callback would be stored as a gate that is not shown, so the request is dropped.
    if (!open)
        return;
    const bool wasShown = shown();
    url_ = url;
    open_ = std::move(open);
    if (!wasShown)
        shuffle();
}

void GrownUpsGate::shuffle() {
    // Taking the first three of a shuffled 1 to 9 keeps the numbers different, so only one button
    // matches the word.
    std::array<int, 9> all{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::shuffle(all.begin(), all.end(), random_);
    std::copy_n(all.begin(), numbers_.size(), numbers_.begin());
    wantedIndex_ = std::uniform_int_distribution<int>(0, 2)(random_);
    held_ = -1;
    heldFor_ = 0;
}

void GrownUpsGate::close(bool passed) {
    // Moved out and cleared before the call, so the gate is already down when `open` runs, and
    // `open` may call ask() again.
    const std::function<void()> open = std::move(open_);
    open_ = nullptr;
    held_ = -1;
    if (!passed) {
        engine::log("desktop: grown-ups' gate backed out of; not opened: " + url_);
        return;
    }
    engine::log("desktop: grown-ups' gate passed for " + url_);
    open();
}

void GrownUpsGate::update(double seconds) {
    if (!shown() || held_ < 0)
        return;
    heldFor_ += seconds;
    if (heldFor_ < kHoldSeconds)
        return;
    if (held_ == wantedIndex_)
        close(true);
    else
        shuffle(); // a wrong number held to the end: new numbers, so no spot is learnt
}

bool GrownUpsGate::press(engine::Vec2 point) {
    if (!shown())
        return false;
    if (kBackButton.containsPoint(point)) {
        close(false);
        return true;
    }
    for (int i = 0; i < static_cast<int>(numbers_.size()); ++i)
        if (numberButton(i).containsPoint(point)) {
            held_ = i;
            heldFor_ = 0;
        }
    return true;
}

void GrownUpsGate::moved(engine::Vec2 point) {
    if (held_ >= 0 && !numberButton(held_).containsPoint(point))
        held_ = -1; // slid off the button: the hold starts again
}

void GrownUpsGate::released(engine::Vec2) {
    held_ = -1;
}

bool GrownUpsGate::keyReleased(engine::KeyCode key) {
    if (!shown())
        return false;
    if (key == engine::KeyCode::Back)
        close(false);
    return true;
}

void GrownUpsGate::draw(engine::sdl::Painter& p) {
    if (!shown())
        return;
    const engine::Color4B ink{40, 40, 60, 255}, soft{110, 110, 120, 255}, white{255, 255, 255, 255};
    p.fillRect(p.window(), {0, 0, 0, 170});
    p.fillRect(kPanel, {250, 250, 245, 255});
    p.frameRect(kPanel, {90, 60, 120, 255}, 6);
    p.text("For grown-ups", {kPanel.midX(), kPanel.maxY() - 50}, 44, {90, 60, 120, 255});
    p.text(std::string("Press and hold ") + kWords[wanted()], {kPanel.midX(), kPanel.maxY() - 115},
           36, ink);
    for (int i = 0; i < static_cast<int>(numbers_.size()); ++i) {
        const engine::Rect box = numberButton(i);
        p.fillRect(box, {80, 120, 200, 255});
        if (i == held_) {
            // Held for 1.5 of the 3 seconds, the fill is 65 of the button's 130 high.
            const float done = static_cast<float>(std::min(1.0, heldFor_ / kHoldSeconds));
            p.fillRect({box.minX(), box.minY(), box.size.width, box.size.height * done},
                       {60, 170, 90, 255});
        }
        p.frameRect(box, white, 4);
        p.text(std::to_string(numbers_[i]), box.center(), 80, white);
    }
    // A glance at where it goes; a long address is cut so it stays on the panel.
    const std::string shownUrl = url_.size() > 64 ? url_.substr(0, 61) + "..." : url_;
    p.text("to open " + shownUrl, {kPanel.midX(), 200}, 18, soft);
    p.fillRect(kBackButton, {225, 225, 230, 255});
    p.frameRect(kBackButton, soft, 3);
    p.text("Back to the game", kBackButton.center(), 28, ink);
}

} // namespace desktop
