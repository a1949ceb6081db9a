// SPDX-License-Identifier: MIT
// The headless runner: its script language, its log, and the binary driven from outside.

#include "ChildCommand.h"
#include "Runner.h"
#include "TestEngine.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <jansson.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using engine::Vec2;

namespace {

// ---- Reading the log

struct JsonFree {
    // Gives back the one reference that json_loads handed out. The shared_ptr calls it when the
    // last copy of an Event goes.
    void operator()(json_t* json) const { json_decref(json); }
};

// One log line, both parsed and as written. The raw text is kept because parsing loses the
// spelling: 0.100 and 0.1 are the same number afterwards, yet tests check the three decimals.
// Copies share one JSON tree, so whatever get() returns is borrowed and lasts while some copy of
// the event does.
struct Event {
    std::string raw;
    std::shared_ptr<json_t> json;

    // An absent key gives null, which jansson's value functions accept, so the accessors below
    // need no check of their own.
    json_t* get(const char* key) const { return json_object_get(json.get(), key); }
    std::string ev() const { return text("ev"); }
    // An absent key and a value that is not a string both read as "", since a std::string must not
    // be built from null.
    std::string text(const char* key) const {
        const char* s = json_string_value(get(key));
        return s ? s : "";
    }
    // Takes integers and reals alike. An absent key reads as 0, so a comparison with 0 does not
    // prove that the key is there.
    double number(const char* key) const { return json_number_value(get(key)); }
};

// Every line has to be a JSON object. A bad line fails the test without ending it and is left out
// if it did not parse, so the number of events can be smaller than the number of lines.
std::vector<Event> parseLog(const std::string& log) {
    std::vector<Event> events;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        json_error_t error;
        json_t* json = json_loads(line.c_str(), 0, &error);
        EXPECT_TRUE(json && json_is_object(json)) << "not a JSON object: " << line;
        if (!json)
            continue;
        // The shared_ptr takes over the reference from json_loads, so nothing here may release it
        // a second time.
        events.push_back({line, std::shared_ptr<json_t>(json, JsonFree())});
    }
    return events;
}

// Keeps the order of the log. Tests check the size of the result before they index into it.
std::vector<Event> named(const std::vector<Event>& events, const std::string& ev) {
    std::vector<Event> out;
    for (const auto& e : events)
        if (e.ev() == ev)
            out.push_back(e);
    return out;
}

// ---- A test app: a scene built by the test, a journal of what reached it

std::string pointText(Vec2 p) {
    // %g drops trailing zeros, so the point (200, 150) comes out as "200,150" and the expected
    // journals can be written plainly.
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

// Takes the touches that begin inside its world box and writes each event down, with the
// frame it came in.
class Pad : public engine::Node {
public:
    // The box is in the parent's coordinates, while touches are tested against the box in the
    // world. The journal is borrowed: it must outlive the pad, which is why tests declare it
    // before they call play(). The pad is autoreleased, so it has to be added to a parent to stay
    // alive.
    static Pad* create(std::vector<std::string>* journal, std::string label, engine::Rect box) {
        Pad* pad = engine::createAutoreleased<Pad>();
        pad->journal_ = journal;
        pad->label_ = std::move(label);
        pad->setPosition(box.origin);
        pad->setContentSize(box.size);
        return pad;
    }
    void onEnter() override {
        Node::onEnter();
        auto* listener = engine::TouchListener::create();
        // The touch goes to the one pad that takes it. At (260, 130) both "back" and "front"
        // contain the point, and just "front" may write it down.
        listener->swallowTouches = true;
        listener->onTouchBegan = [this](const engine::Touch& t) {
            // The world box counts the parents' position and scale. Returning false leaves the
            // touch to the other listeners. Once a pad has returned true it goes on getting that
            // touch's events wherever the touch moves, which is how a drag from "back" over
            // another button stays in the journal of "back".
            if (!worldBoundingBox().containsPoint(t.location))
                return false;
            note("down", t);
            return true;
        };
        listener->onTouchMoved = [this](const engine::Touch& t) {
            note("move", t);
        };
        listener->onTouchEnded = [this](const engine::Touch& t) {
            note("up", t);
        };
        listener->onTouchCancelled = [this](const engine::Touch& t) {
            note("cancel", t);
        };
        engine::events().addListenerWithSceneGraphPriority(listener, this);
    }

private:
    // Writes lines such as "back down 200,150 @3". The number after @ is the director's frame
    // count, so a journal shows when an event came as well as where.
    void note(const char* what, const engine::Touch& t) {
        journal_->push_back(label_ + " " + what + " " + pointText(t.location) + " @" +
                            std::to_string(engine::director().frameCount()));
    }
    std::vector<std::string>* journal_ = nullptr;
    std::string label_;
};

// What a TestApp does when it launches. Either function may be left empty and is then skipped, so
// a default setup gives an empty scene at 30 frames a second.
struct AppSetup {
    // The frame numbers expected by the tests rest on this value: "advance 0.1" is three frames,
    // which is why so many journals start at @3.
    double interval = 1.0 / 30;
    bool launches = true;
    std::function<void(engine::Scene*)> build; // the first scene's content
    std::function<void()> onBack;              // the back key
};

AppSetup withScene(std::function<void(engine::Scene*)> build) {
    AppSetup setup;
    setup.build = std::move(build);
    return setup;
}

// Without a build function the empty one is passed on, and the launch tests for that before it
// calls it.
AppSetup withBackKey(std::function<void()> onBack, std::function<void(engine::Scene*)> build = {}) {
    AppSetup setup = withScene(std::move(build));
    setup.onBack = std::move(onBack);
    return setup;
}

AppSetup withInterval(double interval) {
    AppSetup setup;
    setup.interval = interval;
    return setup;
}

class TestApp : public engine::Application {
public:
    explicit TestApp(AppSetup setup) : setup_(std::move(setup)) {}
    // Returning false reports a failed launch, and does so before the director is touched or a
    // scene is made. Otherwise the scene is built completely, the key listener is added, and the
    // scene is handed to the director last.
    bool applicationDidFinishLaunching() override {
        if (!setup_.launches)
            return false;
        engine::Director& director = engine::director();
        director.setAnimationInterval(setup_.interval);
        engine::Scene* scene = engine::Scene::create();
        // The content is built before the scene runs, so whatever it logs is stamped 0.000 and
        // comes ahead of the scene's own events.
        if (setup_.build)
            setup_.build(scene);
        if (setup_.onBack) {
            auto* keys = engine::KeyboardListener::create();
            // The listener holds its own copy of the function and does not depend on setup_. It
            // acts when the key is let go, and for Back alone, so Backspace does nothing here.
            keys->onKeyReleased = [back = setup_.onBack](engine::KeyCode key) {
                if (key == engine::KeyCode::Back)
                    back();
            };
            engine::events().addListenerWithFixedPriority(keys, 1);
        }
        director.runWithScene(scene);
        return true;
    }
    // Stopping the animation halts the frame count while the runner's clock goes on; the test of
    // the background commands relies on the two drifting apart.
    void applicationDidEnterBackground() override { engine::director().stopAnimation(); }
    void applicationWillEnterForeground() override { engine::director().startAnimation(); }

private:
    AppSetup setup_;
};

// The outcome of one run. The status stays -1 until the runner has returned one, and the events
// are the log parsed line by line.
struct Played {
    int status = -1;
    std::string log;
    std::string errors;
    std::vector<Event> events;
};

// Runs scripts in-process against a TestApp, with content in a fresh directory.
class RunnerFixture : public ::testing::Test {
protected:
    // The directory can be made here because the members are initialised before the constructor's
    // body runs.
    RunnerFixture() { fs::create_directories(content_); }

    void writePicture(const std::string& name, int width, int height) {
        testing_support::writePictureBelow(content_, name, width, height, 255);
    }
    void writeFile(const std::string& name, const std::string& text) {
        testing_support::writeFileBelow(content_, name, text);
    }

    // Runs one script from start to end and collects all it wrote. With no Java handler given,
    // none is installed, and a "java" command in the script is then an error; a test below counts
    // on that.
    Played play(const std::string& script, AppSetup setup = {}, bool strict = false,
                host::Runner::JavaHandler java = {}) {
        host::RunnerOptions options;
        options.contentDir = content_;
        options.strict = strict;
        // Installed by the factory, as the game's bridge will be.
        host::Runner runner(options, [&runner, &setup, &java](const host::RunnerOptions&) {
            // The factory refers to the very runner it is passed to. That works as long as it is
            // called after the runner's constructor has finished, since setJavaHandler needs a
            // complete object.
            if (java)
                runner.setJavaHandler(java);
            // Each app gets its own copy of the setup, so the caller's stays usable for another
            // run.
            return std::make_unique<TestApp>(setup);
        });
        std::istringstream in(script);
        std::ostringstream log, errors;
        Played run;
        // "t.txt" is just the name the runner gives the script in its messages; no such file is
        // read. The expected errors start with it.
        run.status = runner.run(in, "t.txt", log, errors);
        run.log = log.str();
        run.errors = errors.str();
        // parseLog carries expectations of its own, so every test that plays a script also checks
        // that the log is made of JSON objects.
        run.events = parseLog(run.log);
        return run;
    }

    // The order of these three matters: root_ is made from temp_ and content_ from root_, and
    // members are initialised in the order they are declared.
    testing_support::TempDir temp_{"pt-runner"};
    const std::string root_ = temp_.path().string();
    const std::string content_ = root_ + "/content/";
};

// Two overlapping pads, and two nodes named "button" under differently placed parents.
void buildPads(engine::Scene* scene, std::vector<std::string>* journal) {
    // In world coordinates "back" spans 100 to 300 by 100 to 200 and "front" 250 to 450 by 120 to
    // 220, so they share 250 to 300 by 120 to 200. Points in that strip show which pad comes
    // first. The left button spans 10 to 110 by 310 to 360.
    auto* ui = engine::Node::create();
    ui->setName("ui");
    scene->addChild(ui);
    auto* back = Pad::create(journal, "back", {100, 100, 200, 100});
    back->setName("back");
    ui->addChild(back);
    auto* front = Pad::create(journal, "front", {250, 120, 200, 100});
    front->setName("front");
    // Added after "back" with the same z order, so it lies on top and is offered a touch in the
    // shared strip first.
    ui->addChild(front);
    auto* left = engine::Node::create();
    left->setName("left");
    left->setPosition(0, 300);
    ui->addChild(left);
    auto* leftButton = Pad::create(journal, "left-button", {10, 10, 100, 50});
    leftButton->setName("button");
    left->addChild(leftButton);
    auto* right = engine::Node::create();
    right->setName("right");
    right->setPosition(600, 100);
    // The scale doubles what is below it: the 60 x 40 button covers 600 to 720 by 100 to 180 in
    // the world, with its centre at (660, 140).
    right->setScale(2);
    ui->addChild(right);
    auto* rightButton = Pad::create(journal, "right-button", {0, 0, 60, 40});
    rightButton->setName("button");
    right->addChild(rightButton);
}

// ---- Script errors

using RunnerScript = RunnerFixture;

// One faulty script with the place, time and words of the error it must give. Lines count from 1
// and include comments and blank lines.
struct ScriptErrorCase {
    const char* label;
    const char* script; // a trailing dump-settings shows whether the run went on
    int line;
    const char* message; // after "t.txt:LINE: "
    double errorAt;      // virtual time of the error
    bool prefixOnly;     // the message ends with the JSON parser's own words
};

TEST_F(RunnerScript, ErrorsStopTheRunWithTheirPlaceAndWhatWasExpected) {
    // Commands ahead of the faulty line have already run when it is reported, so a case that
    // begins with "advance 0.1" has its error at 0.1, and a fault on the first command has it at
    // 0.
    const ScriptErrorCase cases[] = {
        {"unknown command", "advance 0.1\njump 3\n", 2, "unknown command \"jump\"", 0.1, true},
        {"missing argument", "# setup\n\ntap 10\n", 3, "tap: expected a number for Y, got nothing",
         0, false},
        {"missing seconds", "advance\n", 1, "advance: expected a number of seconds, got nothing", 0,
         false},
        {"extra argument", "advance 1 2\n", 1, "advance: expected S, got an extra argument \"2\"",
         0, false},
        {"extra argument after a path", "tap-node a b\n", 1,
         "tap-node: expected PATH, got an extra argument \"b\"", 0, false},
        {"no arguments expected", "dump-settings now\n", 1,
         "dump-settings: expected no arguments, got an extra argument \"now\"", 0, false},
        {"a dumped node missing", "advance 0.1\ndump-tree ui ui/nope\n", 2,
         "dump-tree: no child \"nope\" under \"ui\"", 0.1, false},
        {"a bad dumped path", "dump-tree ui/\n", 1,
         "dump-tree: expected node paths (names separated by /), got \"ui/\"", 0, false},
        {"move-node without moves", "move-node back\n", 1,
         "move-node: expected a whole number of moves for N, got nothing", 0, false},
        {"not a number", "advance abc\n", 1, "advance: expected a number of seconds, got \"abc\"",
         0, false},
        {"number with junk", "down 10 20px\n", 1, "down: expected a number for Y, got \"20px\"", 0,
         false},
        {"negative seconds", "advance -1\n", 1, "advance: expected a number of seconds, got \"-1\"",
         0, false},
        {"not a whole number of moves", "drag 1 2 3 4 2.5\n", 1,
         "drag: expected a whole number of moves for N, got \"2.5\"", 0, false},
        {"zero timeout", "wait-network 0\n", 1,
         "wait-network: expected a number of seconds greater than 0, got \"0\"", 0, false},
        {"unknown key", "key enter\n", 1, "key: expected back or backspace, got \"enter\"", 0,
         false},
        {"empty path part", "tap-node ui//back\n", 1,
         "tap-node: expected a node path (names separated by /) for PATH, got \"ui//back\"", 0,
         false},
        {"no scene yet", "tap-node back\n", 1,
         "tap-node: no scene is shown yet (advance a frame first)", 0, false},
        {"first name missing", "advance 0.1\ntap-node nope/back\n", 2,
         "tap-node: no node \"nope\" in the shown scene (Scene)", 0.1, false},
        {"child missing", "advance 0.1\ntap-node ui/left/nope\n", 2,
         "tap-node: no child \"nope\" under \"ui/left\"", 0.1, false},
        {"only direct children follow the first name", "advance 0.1\ntap-node ui/button\n", 2,
         "tap-node: no child \"button\" under \"ui\"", 0.1, false},
        {"drag target missing", "advance 0.1\ndrag-node back front/x 2\n", 2,
         "drag-node: no child \"x\" under \"front\"", 0.1, false},
        {"java without a name", "java\n", 1, "java: expected a message name (java NAME [JSON])", 0,
         false},
        {"java with bad JSON", "java hello {\"a\": }\n", 1,
         "java: expected JSON parameters, got \"{\"a\": }\" (line 1, column 7: ", 0, true},
        {"java refused", "advance 0.1\njava hello {\"a\": 1}\n", 2,
         "java: the message bridge is not part of this build", 0.1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> journal;
        // Each script ends in a newline, so the added command is a line of its own. It would leave
        // a settings event if the run did not stop at the error.
        const Played run = play(std::string(c.script) + "dump-settings\n",
                                withScene([&](engine::Scene* s) { buildPads(s, &journal); }));
        const std::string expected = "t.txt:" + std::to_string(c.line) + ": " + c.message;
        EXPECT_EQ(run.status, host::kExitScriptError);
        // Comparing just the start also serves the unknown command, whose message goes on after
        // the quoted name.
        if (c.prefixOnly)
            EXPECT_EQ(run.errors.rfind(expected, 0), 0u) << run.errors;
        else
            EXPECT_EQ(run.errors, expected + "\n");
        ASSERT_FALSE(run.events.empty());
        const Event& last = run.events.back();
        EXPECT_EQ(last.ev(), "error");
        EXPECT_EQ(last.text("kind"), "script");
        EXPECT_EQ(last.text("file"), "t.txt");
        EXPECT_EQ(json_integer_value(last.get("line")), c.line);
        // The log holds the same message as the error stream, except for the newline at its end.
        EXPECT_EQ(last.text("message") + "\n", run.errors);
        // The log writes times with three decimals, so half of the last place is the tolerance.
        EXPECT_NEAR(last.number("t"), c.errorAt, 0.0005);
        EXPECT_TRUE(named(run.events, "settings").empty());
        // A command that fails must not have sent a touch first. For "drag-node back front/x 2"
        // this means both nodes are looked up before the finger goes down on "back".
        EXPECT_TRUE(journal.empty());
    }
}

TEST_F(RunnerScript, CommentsAndBlankLinesAreSkippedButCounted) {
    // The faulty line is the fifth: a comment, an empty line, one of spaces, and a command with a
    // comment behind it come before it. Its leading tab does not stop the command from being
    // recognised.
    const Played run = play("# a comment\n\n   \nadvance 0.1 # a trailing comment\n\ttap 1\n");
    EXPECT_EQ(run.errors, "t.txt:5: tap: expected a number for Y, got nothing\n");
}

TEST_F(RunnerScript, JavaHandsNameAndParametersToTheInstalledBridge) {
    struct Case {
        const char* line;
        const char* name;
        const char* json;
    };
    // The parameters reach the handler as they were typed, spaces included, and a command without
    // any hands over an empty text.
    const Case cases[] = {
        {"java ping", "ping", ""},
        {"java hello {\"a\": 1}", "hello", "{\"a\": 1}"},
        {"java colour {\"c\": \"#f80\"} # a hash inside a string is no comment", "colour",
         "{\"c\": \"#f80\"}"},
        {"java list [1, 2]", "list", "[1, 2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::pair<std::string, std::string>> got;
        const Played run = play(std::string(c.line) + "\n", {}, false,
                                [&](const std::string& name, const std::string& json) {
                                    got.emplace_back(name, json);
                                });
        EXPECT_EQ(run.status, host::kExitDone) << run.errors;
        // Exactly one call, checked before got[0] is read.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].first, c.name);
        EXPECT_EQ(got[0].second, c.json);
    }
}

TEST_F(RunnerScript, ALaunchThatFailsEndsWithStatusOne) {
    // The lambda is called on the spot; it builds a setup whose launch fails.
    const Played run = play("advance 1\n", [] {
        AppSetup failing;
        failing.launches = false;
        return failing;
    }());
    EXPECT_EQ(run.status, host::kExitLaunchFailed);
    EXPECT_NE(run.errors.find("launch failed"), std::string::npos);
    // The launch error is the whole log: no command of the script ran and no scene was shown.
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0].text("kind"), "launch");
}

TEST_F(RunnerScript, TheGameEndingStopsTheRunWithItsStatus) {
    // The back key ends the game with status 4 in the middle of the script. The exit event has to
    // be the last one, still at 0.1, so neither the later advance nor the dump took place.
    const Played run = play("advance 0.1\nkey back\nadvance 1\ndump-settings\n",
                            withBackKey([] { engine::director().end(4); }));
    EXPECT_EQ(run.status, 4);
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back().ev(), "exit");
    EXPECT_EQ(json_integer_value(run.events.back().get("status")), 4);
    EXPECT_NEAR(run.events.back().number("t"), 0.1, 0.0005);
}

// A host that owns its frames (a web page) plays on one frame at a time: the same log as the
// run that loops by itself, the game's own status, and a finished run keeps no engine.
TEST_F(RunnerScript, PlayingOnFrameByFrameLogsAsTheWholeRunDoes) {
    // The ending comes at 0.5 s, about frame 15, while the script covers just the first 0.1 s. The
    // game therefore ends in the frames played on after the script.
    const auto endsAfterHalfASecond = withScene([](engine::Scene* scene) {
        scene->runAction(engine::Sequence::create(
            {engine::Delay::create(0.5),
             engine::CallFunc::create([] { engine::director().end(3); })}));
    });
    // Plays the same app and script in either way, with a fresh runner and a fresh app each time,
    // so that one run cannot affect the other.
    const auto playOn = [&](bool frameByFrame) {
        host::RunnerOptions options;
        options.contentDir = content_;
        host::Runner runner(options, [&](const host::RunnerOptions&) {
            return std::make_unique<TestApp>(endsAfterHalfASecond);
        });
        runner.setPlayOn(true);
        std::istringstream in("advance 0.1\n");
        std::ostringstream log, errors;
        Played run;
        if (frameByFrame) {
            // An empty status means the game is still going and wants more frames; a value means
            // that it is over.
            std::optional<int> status = runner.start(in, "t.txt", log, errors);
            int frames = 0;
            // The bound keeps a game that never ends from hanging the test. Its status would then
            // be passed on as -1 and fail the comparison with 3.
            for (; !status && frames < 1000; ++frames)
                status = runner.playOnFrame();
            // The engine lives on after the last frame, until finish() is called.
            EXPECT_TRUE(engine::Engine::exists());
            run.status = runner.finish(status.value_or(-1));
            // About a dozen frames are left after the script's three. More than 10 steps show that
            // start() did not play them all by itself.
            EXPECT_GT(frames, 10);
        } else {
            run.status = runner.run(in, "t.txt", log, errors);
        }
        // Checked while the runner is still in scope, so it is finish() or run(), not the runner's
        // destructor, that must have let go of the engine.
        EXPECT_FALSE(engine::Engine::exists());
        run.log = log.str();
        return run;
    };
    const Played looped = playOn(false);
    const Played stepped = playOn(true);
    EXPECT_EQ(looped.status, 3);
    EXPECT_EQ(stepped.status, 3);
    // The whole text is compared, times included.
    EXPECT_EQ(stepped.log, looped.log);
    // Two equal logs would prove little if both lacked the ending.
    EXPECT_NE(looped.log.find("\"exit\""), std::string::npos) << looped.log;
}

// ---- The log

using RunnerLog = RunnerFixture;

TEST_F(RunnerLog, EveryLineStartsWithTheClockAndTheEvent) {
    const Played run = play("advance 0.43\ndump-settings\nkey back\ndump-tree\n",
                            withBackKey([] { engine::log("back"); },
                                        [](engine::Scene*) {
                                            engine::log("launched");
                                            engine::audio().setBackgroundMusicVolume(0.3f);
                                        }));
    ASSERT_EQ(run.status, host::kExitDone) << run.errors;
    EXPECT_EQ(run.errors, "");
    // The clock comes first with exactly three decimals, then the event name. This is matched on
    // the raw line, as parsing would hide both the order and the decimals.
    const std::regex head(R"(^\{"t":[0-9]+\.[0-9]{3},"ev":"[a-z-]+"[,}])");
    std::vector<std::string> order;
    double last = 0;
    for (const auto& e : run.events) {
        EXPECT_TRUE(std::regex_search(e.raw, head)) << e.raw;
        // Times may repeat, since several events can fall in one frame, but they never go back.
        EXPECT_GE(e.number("t"), last);
        last = e.number("t");
        order.push_back(e.ev());
    }
    // The first two events come from building the scene, before any frame. The two scene events
    // follow in the first frame, and then one event for each of the remaining commands.
    const std::vector<std::string> expected{"log",      "music", "scene", "scene",
                                            "settings", "log",   "tree"};
    EXPECT_EQ(order, expected);
    // 0.43 s at 1/30 s a frame are 13 frames: 0.4333 s.
    const auto settings = named(run.events, "settings");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].raw, R"({"t":0.433,"ev":"settings","values":{}})");
    EXPECT_EQ(run.events[0].raw, R"({"t":0.000,"ev":"log","text":"launched"})");
    // A float from the engine is written as it was set, not as its double expansion.
    EXPECT_NE(run.events[1].raw.find(R"("volume":0.3})"), std::string::npos) << run.events[1].raw;
}

TEST_F(RunnerLog, TextThatIsNotUtf8IsRepairedNotDropped) {
    // The byte E9 is no valid UTF-8 before a space and becomes U+FFFD. The four bytes after the
    // space are valid and stand for U+1F350, which the log writes as a surrogate pair: F350
    // remains after taking off 10000, its upper ten bits give D83C and its lower ten DF50.
    const Played run =
        play("", withScene([](engine::Scene*) { engine::log("caf\xE9 \xF0\x9F\x8D\x90"); }));
    // An empty script plays no frame, so there are no scene events and the logged line stands
    // alone.
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0].raw, R"({"t":0.000,"ev":"log","text":"caf\uFFFD \uD83C\uDF50"})");
}

// A log stream that keeps apart what has been flushed.
class FlushRecorder : public std::stringbuf {
public:
    // All the text there was at the last flush; whatever is written after it is not in here until
    // the next one.
    std::string flushed;

protected:
    // The stream calls this when it is flushed. Returning 0 reports success; -1 would put the
    // stream in a failed state.
    int sync() override {
        flushed = str();
        return 0;
    }
};

// Hands out a script a line at a time, noting what the log had flushed before each line was
// asked for.
class LineFeeder : public std::streambuf {
public:
    // The recorder is held by reference and must outlive the feeder.
    LineFeeder(std::vector<std::string> lines, const FlushRecorder& log)
        : lines_(std::move(lines)), log_(log) {}
    // One entry for each line handed out, taken just before it. Asking again at the end of the
    // script adds none.
    std::vector<std::string> flushedBefore;

protected:
    // The stream calls this when it has used up its characters. Since each buffer holds a single
    // line, that is the moment the runner asks for the next one.
    int_type underflow() override {
        if (next_ == lines_.size())
            return traits_type::eof();
        flushedBefore.push_back(log_.flushed);
        // The characters must live in a member, because setg keeps pointers into them after this
        // function returns. Assigning a new line makes the old pointers useless, so setg has to
        // follow at once.
        current_ = lines_[next_++] + "\n";
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        // to_int_type keeps a character from being mistaken for the end of the stream.
        return traits_type::to_int_type(*gptr());
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::string current_;
    const FlushRecorder& log_;
};

TEST_F(RunnerLog, EachCommandIsLoggedAndFlushedBeforeTheNextLineIsRead) {
    host::RunnerOptions options;
    options.contentDir = content_;
    host::Runner runner(
        options, [](const host::RunnerOptions&) { return std::make_unique<TestApp>(AppSetup{}); });
    FlushRecorder recorder;
    std::ostream log(&recorder);
    // The entry at index i is what had been flushed before line i was asked for, so the outcome of
    // a command shows in the entry after its own.
    LineFeeder feeder({"advance 0.1", "# nothing", "dump-settings", "advance 0.1"}, recorder);
    std::istream script(&feeder);
    std::ostringstream errors;
    ASSERT_EQ(runner.run(script, "t.txt", log, errors), host::kExitDone) << errors.str();
    ASSERT_EQ(feeder.flushedBefore.size(), 4u);
    // Launching an app with an empty setup logs nothing.
    EXPECT_EQ(feeder.flushedBefore[0], "");
    std::vector<std::string> seen;
    for (const auto& e : parseLog(feeder.flushedBefore[1]))
        seen.push_back(e.ev() + " " + e.text("phase"));
    EXPECT_EQ(seen, (std::vector<std::string>{"scene enter", "scene entered"}));
    // The line between these two entries is a comment and must leave the log as it was.
    EXPECT_EQ(feeder.flushedBefore[2], feeder.flushedBefore[1]);
    EXPECT_EQ(named(parseLog(feeder.flushedBefore[3]), "settings").size(), 1u);
}

// ---- The virtual clock

using RunnerClock = RunnerFixture;

TEST_F(RunnerClock, AdvanceRunsWholeFramesRoundedUp) {
    struct Case {
        double interval;
        const char* seconds;
        std::uint64_t frames;
    };
    // Seconds are divided by the frame interval and rounded up: 0.034 s at 30 frames a second is
    // 1.02 frames and so takes 2, and 0.01 s takes 1. Zero seconds play no frame at all.
    const Case cases[] = {
        {1.0 / 30, "1", 30},
        {1.0 / 30, "0.01", 1},
        {1.0 / 30, "0", 0},
        {1.0 / 30, "0.1", 3},
        {1.0 / 30, "0.034", 2},
        {1.0 / 60, "0.5", 30},
        {1.0 / 24, "1", 24},
        {1.0 / 30, "2.5", 75},
        // 8.3 s over 1/30 s comes out a hair above 249 in floating point.
        {1.0 / 30, "8.3", 249},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("advance ") + c.seconds + " at 1/" +
                     std::to_string(std::lround(1 / c.interval)));
        // The "java probe" command calls back into the test at that point of the script, which
        // lets it read the frame count while the engine is still there.
        std::vector<std::uint64_t> frames;
        const Played run =
            play(std::string("advance ") + c.seconds + "\njava probe\n", withInterval(c.interval),
                 false, [&](const std::string&, const std::string&) {
                     frames.push_back(engine::director().frameCount());
                 });
        ASSERT_EQ(run.status, host::kExitDone) << run.errors;
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0], c.frames);
    }
}

TEST_F(RunnerClock, KeepsTickingWhileTheGameIsInTheBackground) {
    std::vector<std::uint64_t> frames;
    const Played run = play(
        "advance 0.1\nbackground\nadvance 1\njava probe\nforeground\nadvance 0.1\njava probe\n", {},
        false, [&](const std::string&, const std::string&) {
            frames.push_back(engine::director().frameCount());
            engine::log("probe");
        });
    ASSERT_EQ(run.status, host::kExitDone) << run.errors;
    // The second spent in the background adds no frames: the count goes from 3 to 6 through the
    // last 0.1 s alone. The clock counts it all the same, so the probes are stamped 1.100 and
    // 1.200.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{3, 6}));
    const auto probes = named(run.events, "log");
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_NE(probes[0].raw.find(R"("t":1.100)"), std::string::npos) << probes[0].raw;
    EXPECT_NE(probes[1].raw.find(R"("t":1.200)"), std::string::npos) << probes[1].raw;
}

// ---- Touches

using RunnerTouch = RunnerFixture;

// A tap puts the finger down in the current frame and lifts it in the next, hence @3 and @4.
// Commands given by node name aim at the centre of that node's world box.
TEST_F(RunnerTouch, CommandsReachTheNodesTheyName) {
    struct Case {
        const char* script; // after "advance 0.1", i.e. from frame 3
        std::vector<std::string> journal;
    };
    // In a drag the finger goes down and makes its first move in the same frame. Each move then
    // takes a frame, 3 to the left and 3 to the right of the target in turn, so four moves around
    // x = 660 fall in frames 3 to 6 and the finger is lifted in 7. With no moves it is lifted at
    // once. "advance 0.05" is one and a half frames and is rounded up to two.
    const Case cases[] = {
        // The centres of the two overlapping pads lie outside the other one.
        {"tap-node back", {"back down 200,150 @3", "back up 200,150 @4"}},
        {"tap-node ui/front", {"front down 350,170 @3", "front up 350,170 @4"}},
        // The first name is found depth first: the left one; a path picks the right one,
        // whose world box is scaled by its parent.
        {"tap-node button", {"left-button down 60,335 @3", "left-button up 60,335 @4"}},
        {"tap-node right/button", {"right-button down 660,140 @3", "right-button up 660,140 @4"}},
        {"tap-node ui/right/button",
         {"right-button down 660,140 @3", "right-button up 660,140 @4"}},
        {"tap 260 130", {"front down 260,130 @3", "front up 260,130 @4"}},
        {"down 210 150\nmove 220 150\nadvance 0.05\nup 230 150",
         {"back down 210,150 @3", "back move 220,150 @3", "back up 230,150 @5"}},
        {"down 210 150\ncancel 215 150", {"back down 210,150 @3", "back cancel 215,150 @3"}},
        {"drag-node back right/button 4",
         {"back down 200,150 @3", "back move 657,140 @3", "back move 663,140 @4",
          "back move 657,140 @5", "back move 663,140 @6", "back up 660,140 @7"}},
        {"drag-node back front 0", {"back down 200,150 @3", "back up 350,170 @3"}},
        // A drag taken apart: held while other commands run, then let go.
        {"down-node back\nmove-node right/button 2\nadvance 0.05\nup-node front",
         {"back down 200,150 @3", "back move 657,140 @3", "back move 663,140 @4",
          "back up 350,170 @7"}},
        {"drag 110 110 500 20 3",
         {"back down 110,110 @3", "back move 497,20 @3", "back move 503,20 @4",
          "back move 497,20 @5", "back up 500,20 @6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<std::string> journal;
        const Played run = play(std::string("advance 0.1\n") + c.script + "\n",
                                withScene([&](engine::Scene* s) { buildPads(s, &journal); }));
        EXPECT_EQ(run.status, host::kExitDone) << run.errors;
        // The whole journal is compared, so an event that reaches a second pad, or comes once too
        // often, fails as well.
        EXPECT_EQ(journal, c.journal);
    }
}

TEST_F(RunnerTouch, TheBackKeyAndBackspaceAreDistinct) {
    std::vector<std::string> keys;
    const Played run =
        play("advance 0.1\nkey back\nkey backspace\n", withScene([&](engine::Scene*) {
                 auto* l = engine::KeyboardListener::create();
                 l->onKeyReleased = [&](engine::KeyCode k) {
                     // Any other key is written down as "other" instead of being passed over, so a
                     // wrong key code shows in the comparison.
                     keys.push_back(k == engine::KeyCode::Back        ? "back"
                                    : k == engine::KeyCode::Backspace ? "backspace"
                                                                      : "other");
                 };
                 engine::events().addListenerWithFixedPriority(l, 1);
             }));
    EXPECT_EQ(run.status, host::kExitDone) << run.errors;
    EXPECT_EQ(keys, (std::vector<std::string>{"back", "backspace"}));
}

// ---- Strict runs

using RunnerStrict = RunnerFixture;

TEST_F(RunnerStrict, MissingContentFailsAStrictRunAfterItsCommand) {
    const AppSetup setup = withBackKey([] {
        engine::director().shownScene()->addChild(engine::Sprite::create("pics/nowhere.png"));
    });
    const char* script = "advance 0.1\nkey back\nadvance 1\ndump-settings\n";
    // The same script is played both ways. The missing event is logged in each; what differs is
    // whether the run goes on to the dump.
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "lenient");
        const Played run = play(script, setup, strict);
        const auto missing = named(run.events, "missing");
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_EQ(missing[0].text("what"), "picture");
        EXPECT_EQ(missing[0].text("name"), "pics/nowhere.png");
        if (strict) {
            EXPECT_EQ(run.status, host::kExitMissingContent);
            EXPECT_EQ(run.errors, "plumtwiggle-sim: missing content at t.txt:2 (key back): "
                                  "picture \"pics/nowhere.png\"\n");
            // The strict failure closes the log, after the missing event that caused it.
            EXPECT_EQ(run.events.back().text("kind"), "strict");
            EXPECT_TRUE(named(run.events, "settings").empty());
        } else {
            EXPECT_EQ(run.status, host::kExitDone);
            EXPECT_EQ(named(run.events, "settings").size(), 1u);
        }
    }
}

// A file that is there but says something wrong fails a strict run as missing content does, with
// the file, the place and what was expected; a lenient run goes on and says it once.
TEST_F(RunnerStrict, AContentProblemFailsAStrictRunAfterItsCommand) {
    // Two separate faults in one file: an opacity above 255 and a z order that is not a whole
    // number.
    writeFile(
        "scenes/panel.csb",
        R"({"root": {"children": [{"name": "a", "opacity": 300}, {"name": "b", "z": 1.5}]}})");
    const AppSetup setup = withBackKey([] {
        for (int screen = 0; screen < 3; ++screen)
            engine::director().shownScene()->addChild(
                engine::Engine::current().content().createNode("scenes/panel.csb"));
    });
    const char* script = "advance 0.1\nkey back\nadvance 1\ndump-settings\n";
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "lenient");
        const Played run = play(script, setup, strict);
        const auto problems = named(run.events, "content-problem");
        // The file is loaded three times, yet each problem is reported once.
        ASSERT_EQ(problems.size(), 2u) << run.log;
        EXPECT_EQ(problems[0].text("file"), "scenes/panel.csb");
        EXPECT_EQ(problems[0].text("where"), "root > \"a\"");
        EXPECT_EQ(problems[0].text("problem"), "\"opacity\" must be an integer from 0 to 255");
        EXPECT_EQ(problems[1].text("problem"),
                  "\"z\" must be an integer from -2147483648 to 2147483647");
        EXPECT_TRUE(named(run.events, "missing").empty());
        if (strict) {
            EXPECT_EQ(run.status, host::kExitMissingContent);
            // The failure names both problems in one line, in the order of the file, each with the
            // file's name and its place in it.
            EXPECT_EQ(run.errors,
                      "plumtwiggle-sim: content problems at t.txt:2 (key back): scenes/panel.csb: "
                      "root > \"a\": \"opacity\" must be an integer from 0 to 255; "
                      "scenes/panel.csb: root > \"b\": \"z\" must be an integer from "
                      "-2147483648 to 2147483647\n");
            EXPECT_EQ(run.events.back().text("kind"), "strict");
            EXPECT_TRUE(named(run.events, "settings").empty());
        } else {
            EXPECT_EQ(run.status, host::kExitDone) << run.errors;
            EXPECT_EQ(named(run.events, "settings").size(), 1u);
            // Each problem is also written as an ordinary log line that names the file. Adding the
            // result of the comparison counts those lines.
            std::size_t lines = 0;
            for (const auto& e : named(run.events, "log"))
                lines += e.text("text").find("scenes/panel.csb") != std::string::npos;
            EXPECT_EQ(lines, 2u) << "one line a problem, however often the file is loaded";
        }
    }
}

// Both at once: the problems first, then what is missing.
TEST_F(RunnerStrict, ContentProblemsAndMissingContentAreNamedTogether) {
    writeFile("bad.plist", R"({"life": -1})");
    const Played run = play("advance 0.1\nkey back\n", withBackKey([] {
                                engine::Engine::current().content().particleConfig("bad.plist");
                                engine::Sprite::create("pics/nowhere.png");
                            }),
                            true);
    EXPECT_EQ(run.status, host::kExitMissingContent);
    // The two kinds share one line: the problems, then "missing:" and the picture. The run has one
    // status for both.
    EXPECT_EQ(run.errors, "plumtwiggle-sim: content problems at t.txt:2 (key back): bad.plist: "
                          "particle: \"life\" must be a number from 0 to 60; missing: picture "
                          "\"pics/nowhere.png\"\n");
}

TEST_F(RunnerStrict, PresentContentPassesAStrictRun) {
    // The counterpart to the missing picture: the same command with a file that is there must not
    // fail.
    writePicture("pics/here.png", 4, 4);
    const Played run =
        play("advance 0.1\nkey back\n", withBackKey([] {
                 engine::director().shownScene()->addChild(engine::Sprite::create("pics/here.png"));
             }),
             true);
    EXPECT_EQ(run.status, host::kExitDone) << run.errors;
    EXPECT_TRUE(named(run.events, "missing").empty());
}

// ---- Dumps

using RunnerDump = RunnerFixture;

TEST_F(RunnerDump, TreeListsEveryNodeInDrawingOrderWithItsWorldBox) {
    writePicture("pics/logo.png", 40, 20);
    const Played run = play("advance 0.1\ndump-tree\n", withScene([](engine::Scene* scene) {
                                auto* ui = engine::Node::create();
                                ui->setName("ui");
                                ui->setPosition(5, 0);
                                scene->addChild(ui);
                                auto* logo = engine::Sprite::create("pics/logo.png");
                                logo->setName("logo");
                                logo->setPosition(100, 50);
                                logo->setScale(2, 0.5f);
                                logo->setOpacity(128);
                                logo->setTag(7);
                                logo->setGlobalZOrder(1.5f);
                                // The logo is added first but has the highest z order, so it must
                                // come last in the dump.
                                ui->addChild(logo, 2);
                                auto* hidden = engine::Node::create();
                                hidden->setName("hidden");
                                hidden->setVisible(false);
                                ui->addChild(hidden, -1);
                                auto* panel = engine::Node::create();
                                panel->setName("panel");
                                panel->setPosition(10, 10);
                                ui->addChild(panel);
                                auto* inner = engine::Node::create();
                                inner->setName("inner");
                                inner->setPosition(5, 5);
                                inner->setContentSize({10, 20});
                                panel->addChild(inner);
                                // Has no name, so its path uses its place among its siblings.
                                // "inner" is number 0, which makes this one "[1]".
                                panel->addChild(engine::Node::create());
                            }));
    ASSERT_EQ(run.status, host::kExitDone) << run.errors;
    const auto trees = named(run.events, "tree");
    ASSERT_EQ(trees.size(), 1u);
    json_t* nodes = trees[0].get("nodes");
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < json_array_size(nodes); ++i)
        paths.push_back(json_string_value(json_object_get(json_array_get(nodes, i), "path")));
    // Children follow their z order, with "hidden" at -1, "panel" at 0 and "logo" at 2, and each
    // is followed by its own children. The invisible node is listed too.
    EXPECT_EQ(paths, (std::vector<std::string>{"", "ui", "ui/hidden", "ui/panel", "ui/panel/inner",
                                               "ui/panel/[1]", "ui/logo"}));
    // Checked before single nodes are taken out by index.
    ASSERT_EQ(json_array_size(nodes), paths.size());

    // Writes a parsed node back as compact text, so that one comparison covers keys, order and
    // types: a scale of 1.0 must not have turned into the integer 1. json_dumps allocates the text
    // and leaves it to the caller to free.
    const auto dumpOf = [&](std::size_t i) {
        char* text = json_dumps(json_array_get(nodes, i), JSON_COMPACT);
        std::string s = text;
        std::free(text);
        return s;
    };
    EXPECT_EQ(dumpOf(0), R"({"path":"","name":"","tag":-1,"kind":"scene","visible":true,)"
                         R"("opacity":255,"scale":[1.0,1.0],"rotation":0.0,"z":0,"globalZ":0.0,)"
                         R"("box":[0.0,0.0,960.0,640.0]})");
    // The node has no size, so its box is a point at its parent's position, (5, 0).
    EXPECT_EQ(dumpOf(2), R"({"path":"ui/hidden","name":"hidden","tag":-1,"kind":"node",)"
                         R"("visible":false,"opacity":255,"scale":[1.0,1.0],"rotation":0.0,"z":-1,)"
                         R"("globalZ":0.0,"box":[5.0,0.0,0.0,0.0]})");
    // World box: the parents' offsets (5,0) + (10,10) + (5,5).
    EXPECT_EQ(dumpOf(4), R"({"path":"ui/panel/inner","name":"inner","tag":-1,"kind":"node",)"
                         R"("visible":true,"opacity":255,"scale":[1.0,1.0],"rotation":0.0,"z":0,)"
                         R"("globalZ":0.0,"box":[20.0,15.0,10.0,20.0]})");
    // 40 x 20 scaled by (2, 0.5) around its centre at (105, 50).
    EXPECT_EQ(dumpOf(6), R"({"path":"ui/logo","name":"logo","tag":7,"kind":"sprite",)"
                         R"("visible":true,"opacity":128,"scale":[2.0,0.5],"rotation":0.0,"z":2,)"
                         R"("globalZ":1.5,"box":[65.0,45.0,80.0,10.0],"picture":"pics/logo.png"})");
}

TEST_F(RunnerDump, NamedSubtreesAloneWithTheirPathsFromTheScene) {
    // "panel" is not a direct child of the scene. A first name is searched for in the whole tree,
    // and the dumped paths still start from the scene.
    const Played run = play("advance 0.1\ndump-tree panel\n", withScene([](engine::Scene* scene) {
                                auto* ui = engine::Node::create();
                                ui->setName("ui");
                                scene->addChild(ui);
                                auto* panel = engine::Node::create();
                                panel->setName("panel");
                                panel->setRotation(30);
                                ui->addChild(panel);
                                panel->addChild(engine::Node::create());
                            }));
    ASSERT_EQ(run.status, host::kExitDone) << run.errors;
    const auto trees = named(run.events, "tree");
    ASSERT_EQ(trees.size(), 1u);
    json_t* nodes = trees[0].get("nodes");
    ASSERT_EQ(json_array_size(nodes), 2u);
    // The values are borrowed from the event in "trees", which has to stay alive while they are
    // read.
    const auto field = [&](std::size_t i, const char* key) {
        return json_object_get(json_array_get(nodes, i), key);
    };
    EXPECT_STREQ(json_string_value(field(0, "path")), "ui/panel");
    EXPECT_EQ(json_number_value(field(0, "rotation")), 30);
    EXPECT_STREQ(json_string_value(field(1, "path")), "ui/panel/[0]");
}

TEST_F(RunnerLog, PathsInTheWritableDirectoryAreWrittenRelativeToIt) {
    std::string stored;
    const Played run = play("advance 0.1\ndump-settings\n", withScene([&](engine::Scene*) {
                                // The path is known once the engine exists, so it is captured by
                                // reference and looked at again after the run.
                                stored = engine::files().writablePath() + "promotion/a.png";
                                engine::settings().setString("picture", stored);
                                // The path is in the text twice to show that every occurrence is
                                // shortened, not just the first.
                                engine::log("saved " + stored + " and " + stored);
                            }));
    ASSERT_EQ(run.status, host::kExitDone) << run.errors;
    // Searching for an empty text finds it at once, so without this check the next one would say
    // nothing about paths.
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(run.log.find(stored), std::string::npos) << run.log;
    const auto settings = named(run.events, "settings");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_STREQ(json_string_value(json_object_get(settings[0].get("values"), "picture")),
                 "promotion/a.png");
    bool logged = false;
    for (const auto& e : named(run.events, "log"))
        logged = logged || e.text("text") == "saved promotion/a.png and promotion/a.png";
    EXPECT_TRUE(logged) << run.log;
}

TEST_F(RunnerDump, SettingsAreTypedAndOrderedByKey) {
    const Played run =
        play("dump-settings\nadvance 0.1\nkey back\ndump-settings\n", withBackKey([] {
                 // Set in the order name, coins, sound, but dumped as coins, name, sound. The
                 // quotes inside the name must come out escaped, and the number and the flag must
                 // not turn into strings.
                 engine::settings().setString("name", "Plum \"Twiggle\"");
                 engine::settings().setInt("coins", -12);
                 engine::settings().setBool("sound", false);
             }));
    ASSERT_EQ(run.status, host::kExitDone) << run.errors;
    const auto dumps = named(run.events, "settings");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0].raw, R"({"t":0.000,"ev":"settings","values":{}})");
    EXPECT_EQ(dumps[1].raw,
              R"({"t":0.100,"ev":"settings","values":{"coins":-12,"name":"Plum \"Twiggle\"",)"
              R"("sound":false}})");
}

// ---- Waiting for the network

using RunnerNetwork = RunnerFixture;

TEST_F(RunnerNetwork, WaitDeliversEveryReportWithoutGameTime) {
    std::vector<std::uint64_t> frames;
    // Stands in for the game's side of the bridge. Each message notes the frame count; "fetch" and
    // "hang" also start a transfer, while "probe" does nothing more.
    const auto bridge = [&](const std::string& name, const std::string&) {
        engine::Engine& e = engine::Engine::current();
        frames.push_back(e.director().frameCount());
        if (name == "fetch") {
            // A transfer whose report starts another one, as a feed that pages does.
            e.network().begin();
            // The second transfer begins before the first one ends, so the count of open transfers
            // goes from 1 to 2 and back to 1 and does not touch 0 until the second report is in.
            // Were they swapped, the wait could end in between and miss that report.
            e.mainThread().post([&e] {
                e.network().begin();
                e.network().end();
                e.mainThread().post([&e] {
                    engine::log("second report");
                    e.network().end();
                });
            });
        } else if (name == "hang") {
            // Begun and never ended, so the wait can end through its timeout alone.
            e.network().begin();
        }
    };
    const Played done =
        play("advance 0.1\njava fetch\nwait-network\njava probe\n", {}, false, bridge);
    ASSERT_EQ(done.status, host::kExitDone) << done.errors;
    // The count is the same before and after the wait: delivering the reports played no frame.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{3, 3}));
    const auto logs = named(done.events, "log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].raw, R"({"t":0.100,"ev":"log","text":"second report"})");
    EXPECT_TRUE(named(done.events, "network-timeout").empty());

    const Played stuck = play("java hang\nwait-network 0.05\ndump-settings\n", {}, false, bridge);
    ASSERT_EQ(stuck.status, host::kExitDone) << stuck.errors;
    const auto timeouts = named(stuck.events, "network-timeout");
    ASSERT_EQ(timeouts.size(), 1u);
    // The clock still stands at 0.000 although the wait took its 0.05 s, so that limit is real
    // time and not game time. The run goes on after it.
    EXPECT_EQ(timeouts[0].raw, R"({"t":0.000,"ev":"network-timeout","seconds":0.05,"inFlight":1})");
    EXPECT_EQ(named(stuck.events, "settings").size(), 1u);
}

// ---- The binary

struct Finished {
    // Also -1 when the child was ended by a signal, so that a crash does not look like one of the
    // runner's own statuses.
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened reads as empty text, and the comparison that follows then fails.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int exitStatusOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // An exit status exists just for a child that left by itself, so one ended by a signal gives
    // -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RunnerBinary : public RunnerFixture {
protected:
    // Input and output go through files, not pipes, so a long log cannot block the child while the
    // test is waiting for it to end.
    Finished runSim(std::vector<std::string> args, const std::string& input = "") {
        const std::string in = root_ + "/stdin", out = root_ + "/stdout", err = root_ + "/stderr";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the child opens the file.
        std::ofstream(in, std::ios::binary) << input;
        // Everything that allocates is done before the fork; between fork and exec the child makes
        // nothing but system calls.
        std::vector<std::string> command = testing_support::childCommand(PT_SIM_BINARY, args);
        std::vector<char*> argv = testing_support::argvOf(command);
        const pid_t pid = fork();
        if (pid == 0) {
            const int fds[] = {open(in.c_str(), O_RDONLY),
                               open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                               open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
            // The position in the array is the descriptor to replace: 0 for input, 1 for output, 2
            // for errors. A failure ends the child with 127, the shell's number for a command that
            // could not be run and none of the statuses expected here.
            for (int i = 0; i < 3; ++i)
                if (fds[i] < 0 || dup2(fds[i], i) < 0)
                    _exit(127);
            execvp(argv[0], argv.data());
            // Reached when exec has failed. _exit leaves without flushing the buffers copied from
            // the test process, which would otherwise be written twice.
            _exit(127);
        }
        Finished f;
        // The child has ended when this returns, so the files read next are complete.
        f.status = exitStatusOf(pid);
        f.out = readAll(out);
        f.err = readAll(err);
        return f;
    }
};

TEST_F(RunnerBinary, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--frobnicate"}, "plumtwiggle-sim: unknown option \"--frobnicate\"\nusage: "},
        {{"--log"}, "plumtwiggle-sim: --log: expected a file or -\nusage: "},
        {{"--script", "/nowhere/script.txt"},
         "plumtwiggle-sim: cannot read the script \"/nowhere/script.txt\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Finished f = runSim(c.args);
        EXPECT_EQ(f.status, 2);
        EXPECT_EQ(f.err.rfind(c.message, 0), 0u) << f.err;
        EXPECT_EQ(f.out, "");
    }
    // Help that was asked for is a success and goes to standard output, while the usage text after
    // a mistake goes to the error stream with status 2.
    const Finished help = runSim({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: plumtwiggle-sim", 0), 0u) << help.out;
}

TEST_F(RunnerBinary, AScriptErrorIsOnStderrAndInTheLog) {
    const Finished f = runSim({"--log", root_ + "/log.jsonl"}, "advance 0.1\n\nadvance abc\n");
    EXPECT_EQ(f.status, 2);
    const std::string message = "<stdin>:3: advance: expected a number of seconds, got \"abc\"";
    EXPECT_EQ(f.err, message + "\n");
    const auto events = parseLog(readAll(root_ + "/log.jsonl"));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().text("message"), message);
    EXPECT_EQ(events.back().text("file"), "<stdin>");
}

TEST_F(RunnerBinary, StrictRunOfTheGameFailsWhenItsContentIsMissing) {
    // An empty content folder: the splash, 0.433 s in, finds no loading screen.
    const Finished lenient = runSim({"--content", content_}, "advance 1\n");
    EXPECT_EQ(lenient.status, 0) << lenient.err;
    const Finished strict = runSim({"--content", content_, "--strict"}, "advance 1\n");
    EXPECT_EQ(strict.status, 3);
    EXPECT_NE(strict.err.find("\"promotion/loadingSc.csb\""), std::string::npos) << strict.err;
    // Without --log the log is on standard output, apart from the error text.
    const auto missing = named(parseLog(strict.out), "missing");
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(missing[0].text("name"), "promotion/loadingSc.csb");
}

TEST_F(RunnerBinary, TheBundledScriptLaunchesTheGameToTheHandOver) {
    // The repository root lies two levels above the test fixtures.
    const fs::path script =
        fs::path(PT_TEST_CONTENT_DIR).parent_path().parent_path() / "sim/scripts/demo.txt";
    const Finished f = runSim({"--script", script.string(), "--strict"});
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err, "");
    const auto events = parseLog(f.out);
    std::vector<std::string> scenes;
    for (const auto& e : named(events, "scene"))
        scenes.push_back(e.text("layer") + " " + e.text("phase"));
    ASSERT_FALSE(scenes.empty());
    // The scenes passed on the way are left open; what counts is where the script ends up.
    EXPECT_EQ(scenes.back(), "MainMenu entered");
    const auto bridgeIn = named(events, "bridge-in");
    ASSERT_EQ(bridgeIn.size(), 1u);
    // The message is logged as a string that holds JSON, so its text is compared and not its
    // fields.
    EXPECT_EQ(bridgeIn[0].text("json"), R"({"calling_method_name":"returnFromAD"})");
    const auto settings = named(events, "settings");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_TRUE(json_is_true(json_object_get(settings[0].get("values"), "soundState")))
        << "switched off and on again";
}

// Reads lines from `fd` until one holds `needle`; a generous guard keeps a broken runner from
// hanging the suite.
std::vector<std::string> readUntil(int fd, std::string& pending, const std::string& needle) {
    std::vector<std::string> lines;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
        // Lines already in "pending" are used up before more is read, since one read can bring
        // several. What follows the wanted line stays there for the next call.
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            lines.push_back(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            if (lines.back().find(needle) != std::string::npos)
                return lines;
        }
        // Waits at most a second at a time, so the deadline above is looked at even when the child
        // says nothing.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero means the child has closed its output, so no further line can come and there is no
        // point in waiting out the minute.
        if (n <= 0)
            break;
        // A read can stop in the middle of a line. The piece stays in "pending" until its newline
        // arrives.
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    ADD_FAILURE() << "no line with " << needle << " arrived";
    return lines;
}

TEST_F(RunnerBinary, ReadsCommandsFromAPipeOneAtATime) {
    int toSim[2], fromSim[2];
    ASSERT_EQ(pipe(toSim), 0);
    ASSERT_EQ(pipe(fromSim), 0);
    std::vector<std::string> command = testing_support::childCommand(PT_SIM_BINARY);
    std::vector<char*> argv = testing_support::argvOf(command);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toSim[0], 0);
        dup2(fromSim[1], 1);
        // The child must not keep the writing end of its own input: as long as any copy of it is
        // open, it would never see the end of the script.
        for (int fd : {toSim[0], toSim[1], fromSim[0], fromSim[1]})
            close(fd);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent gives up the child's ends. While it held fromSim[1] itself, it could not notice
    // that the child had closed its output.
    close(toSim[0]);
    close(fromSim[1]);
    const auto send = [&](const std::string& text) {
        ASSERT_EQ(write(toSim[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    std::string pending;

    // The second command is only written once the first one's line has come back.
    send("advance 0.1\n");
    const auto first = readUntil(fromSim[0], pending, R"("phase":"entered")");
    ASSERT_FALSE(first.empty());
    // The scene comes up in the first frame, at 1/30 s, not at the end of the advance.
    EXPECT_EQ(first.back(), R"({"t":0.033,"ev":"scene","layer":"Policy","phase":"entered"})");
    send("dump-settings\n");
    EXPECT_NE(
        readUntil(fromSim[0], pending, R"("ev":"settings",)").back().find(R"("soundState":true)"),
        std::string::npos);
    // Still stamped 0.100: time spent between commands, however long it really takes, does not
    // move the clock.
    send("java returnFromAD\n");
    EXPECT_EQ(
        readUntil(fromSim[0], pending, R"("ev":"bridge-in",)").back(),
        R"({"t":0.100,"ev":"bridge-in","json":"{\"calling_method_name\":\"returnFromAD\"}"})");
    // Closing the input is what ends the script. It has to come before the wait for the child,
    // which would otherwise sit waiting for another command.
    close(toSim[1]);
    EXPECT_EQ(exitStatusOf(pid), 0);
    // Closed after the child has ended, so that it can still write its last lines without hitting
    // a closed pipe.
    close(fromSim[0]);
}

} // namespace
