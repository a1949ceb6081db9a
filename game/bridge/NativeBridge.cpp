// SPDX-License-Identifier: MIT
#include "bridge/NativeBridge.h"

#include "base/SettingsKeys.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/Settings.h"
#include "engine/Trace.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jansson.h>
#include <limits>
#include <memory>

namespace bridge {

namespace {

// Turns game calls into JSON text for the port, and JSON text from Java into callbacks on nodes.
// An outgoing call is serialised, traced and handed to the port if one is set. An incoming message
// is parsed, checked and given to the first registered entry of its name whose target still lives,
// as an action on that target. Text arriving off the main thread waits in a batch guarded by
// queuedMutex_ until the main thread drains it. The entry list has no lock, so registering and
// removing belong on the main thread, where messages are handled.
constexpr const char* kNameKey = "calling_method_name";
constexpr const char* kParamsKey = "calling_method_params";

// For owned references only: what json_object_get returns is borrowed from its root and must be
// neither wrapped in JsonPtr nor used after the root is gone.
struct JsonDeleter {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

// Length of the valid UTF-8 sequence at `i`, or 0. Same rules as Jansson: no overlong forms,
// no surrogates, nothing above U+10FFFF.
std::size_t utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
    };
    const auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        const unsigned b = byte(k);
        return k < text.size() && b >= lo && b <= hi;
    };
    // `i` must lie inside the text: past the end the byte reads as 0 and would count as a one-byte
    // sequence.
    const unsigned b = byte(i);
    if (b < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
    if (b >= 0xC2 && b <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // After E0, a second byte below A0 would be overlong; after ED, one above 9F would encode
        // a surrogate.
        const unsigned lo = b == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = b == 0xED ? 0x9F : 0xBF;
        return cont(i + 1, lo, hi) && cont(i + 2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // After F0, a second byte below 90 would be overlong; after F4, one above 8F would pass
        // U+10FFFF.
        const unsigned lo = b == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = b == 0xF4 ? 0x8F : 0xBF;
        return cont(i + 1, lo, hi) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

// Jansson refuses text that is not UTF-8 and would drop the key or the whole message; the
// game's text may come from anywhere, so each bad byte becomes U+FFFD instead.
std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = utf8SequenceAt(text, i)) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            // Moving on by one byte lets the next valid character survive: E2 82 41 becomes two
            // U+FFFD and then "A".
            ++i;
        }
    }
    return out;
}

// Returns a new reference, which the caller must hand to one of Jansson's *_new functions or
// release.
json_t* jsonText(std::string_view text) {
    const std::string valid = validUtf8(text);
    json_t* value = json_stringn(valid.data(), valid.size());
    return value ? value : json_string("");
}

// Converts recursively. The *_new calls take over each child's reference, so only the returned
// value is left for the caller to own.
json_t* toJson(const BridgeValue& value) {
    if (const std::string* text = value.text())
        return jsonText(*text);
    if (const BridgeValue::Array* array = value.array()) {
        json_t* out = json_array();
        for (const BridgeValue& item : *array)
            json_array_append_new(out, toJson(item));
        return out;
    }
    // Whatever is neither text nor array goes out as an object, an empty one if it holds no
    // dictionary.
    json_t* out = json_object();
    if (const BridgeValue::Dictionary* dictionary = value.dictionary()) {
        for (const auto& [key, item] : *dictionary) {
            const std::string validKey = validUtf8(key);
            // Keys that become equal once their bad bytes are replaced collapse into one, and the
            // later item wins.
            json_object_setn_new(out, validKey.data(), validKey.size(), toJson(item));
        }
    }
    return out;
}

// The shortest text that reads back as the same double ("0.1", "2", "1e+300").
std::string realText(double value) {
    return engine::shortestText(value);
}

// Flattens JSON scalars to text, so callbacks see 5 as "5" and true as "1"; null and a missing
// value both give an empty BridgeValue. Containers are converted recursively and copied, so the
// result does not depend on the JSON tree.
BridgeValue fromJson(const json_t* value) {
    if (!value)
        return BridgeValue();
    switch (json_typeof(value)) {
    case JSON_OBJECT: {
        BridgeValue::Dictionary out;
        // Jansson's iterator functions take a non-const object; nothing here modifies it.
        json_t* object = const_cast<json_t*>(value);
        for (void* it = json_object_iter(object); it; it = json_object_iter_next(object, it))
            out.insert_or_assign(
                std::string(json_object_iter_key(it), json_object_iter_key_len(it)),
                fromJson(json_object_iter_value(it)));
        return out;
    }
    case JSON_ARRAY: {
        BridgeValue::Array out;
        out.reserve(json_array_size(value));
        for (std::size_t i = 0; i < json_array_size(value); ++i)
            out.push_back(fromJson(json_array_get(value, i)));
        return out;
    }
    case JSON_STRING:
        return std::string(json_string_value(value), json_string_length(value));
    case JSON_INTEGER:
        return std::to_string(json_integer_value(value));
    case JSON_REAL:
        return realText(json_real_value(value));
    case JSON_TRUE:
        return "1";
    case JSON_FALSE:
        return "0";
    case JSON_NULL:
        break;
    }
    return BridgeValue();
}

// Leading blanks, a sign and decimal digits, like strtol; anything else ends the number, no
// digits give 0, and values beyond the int range are held at its ends.
std::int32_t decimalPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t magnitude = 0;
    // Capping at 2147483648 on each digit keeps the 64-bit product from overflowing however long
    // the number is. "3000000000" stops at the cap and is clamped to 2147483647 below, while
    // "-3000000000" gives -2147483648; "12px" gives 12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), -kMin);
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp(value, kMin, kMax));
}

// The Java part reports the banner's size as {"bundleid": "<decimal>"}; the ad layout reads
// it back from the settings.
void storeBannerSize(const json_t* bundleid) {
    if (!json_is_string(bundleid)) {
        engine::log("bridge: bundleid is not text, message ignored");
        return;
    }
    // This check has to come before settings() is called, since Java may report a size while no
    // engine exists.
    if (!engine::Engine::exists()) {
        engine::log("bridge: banner size reported without an engine, ignored");
        return;
    }
    const std::string text(json_string_value(bundleid), json_string_length(bundleid));
    engine::Settings& settings = engine::settings();
    keys::set(settings, keys::adData, decimalPrefix(text));
    keys::set(settings, keys::scaleY, true);
    engine::log("bridge: banner size reported");
    engine::log("bridge: bundleid = " + text);
    // Logged from the store, not from the parsed value, so the line shows what a later read will
    // get.
    engine::log("bridge: adData = " + std::to_string(keys::get(settings, keys::adData)));
    engine::log(std::string("bridge: scaleY = ") +
                (keys::get(settings, keys::scaleY) ? "true" : "false"));
}

// Empty text is how serialise reports a missing name or a failed dump, so nothing is sent. The
// trace is written even when no port is set.
void deliver(BridgePort* port, const std::string& text) {
    if (text.empty())
        return;
    engine::trace("bridge-out", {{"json", text}});
    if (port)
        port->deliver(text);
}

} // namespace

NativeBridge& NativeBridge::instance() {
    // Built on first use, which may be JNI_OnLoad setting the port; C++ makes this initialisation
    // thread-safe.
    static NativeBridge bridge;
    return bridge;
}

std::string NativeBridge::serialise(const std::string& name, const BridgeValue* params) {
    if (name.empty())
        return {};
    JsonPtr root(json_object());
    json_object_set_new(root.get(), kNameKey, jsonText(name));
    // Without parameters the key is left out altogether: send("a") gives
    // {"calling_method_name":"a"}.
    if (params)
        json_object_set_new(root.get(), kParamsKey, toJson(*params));
    // The ASCII escaping is required: the JNI port refuses any message with a byte of 0x80 or
    // above.
    char* dumped = json_dumps(root.get(), JSON_COMPACT | JSON_ENSURE_ASCII);
    if (!dumped)
        return {};
    std::string text(dumped);
    // json_dumps allocates with malloc by default, so the text is released with free, not delete.
    std::free(dumped);
    return text;
}

void NativeBridge::send(const std::string& name) {
    deliver(port_, serialise(name, nullptr));
}

void NativeBridge::send(const std::string& name, const BridgeValue& params) {
    deliver(port_, serialise(name, &params));
}

void NativeBridge::addCallback(const std::string& group, const std::string& name,
                               BridgeCallback callback, engine::Node* target) {
    // Calling an empty std::function would throw later, when a message arrives, so it is refused
    // here.
    if (!callback) {
        engine::log("bridge: empty callback for \"" + name + "\" not added");
        return;
    }
    // The shared char is a life token owned by the entry; queued actions hold it weakly and so
    // notice when the entry is removed. Names may repeat, and the earliest entry with a live
    // target gets the message.
    entries_.push_back(Entry{group, name, std::move(callback), target, std::make_shared<char>()});
}

void NativeBridge::removeCallbacksInGroup(const std::string& group) {
    // Erasing also drops the life tokens, so callbacks already queued for this group are skipped
    // when their action runs.
    std::erase_if(entries_, [&](const Entry& e) { return e.group == group; });
}

std::vector<std::string> NativeBridge::callbackNames(const std::string& group) const {
    std::vector<std::string> names;
    for (const Entry& e : entries_)
        if (e.group == group)
            names.push_back(e.name);
    return names;
}

void NativeBridge::clear() {
    entries_.clear();
}

void NativeBridge::handleMessageFromJava(std::string_view text) {
    // Traced before any check, so rejected messages show up too.
    engine::trace("bridge-in", {{"json", text}});
    if (text.size() > kMaxMessageBytes) {
        engine::logf("bridge: message of %zu bytes ignored (limit %zu)", text.size(),
                     kMaxMessageBytes);
        return;
    }
    json_error_t error;
    // Any top-level value parses, so that a well-formed message of the wrong shape is told
    // apart from text that is not JSON at all.
    JsonPtr root(json_loadb(text.data(), text.size(), JSON_DECODE_ANY, &error));
    if (!root) {
        std::fprintf(stderr, "error: on line %d: %s\n", error.line, error.text);
        return;
    }
    if (!json_is_object(root.get())) {
        engine::log("bridge: message is not an object, ignored");
        return;
    }
    const json_t* nameValue = json_object_get(root.get(), kNameKey);
    if (!json_is_string(nameValue)) {
        engine::log("bridge: message without a method name, ignored");
        return;
    }
    const std::string name(json_string_value(nameValue), json_string_length(nameValue));
    const json_t* params = json_object_get(root.get(), kParamsKey);
    // Parameters may be absent or null, and the callback then gets an empty value. Bare numbers
    // and booleans are refused here, though fromJson accepts them inside a list or dictionary.
    if (params && !json_is_object(params) && !json_is_array(params) && !json_is_string(params) &&
        !json_is_null(params)) {
        engine::log("bridge: parameters of \"" + name + "\" are neither text, list nor " +
                    "dictionary, ignored");
        return;
    }
    if (json_is_object(params)) {
        // A "bundleid" parameter claims the message whatever its method name, even if the size is
        // then rejected; no callback sees it.
        if (const json_t* bundleid = json_object_get(params, "bundleid")) {
            storeBannerSize(bundleid);
            return;
        }
    }

    // Entries whose target is gone are stale registrations: they must not swallow the
    // message meant for a live one of the same name.
    for (const Entry& entry : entries_) {
        if (entry.name != name)
            continue;
        engine::Node* target = entry.target.get();
        if (!target) {
            engine::log("bridge: target of \"" + name + "\" in group \"" + entry.group +
                        "\" is gone, skipped");
            continue;
        }
        engine::WeakRef<engine::Node> weakTarget(target);
        std::weak_ptr<char> live = entry.live;
        // The action may run after this message and its entry are gone, so it takes copies of the
        // callback and the converted parameters, and only weak references to the node and the life
        // token.
        target->runAction(engine::CallFunc::create(
            [weakTarget, live, callback = entry.callback, converted = fromJson(params), name] {
                engine::Node* node = weakTarget.get();
                if (!node)
                    return;
                if (live.expired()) {
                    engine::log("bridge: callback of \"" + name + "\" removed before it ran");
                    return;
                }
                callback(node, converted);
            }));
        // One message runs at most one callback.
        return;
    }
    engine::log("bridge: no callback for \"" + name + "\"");
}

bool NativeBridge::receiveMessageFromJava(std::string text) {
    if (engine::Engine::onMainThread()) {
        // Messages queued earlier by other threads go first, so this one does not overtake them.
        handleQueuedMessages();
        handleMessageFromJava(text);
        return true;
    }
    std::lock_guard lock(queuedMutex_);
    // A batch that can still be locked has been posted but not drained, so joining it needs no
    // second post.
    if (std::shared_ptr<Queued> waiting = queued_.lock()) {
        waiting->messages.push_back(std::move(text));
        return true;
    }
    auto batch = std::make_shared<Queued>();
    batch->messages.push_back(std::move(text));
    // The function only keeps the batch alive: whichever drain comes first takes its messages.
    if (!engine::Engine::postToMainThread([this, batch] { handleQueuedMessages(); }))
        return false;
    // Kept weakly and only after a successful post: if the posted function is destroyed unrun, the
    // batch dies with it and the next message posts a new one instead of joining a queue nobody
    // drains. The mutex is still held, so a drain cannot slip in before this assignment.
    queued_ = batch;
    return true;
}

// May find nothing to do, when a main-thread message has already drained the batch this call was
// posted for.
void NativeBridge::handleQueuedMessages() {
    std::vector<std::string> messages;
    {
        std::lock_guard lock(queuedMutex_);
        if (std::shared_ptr<Queued> waiting = queued_.lock())
            messages.swap(waiting->messages);
        // What arrives from now on is posted anew, for the next frame.
        queued_.reset();
    }
    // Handled after the lock is released, so other threads can queue meanwhile and a handler that
    // leads back into receiveMessageFromJava does not deadlock.
    for (const std::string& text : messages)
        handleMessageFromJava(text);
}

void SendMessageWithParams(const std::string& name) {
    NativeBridge::instance().send(name);
}

void SendMessageWithParams(const std::string& name, const BridgeValue& params) {
    NativeBridge::instance().send(name, params);
}

} // namespace bridge
