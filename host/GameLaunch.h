// SPDX-License-Identifier: MIT
#pragma once
// How the player and the runner start the game and hand it the Java part's messages: the
// runner itself stays game-agnostic, so this lives beside it in its own library.

#include "Runner.h"

#include <memory>
#include <string>

namespace host {

// The game's app, opening the room the options name (or the start scenes).
std::unique_ptr<engine::Application> launchGame(const RunnerOptions& options);

// A message from the app's Java part as it arrives on a phone: one message text handed to the
// library's native entry.
void deliverJavaMessage(const std::string& name, const std::string& jsonText);

} // namespace host
