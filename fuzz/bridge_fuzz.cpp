// SPDX-License-Identifier: MIT
// Fuzzes the bridge's incoming messages: the bytes go through handleMessageFromJava as the
// Java part's text, then a frame runs so that callbacks dispatch. Every parameter value a
// callback receives is sent back out and fed in again, and must arrive unchanged; every
// outgoing message must be ASCII-only JSON of the right shape.

#include "FuzzEngine.h"
#include "bridge/NativeBridge.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <jansson.h>
#include <memory>
#include <optional>
#include <string>

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "bridge_fuzz: %s: %s\n", what, text.c_str());
    std::abort();
}

// Checks the shape of everything the bridge sends and keeps the last message.
class CheckingPort final : public bridge::BridgePort {
public:
    void deliver(const std::string& json) override {
        for (const char c : json)
            if (c == '\0' || static_cast<unsigned char>(c) >= 0x80)
                fail("outgoing message is not ASCII", json);
        json_error_t error;
        json_t* root = json_loadb(json.data(), json.size(), 0, &error);
        if (!root || !json_is_object(root) ||
            !json_is_string(json_object_get(root, "calling_method_name")))
            fail("outgoing message is not a message", json);
        json_decref(root);
        last = json;
    }
    std::string last;
};

struct Fixture {
    Fixture() {
        bridge::NativeBridge& bridge = bridge::NativeBridge::instance();
        bridge.setPort(&port);
        // Echoes its parameters, which come back in as "roundtrip".
        bridge.addCallback(
            "fuzz", "ping",
            [this](engine::Node*, const bridge::BridgeValue& params) {
                sent = params;
                bridge::SendMessageWithParams("roundtrip", params);
            },
            fuzz.layer);
        bridge.addCallback(
            "fuzz", "roundtrip",
            [this](engine::Node*, const bridge::BridgeValue& params) {
                if (!sent)
                    return; // the input itself was called "roundtrip"
                if (params != *sent)
                    fail("parameters changed on the way out and back", port.last);
                sent.reset();
            },
            fuzz.layer);
        // Changes the callback list while the frame dispatches.
        bridge.addCallback(
            "fuzz", "regroup",
            [this](engine::Node*, const bridge::BridgeValue&) {
                bridge::NativeBridge::instance().removeCallbacksInGroup("dyn");
                addDynamic();
            },
            fuzz.scene);
        addDynamic();
        // A target that is freed at the end of this frame.
        bridge.addCallback(
            "fuzz", "gone", [](engine::Node*, const bridge::BridgeValue&) { std::abort(); },
            engine::Node::create());
        // Never reached: the first "ping" wins.
        bridge.addCallback(
            "late", "ping", [](engine::Node*, const bridge::BridgeValue&) { std::abort(); },
            fuzz.scene);
        fuzz.frame();
    }

    void addDynamic() {
        bridge::NativeBridge::instance().addCallback(
            "dyn", "dyn",
            [](engine::Node*, const bridge::BridgeValue& params) {
                bridge::SendMessageWithParams("dyn-seen", params);
            },
            fuzz.layer);
    }

    void frame() { fuzz.frame(); }

    FuzzEngine fuzz{"bridge_fuzz"};
    CheckingPort port;
    std::optional<bridge::BridgeValue> sent;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    bridge::NativeBridge& bridge = bridge::NativeBridge::instance();
    fixture.port.last.clear();
    fixture.sent.reset();
    bridge.handleMessageFromJava(std::string_view(reinterpret_cast<const char*>(data), size));
    fixture.frame();
    if (fixture.sent) {
        // Escaping may take the echo past the size limit; then it is rightly not taken.
        const std::string echo = fixture.port.last;
        if (echo.rfind(R"({"calling_method_name":"roundtrip")", 0) != 0)
            fail("the echo was not the last message", echo);
        bridge.handleMessageFromJava(echo);
        fixture.frame();
        if (fixture.sent && echo.size() <= bridge::NativeBridge::kMaxMessageBytes)
            fail("echo did not come back", echo);
    }
    return 0;
}
