// SPDX-License-Identifier: MIT
#include "TestEngine.h"
#include "bridge/ModifiedUtf8.h"
#include "bridge/NativeBridge.h"
#include "engine/Scene.h"
#include "engine/Settings.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <utility>

namespace {

using bridge::BridgeValue;
using bridge::NativeBridge;
using Dict = BridgeValue::Dictionary;
using Arr = BridgeValue::Array;

// Checks a message bridge both ways: outgoing messages become compact JSON handed to a port, and
// incoming JSON runs callbacks registered by group and name. The fixture builds an engine with a
// running scene and records what comes out in `port.received` and `calls`, beside the engine's own
// trace and log. Text received on the game thread is handled at once, but its callback waits for a
// later frame, so tests run frames before they look at `calls`. Text from another thread is only
// queued until the game thread takes it. The bridge is one instance for the whole process, so it
// has to be emptied around each test.
struct RecordingPort : bridge::BridgePort {
    std::vector<std::string> received;
    // Runs after the message has been stored, inside the bridge's send, so a test can look at the
    // state of things at the moment of delivery.
    std::function<void(const std::string&)> onDeliver;
    void deliver(const std::string& json) override {
        received.push_back(json);
        if (onDeliver)
            onDeliver(json);
    }
};

// One callback run. `group` and `name` come from the registration, which tells two entries of the
// same name apart; `target` and `params` are what the bridge passed in.
struct Call {
    std::string group;
    std::string name;
    engine::Node* target;
    BridgeValue params;
};

// A running scene with one layer, the bridge emptied and wired to a recording port.
class Bridge : public ::testing::Test {
protected:
    // The members are built before this body, so the engine already exists when the nodes are
    // created. Clearing the events comes last: some tests compare the whole log or expect it to be
    // empty, and starting the scene must not add to it.
    Bridge() {
        bridge().clear();
        bridge().setPort(&port);
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        env.runScene(scene);
        env.clearEvents();
    }
    // The bridge outlives the fixture, while its callbacks hold `this` and its port pointer leads
    // to a member. This body runs before the members are destroyed, so both are dropped while they
    // still point at something.
    ~Bridge() override {
        bridge().clear();
        bridge().setPort(nullptr);
    }

    static NativeBridge& bridge() { return NativeBridge::instance(); }

    // The names are captured by copy because the callback runs long after these references have
    // ended. `calls` therefore grows in the order the callbacks ran, not the order they were
    // registered.
    void listen(const std::string& group, const std::string& name, engine::Node* target) {
        bridge().addCallback(
            group, name,
            [this, group, name](engine::Node* t, const BridgeValue& params) {
                calls.push_back({group, name, t, params});
            },
            target);
    }
    // Group "G" on the layer is the default entry; a test that cancels it removes the group by
    // that name.
    void listen(const std::string& name) { listen("G", name, layer); }

    // Hands the text over as the Java part would and runs the frame that dispatches it.
    void receive(std::string_view text) {
        // Handling happens inside this call, but the callback is left as an action on the target
        // node. Without the frame after it, `calls` would still be as it was.
        bridge().handleMessageFromJava(text);
        env.frames(1);
    }

    // Matches any part of a line, among the lines logged since the events were last cleared.
    bool logged(const std::string& part) const {
        const auto lines = env.logLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }

    testing_support::TestEngine env;
    RecordingPort port;
    engine::Scene* scene = nullptr;
    engine::Layer* layer = nullptr;
    std::vector<Call> calls;
};

// The parameters are pasted in as raw JSON, so text needs its own quotes: `"5"` with inner quotes
// arrives as text, a bare 5 as a number. Neither argument is escaped, which lets a test build
// values the bridge must refuse.
std::string message(const std::string& name, const std::string& paramsJson) {
    return R"({"calling_method_name":")" + name + R"(","calling_method_params":)" + paramsJson +
           "}";
}

// ---- Outgoing

struct SerialCase {
    const char* label;
    std::string name;
    // An empty optional picks the `send` without parameters, whose JSON has no
    // "calling_method_params" key at all; an empty dictionary still writes the key, with {}.
    std::optional<BridgeValue> params;
    std::string expected;
};

TEST_F(Bridge, SerialisesCompactAsciiEscapedWithNameFirst) {
    const std::string head = R"({"calling_method_name":"m","calling_method_params":)";
    const SerialCase cases[] = {
        {"no params", "ping", std::nullopt, R"({"calling_method_name":"ping"})"},
        {"text", "m", BridgeValue("hello"), head + R"("hello"})"},
        {"empty dictionary", "m", BridgeValue(Dict{}), head + "{}}"},
        {"empty array", "m", BridgeValue(Arr{}), head + "[]}"},
        {"dictionary in key order", "m", BridgeValue(Dict{{"b", "2"}, {"a", "1"}}),
         head + R"({"a":"1","b":"2"}})"},
        {"nested", "m",
         BridgeValue(
             Dict{{"list", Arr{"x", Arr{"y"}, Dict{{"k", "v"}}}}, {"m", Dict{{"n", Dict{}}}}}),
         head + R"({"list":["x",["y"],{"k":"v"}],"m":{"n":{}}}})"},
        {"non-ASCII", "m", BridgeValue("\xC3\xA9\xF0\x9F\x98\x80"),
         head + R"("\u00E9\uD83D\uDE00"})"},
        {"control characters and quotes", "m", BridgeValue("a\n\t\x01\x1F\"\\/"),
         head + R"("a\n\t\u0001\u001F\"\\/"})"},
        {"NUL byte", "m", BridgeValue(std::string("a\0b", 3)), head + R"("a\u0000b"})"},
        {"bad UTF-8 replaced byte by byte", "m",
         BridgeValue("a\xFF"
                     "b\xE2\x82"
                     "c\xED\xA0\x80"),
         head + R"("a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFD"})"},
        {"keys escaped", "m",
         BridgeValue(Dict{{"\xD0\xBA", "v"}, {"q\"", "w"}, {std::string("\xC0", 1), "x"}}),
         // key order is byte order of the game's keys, before the replacement
         head + R"({"q\"":"w","\uFFFD":"x","\u043A":"v"}})"},
        {"name escaped", "n\xC3\xA9\n", std::nullopt, R"({"calling_method_name":"n\u00E9\n"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        port.received.clear();
        // Cleared for each row, since exactly one "bridge-out" is expected below.
        env.clearEvents();
        if (c.params)
            bridge().send(c.name, *c.params);
        else
            bridge().send(c.name);
        EXPECT_EQ(port.received, std::vector<std::string>{c.expected});
        // `serialise` takes a pointer, null meaning no parameters, so the optional is turned into
        // one. It must give the very text that the port received.
        EXPECT_EQ(NativeBridge::serialise(c.name, c.params ? &*c.params : nullptr), c.expected);
        const auto traced = env.eventsNamed("bridge-out");
        ASSERT_EQ(traced.size(), 1u);
        EXPECT_EQ(traced[0].field("json"), c.expected);
    }
}

TEST_F(Bridge, TracesEachMessageBeforeThePortGetsIt) {
    std::vector<std::string> tracedAtDelivery;
    // Reads the trace from inside the delivery. Were the event recorded after the port's turn,
    // this list would come out empty.
    port.onDeliver = [&](const std::string&) {
        for (const auto& e : env.eventsNamed("bridge-out"))
            tracedAtDelivery.push_back(e.field("json"));
    };
    bridge().send("first");
    EXPECT_EQ(tracedAtDelivery, std::vector<std::string>{R"({"calling_method_name":"first"})"});

    // Without a port the message is still traced: that is all the runner records.
    bridge().setPort(nullptr);
    // Drops the event of "first", which would otherwise be counted with that of "second". The
    // port's list is not cleared and still holds one message, which shows that "second" did not
    // reach it.
    env.clearEvents();
    bridge().send("second", BridgeValue("x"));
    ASSERT_EQ(env.eventsNamed("bridge-out").size(), 1u);
    EXPECT_EQ(port.received.size(), 1u);
}

// An empty name stops the message before the trace as well as before the port, through the members
// and the free function alike, and `serialise` answers with empty text.
TEST_F(Bridge, EmptyNameSendsNothing) {
    bridge().send("");
    bridge().send("", BridgeValue(Dict{{"a", "1"}}));
    bridge::SendMessageWithParams("");
    EXPECT_TRUE(port.received.empty());
    EXPECT_TRUE(env.eventsNamed("bridge-out").empty());
    EXPECT_EQ(NativeBridge::serialise("", nullptr), "");
}

TEST_F(Bridge, FreeFunctionsForwardToTheBridge) {
    bridge::SendMessageWithParams("plain");
    bridge::SendMessageWithParams("with", BridgeValue(Arr{"1"}));
    EXPECT_EQ(port.received,
              (std::vector<std::string>{
                  R"({"calling_method_name":"plain"})",
                  R"({"calling_method_name":"with","calling_method_params":["1"]})"}));
}

// ---- Callback list

TEST_F(Bridge, GroupsKeepOrderAndAreRemovedTogether) {
    listen("A", "one", layer);
    listen("B", "two", layer);
    listen("A", "three", layer);
    // A null callback is refused with a log line and leaves no entry, so the names of group A
    // below go straight from "one" to "three".
    bridge().addCallback("A", "refused", nullptr, layer);
    EXPECT_TRUE(logged("empty callback for \"refused\""));
    EXPECT_EQ(bridge().callbackNames("A"), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(bridge().callbackNames("B"), std::vector<std::string>{"two"});

    bridge().removeCallbacksInGroup("A");
    EXPECT_TRUE(bridge().callbackNames("A").empty());
    EXPECT_EQ(bridge().callbackNames("B"), std::vector<std::string>{"two"});
    receive(R"({"calling_method_name":"one"})");
    EXPECT_TRUE(calls.empty());

    bridge().clear();
    EXPECT_TRUE(bridge().callbackNames("B").empty());
}

// Entries are searched in the order they were added, whatever their group, and one message runs
// one callback. Removing group A uncovers the entry of group B, which was there all along.
TEST_F(Bridge, FirstEntryOfTheNameWins) {
    listen("A", "x", layer);
    listen("B", "x", layer);
    receive(R"({"calling_method_name":"x"})");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].group, "A");

    bridge().removeCallbacksInGroup("A");
    receive(R"({"calling_method_name":"x"})");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].group, "B");
}

TEST_F(Bridge, EntryWithAFreedTargetIsSkipped) {
    // No parent holds this node, and the bridge's entry does not keep it alive either, so the
    // frame that follows frees it.
    listen("Old", "x", engine::Node::create()); // auto-released: gone after the frame
    env.frames(1);
    receive(R"({"calling_method_name":"x"})");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(logged("target of \"x\" in group \"Old\" is gone"));

    // A dead entry does not block its name: "Old" was added first and would win, but the search
    // passes over it and reaches "New".
    listen("New", "x", layer);
    receive(R"({"calling_method_name":"x"})");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].group, "New");
}

// ---- Incoming dispatch

TEST_F(Bridge, CallbackRunsOnItsTargetAtTheNextFrame) {
    listen("ping");
    listen("G", "pong", scene);
    bridge().handleMessageFromJava(message("ping", R"({"n":"1"})"));
    bridge().handleMessageFromJava(message("pong", R"("2")"));
    // Both messages have been handled by now, yet neither callback has run.
    EXPECT_TRUE(calls.empty());

    env.frames(1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "ping");
    EXPECT_EQ(calls[0].target, layer);
    EXPECT_EQ(calls[0].params, BridgeValue(Dict{{"n", "1"}}));
    EXPECT_EQ(calls[1].name, "pong");
    EXPECT_EQ(calls[1].target, scene);
    EXPECT_EQ(calls[1].params, BridgeValue("2"));

    // Further frames must add nothing: a dispatch that repeated itself would show up here as more
    // than two calls.
    env.frames(3);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(env.eventsNamed("bridge-in").size(), 2u);
    EXPECT_EQ(env.eventsNamed("bridge-in")[0].field("json"), message("ping", R"({"n":"1"})"));
}

TEST_F(Bridge, RemovingTheGroupCancelsMessagesNotYetDispatched) {
    listen("ping");
    bridge().handleMessageFromJava(R"({"calling_method_name":"ping"})");
    // The message has already been matched to its callback and waits on the layer. Removal still
    // takes effect, and the log says why nothing ran.
    bridge().removeCallbacksInGroup("G");
    env.frames(1);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(logged("callback of \"ping\" removed before it ran"));
}

// Leaving the scene stops the target's actions, the pending dispatch among them.
TEST_F(Bridge, TargetLeavingTheSceneDropsItsMessage) {
    engine::Node* node = engine::Node::create();
    layer->addChild(node);
    listen("G", "ping", node);
    bridge().handleMessageFromJava(R"({"calling_method_name":"ping"})");
    node->removeFromParent();
    env.frames(2);
    EXPECT_TRUE(calls.empty());
}

struct ConversionCase {
    const char* label;
    std::optional<std::string> paramsJson; // nullopt: no params key
    BridgeValue expected;
};

TEST_F(Bridge, IncomingParametersBecomeText) {
    // Numbers, booleans and nulls inside a container all turn into text: 2.0 becomes "2", true
    // "1", null an empty text. A null as the whole parameter counts as no parameter. A bare number
    // or boolean there is refused, which the table of rejected texts covers.
    const ConversionCase cases[] = {
        {"absent", std::nullopt, BridgeValue()},
        {"null", "null", BridgeValue()},
        {"text", R"("text")", BridgeValue("text")},
        {"escapes", R"("\u00e9\ud83d\ude00\n\"")", BridgeValue("\xC3\xA9\xF0\x9F\x98\x80\n\"")},
        {"empty array", "[]", BridgeValue(Arr{})},
        {"empty dictionary", "{}", BridgeValue(Dict{})},
        {"integers", R"({"i":42,"n":-7,"max":9223372036854775807,"zero":0})",
         BridgeValue(
             Dict{{"i", "42"}, {"n", "-7"}, {"max", "9223372036854775807"}, {"zero", "0"}})},
        {"reals", R"({"half":1.5,"tenth":0.1,"two":2.0,"huge":1e300,"tiny":-2.5e-8})",
         BridgeValue(Dict{{"half", "1.5"},
                          {"tenth", "0.1"},
                          {"two", "2"},
                          {"huge", "1e+300"},
                          {"tiny", "-2.5e-08"}})},
        {"booleans and null", R"({"t":true,"f":false,"z":null})",
         BridgeValue(Dict{{"t", "1"}, {"f", "0"}, {"z", ""}})},
        {"nested", R"([1,[true,{"k":[null]}],"s"])",
         BridgeValue(Arr{"1", Arr{"1", Dict{{"k", Arr{""}}}}, "s"})},
        {"duplicate key: last wins", R"({"a":"1","a":"2"})", BridgeValue(Dict{{"a", "2"}})},
    };
    listen("conv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        calls.clear();
        receive(c.paramsJson ? message("conv", *c.paramsJson)
                             : std::string(R"({"calling_method_name":"conv"})"));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].params, c.expected);
    }
}

// ---- The banner size report

TEST_F(Bridge, BundleIdIsStoredNotDispatched) {
    // The number is read from the front of the text: " 42px" skips the space and stops at the p,
    // giving 42, and text without digits gives 0. Values beyond 32 bits are held at the nearest
    // limit, so 99999999999 ends as 2147483647. The lowest value is written as a subtraction
    // because 2147483648 alone does not fit an int.
    const struct {
        const char* bundleid;
        std::int32_t adData;
    } cases[] = {
        {"12", 12},
        {" 42px", 42},
        {"abc", 0},
        {"", 0},
        {"-7", -7},
        {"+5", 5},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    listen("banner");
    engine::Settings& settings = engine::settings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundleid);
        // Both settings start from values no row expects, so a row passes only if the report wrote
        // them; even "abc", which gives 0, differs from 999.
        settings.setInt("adData", 999);
        settings.setBool("scaleY", false);
        env.clearEvents();
        receive(message("banner", R"({"bundleid":")" + std::string(c.bundleid) + R"(","w":"1"})"));
        EXPECT_EQ(settings.getInt("adData", -1), c.adData);
        EXPECT_TRUE(settings.getBool("scaleY", false));
        EXPECT_EQ(env.logLines(), (std::vector<std::string>{
                                      "bridge: banner size reported",
                                      "bridge: bundleid = " + std::string(c.bundleid),
                                      "bridge: adData = " + std::to_string(c.adData),
                                      "bridge: scaleY = true",
                                  }));
    }
    // "banner" has a listener, but the "bundleid" key takes the message away from dispatch: no
    // callback runs and no action is left waiting.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(layer->numberOfRunningActions(), 0u);
}

TEST_F(Bridge, BundleIdThatIsNotTextChangesNothing) {
    listen("banner");
    engine::Settings& settings = engine::settings();
    settings.setInt("adData", 999);
    // Pasted in without quotes, so 12 is a JSON number here; the same digits as text are accepted
    // in the test above. The key alone keeps the message from the listener, even when its value
    // cannot be used.
    for (const char* value : {"12", "null", "true", "[\"1\"]"}) {
        SCOPED_TRACE(value);
        env.clearEvents();
        receive(message("banner", R"({"bundleid":)" + std::string(value) + "}"));
        EXPECT_EQ(env.logLines(),
                  std::vector<std::string>{"bridge: bundleid is not text, message ignored"});
    }
    EXPECT_EQ(settings.getInt("adData", -1), 999);
    EXPECT_FALSE(settings.getBool("scaleY", false));
    EXPECT_TRUE(calls.empty());
}

// ---- Text that is not a message

struct RejectCase {
    const char* label;
    std::string text;
    int errorLine;       // the parser's error line on standard error; 0: none expected
    const char* logPart; // the log line that says why; nullptr: none expected
};

TEST_F(Bridge, RejectedTextChangesNothing) {
    // The brackets balance, so the depth of 2100 arrays is the only thing wrong with this text.
    const std::string deep = R"({"calling_method_name":"ping","calling_method_params":)" +
                             std::string(2100, '[') + std::string(2100, ']') + "}";
    // Nine bytes over the limit: the brace, eight letters and spaces, and a limit's worth of
    // blanks between them. It is not valid JSON either, so the absence of a parser error proves
    // that the size was checked first.
    const std::string oversized =
        std::string("{").append(NativeBridge::kMaxMessageBytes, ' ').append("not json");
    // Two kinds of refusal: text the parser cannot read is reported on standard error with its
    // line, while readable JSON that is no usable message is explained in the log. No row expects
    // both.
    const RejectCase cases[] = {
        {"empty", "", 1, nullptr},
        {"unclosed", "{", 1, nullptr},
        {"error on the third line", "{\n\"calling_method_name\": \"ping\",\n oops}", 3, nullptr},
        {"error after a newline", "\n{", 2, nullptr},
        {"trailing text", R"({"calling_method_name":"ping"} x)", 1, nullptr},
        {"bad UTF-8", "{\"calling_method_name\":\"ping\xFF\"}", 1, nullptr},
        {"NUL escape", R"({"calling_method_name":"ping\u0000"})", 1, nullptr},
        {"lone surrogate", R"({"calling_method_name":"ping\ud83d"})", 1, nullptr},
        {"integer too big", message("ping", "99999999999999999999"), 1, nullptr},
        {"nested too deep", deep, 1, nullptr},
        {"oversized, never parsed", oversized, 0, "bytes ignored"},
        {"array", "[]", 0, "not an object"},
        {"bare text", R"("ping")", 0, "not an object"},
        {"bare number", "42", 0, "not an object"},
        {"no name", "{}", 0, "without a method name"},
        {"name is a number", R"({"calling_method_name":5})", 0, "without a method name"},
        {"name is null", R"({"calling_method_name":null})", 0, "without a method name"},
        {"params a number", message("ping", "5"), 0, "are neither text"},
        {"params a real", message("ping", "1.5"), 0, "are neither text"},
        {"params a boolean", message("ping", "true"), 0, "are neither text"},
        {"nobody listens", R"({"calling_method_name":"nobody"})", 0, "no callback for \"nobody\""},
    };
    listen("ping");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        env.clearEvents();
        testing::internal::CaptureStderr();
        receive(c.text);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.errorLine) {
            // `rfind` with position 0 tests whether the output starts with the prefix. The size
            // must exceed the prefix by more than the closing newline, so some explanation has to
            // follow, and the single newline keeps the report to one line.
            const std::string prefix = "error: on line " + std::to_string(c.errorLine) + ": ";
            EXPECT_EQ(err.rfind(prefix, 0), 0u) << err;
            EXPECT_GT(err.size(), prefix.size() + 1) << "no error text";
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(err.back(), '\n');
        } else {
            EXPECT_EQ(err, "");
        }
        if (c.logPart)
            EXPECT_TRUE(logged(c.logPart));
        else
            EXPECT_TRUE(env.logLines().empty());
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(layer->numberOfRunningActions(), 0u);
    }
    EXPECT_TRUE(port.received.empty());
}

TEST_F(Bridge, MessageOfExactlyTheLimitIsTaken) {
    listen("ping");
    std::string text = R"({"calling_method_name":"ping"})";
    // The padding goes right after the opening brace, where JSON allows blanks. The message itself
    // has 30 characters, so the limit less 30 spaces are added. Together with the oversized row
    // above, this fixes the limit as inclusive.
    text.insert(1, NativeBridge::kMaxMessageBytes - text.size(), ' ');
    ASSERT_EQ(text.size(), NativeBridge::kMaxMessageBytes);
    receive(text);
    EXPECT_EQ(calls.size(), 1u);
}

// ---- Messages from other threads

// Hands each text to the native entry's path on a thread of its own, as the app's UI thread
// does, and waits for that thread; returns how many were accepted.
int receiveOnAnotherThread(const std::vector<std::string>& texts) {
    // A plain int is enough, because `join` makes the other thread's writes visible before the
    // value is returned. Accepted means queued, not understood: text that is not even JSON counts
    // too.
    int accepted = 0;
    std::thread([&] {
        for (const std::string& text : texts)
            accepted += NativeBridge::instance().receiveMessageFromJava(text) ? 1 : 0;
    }).join();
    return accepted;
}

// The texts come back in the order they were handled, which is what the ordering tests compare.
std::vector<std::string> tracedIn(const testing_support::TestEngine& env) {
    std::vector<std::string> texts;
    for (const auto& event : env.eventsNamed("bridge-in"))
        texts.push_back(event.field("json"));
    return texts;
}

TEST_F(Bridge, AnotherThreadsMessagesWaitForTheGameThreadsNextFrameInOrder) {
    listen("ping");
    const std::vector<std::string> texts = {message("ping", R"({"n":"0"})"),
                                            message("ping", R"({"n":"1"})"),
                                            message("ping", R"({"n":"2"})")};
    EXPECT_EQ(receiveOnAnotherThread(texts), 3);
    // Not just the callback but the handling itself waits for the game thread: there is neither a
    // trace nor a pending action yet.
    EXPECT_TRUE(tracedIn(env).empty()) << "handled on the sending thread";
    EXPECT_EQ(layer->numberOfRunningActions(), 0u);

    env.frames(2);
    EXPECT_EQ(tracedIn(env), texts);
    ASSERT_EQ(calls.size(), 3u);
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].params, BridgeValue(Dict{{"n", std::to_string(i)}}));
}

// Another thread may queue a message and then have the game's thread send one: the queued one
// came first and is handled first, and only once.
TEST_F(Bridge, TheGameThreadsOwnMessageIsHandledAtOnceAfterThoseQueuedBeforeIt) {
    listen("ping");
    const std::string queued = message("ping", R"({"n":"queued"})");
    const std::string direct = message("ping", R"({"n":"direct"})");
    ASSERT_EQ(receiveOnAnotherThread({queued}), 1);
    // Sent from the game thread, this call handles the waiting message first and then its own,
    // before any frame runs, as the trace below shows.
    EXPECT_TRUE(bridge().receiveMessageFromJava(direct));
    EXPECT_EQ(tracedIn(env), (std::vector<std::string>{queued, direct}));

    // These frames would handle the queued message a second time if the call above had left it in
    // the queue.
    env.frames(3);
    EXPECT_EQ(tracedIn(env), (std::vector<std::string>{queued, direct}));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].params, BridgeValue(Dict{{"n", "queued"}}));
    EXPECT_EQ(calls[1].params, BridgeValue(Dict{{"n", "direct"}}));
}

TEST_F(Bridge, RejectedTextFromAnotherThreadIsReportedOnTheGameThread) {
    listen("ping");
    testing::internal::CaptureStderr();
    // Both texts are accepted, though one is broken JSON and the other has no listener: nobody
    // looks inside them on the sending thread, so nothing is reported yet.
    ASSERT_EQ(receiveOnAnotherThread({"\n{", R"({"calling_method_name":"nobody"})"}), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(env.logLines().empty());

    testing::internal::CaptureStderr();
    env.frames(1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("error: on line 2: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(logged("no callback for \"nobody\""));
    EXPECT_TRUE(calls.empty());
}

// Forwards to the sink it replaces; the first "bridge-in" runs `onBridgeIn`, from inside the
// handling of that message.
struct HookAtBridgeIn : engine::TraceSink {
    // Set before the constructor's body installs this sink, so it holds the sink that was there
    // before. It is used without a null check and must outlive the hook.
    engine::TraceSink* previous = engine::traceSink();
    std::function<void()> onBridgeIn;
    explicit HookAtBridgeIn(std::function<void()> fn) : onBridgeIn(std::move(fn)) {
        engine::setTraceSink(this);
    }
    ~HookAtBridgeIn() override { engine::setTraceSink(previous); }
    void record(std::string_view event, std::initializer_list<engine::TraceField> fields) override {
        previous->record(event, fields);
        // The exchange empties `onBridgeIn` before the call, so a "bridge-in" recorded while the
        // function runs, or later, does not start it again.
        if (event == "bridge-in" && onBridgeIn)
            std::exchange(onBridgeIn, nullptr)();
    }
};

TEST_F(Bridge, AMessageArrivingWhileQueuedOnesAreHandledWaitsForTheNextFrame) {
    listen("ping");
    const std::string first = message("ping", R"({"n":"first"})");
    const std::string second = message("ping", R"({"n":"second"})");
    // The sender is started and joined in the middle of handling `first`, so the queue must take
    // new messages at that moment; if it were held for the whole handling, the join would never
    // return.
    HookAtBridgeIn hook([&] { EXPECT_EQ(receiveOnAnotherThread({second}), 1); });
    ASSERT_EQ(receiveOnAnotherThread({first}), 1);
    env.frames(1);
    EXPECT_EQ(tracedIn(env), std::vector<std::string>{first});
    env.frames(2);
    EXPECT_EQ(tracedIn(env), (std::vector<std::string>{first, second}));
    EXPECT_EQ(calls.size(), 2u);
}

// The app's UI thread sends while the game's thread runs frames.
TEST_F(Bridge, ManyMessagesFromAnotherThreadWhileFramesRunAreEachHandledOnceInOrder) {
    constexpr int kMessages = 20000;
    constexpr int kMessagesPerFrame = 500; // at most, so that the two threads interleave
    listen("ping");
    std::atomic<int> accepted{0};
    std::atomic<int> framesRun{0};
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        for (int i = 0; i < kMessages; ++i) {
            // Message i waits until i / 500 frames have run: the first 500 go at once, message
            // 1000 needs two frames. The loop below keeps running frames until `sent` is set, so
            // this wait ends.
            while (framesRun.load() < i / kMessagesPerFrame)
                std::this_thread::yield();
            if (bridge().receiveMessageFromJava(
                    message("ping", R"({"n":")" + std::to_string(i) + R"("})")))
                ++accepted;
        }
        sent = true;
    });
    while (!sent.load()) {
        env.frames(1);
        ++framesRun;
    }
    sender.join();
    // The last messages may have been queued after the loop's final frame, so more frames follow
    // once the sender has finished.
    env.frames(2);

    EXPECT_EQ(accepted.load(), kMessages);
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kMessages));
    // The position of a call comes from its address, as the vector's elements lie side by side.
    // Call i must carry n = i; with the count checked above, that rules out lost, doubled and
    // swapped messages.
    const auto outOfOrder = std::find_if(calls.begin(), calls.end(), [&](const Call& call) {
        const auto index = static_cast<std::size_t>(&call - calls.data());
        return call.params != BridgeValue(Dict{{"n", std::to_string(index)}});
    });
    EXPECT_EQ(outOfOrder, calls.end()) << "first out of order at " << (outOfOrder - calls.begin());
}

TEST(BridgeWithoutAGame, AMessageWithoutAnEngineIsDropped) {
    NativeBridge& bridge = NativeBridge::instance();
    // Uses no fixture, since that would create an engine. Without one there is no game thread to
    // handle the text, so it is turned down from this thread and from another.
    ASSERT_FALSE(engine::Engine::exists());
    EXPECT_FALSE(bridge.receiveMessageFromJava(R"({"calling_method_name":"ping"})"));
    EXPECT_EQ(receiveOnAnotherThread({R"({"calling_method_name":"ping"})"}), 0);
}

// Queued from another thread, the engine ended before its next frame: the message goes with it
// and does not reach the next game (the leak check sees that it is freed).
TEST(BridgeWithoutAGame, AMessageQueuedJustBeforeTheEngineEndsIsNeverHandled) {
    NativeBridge& bridge = NativeBridge::instance();
    bridge.clear();
    int handled = 0;
    const auto count = [&](engine::Node*, const BridgeValue&) {
        ++handled;
    };
    // The scene owns the layer, so the pointer returned is good only while that engine runs its
    // scene.
    auto runningLayer = [](testing_support::TestEngine& env) {
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer);
        env.runScene(scene);
        return layer;
    };
    {
        testing_support::TestEngine first;
        bridge.addCallback("G", "ping", count, runningLayer(first));
        ASSERT_EQ(receiveOnAnotherThread({R"({"calling_method_name":"ping"})"}), 1);
        EXPECT_TRUE(tracedIn(first).empty());
        // Drops the entry whose layer goes away with the first engine. The message is left in the
        // queue, still unhandled, when the block ends.
        bridge.clear();
    }
    testing_support::TestEngine next;
    // The same name is listened for again, so a message that had survived the first engine would
    // be counted here.
    bridge.addCallback("G", "ping", count, runningLayer(next));
    next.frames(3);
    EXPECT_TRUE(tracedIn(next).empty());
    EXPECT_EQ(handled, 0);

    // The bridge still takes messages from other threads for the new engine.
    ASSERT_EQ(receiveOnAnotherThread({R"({"calling_method_name":"ping"})"}), 1);
    next.frames(2);
    EXPECT_EQ(handled, 1);
    bridge.clear();
}

// ---- Modified UTF-8 from JNI

TEST(ModifiedUtf8, BecomesStandardUtf8) {
    // Modified UTF-8 writes NUL as C0 80 and characters above U+FFFF as two encoded surrogates of
    // three bytes each. ED A0 BD and ED B8 80 are D83D and DE00, so 0x10000 + 0x3D * 0x400 + 0x200
    // = 0x1F600, in standard form F0 9F 98 80. Halves without a partner and cut-off sequences pass
    // through unchanged.
    const struct {
        const char* label;
        std::string in;
        std::string out;
    } cases[] = {
        {"ASCII", "abc", "abc"},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {"encoded NUL",
         "a\xC0\x80"
         "b",
         std::string("a\0b", 3)},
        {"surrogate pair", "x\xED\xA0\xBD\xED\xB8\x80y", "x\xF0\x9F\x98\x80y"},
        {"highest pair", "\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"lowest pair", "\xED\xA0\x80\xED\xB0\x80", "\xF0\x90\x80\x80"},
        {"lone high half", "\xED\xA0\xBDx", "\xED\xA0\xBDx"},
        {"lone low half", "\xED\xB8\x80", "\xED\xB8\x80"},
        {"two high halves", "\xED\xA0\xBD\xED\xA0\xBD", "\xED\xA0\xBD\xED\xA0\xBD"},
        {"cut off", "\xED\xA0", "\xED\xA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(bridge::fromModifiedUtf8(c.in), c.out);
    }
}

} // namespace
