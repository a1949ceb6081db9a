// SPDX-License-Identifier: MIT
#include "GameLaunch.h"

#include "app/AppDelegate.h"
#include "bridge/NativeBridge.h"

#include <cstdlib>
#include <jansson.h>

namespace host {

// Hands the game's own classes what the runner holds in plain form: the app is built with the
// chosen room, and a Java message is packed into one JSON object and passed to the bridge as text.
std::unique_ptr<engine::Application> launchGame(const RunnerOptions& options) {
    return std::make_unique<AppDelegate>(options.room);
}

void deliverJavaMessage(const std::string& name, const std::string& jsonText) {
    json_t* message = json_object();
    json_object_set_new(message, "calling_method_name", json_string(name.c_str()));
    // JSON_DECODE_ANY accepts a bare string or number as well as an object or array. Text that
    // does not parse gives null, which json_object_set_new refuses, so the key is then left out.
    if (!jsonText.empty())
        json_object_set_new(message, "calling_method_params",
                            json_loads(jsonText.c_str(), JSON_DECODE_ANY, nullptr));
    char* text = json_dumps(message, JSON_COMPACT | JSON_ENSURE_ASCII);
    json_decref(message);
    bridge::NativeBridge::instance().handleMessageFromJava(text ? text : "");
    std::free(text);
}

} // namespace host
