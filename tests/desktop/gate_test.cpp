// The grown-ups' gate: what a child tapping around, a grown-up and someone backing out get,
// alone and in the window, where every address the game opens waits for it.

#include "GrownUpsGate.h"
#include "PlayerWindow.h"
#include "SdlFixture.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"

#include <functional>
#include <optional>
#include <vector>

using namespace engine;
using desktop::GrownUpsGate;
using desktop::PlayerWindow;

namespace desktop_tests {
namespace {

// Hands on the gate: presses, slides and holds in game time, as the window would give them.
struct Hands {
    GrownUpsGate& gate;
    // The finger goes down at `at` and stays there for the first half of the time. In the second
    // half every frame reports it at slideTo, where it is also let go. What press() answers is
    // ignored, so the same hands also work on a gate that is not shown.
    void hold(Vec2 at, double seconds, Vec2 slideTo) {
        gate.press(at);
        // The game's frames, a thirtieth of a second each.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 30) {
            // With seconds at 0.2 the loop makes six frames, t running from 0 to 5/30. The 1e-9 in
            // its condition keeps a rounded sum just short of 0.2 from adding a seventh. The move
            // is given before the frame's update, so that frame's time already counts at the new
            // place.
            if (t >= seconds / 2)
                gate.moved(slideTo);
            gate.update(1.0 / 30);
        }
        gate.released(slideTo);
    }
    // With slideTo equal to `at`, the moves of the second half go nowhere: a finger held still.
    void hold(Vec2 at, double seconds) { hold(at, seconds, at); }
};

// The place, 0 to 2, of a number among the three shown, or -1 when it is not there. wantedButton()
// passes the result on unchecked, so it relies on the wanted number being one of the three.
int indexOf(const GrownUpsGate& gate, int number) {
    for (int i = 0; i < 3; ++i)
        if (gate.numbers()[i] == number)
            return i;
    return -1;
}

Vec2 wantedButton(const GrownUpsGate& gate) {
    return GrownUpsGate::numberButton(indexOf(gate, gate.wanted())).center();
}

Vec2 otherButton(const GrownUpsGate& gate) {
    // The next button along, wrapping round: with the wanted number at 2, (2 + 1) % 3 gives 0. It
    // differs from the wanted button wherever that one stands.
    return GrownUpsGate::numberButton((indexOf(gate, gate.wanted()) + 1) % 3).center();
}

// Each case acts on a new gate that is already asking. `opened` says whether the address's
// callback ran and `stillShown` whether the gate is up afterwards; both false means it was backed
// out of.
TEST(GrownUpsGate, OnlyHoldingTheNumberNamedLongEnoughOpens) {
    struct Case {
        const char* what;
        std::function<void(GrownUpsGate&)> act;
        bool opened, stillShown;
    };
    const Case cases[] = {
        {"taps all over the window",
         [](GrownUpsGate& g) {
             // The grid runs past the edges of the 960 by 640 game area on all sides. All the taps
             // go to one gate, so hold times wrongly added up from tap to tap would open it here.
             // The back button is left out because a tap there takes the gate down.
             for (float x = -50; x < 1010; x += 10)
                 for (float y = -60; y < 640; y += 10)
                     if (!GrownUpsGate::kBackButton.containsPoint({x, y}))
                         Hands{g}.hold({x, y}, 0.2);
         },
         false, true},
        {"holding another number to the end",
         [](GrownUpsGate& g) { Hands{g}.hold(otherButton(g), GrownUpsGate::kHoldSeconds + 0.5); },
         false, true},
        {"letting go just before the end",
         [](GrownUpsGate& g) { Hands{g}.hold(wantedButton(g), GrownUpsGate::kHoldSeconds - 0.1); },
         false, true},
        {"sliding off the number halfway",
         [](GrownUpsGate& g) {
             // The whole time is longer than the hold needs, so only the slide at its midpoint can
             // keep the gate from opening.
             Hands{g}.hold(wantedButton(g), GrownUpsGate::kHoldSeconds + 0.5, {480, 600});
         },
         false, true},
        {"holding the number named",
         [](GrownUpsGate& g) { Hands{g}.hold(wantedButton(g), GrownUpsGate::kHoldSeconds + 0.1); },
         true, false},
        {"back to the game",
         [](GrownUpsGate& g) { Hands{g}.hold(GrownUpsGate::kBackButton.center(), 0.1); }, false,
         false},
        {"the back key", [](GrownUpsGate& g) { EXPECT_TRUE(g.keyReleased(KeyCode::Back)); }, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrownUpsGate gate(7);
        EXPECT_FALSE(gate.press({480, 320})) << "not shown: presses are the game's";
        int opened = 0;
        // Counting the calls, rather than setting a flag, lets the checks below catch an address
        // opened twice.
        gate.ask("https://example.org/page", [&] { ++opened; });
        ASSERT_TRUE(gate.shown());
        EXPECT_TRUE(gate.press({5, 5})) << "shown: every press is the gate's";
        // The trial press is let go first, so the case starts with no finger down.
        gate.released({5, 5});
        c.act(gate);
        EXPECT_EQ(opened, c.opened ? 1 : 0);
        EXPECT_EQ(gate.shown(), c.stillShown);
        // Whatever came before, a gate left open is still passable, and only once.
        if (gate.shown()) {
            // A failed try must not lock the gate or leave half a hold behind: the right number,
            // held from the start, still opens it. The button is looked up again here instead of
            // being remembered from before the case.
            Hands{gate}.hold(wantedButton(gate), GrownUpsGate::kHoldSeconds + 0.1);
            EXPECT_EQ(opened, 1);
        }
        EXPECT_FALSE(gate.shown());
        // The gate is down by now, and the same hold must not run the callback again. The count is
        // 0 after backing out and 1 otherwise, hence the check for at most 1.
        Hands{gate}.hold(wantedButton(gate), GrownUpsGate::kHoldSeconds + 0.1);
        EXPECT_LE(opened, 1);
    }
}

TEST(GrownUpsGate, NamesOneOfThreeDifferentNumbersAndANewAddressWaitsInstead) {
    GrownUpsGate gate(11);
    std::vector<std::string> opened;
    gate.ask("https://first.example/", [&] { opened.push_back("first"); });
    const auto numbers = gate.numbers();
    EXPECT_NE(numbers[0], numbers[1]);
    EXPECT_NE(numbers[1], numbers[2]);
    EXPECT_NE(numbers[0], numbers[2]);
    EXPECT_GE(indexOf(gate, gate.wanted()), 0);
    // Asking again while the gate is up replaces the callback that was waiting. Passing the gate
    // once then runs the second alone, so `opened` never gets "first".
    gate.ask("https://second.example/", [&] { opened.push_back("second"); });
    EXPECT_EQ(gate.numbers(), numbers) << "the numbers stay while the gate is up";
    Hands{gate}.hold(wantedButton(gate), GrownUpsGate::kHoldSeconds + 0.1);
    EXPECT_EQ(opened, std::vector<std::string>{"second"});
}

// In the window: an address the game opens (the store here, which the desktop answers with a
// notice) waits behind the gate, the game gets none of the presses on it, and backing out
// leaves no trace of the address having gone anywhere.
class GateInTheWindow : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        backend->addOverlay(&gate);
        // The window furniture needs the backend, which is there only after the fixture's own
        // SetUp; that is why the member is an optional filled in here.
        furniture.emplace(*backend);
        // The gate gets the address together with the callback that really opens it. Nothing else
        // here calls `open`, so the address goes nowhere until the gate runs it.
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
        web = WebView::create();
        web->setContentSize({400, 300});
        web->setPosition(280, 170);
        web->loadURL(kStore);
        layer->addChild(web);
        engine->director().runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        // The furniture was built on the backend, so it goes before the fixture takes its own
        // things down.
        furniture.reset();
        SdlFixture::TearDown();
    }
    // The press goes through the backend's queue, so the overlay sees it before the game does. The
    // same helper makes short taps and full holds, depending on `seconds`. The last two frames let
    // the release be handled before the caller checks anything.
    void tap(Vec2 p, double seconds) {
        backend->queueTouch(TouchPhase::Began, p);
        advanceTo(engine->director().totalTime() + seconds);
        backend->queueTouch(TouchPhase::Ended, p);
        frames(2);
    }
    // Counts over the whole trace so far, each matching line adding one. A test that opens several
    // addresses has to compare with a count taken earlier.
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
    int gamePresses = 0;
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
        // Both counts run on from case to case, so each case measures from its own start.
        const int pressesBefore = gamePresses;
        const std::size_t linesBefore = storeLines();
        c.open();
        frames(1);
        ASSERT_TRUE(gate.shown());
        EXPECT_EQ(furniture->notice(), "");
        tap({480, 600}, 0.5);
        tap(otherButton(gate), GrownUpsGate::kHoldSeconds + 0.2);
        EXPECT_TRUE(gate.shown());
        EXPECT_EQ(storeLines(), linesBefore) << "nothing went anywhere yet";
        tap(wantedButton(gate), GrownUpsGate::kHoldSeconds + 0.2);
        EXPECT_FALSE(gate.shown());
        EXPECT_EQ(storeLines(), linesBefore + 1);
        EXPECT_NE(furniture->notice().find("app store"), std::string::npos) << furniture->notice();
        EXPECT_EQ(gamePresses, pressesBefore) << "the game saw a press meant for the gate";
        // Takes the notice down, or the next case would find this one's still up when it checks
        // that nothing has been opened.
        furniture->showNotice("", 0);
    }
    // The last tap must miss the web view, which would otherwise ask for its address again. Both
    // cases left gamePresses at 0, so this one press makes it exactly 1.
    ASSERT_FALSE(web->worldBoundingBox().containsPoint({900, 600}));
    tap({900, 600}, 0.1);
    EXPECT_FALSE(gate.shown());
    EXPECT_EQ(gamePresses, 1) << "with the gate gone, presses are the game's again";
}

TEST_F(GateInTheWindow, BackingOutOpensNothing) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "the back key" : "back to the game");
        Engine::current().openURL(kStore);
        frames(1);
        ASSERT_TRUE(gate.shown());
        if (byKey) {
            backend->queueKey(KeyCode::Back);
            frames(1);
        } else {
            tap(GrownUpsGate::kBackButton.center(), 0.1);
        }
        EXPECT_FALSE(gate.shown());
        // Waits longer than a full hold, so an opening that was merely delayed would show up too.
        advanceTo(engine->director().totalTime() + GrownUpsGate::kHoldSeconds + 1);
        EXPECT_EQ(storeLines(), 0u);
        EXPECT_EQ(furniture->notice(), "");
    }
    EXPECT_EQ(gamePresses, 0);
}

// The game behind the gate is darkened, so the panel stands out to the grown-up reading it.
TEST_F(GateInTheWindow, TheGameBehindIsDarkened) {
    Image white{960, 640, std::vector<std::uint8_t>(960 * 640 * 4, 255)};
    const std::string path = tempDir() + "white.png";
    ASSERT_TRUE(writePngFile(path, white));
    Sprite* sprite = Sprite::create(path);
    sprite->setAnchorPoint({0, 0});
    // Order -1 puts the white picture behind the layer with the web view.
    engine->director().runningScene()->addChild(sprite, -1);
    frames(1);
    // Brightness here is the sum of three colour channels, so plain white is 3 * 255 = 765. Under
    // the gate it has to fall below 360, less than half, while the panel stays above 720.
    EXPECT_EQ(pixel(20, 20).brightness(), 3 * 255);
    Engine::current().openURL(kStore);
    frames(1);
    EXPECT_LT(pixel(20, 20).brightness(), 3 * 120);
    EXPECT_GT(pixel(GrownUpsGate::kPanel.midX(), GrownUpsGate::kPanel.maxY() - 10).brightness(),
              3 * 240)
        << "the panel itself is light";
}

} // namespace
} // namespace desktop_tests
