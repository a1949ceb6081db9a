// SPDX-License-Identifier: MIT
#pragma once
// Hands web addresses to the system's opener. Only plain http and https addresses go out, as
// one argument of a program started without a shell; anything else is refused with a reason.

#include <string>
#include <sys/types.h>

namespace engine::sdl {

enum class UrlVerdict {
    Open,   // http or https: goes to the system's opener
    Market, // a store address a desktop cannot open: the player is told
    Refuse, // everything else
};

struct UrlDecision {
    UrlVerdict verdict = UrlVerdict::Refuse;
    std::string reason; // why it is refused ("" otherwise)
};

// Decides without side effects. Allowed: "http://" or "https://" (any case), a host, and only
// printable ASCII without spaces, quotes, backslashes or angle brackets.
UrlDecision judgeUrl(const std::string& url);

// Starts `opener` (found on PATH) with `url` as its only argument, without a shell. Returns
// the child's id, or -1 with `error` set. The caller reaps the child (see reapLater).
pid_t launchOpener(const std::string& opener, const std::string& url, std::string* error);

// Waits for the child on a detached thread, so no zombie is left behind.
void reapLater(pid_t child);

// The opener of this system, found on PATH.
std::string systemOpener();

struct OpenOutcome {
    UrlDecision decision;
    pid_t child = -1;  // the opener started for an allowed address, else -1
    std::string error; // why an allowed address could not be handed over
};

// Judges `url` and, when it is allowed, starts `opener` with it. Nothing starts otherwise.
OpenOutcome openAddress(const std::string& url, const std::string& opener);

} // namespace engine::sdl
