// SPDX-License-Identifier: MIT
#include "GrownUpsGate.h"

#include "engine/Log.h"

#include <SDL_keycode.h>
#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

// Holds back a link until someone reads a number written in words and types it in digits. ask()
// keeps the address and the callback; presses and keys all end in type(), erase() or close(), and
// only a right number makes close() run the callback. A wrong one starts a rest, during which
// digits are ignored and which update() counts down before a new number is drawn. draw() works out
// layout_ each frame, and the hit tests in press() use the same layout, so they follow what was
// last drawn.
constexpr const char* kOnes[] = {"zero",    "one",     "two",       "three",    "four",
                                 "five",    "six",     "seven",     "eight",    "nine",
                                 "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                 "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit. The first two places are never used, as numbers below twenty come
// whole from kOnes.
constexpr const char* kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                 "fifty", "sixty", "seventy", "eighty", "ninety"};

// The longest line the left column holds at the words' height ("seven hundred and
// seventy-seven", the widest second line, is as long).
constexpr std::size_t kLongestLine = 31;

// The gate's layouts, in its own units: a sheet fitted into the window with square pixels, y up
// as design points. Beside each other, the text and the keypad fill a wide window; one above
// the other, a tall one. The window gets the one that shows bigger.
struct Sheet {
    // Lines of text are placed by their middle, boxes by their lower left corner.
    float width, height;
    engine::Rect panel;
    float titleY;
    engine::Rect rule; // under the title
    // The text's column: its middle and width, and where each line or box is.
    float columnX, columnWidth, instructionY, wordsY, boxY, hintY, urlY;
    engine::Rect back;
    // The left edge of the first column and the upper edge of the top row; the keys are laid out
    // downwards from there.
    float keypadX, keypadTop;
};
// The text column spans 70 to 580 and the keypad's backing 582 to 898, inside a panel that ends at
// 920. There are only 2 units between the two, so widening either one makes them overlap.
constexpr Sheet kWide{.width = 960,
                      .height = 640,
                      .panel = {40, 30, 880, 580},
                      .titleY = 574,
                      .rule = {100, 536, 760, 3},
                      .columnX = 325,
                      .columnWidth = 510,
                      .instructionY = 500,
                      .wordsY = 452,
                      .boxY = 280,
                      .hintY = 244,
                      .urlY = 200,
                      .back = {175, 62, 300, 64},
                      .keypadX = 596,
                      .keypadTop = 446};
// The keypad is 288 wide, so starting at 156 puts its middle at 300, in line with the column. Its
// backing reaches down to 130, and the back button ends at 108.
constexpr Sheet kTall{.width = 600,
                      .height = 960,
                      .panel = {20, 20, 560, 920},
                      .titleY = 892,
                      .rule = {60, 856, 480, 3},
                      .columnX = 300,
                      .columnWidth = 520,
                      .instructionY = 818,
                      .wordsY = 770,
                      .boxY = 600,
                      .hintY = 562,
                      .urlY = 528,
                      .back = {150, 44, 300, 64},
                      .keypadX = 156,
                      .keypadTop = 496};
constexpr float kWordsHeight = 34, kWordsLeading = 42;
// The larger margin lies below the keys, where the bar showing the rest has to fit.
constexpr float kKeyW = 88, kKeyH = 76, kKeyGap = 12, kKeypadMargin = 14, kRestBarMargin = 26;
constexpr float kKeypadW = 3 * kKeyW + 2 * kKeyGap, kKeypadH = 4 * kKeyH + 3 * kKeyGap;
constexpr float kBoxW = 74, kBoxH = 86, kBoxGap = 14;
constexpr double kLitSeconds = 0.15;

const Sheet& sheetOf(bool tall) {
    return tall ? kTall : kWide;
}

// The keypad as on a phone: 1 2 3 / 4 5 6 / 7 8 9 / _ 0 erase.
engine::Rect keyUnits(const Sheet& sheet, int index) {
    // Starts as the erase key's place; 0 shares its row and changes only the column.
    int row = 3, column = 2; // erase
    if (index >= 1 && index <= 9) {
        row = (index - 1) / 3;
        column = (index - 1) % 3;
    } else if (index == 0) {
        column = 1;
    }
    // keypadTop is an upper edge while a Rect starts at its lower one, so a key's height is taken
    // off as well.
    return {sheet.keypadX + static_cast<float>(column) * (kKeyW + kKeyGap),
            sheet.keypadTop - kKeyH - static_cast<float>(row) * (kKeyH + kKeyGap), kKeyW, kKeyH};
}

// Centres the row of boxes on the column. Four digits would take 4 * 74 + 3 * 14 = 338 units, so
// on the wide sheet the first box would start at 325 - 169 = 156.
engine::Rect boxUnits(const Sheet& sheet, std::size_t index) {
    constexpr auto digits = static_cast<float>(GrownUpsGate::kDigits);
    constexpr float width = digits * kBoxW + (digits - 1) * kBoxGap;
    return {sheet.columnX - width / 2 + static_cast<float>(index) * (kBoxW + kBoxGap), sheet.boxY,
            kBoxW, kBoxH};
}

} // namespace

// The same seed gives the same run of numbers.
GrownUpsGate::GrownUpsGate(unsigned seed) : random_(seed) {}

// Builds the words from the left and skips places that are zero: 1205 becomes "one thousand two
// hundred and five", 3005 "three thousand and five".
std::string GrownUpsGate::inWords(int number) {
    // The tables reach no further than 9999, so anything outside comes back as digits.
    if (number < 0 || number > 9999)
        return std::to_string(number);
    if (number == 0)
        return kOnes[0];
    std::string words;
    // The joint goes in only when something stands before it, so 42 is "forty-two" without a
    // leading "and".
    const auto add = [&words](const std::string& part, const char* joint) {
        words += words.empty() ? "" : joint;
        words += part;
    };
    if (const int thousands = number / 1000)
        add(std::string(kOnes[thousands]) + " thousand", " ");
    if (const int hundreds = number / 100 % 10)
        add(std::string(kOnes[hundreds]) + " hundred", " ");
    if (const int rest = number % 100) {
        // 13 is taken whole from kOnes; 42 is put together from "forty" and "two", and 40 gets no
        // hyphen.
        std::string part = rest < 20 ? kOnes[rest] : kTens[rest / 10];
        if (rest >= 20 && rest % 10)
            part += std::string("-") + kOnes[rest % 10];
        add(part, " and ");
    }
    return words;
}

// Gives one line, or two broken after "thousand". 1205 has 33 characters in words, more than fit,
// so it becomes "one thousand" and "two hundred and five".
std::vector<std::string> GrownUpsGate::wordLines(int number) {
    const std::string words = inWords(number);
    const std::string thousand = " thousand";
    const std::size_t split = words.find(thousand);
    // The last condition covers whole thousands: nothing follows the word, and the second substr()
    // below would start past the end and throw.
    if (words.size() <= kLongestLine || split == std::string::npos ||
        split + thousand.size() == words.size())
        return {words};
    // The extra 1 skips the space at the break.
    return {words.substr(0, split + thousand.size()), words.substr(split + thousand.size() + 1)};
}

// From sheet units to design points. Positions are scaled and shifted, sizes only scaled; x and y
// have their own scale because a design point need not be square on the screen.
engine::Rect GrownUpsGate::toDesign(const engine::Rect& r) const {
    return {layout_.origin.x + r.minX() * layout_.unit.x,
            layout_.origin.y + r.minY() * layout_.unit.y, r.size.width * layout_.unit.x,
            r.size.height * layout_.unit.y};
}

// Valid for the layout of the last draw(), as are the other areas given out here.
engine::Rect GrownUpsGate::key(int index) const {
    return toDesign(keyUnits(sheetOf(layout_.tall), index));
}

engine::Rect GrownUpsGate::backButton() const {
    return toDesign(sheetOf(layout_.tall).back);
}

// Has room for two lines even when the number needs one: on the wide sheet it runs from y = 393 to
// 469.
engine::Rect GrownUpsGate::wordsArea() const {
    const Sheet& sheet = sheetOf(layout_.tall);
    return toDesign({sheet.columnX - sheet.columnWidth / 2,
                     sheet.wordsY - kWordsLeading - kWordsHeight / 2, sheet.columnWidth,
                     kWordsLeading + kWordsHeight});
}

engine::Rect GrownUpsGate::panel() const {
    return toDesign(sheetOf(layout_.tall).panel);
}

// An empty callback is ignored, since there would be nothing to open. If the gate is already up,
// only the address and the callback are replaced; the number and the digits typed so far stay.
void GrownUpsGate::ask(const std::string& url, std::function<void()> open) {
    if (!open)
        return;
    // Has to be read before open_ is set below, so that it tells the state before this call.
    const bool wasShown = shown();
    url_ = url;
    open_ = std::move(open);
    if (!wasShown && !resting())
        newNumber(); // a rest that is not over goes on: backing out and back in skips none
}

void GrownUpsGate::newNumber() {
    // Both ends are included. The range must hold more than one number, or the loop that avoids
    // repeating the last one would never end.
    std::uniform_int_distribution<int> numbers(kLowest, kHighest);
    int next = numbers(random_);
    while (next == wanted_)
        next = numbers(random_);
    wanted_ = next;
    typed_.clear();
}

// Expects 0 to 9. The last digit is checked at once, with no key to confirm; digits during a rest
// or beyond the last box are dropped.
void GrownUpsGate::type(int digit) {
    if (resting() || typed_.size() >= kDigits)
        return;
    typed_ += static_cast<char>('0' + digit);
    if (typed_.size() < kDigits)
        return;
    // Compared as text, so a leading zero counts: "0042" would not match 42. The numbers asked for
    // therefore need exactly kDigits digits.
    if (typed_ == std::to_string(wanted_)) {
        // Returns straight afterwards, because close() runs the callback and that may have changed
        // the gate's state.
        close(true);
        return;
    }
    engine::log("desktop: grown-ups' gate: not the number asked for; a new one after a rest");
    // typed_ is kept, so draw() can show the wrong digits in red until newNumber() clears them.
    restLeft_ = kRestSeconds;
}

// Does nothing during a rest, which leaves the wrong number on show.
void GrownUpsGate::erase() {
    if (!resting() && !typed_.empty())
        typed_.pop_back();
}

void GrownUpsGate::close(bool passed) {
    // Taken out before anything else, so the gate is already closed when the callback runs. A
    // callback that calls ask() then sets up a new question which is not wiped afterwards.
    const std::function<void()> open = std::move(open_);
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    open_ = nullptr;
    typed_.clear();
    if (!passed) {
        // The callback is dropped without being run. A rest in progress is left as it is.
        engine::log("desktop: grown-ups' gate backed out of; not opened: " + url_);
        return;
    }
    engine::log("desktop: grown-ups' gate passed for " + url_);
    open();
}

void GrownUpsGate::update(double seconds) {
    // Stops at zero, so a long frame cannot make it negative.
    litLeft_ = std::max(0.0, litLeft_ - seconds);
    if (!resting())
        return;
    // The rest counts on while the gate is closed, so that reopening it does not end it.
    restLeft_ -= seconds;
    // A frame longer than what is left ends the rest in one step. The new number also clears the
    // wrong digits.
    if (restLeft_ <= 0) {
        restLeft_ = 0;
        newNumber();
    }
}

// Returns true for every press while the gate is shown, even one that hits nothing, so the caller
// can tell that it was taken.
bool GrownUpsGate::press(engine::Vec2 point) {
    if (!shown())
        return false;
    // Tested before the keys and without regard to a rest, so backing out works at any time.
    if (backButton().containsPoint(point)) {
        close(false);
        return true;
    }
    for (int i = 0; i <= kErase; ++i)
        if (key(i).containsPoint(point)) {
            litKey_ = i;
            // Decided before type() runs, which may itself start a rest. No key lights up while
            // one is on.
            litLeft_ = resting() ? 0 : kLitSeconds;
            if (i == kErase)
                erase();
            else
                type(i);
            break;
        }
    return true;
}

// Takes every key while shown, including those it has no use for. Back closes the gate even during
// a rest.
bool GrownUpsGate::keyReleased(engine::KeyCode key) {
    if (!shown())
        return false;
    if (key == engine::KeyCode::Back)
        close(false);
    else if (key == engine::KeyCode::Backspace)
        erase();
    return true;
}

bool GrownUpsGate::windowKeyReleased(int key) {
    if (!shown())
        return false;
    // The codes of 0 to 9 follow each other, so the difference is the digit. On the number pad SDL
    // puts 0 after 9, so 1 to 9 are counted from 1 and 0 has a branch of its own.
    if (key >= SDLK_0 && key <= SDLK_9)
        type(key - SDLK_0);
    else if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        type(key - SDLK_KP_1 + 1);
    else if (key == SDLK_KP_0)
        type(0);
    else if (key == SDLK_DELETE || key == SDLK_KP_BACKSPACE)
        erase();
    return true;
}

void GrownUpsGate::layOut(const engine::sdl::Painter& p) {
    const engine::Rect window = p.window();
    const engine::Vec2 k = p.pixelsPerPoint();
    // A window without size, as when minimized, would lead to divisions by zero or an empty sheet;
    // the last good layout stays in place.
    if (k.x <= 0 || k.y <= 0 || window.size.width <= 0 || window.size.height <= 0)
        return;
    const float pixelsW = window.size.width * k.x, pixelsH = window.size.height * k.y;
    // Pixels per sheet unit at which the whole sheet still fits. At 1920 x 1080 the wide sheet
    // gets min(2, 1.69) = 1.69 and the tall one min(3.2, 1.13) = 1.13, so the wide one is used.
    const auto fitted = [&](const Sheet& sheet) {
        return std::min(pixelsW / sheet.width, pixelsH / sheet.height);
    };
    // On a tie the wide sheet wins.
    layout_.tall = fitted(kTall) > fitted(kWide);
    const Sheet& sheet = sheetOf(layout_.tall);
    const float pixelsPerUnit = fitted(sheet);
    // Back from pixels to points for each axis: 3 pixels per unit with 2 by 1.5 pixels per point
    // give 1.5 by 2 points, which is square on the screen.
    layout_.unit = {pixelsPerUnit / k.x, pixelsPerUnit / k.y};
    // Puts the middle of the sheet on the middle of the window.
    layout_.origin = {window.midX() - sheet.width / 2 * layout_.unit.x,
                      window.midY() - sheet.height / 2 * layout_.unit.y};
}

// Paints from back to front, so the order of the calls decides what covers what: dimming, shadow,
// panel, then text, boxes and keys.
void GrownUpsGate::draw(engine::sdl::Painter& p) {
    if (!shown())
        return;
    // Laid out anew each frame, so a resized window, or the banner's band, is always filled.
    layOut(p);
    const Sheet& sheet = sheetOf(layout_.tall);
    const auto fill = [&](const engine::Rect& r, engine::Color4B c) {
        p.fillRect(toDesign(r), c);
    };
    // A frame as wide across as up, in the gate's square units.
    const auto frame = [&](const engine::Rect& r, engine::Color4B c, float w) {
        // The four strips lie inside the rectangle, so a frame never makes its box bigger.
        fill({r.minX(), r.minY(), r.size.width, w}, c);
        fill({r.minX(), r.maxY() - w, r.size.width, w}, c);
        fill({r.minX(), r.minY(), w, r.size.height}, c);
        fill({r.maxX() - w, r.minY(), w, r.size.height}, c);
    };
    const auto write = [&](const std::string& line, engine::Vec2 at, float height,
                           engine::Color4B c) {
        p.textKeepingShape(
            line,
            {layout_.origin.x + at.x * layout_.unit.x, layout_.origin.y + at.y * layout_.unit.y},
            height * layout_.unit.y, c);
    };
    const engine::Color4B ink{45, 40, 70, 255}, soft{115, 110, 130, 255}, plum{110, 70, 160, 255},
        white{255, 255, 255, 255}, wrong{200, 60, 60, 255};

    // Covers the whole window, also the part outside the sheet, and lets the picture below show
    // through.
    p.fillRect(p.window(), {0, 0, 0, 170});
    const engine::Rect& panel = sheet.panel;
    fill({panel.minX() + 8, panel.minY() - 8, panel.size.width, panel.size.height},
         {0, 0, 0, 90}); // its shadow
    fill(panel, {252, 250, 244, 255});
    frame(panel, plum, 6);
    write("For grown-ups", {panel.midX(), sheet.titleY}, 48, plum);
    fill(sheet.rule, {215, 200, 235, 255});

    write("To open the link, type this number:", {sheet.columnX, sheet.instructionY}, 26, soft);
    const std::vector<std::string> lines = wordLines(wanted_);
    // A single line goes halfway between the places of two: on the wide sheet at 431, between 452
    // and 410.
    const float firstY = lines.size() == 1 ? sheet.wordsY - kWordsLeading / 2 : sheet.wordsY;
    for (std::size_t i = 0; i < lines.size(); ++i)
        write(lines[i], {sheet.columnX, firstY - kWordsLeading * static_cast<float>(i)},
              kWordsHeight, ink);

    for (std::size_t i = 0; i < kDigits; ++i) {
        const engine::Rect box = boxUnits(sheet, i);
        fill(box, white);
        // Marks the box the next digit goes into. During a rest none is marked, as no digit is
        // accepted.
        const bool next = i == typed_.size() && !resting();
        frame(box, next ? engine::Color4B{70, 110, 200, 255} : engine::Color4B{190, 185, 200, 255},
              next ? 5 : 3);
        if (i < typed_.size())
            write(std::string(1, typed_[i]), box.center(), 66, resting() ? wrong : ink);
    }
    if (resting()) {
        // Rounded up, so 0.2 s left still reads 1 and the text does not show 0 before the rest is
        // over.
        const int seconds = static_cast<int>(std::ceil(restLeft_));
        write("Not that number. A new one in " + std::to_string(seconds) + " s",
              {sheet.columnX, sheet.hintY}, 24, wrong);
    } else {
        write("Tap the digits or type them; \u232B takes one back", {sheet.columnX, sheet.hintY},
              22, soft);
    }
    // A glance at where it goes; a long address is cut so it stays in the column.
    const std::string shownUrl = url_.size() > 52 ? url_.substr(0, 49) + "..." : url_;
    // A 60-character address is cut to 49 plus three dots, 52 in all. Only the display is
    // shortened; url_ stays whole for the log.
    write("It opens " + shownUrl, {sheet.columnX, sheet.urlY}, 19, soft);

    const engine::Rect& back = sheet.back;
    fill({back.minX() + 4, back.minY() - 4, back.size.width, back.size.height},
         {200, 196, 210, 255});
    fill(back, {236, 234, 242, 255});
    frame(back, soft, 3);
    write("Back to the game", back.center(), 30, ink);

    // The keypad, greyed while it rests, with the rest's time running out under its keys.
    const float keysBottom = sheet.keypadTop - kKeypadH;
    // Reaches further down than up, to leave room for the rest's bar.
    fill({sheet.keypadX - kKeypadMargin, keysBottom - kRestBarMargin, kKeypadW + 2 * kKeypadMargin,
          kKeypadH + kKeypadMargin + kRestBarMargin},
         {238, 234, 248, 255});
    for (int i = 0; i <= kErase; ++i) {
        const engine::Rect r = keyUnits(sheet, i);
        const bool lit = i == litKey_ && litLeft_ > 0;
        engine::Color4B face =
            i == kErase ? engine::Color4B{235, 150, 60, 255} : engine::Color4B{70, 110, 200, 255};
        engine::Color4B edge =
            i == kErase ? engine::Color4B{190, 110, 35, 255} : engine::Color4B{45, 75, 150, 255};
        // Comes before the lit state, so a key pressed just before a rest turns grey with the
        // others.
        if (resting()) {
            face = {200, 198, 208, 255};
            edge = {170, 168, 180, 255};
        } else if (lit) {
            face = {120, 190, 110, 255};
        }
        fill(r, edge);
        // Leaves the lowest 6 units of the edge colour visible, which makes the key look raised.
        // The label goes up by 3 to sit in the middle of the face that remains.
        fill({r.minX(), r.minY() + 6, r.size.width, r.size.height - 6}, face);
        const std::string label =
            i == kErase ? "\u232B" : std::string(1, static_cast<char>('0' + i));
        write(label, {r.midX(), r.midY() + 3}, i == kErase ? 40 : 50,
              resting() ? engine::Color4B{240, 240, 245, 255} : white);
    }
    if (resting()) {
        // Centred in the 26 units under the keys: on the wide sheet these end at 106, and the bar
        // runs from 89 to 97.
        const engine::Rect bar{sheet.keypadX, keysBottom - kRestBarMargin / 2 - 4, kKeypadW, 8};
        fill(bar, {225, 222, 232, 255});
        // The share of the rest still to come, from 1 down to 0, so the bar shrinks towards its
        // left end.
        const auto left = static_cast<float>(restLeft_ / kRestSeconds);
        fill({bar.minX(), bar.minY(), bar.size.width * left, bar.size.height},
             {150, 140, 175, 255});
    }
}

} // namespace desktop
