// SPDX-License-Identifier: MIT
#pragma once
// The two-way channel of named JSON messages between the game and the app's Java part.
//
// Outgoing: {"calling_method_name": name, "calling_method_params": params} (the params key is
// left out when there are none), serialised compact and ASCII-escaped, handed to a port.
// Incoming: the same shape, through receiveMessageFromJava (the native entry calls it, on any
// thread) or handleMessageFromJava (the game's thread); the message goes to the first
// registered callback of that name and runs at the next frame as a one-step action on the
// callback's target.
//
// Main thread only, like the rest of the game, but for receiveMessageFromJava; ports may be
// called from other threads by code that serialises on its own (see docs/bridge.md).

#include "engine/Node.h"
#include "engine/Ref.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bridge {

// A parameter value as the game sees it: text, a list, or a dictionary. Incoming numbers and
// booleans arrive as text (integers in decimal, reals in the shortest form that reads back
// the same, true/false as "1"/"0", null as ""). Outgoing text that is not UTF-8 has each bad
// byte replaced by U+FFFD.
struct BridgeValue {
    using Array = std::vector<BridgeValue>;
    using Dictionary = std::map<std::string, BridgeValue>;
    std::variant<std::string, Array, Dictionary> value;

    BridgeValue() = default;
    BridgeValue(std::string text) : value(std::move(text)) {}
    BridgeValue(const char* text) : value(std::string(text)) {}
    BridgeValue(Array array) : value(std::move(array)) {}
    BridgeValue(Dictionary dictionary) : value(std::move(dictionary)) {}

    const std::string* text() const { return std::get_if<std::string>(&value); }
    const Array* array() const { return std::get_if<Array>(&value); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value); }
    bool operator==(const BridgeValue&) const = default;
};

// Where outgoing messages go: the JNI call on Android, the desktop's stand-in for the Java part,
// or the runner's recorder.
class BridgePort {
public:
    virtual ~BridgePort() = default;
    // Receives one serialised message.
    virtual void deliver(const std::string& json) = 0;
};

using BridgeCallback = std::function<void(engine::Node* target, const BridgeValue& params)>;

class NativeBridge {
public:
    // Incoming text longer than this is ignored unparsed.
    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;

    static NativeBridge& instance();

    // The port outgoing messages go to; nullptr drops them. The caller keeps ownership.
    void setPort(BridgePort* port) { port_ = port; }
    BridgePort* port() const { return port_; }

    // Serialises and sends a message; an empty name sends nothing.
    void send(const std::string& name);
    void send(const std::string& name, const BridgeValue& params);
    // The exact text `send` would deliver (empty for an empty name).
    static std::string serialise(const std::string& name, const BridgeValue* params);

    // Adds a callback at the end of the list (an empty one is refused with a log line). The
    // target is not owned: once it is freed the entry is skipped with a log line.
    void addCallback(const std::string& group, const std::string& name, BridgeCallback callback,
                     engine::Node* target);
    // Removes every callback of the group; their messages still waiting for the next frame
    // are dropped.
    void removeCallbacksInGroup(const std::string& group);
    // Callback names of a group, in order of adding.
    std::vector<std::string> callbackNames(const std::string& group) const;
    void clear();

    // A message from the Java part. Unparsable text prints "error: on line N: TEXT" to standard
    // error; a message of the wrong shape, or one no live callback takes, is ignored with a
    // log line. Parameters {"bundleid": "<decimal>"} are the banner size report: stored in
    // the settings, no callback runs. Never throws.
    void handleMessageFromJava(std::string_view text);
    // A message from the Java part on any thread. On the engine's main thread, the game's, it
    // is handled at once, as handleMessageFromJava does, after those other threads queued
    // before it; from any other thread it is queued and handled on the game's thread at its
    // next frame. Messages are handled in the order they arrive. False when no engine runs:
    // the message is dropped. An engine that ends drops the messages still queued.
    bool receiveMessageFromJava(std::string text);

private:
    struct Entry {
        std::string group;
        std::string name;
        BridgeCallback callback;
        engine::WeakRef<engine::Node> target;
        // Expires with the entry, which cancels its messages not yet dispatched.
        std::shared_ptr<char> live;
    };
    // Messages from other threads waiting for the game's thread, oldest first. The function
    // posted to the engine's main-thread queue owns them, so an engine that ends before its
    // next frame frees them unhandled.
    struct Queued {
        std::vector<std::string> messages;
    };
    NativeBridge() = default;
    // Main thread: handles the queued messages in order.
    void handleQueuedMessages();

    BridgePort* port_ = nullptr;
    std::vector<Entry> entries_;
    std::mutex queuedMutex_;
    std::weak_ptr<Queued> queued_; // guarded by queuedMutex_
};

// The name the game calls the bridge by.
void SendMessageWithParams(const std::string& name);
void SendMessageWithParams(const std::string& name, const BridgeValue& params);

} // namespace bridge
