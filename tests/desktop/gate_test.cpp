// SPDX-License-Identifier: MIT
// The grown-ups' gate: what a child pressing at random, a grown-up typing the number written in
// words and someone backing out get, alone and in the window, where every address the game
// opens waits for it, at any window size.

#include "GrownUpsGate.h"
#include "PlayerWindow.h"
#include "SdlFixture.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <vector>

using namespace engine;
using desktop::GrownUpsGate;
using desktop::PlayerWindow;

namespace desktop_tests {
namespace {

constexpr double kFrame = 1.0 / 30; // the game's frames

std::string answerOf(const GrownUpsGate& gate) {
    return std::to_string(gate.wanted());
}

// The answer with its last digit changed.
std::string wrongAnswerOf(const GrownUpsGate& gate) {
    std::string wrong = answerOf(gate);
    wrong.back() = static_cast<char>('0' + (wrong.back() - '0' + 1) % 10);
    return wrong;
}

// A digit's key on the number pad (1 to 9 in a row, then 0).
int numberPadKey(char digit) {
    return digit == '0' ? SDLK_KP_0 : SDLK_KP_1 + (digit - '1');
}

// Hands on the gate, as the window gives it presses and keys, in game time.
struct Hands {
    GrownUpsGate& gate;
    void wait(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame)
            gate.update(kFrame);
    }
    void tap(Vec2 at) {
        gate.press(at);
        gate.update(kFrame);
        gate.released(at);
    }
    void tapKeys(const std::string& digits) {
        for (const char d : digits)
            tap(gate.key(d - '0').center());
    }
    void typeKeys(const std::string& digits, bool numberPad = false) {
        for (const char d : digits)
            gate.windowKeyReleased(numberPad ? numberPadKey(d) : SDLK_0 + (d - '0'));
    }
    void waitOutTheRest() { wait(GrownUpsGate::kRestSeconds + 2 * kFrame); }
};

TEST(GrownUpsGate, WritesNumbersInWords) {
    const std::pair<int, const char*> cases[] = {
        {0, "zero"},
        {7, "seven"},
        {13, "thirteen"},
        {40, "forty"},
        {47, "forty-seven"},
        {100, "one hundred"},
        {312, "three hundred and twelve"},
        {1000, "one thousand"},
        {1005, "one thousand and five"},
        {1050, "one thousand and fifty"},
        {1100, "one thousand one hundred"},
        {2019, "two thousand and nineteen"},
        {7206, "seven thousand two hundred and six"},
        {9999, "nine thousand nine hundred and ninety-nine"},
    };
    for (const auto& [number, words] : cases)
        EXPECT_EQ(GrownUpsGate::inWords(number), words) << number;
    // Every number its own words, and the lines the gate writes are those words, split only
    // after "thousand".
    std::set<std::string> seen;
    for (int n = GrownUpsGate::kLowest; n <= GrownUpsGate::kHighest; ++n) {
        const std::string words = GrownUpsGate::inWords(n);
        EXPECT_TRUE(seen.insert(words).second) << n << " is written as another: " << words;
        const std::vector<std::string> lines = GrownUpsGate::wordLines(n);
        ASSERT_FALSE(lines.empty());
        std::string joined = lines[0];
        for (std::size_t i = 1; i < lines.size(); ++i)
            joined += " " + lines[i];
        EXPECT_EQ(joined, words);
        EXPECT_LE(lines.size(), 2u);
        if (lines.size() == 2) {
            EXPECT_TRUE(lines[0].ends_with(" thousand")) << lines[0];
        }
    }
    EXPECT_EQ(GrownUpsGate::wordLines(7777),
              (std::vector<std::string>{"seven thousand", "seven hundred and seventy-seven"}));
    EXPECT_EQ(GrownUpsGate::wordLines(1005), std::vector<std::string>{"one thousand and five"});
}

TEST(GrownUpsGate, OnlyTheNumberAskedForOpens) {
    struct Case {
        const char* what;
        std::function<void(GrownUpsGate&)> act;
        bool opened, stillShown;
    };
    const Case cases[] = {
        {"taps all over the window",
         [](GrownUpsGate& g) {
             for (float x = -50; x < 1010; x += 10)
                 for (float y = -60; y < 640; y += 10)
                     if (!g.backButton().containsPoint({x, y}))
                         Hands{g}.tap({x, y});
         },
         false, true},
        {"a wrong number", [](GrownUpsGate& g) { Hands{g}.tapKeys(wrongAnswerOf(g)); }, false,
         true},
        {"three digits of it", [](GrownUpsGate& g) { Hands{g}.tapKeys(answerOf(g).substr(0, 3)); },
         false, true},
        {"the number on the keypad", [](GrownUpsGate& g) { Hands{g}.tapKeys(answerOf(g)); }, true,
         false},
        {"the number with the digit keys", [](GrownUpsGate& g) { Hands{g}.typeKeys(answerOf(g)); },
         true, false},
        {"the number on the number pad",
         [](GrownUpsGate& g) { Hands{g}.typeKeys(answerOf(g), true); }, true, false},
        {"a slip taken back with the erase key",
         [](GrownUpsGate& g) {
             const std::string answer = answerOf(g), wrong = wrongAnswerOf(g);
             Hands{g}.tapKeys(answer.substr(0, 3) + wrong.back());
             // The fourth digit was wrong: too late to take it back.
             ASSERT_TRUE(g.resting());
             Hands{g}.waitOutTheRest();
             const std::string next = answerOf(g);
             Hands{g}.tapKeys(next.substr(0, 2) + std::string(1, next[3]));
             Hands{g}.tap(g.key(GrownUpsGate::kErase).center());
             EXPECT_EQ(g.typed(), next.substr(0, 2));
             Hands{g}.tapKeys(next.substr(2));
         },
         true, false},
        {"a slip taken back with Backspace",
         [](GrownUpsGate& g) {
             const std::string answer = answerOf(g);
             Hands{g}.typeKeys(answer.substr(0, 1) + "0");
             EXPECT_TRUE(g.keyReleased(KeyCode::Backspace));
             Hands{g}.typeKeys(answer.substr(1));
         },
         true, false},
        {"a slip taken back with Delete",
         [](GrownUpsGate& g) {
             const std::string answer = answerOf(g);
             Hands{g}.typeKeys("5");
             EXPECT_TRUE(g.windowKeyReleased(SDLK_DELETE));
             Hands{g}.typeKeys(answer);
         },
         true, false},
        {"back to the game", [](GrownUpsGate& g) { Hands{g}.tap(g.backButton().center()); }, false,
         false},
        {"three digits and the back key",
         [](GrownUpsGate& g) {
             Hands{g}.tapKeys(answerOf(g).substr(0, 3));
             EXPECT_TRUE(g.keyReleased(KeyCode::Back));
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrownUpsGate gate(7);
        EXPECT_FALSE(gate.press({480, 320})) << "not shown: presses are the game's";
        EXPECT_FALSE(gate.windowKeyReleased(SDLK_5)) << "not shown: keys are the game's";
        int opened = 0;
        gate.ask("https://example.org/page", [&] { ++opened; });
        ASSERT_TRUE(gate.shown());
        EXPECT_TRUE(gate.press({5, 5})) << "shown: every press is the gate's";
        gate.released({5, 5});
        EXPECT_TRUE(gate.windowKeyReleased(SDLK_a)) << "shown: every key is the gate's";
        c.act(gate);
        EXPECT_EQ(opened, c.opened ? 1 : 0);
        EXPECT_EQ(gate.shown(), c.stillShown);
        // Whatever came before, a gate left open is still passable, and only once.
        if (gate.shown()) {
            Hands{gate}.waitOutTheRest();
            for (std::size_t i = 0; i < GrownUpsGate::kDigits; ++i)
                Hands{gate}.tap(gate.key(GrownUpsGate::kErase).center());
            EXPECT_EQ(gate.typed(), "");
            Hands{gate}.tapKeys(answerOf(gate));
            EXPECT_EQ(opened, 1);
        }
        EXPECT_FALSE(gate.shown());
        Hands{gate}.tapKeys(answerOf(gate));
        EXPECT_LE(opened, 1);
    }
}

// A wrong answer rests the keypad: what is typed then counts for nothing, backing out and back
// in does not end the rest, and after it a new number is asked for.
TEST(GrownUpsGate, AWrongAnswerRestsTheKeypadThenANewNumberComes) {
    GrownUpsGate gate(5);
    Hands hands{gate};
    int opened = 0;
    gate.ask("https://example.org/", [&] { ++opened; });
    const std::string first = answerOf(gate), wrong = wrongAnswerOf(gate);
    for (const char d : wrong) // pressed, as the window hands them over, without a frame between
        gate.press(gate.key(d - '0').center());
    ASSERT_TRUE(gate.resting());
    EXPECT_EQ(gate.typed(), wrong) << "the wrong answer stays shown while resting";
    const int restFrames = static_cast<int>(std::lround(GrownUpsGate::kRestSeconds / kFrame));
    int rested = 0;
    const auto rest = [&](int frames) {
        hands.wait(frames * kFrame);
        rested += frames;
    };
    rest(restFrames / 2);
    gate.press(gate.key(GrownUpsGate::kErase).center());
    EXPECT_TRUE(gate.keyReleased(KeyCode::Backspace));
    EXPECT_TRUE(gate.windowKeyReleased(SDLK_DELETE));
    for (const char d : first)
        gate.press(gate.key(d - '0').center());
    hands.typeKeys(first);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(gate.typed(), wrong);
    // Out and back in: still resting.
    EXPECT_TRUE(gate.keyReleased(KeyCode::Back));
    gate.ask("https://example.org/", [&] { ++opened; });
    EXPECT_TRUE(gate.resting());
    rest(restFrames - rested - 1);
    EXPECT_TRUE(gate.resting()) << "the rest ended early";
    EXPECT_EQ(gate.wanted(), std::stoi(first));
    rest(2);
    EXPECT_FALSE(gate.resting());
    EXPECT_EQ(gate.typed(), "");
    EXPECT_NE(answerOf(gate), first) << "the same number twice in a row";
    hands.tapKeys(first);
    EXPECT_EQ(opened, 0) << "the old number opened";
    hands.waitOutTheRest();
    hands.tapKeys(answerOf(gate));
    EXPECT_EQ(opened, 1);
}

// A grown-up reads the words, then taps the four digits at a calm pace: the gate opens at the
// fourth, well within ten seconds, with nothing to hold or wait for.
TEST(GrownUpsGate, AGrownUpPassesAtOnce) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        GrownUpsGate gate(seed);
        double openedAt = -1, now = 0;
        gate.ask("https://example.org/", [&] { openedAt = now; });
        const std::string answer = answerOf(gate);
        EXPECT_EQ(GrownUpsGate::inWords(gate.wanted()).find_first_of("0123456789"),
                  std::string::npos)
            << "the number is written in words only";
        const auto pass = [&](double seconds) {
            Hands{gate}.wait(seconds);
            now += seconds;
        };
        pass(3); // reading
        for (const char d : answer) {
            gate.press(gate.key(d - '0').center());
            gate.released(gate.key(d - '0').center());
            if (d != answer.back())
                pass(0.6);
        }
        EXPECT_FALSE(gate.shown());
        EXPECT_DOUBLE_EQ(openedAt, 3 + 3 * 0.6) << "opened at the fourth digit";
    }
}

// A child pressing at random, at a child's pace on the game clock: mostly the big keys, also
// anywhere in the window and on the keyboard, the back key and "Back to the game" among them
// (after which the link is pressed again). Over many seeded minutes, passes within a minute stay
// under one in a hundred; the same presses do make tries, many a minute.
TEST(GrownUpsGate, AChildPressingAtRandomPassesWithinAMinuteLessThanOnceInAHundred) {
    constexpr int kRuns = 10000;
    const int keyboard[] = {SDLK_0,    SDLK_1, SDLK_2,     SDLK_3,      SDLK_4,     SDLK_5,
                            SDLK_6,    SDLK_7, SDLK_8,     SDLK_9,      SDLK_KP_0,  SDLK_KP_5,
                            SDLK_KP_9, SDLK_a, SDLK_SPACE, SDLK_RETURN, SDLK_DELETE};
    int passes = 0;
    long tries = 0;
    // Each back-out and pass logs a line: thousands of them, kept off the test's output.
    engine::setPlatformLog(nullptr);
    for (int run = 0; run < kRuns; ++run) {
        GrownUpsGate gate(static_cast<unsigned>(run));
        std::mt19937 child(static_cast<unsigned>(run) * 2654435761u + 1);
        const auto between = [&child](double low, double high) {
            return std::uniform_real_distribution<double>(low, high)(child);
        };
        bool opened = false;
        const auto pressLink = [&] {
            gate.ask("https://example.org/", [&opened] { opened = true; });
        };
        pressLink();
        double next = between(0.2, 1.0);
        std::optional<Vec2> held;
        bool wasResting = false;
        for (double now = 0; now < 60 && !opened; now += kFrame) {
            gate.update(kFrame);
            if (gate.resting() && !wasResting)
                ++tries;
            wasResting = gate.resting();
            if (now < next)
                continue;
            if (held) {
                gate.released(*held);
                held.reset();
                next = now + between(0.2, 1.0);
                continue;
            }
            if (!gate.shown()) {
                pressLink();
                next = now + between(0.2, 1.0);
                continue;
            }
            const double what = between(0, 1);
            if (what < 0.55 || what >= 0.8) {
                Vec2 at;
                if (what < 0.55) {
                    const Rect key = gate.key(static_cast<int>(between(0, 11)));
                    at = {key.minX() + static_cast<float>(between(0, key.size.width)),
                          key.minY() + static_cast<float>(between(0, key.size.height))};
                } else {
                    at = {static_cast<float>(between(0, 960)), static_cast<float>(between(0, 640))};
                }
                gate.press(at);
                held = at;
                next = now + between(0.05, 0.4);
            } else if (what < 0.78) {
                gate.windowKeyReleased(keyboard[static_cast<int>(between(0, std::size(keyboard)))]);
                next = now + between(0.2, 1.0);
            } else {
                gate.keyReleased(what < 0.79 ? KeyCode::Back : KeyCode::Backspace);
                next = now + between(0.2, 1.0);
            }
        }
        passes += opened;
    }
    EXPECT_LT(passes * 100, kRuns) << passes << " of " << kRuns << " minutes passed";
    EXPECT_GT(tries, 6L * kRuns) << "a wrong answer every " << 60.0 * kRuns / tries
                                 << " s: the presser hardly tries";
}

TEST(GrownUpsGate, ANewAddressWhileShownWaitsInstead) {
    GrownUpsGate gate(11);
    std::vector<std::string> opened;
    gate.ask("https://first.example/", [&] { opened.push_back("first"); });
    const int number = gate.wanted();
    EXPECT_GE(number, GrownUpsGate::kLowest);
    EXPECT_LE(number, GrownUpsGate::kHighest);
    Hands{gate}.tapKeys(answerOf(gate).substr(0, 2));
    gate.ask("https://second.example/", [&] { opened.push_back("second"); });
    EXPECT_EQ(gate.wanted(), number) << "the number stays while the gate is up";
    EXPECT_EQ(gate.typed(), answerOf(gate).substr(0, 2));
    Hands{gate}.tapKeys(answerOf(gate).substr(2));
    EXPECT_EQ(opened, std::vector<std::string>{"second"});
    // Shown again: a new number, nothing typed.
    gate.ask("https://third.example/", [&] { opened.push_back("third"); });
    EXPECT_NE(gate.wanted(), number);
    EXPECT_EQ(gate.typed(), "");
}

// In the window: an address the game opens (the store here, which the desktop answers with a
// notice) waits behind the gate, the game gets none of the presses or keys on it, and backing
// out leaves no trace of the address having gone anywhere.
class GateInTheWindow : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        backend->addOverlay(&gate);
        furniture.emplace(*backend);
        furniture->setUrlGate([this](const std::string& url, std::function<void()> open) {
            gate.ask(url, std::move(open));
        });
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        TouchListener* listener = TouchListener::create();
        listener->onTouchBegan = [this](const Touch&) {
            ++gamePresses;
            return true;
        };
        engine->events().addListenerWithSceneGraphPriority(listener, layer);
        KeyboardListener* keys = KeyboardListener::create();
        keys->onKeyReleased = [this](KeyCode) {
            ++gameKeys;
        };
        engine->events().addListenerWithSceneGraphPriority(keys, layer);
        web = WebView::create();
        web->setContentSize({400, 300});
        web->setPosition(280, 170);
        web->loadURL(kStore);
        layer->addChild(web);
        engine->director().runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        furniture.reset();
        SdlFixture::TearDown();
    }
    void tap(Vec2 p, double seconds) {
        backend->queueTouch(TouchPhase::Began, p);
        advanceTo(engine->director().totalTime() + seconds);
        backend->queueTouch(TouchPhase::Ended, p);
        frames(2);
    }
    void tapKeys(const std::string& digits) {
        for (const char d : digits)
            tap(gate.key(d - '0').center(), 0.1);
    }
    // A key let go on the keyboard, read as the window reads its events.
    void keyboard(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(backend->sdlWindow());
        e.key.state = SDL_RELEASED;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        backend->pollEvents();
        frames(1);
    }
    std::size_t storeLines() const {
        std::size_t n = 0;
        for (const auto& line : traced("log", "text"))
            n += line.find("store address not opened") != std::string::npos;
        return n;
    }

    static constexpr const char* kStore = "market://details?id=org.example.game";
    GrownUpsGate gate{3};
    std::optional<PlayerWindow> furniture;
    WebView* web = nullptr;
    int gamePresses = 0, gameKeys = 0;
};

TEST_F(GateInTheWindow, AnAddressWaitsUntilAGrownUpPassesTheGate) {
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"the game opens it",
         [] {
             Engine::current().openURL(kStore);
         }},
        {"a press on the web view",
         [this] {
             tap(web->worldBoundingBox().center(), 0.1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int pressesBefore = gamePresses;
        const std::size_t linesBefore = storeLines();
        c.open();
        frames(1);
        ASSERT_TRUE(gate.shown());
        EXPECT_EQ(furniture->notice(), "");
        tap({480, 600}, 0.5);
        tapKeys(wrongAnswerOf(gate));
        EXPECT_TRUE(gate.shown());
        EXPECT_TRUE(gate.resting());
        EXPECT_EQ(storeLines(), linesBefore) << "nothing went anywhere yet";
        advanceTo(engine->director().totalTime() + GrownUpsGate::kRestSeconds + 0.1);
        ASSERT_FALSE(gate.resting());
        tapKeys(answerOf(gate));
        EXPECT_FALSE(gate.shown());
        EXPECT_EQ(storeLines(), linesBefore + 1);
        EXPECT_NE(furniture->notice().find("app store"), std::string::npos) << furniture->notice();
        EXPECT_EQ(gamePresses, pressesBefore) << "the game saw a press meant for the gate";
        furniture->showNotice("", 0);
    }
    ASSERT_FALSE(web->worldBoundingBox().containsPoint({900, 600}));
    tap({900, 600}, 0.1);
    EXPECT_FALSE(gate.shown());
    EXPECT_EQ(gamePresses, 1) << "with the gate gone, presses are the game's again";
}

// Typed on the keyboard as the window reads it: digits (one on the number pad), Backspace to
// take one back, and none of it reaches the game.
TEST_F(GateInTheWindow, TheNumberTypedOnTheKeyboardOpens) {
    Engine::current().openURL(kStore);
    frames(1);
    ASSERT_TRUE(gate.shown());
    const std::string answer = answerOf(gate);
    keyboard(SDLK_0 + (answer[0] - '0'));
    keyboard(SDLK_0 + (answer[1] - '0'));
    keyboard(SDLK_0 + (answer[1] - '0' + 1) % 10);
    EXPECT_EQ(gate.typed(), answer.substr(0, 2) + std::to_string((answer[1] - '0' + 1) % 10));
    keyboard(SDLK_BACKSPACE);
    EXPECT_EQ(gate.typed(), answer.substr(0, 2));
    EXPECT_TRUE(gate.shown()) << "Backspace took a digit back, it did not back out";
    keyboard(numberPadKey(answer[2]));
    keyboard(SDLK_0 + (answer[3] - '0'));
    EXPECT_FALSE(gate.shown());
    EXPECT_EQ(storeLines(), 1u);
    EXPECT_EQ(gameKeys, 0) << "the game saw a key meant for the gate";
}

TEST_F(GateInTheWindow, BackingOutOpensNothing) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "the back key" : "back to the game");
        Engine::current().openURL(kStore);
        frames(1);
        ASSERT_TRUE(gate.shown());
        tapKeys(answerOf(gate).substr(0, 3));
        if (byKey)
            keyboard(SDLK_ESCAPE);
        else
            tap(gate.backButton().center(), 0.1);
        EXPECT_FALSE(gate.shown());
        advanceTo(engine->director().totalTime() + GrownUpsGate::kRestSeconds + 1);
        EXPECT_EQ(storeLines(), 0u);
        EXPECT_EQ(furniture->notice(), "");
    }
    EXPECT_EQ(gamePresses, 0);
    EXPECT_EQ(gameKeys, 0);
}

// The game behind the gate is darkened, so the panel stands out to the grown-up reading it.
TEST_F(GateInTheWindow, TheGameBehindIsDarkened) {
    Image white{960, 640, std::vector<std::uint8_t>(960 * 640 * 4, 255)};
    const std::string path = picturesDir() + "white.png";
    ASSERT_TRUE(writePngFile(path, white));
    Sprite* sprite = Sprite::create(path);
    sprite->setAnchorPoint({0, 0});
    engine->director().runningScene()->addChild(sprite, -1);
    frames(1);
    EXPECT_EQ(pixel(20, 20).brightness(), 3 * 255);
    Engine::current().openURL(kStore);
    frames(1);
    ASSERT_FALSE(gate.panel().containsPoint({20, 20}));
    EXPECT_LT(pixel(20, 20).brightness(), 3 * 120);
    EXPECT_GT(pixel(gate.panel().midX(), gate.panel().maxY() - 10).brightness(), 3 * 240)
        << "the panel itself is light";
}

// At any window size the gate is laid out in the whole window with square pixels: big, inside
// the window, nothing over anything else, even the longest number's words inside their place,
// and a click on a key's picture types that key.
struct WindowShape {
    int width, height;
    float band; // an overlay's band below the game area: bars beside it
};

void PrintTo(const WindowShape& shape, std::ostream* out) {
    *out << shape.width << " x " << shape.height << ", band " << shape.band;
}

// Asks for a band below the game area, as the banner does.
class Band : public sdl::Overlay {
public:
    explicit Band(float height) : height_(height) {}
    void update(double) override {}
    void draw(sdl::Painter&) override {}
    bool press(Vec2) override { return false; }
    float bandBelow() const override { return height_; }

private:
    float height_;
};

class GateAtAnyWindowSize : public SdlFixture, public ::testing::WithParamInterface<WindowShape> {
protected:
    void SetUp() override {
        windowOptions.width = GetParam().width;
        windowOptions.height = GetParam().height;
        windowOptions.fontFile = PT_FONT_FILE;
        keepWindow = true;
        SdlFixture::SetUp();
        backend->addOverlay(&band);
        // The widest words: "... seven hundred and seventy-seven".
        for (unsigned seed = 0; !gate || gate->wanted() % 1000 != 777; ++seed) {
            gate.emplace(seed);
            gate->ask("https://example.org/", [this] { opened = true; });
        }
        backend->addOverlay(&*gate);
        engine->director().runWithScene(Scene::create());
        frames(1);
    }
    // A rectangle in design points, in the window's pixels (origin top left).
    struct Pixels {
        float left, top, right, bottom;
        float width() const { return right - left; }
        float height() const { return bottom - top; }
    };
    Pixels pixels(const Rect& r) const {
        const sdl::PixelRect game = backend->gameArea();
        const float kx = static_cast<float>(game.w) / 960, ky = static_cast<float>(game.h) / 640;
        return {static_cast<float>(game.x) + r.minX() * kx,
                static_cast<float>(game.y) + (640 - r.maxY()) * ky,
                static_cast<float>(game.x) + r.maxX() * kx,
                static_cast<float>(game.y) + (640 - r.minY()) * ky};
    }
    static bool inside(const Pixels& inner, const Pixels& outer) {
        return inner.left >= outer.left - 1 && inner.right <= outer.right + 1 &&
               inner.top >= outer.top - 1 && inner.bottom <= outer.bottom + 1;
    }
    static bool apart(const Pixels& a, const Pixels& b) {
        return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
    }
    void click(const Rect& r) {
        const Pixels p = pixels(r);
        const int x = static_cast<int>((p.left + p.right) / 2),
                  y = static_cast<int>((p.top + p.bottom) / 2);
        mouse(TouchPhase::Began, x, y);
        frames(1);
        mouse(TouchPhase::Ended, x, y);
        frames(1);
    }

    Band band{GetParam().band};
    std::optional<GrownUpsGate> gate;
    bool opened = false;
};

TEST_P(GateAtAnyWindowSize, IsDrawnWholeAndClear) {
    ASSERT_TRUE(window);
    const auto w = static_cast<float>(window->width), h = static_cast<float>(window->height);
    const Pixels all{0, 0, w, h}, panel = pixels(gate->panel());
    EXPECT_TRUE(inside(panel, all));
    EXPECT_TRUE(panel.width() >= 0.85f * w || panel.height() >= 0.85f * h)
        << "the panel fills " << panel.width() << " x " << panel.height() << " of " << w << " x "
        << h;
    std::vector<Pixels> parts{pixels(gate->backButton()), pixels(gate->wordsArea())};
    for (int i = 0; i <= GrownUpsGate::kErase; ++i) {
        const Pixels key = pixels(gate->key(i));
        EXPECT_NEAR(key.width() / key.height(), 88.0 / 76, 0.03) << "key " << i << " stretched";
        // Its face, below the label's row: the keypad's blue, or the erase key's orange.
        const Pixel face = windowPixel(static_cast<int>(key.left + key.width() * 0.15f),
                                       static_cast<int>(key.top + key.height() * 0.15f));
        if (i == GrownUpsGate::kErase)
            EXPECT_GT(face.r, face.b + 100) << "key " << i;
        else
            EXPECT_GT(face.b, face.r + 100) << "key " << i;
        parts.push_back(key);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(inside(parts[i], panel)) << "part " << i << " is off the panel";
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_TRUE(apart(parts[i], parts[j])) << "parts " << i << " and " << j << " overlap";
    }
    // The words' dark ink, across the whole panel at their rows, lies inside their place.
    const Pixels words = pixels(gate->wordsArea());
    float inkLeft = w, inkRight = 0;
    for (int y = static_cast<int>(words.top); y < static_cast<int>(words.bottom); ++y)
        for (int x = static_cast<int>(panel.left) + 8; x < static_cast<int>(panel.right) - 8; ++x) {
            const Pixel p = windowPixel(x, y);
            if (p.r < 120 && p.g < 120 && p.b < 140 && p.b - p.r < 60) {
                inkLeft = std::min(inkLeft, static_cast<float>(x));
                inkRight = std::max(inkRight, static_cast<float>(x));
            }
        }
    ASSERT_LT(inkLeft, inkRight) << "no words drawn";
    EXPECT_GE(inkLeft, words.left);
    EXPECT_LE(inkRight, words.right);
    // Clicked where it is drawn, each key types; the last digit opens.
    const std::string answer = answerOf(*gate);
    click(gate->key(answer[0] - '0'));
    click(gate->key((answer[0] - '0' + 1) % 10));
    click(gate->key(GrownUpsGate::kErase));
    for (std::size_t i = 1; i < answer.size(); ++i) {
        EXPECT_EQ(gate->typed(), answer.substr(0, i));
        click(gate->key(answer[i] - '0'));
    }
    EXPECT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(Windows, GateAtAnyWindowSize,
                         ::testing::Values(WindowShape{960, 640, 0}, WindowShape{1600, 500, 0},
                                           WindowShape{480, 800, 0}, WindowShape{400, 260, 0},
                                           WindowShape{2000, 1400, 0}, WindowShape{1400, 700, 60}),
                         [](const ::testing::TestParamInfo<WindowShape>& shape) {
                             return std::to_string(shape.param.width) + "x" +
                                    std::to_string(shape.param.height) +
                                    (shape.param.band > 0 ? "WithABand" : "");
                         });

} // namespace
} // namespace desktop_tests
